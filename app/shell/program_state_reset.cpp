/*
 * Puts the script state, frame state, loaded land, camera, shell requests and shell paths back to
 * their reset values, in that order.
 */
#include "app/shell/program_state_reset.h"

#include "app/frame/frame_state.h"
#include "app/menus/shell_requests.h"
#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/shell/shell_paths.h"
#include "script/seam/script_state_reset.h"

void ResetProgramState() {
  ResetScriptState();
  g_Frame.Reset();
  g_LoadedLand.Reset();
  g_Camera.Reset();
  g_ShellRequests.Reset();
  g_ShellPaths.Reset();
}
