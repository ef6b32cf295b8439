// The program world's wind (g_World.wind) that the air forces blow against, metres per second in world
// axes. Scripts set it; the scene start sets it back to zero.
#pragma once

#include "base/vector3.h"

extern Vector3& g_Wind;
