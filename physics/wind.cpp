// The program world's wind under its program-wide name.
#include "physics/wind.h"

#include "physics/world.h"

constinit Vector3& g_Wind = g_World.wind;
