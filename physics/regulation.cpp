// The program's regulation flags.
#include "physics/regulation.h"

Regulation g_Regulation;
