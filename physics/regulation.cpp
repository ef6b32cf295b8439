// The program world's regulation flags under their program-wide name.
#include "physics/regulation.h"

#include "physics/world.h"

constinit Regulation& g_Regulation = g_World.regulation;
