/*
 * Holds the compass target, starting at the no-target height.
 */
#include "model/compass_target.h"

Vector3 g_CompassTarget(0.0f, kNoCompassTarget, 0.0f);
