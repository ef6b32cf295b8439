#include "model/model_state_reset.h"

#include "model/compass_target.h"
#include "model/course_progress.h"
#include "model/game_file.h"
#include "model/log_replay.h"
#include "model/model_chips.h"
#include "model/model_reader.h"
#include "model/model_reset.h"
#include "model/model_ticks.h"
#include "model/model_variables.h"
#include "model/rings.h"
#include "physics/physics_state_reset.h"

void ResetModelState() {
  ResetPhysicsState();  // frees the chips that g_Chips points at
  g_Chips.fill(nullptr);
  g_ChipCount = 0;
  g_Variables.fill(ModelVariable{});
  g_VariableCount = 0;
  g_Keys.fill(KeyBinding{});
  g_ModelScriptText.clear();
  g_ModelScriptKind = kModelScriptKindScript;
  g_ModelLine = 0;
  g_BreakGraceFrames = 0;

  g_ReplayState = kReplayIdle;
  for (auto& frame : g_ReplayKeys) frame.fill(0);
  g_ReplayFrame = 0;
  g_ReplayFrameCount = 0;
  g_LogCommand = kLogCommandNone;
  g_RecordRegulation = Regulation{};
  g_RecordNextCheckpoint = 0;
  g_RecordCourseTime = -1;
  g_RecordCountdown = 0;
  g_RecordViewTarget = 0;
  g_RecordChipCount = -1;
  g_RecordObjectCount = -1;
  g_LogLandName.clear();

  g_Countdown = 0;
  g_CourseTime = -1;
  g_NextCheckpoint = 0;
  InitGameCourses();
  g_GameFileSum = 0;
  InitRings();
  g_CompassTarget = Vector3(0.0f, kNoCompassTarget, 0.0f);
  g_Ticks = 0;
  g_StartTick = 0;
  g_SystemTicks = 0;
}
