/*
 * Puts the script layers and every global the application keeps (frame, loaded land, camera,
 * command requests, folders) back to their start state.
 */
#include "app/program/program_state_reset.h"

#include "app/frame/frame_state.h"
#include "app/menus/command_requests.h"
#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/paths/program_paths.h"
#include "script/seam/script_state_reset.h"

void ResetProgramState() {
  ResetScriptState();
  g_Frame.Reset();
  g_LoadedLand.Reset();
  g_Camera.Reset();
  g_CommandRequests.Reset();
  g_ProgramPaths.Reset();
}
