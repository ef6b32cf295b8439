#include "app/shell/program_state_reset.h"

#include "app/scene/camera.h"
#include "app/frame/chip_actuators.h"
#include "app/frame/frame_state.h"
#include "app/scene/land_loader.h"
#include "app/frame/script_published.h"
#include "app/menus/shell_requests.h"
#include "app/shell/sim_application.h"
#include "script/seam/script_state_reset.h"

void ResetProgramState() {
  ResetScriptState();
  g_ScriptInput = ScriptInput{};
  g_ScriptFrame = ScriptFrameInfo{};
  g_CcdImage.fill(0);
  g_Frame = FrameState{};
  g_JetTotal = 0.0f;
  g_LandMesh.reset();
  g_LandTriangleCount = 0;
  g_LandSum = 0;
  g_Camera = CameraState{};
  g_ShellRequests = ShellRequests{};
  for (std::filesystem::path* folder : {&g_ExeDir, &g_ResourcesDir, &g_DataDir, &g_CurrentDir}) folder->clear();
  for (std::string* name : {&g_ModelPath, &g_ModelName, &g_LandPath, &g_LandName, &g_ScenarioPath, &g_ScenarioName})
    name->clear();
}
