// What the application publishes for the scripts each frame, under the names the rest of the application
// writes them by. The frame update samples the Ctrl key, the mouse, the controller axes and hat and the
// system keys into g_Frame.scriptInput; the frame drawing publishes the frame rate and back-buffer size into
// g_Frame.scriptFrame before the scripts run, and the instrument pass captures the on-board camera picture into
// g_Frame.ccdImage. The script services (app_script_services.h) hands them to the built-ins. All three are parts of
// the frame state (frame_state.h).
#pragma once

#include <array>
#include <cstdint>

#include "app/frame/frame_state.h"
#include "script/seam/script_services.h"


// The land's face count is not kept here: the application reads g_LoadedLand.triangleCount when a script asks.

