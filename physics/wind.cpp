// The program's wind.
#include "physics/wind.h"

Vector3 g_Wind;
