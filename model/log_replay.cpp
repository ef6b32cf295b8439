// The replay state machine.
#include "model/log_replay.h"

#include "base/check.h"
#include "base/random.h"
#include "model/course_progress.h"
#include "model/model_reset.h"
#include "physics/effect_pools.h"
#include "physics/world.h"

// Not constinit: clang cannot evaluate libstdc++'s std::string constructor (the logLandName member) at
// compile time.
ReplayLog g_Replay;

void ReplayLog::Reset() {
  // Field by field: the frames are too large for a temporary record on the stack.
  state = kReplayIdle;
  for (auto& keysOfFrame : keys) keysOfFrame.fill(0);
  frame = 0;
  frameCount = 0;
  logCommand = kLogCommandNone;
  recordRegulation = Regulation{};
  recordNextCheckpoint = 0;
  recordCourseTime = -1;
  recordCountdown = 0;
  recordViewTarget = 0;
  recordChipCount = -1;
  recordObjectCount = -1;
  logLandName.clear();
}

namespace {

// Removes the loose objects made after the recording started, so that the saved ones come back alone.
void RemoveObjectsAfter(int count) {
  for (int k = count; k < g_World.objectCount; ++k) {
    delete g_World.objects[k];
    delete g_World.savedObjects[k];
    g_World.objects[k] = g_World.savedObjects[k] = nullptr;
  }
  if (g_World.objectCount > count) g_World.objectCount = count;
}

// State of a chip that the log does not carry but the next steps read: carried-over push-outs, the
// running stress average, drift and impulse records, the frame's hit counters.
void SettleChip(Chip& chip) {
  chip.previousPosition = chip.position;
  chip.pushOut = Vector3();
  chip.treeTranslation = Vector3();
  chip.externalImpulse = Vector3();
  chip.stressAverage = 0.0f;
  chip.hitLand = chip.hitObject = chip.hitChip = chip.hitBullet = 0;
  chip.contactCount = chip.substepContacts = 0;
  for (ContactEntry& contact : chip.contacts) contact.frictionImpulse = contact.normalImpulse = Vector3();
  for (JointSlot& slot : chip.joints) slot.lastDrift = 0.0f;
}

}  // namespace

void SettleReplayWorld() {
  for (int i = 0; i < g_World.chipCount; ++i) SettleChip(*g_World.chips[i]);
  for (int i = 0; i < g_World.objectCount; ++i) SettleChip(*g_World.objects[i]);
  g_World.frameCounter = 0;
  g_World.jointOrderToggle = 0;
  for (int k = 0; k < World::kMaxChips; ++k) g_World.order[k] = k;
  g_World.pools.Empty();
}

void ReturnToRecordedStart() {
  SeedRandom(0);
  RemoveObjectsAfter(g_Replay.recordObjectCount);
  CopyChipArrayLinked(g_World, g_World.chips, g_World.savedChips);
  CopyChipArray(g_World, g_World.objects, g_World.savedObjects);
  SettleReplayWorld();
  RestoreAfterLogLoad(g_World, g_ModelTables);
  g_Course.nextCheckpoint = g_Replay.recordNextCheckpoint;
  g_Course.courseTime = g_Replay.recordCourseTime;
  g_Course.countdown = g_Replay.recordCountdown;
}

bool HasRecordedStart() {
  if (g_Replay.recordChipCount != g_World.chipCount || g_Replay.recordObjectCount < 0) return false;
  if (g_Replay.recordObjectCount > g_World.objectCount) return false;
  for (int i = 0; i < g_World.chipCount; ++i)
    if (g_World.savedChips[i] == nullptr) return false;
  for (int i = 0; i < g_Replay.recordObjectCount; ++i)
    if (g_World.savedObjects[i] == nullptr) return false;
  return true;
}

void StartRecording(int viewTarget) {
  g_Replay.recordRegulation = g_Regulation;
  g_Replay.logCommand = kLogCommandNone;
  g_Replay.state = kReplayRecording;
  SeedRandom(0);
  SettleReplayWorld();
  g_Replay.frameCount = 0;
  g_Replay.frame = 0;
  CopyChipArrayLinked(g_World, g_World.savedChips, g_World.chips);
  CopyChipArray(g_World, g_World.savedObjects, g_World.objects);
  g_Replay.recordChipCount = g_World.chipCount;
  g_Replay.recordObjectCount = g_World.objectCount;
  SnapshotVariables(g_ModelTables);
  g_Replay.recordNextCheckpoint = g_Course.nextCheckpoint;
  g_Replay.recordCourseTime = g_Course.courseTime;
  g_Replay.recordViewTarget = viewTarget;
  g_Replay.recordCountdown = g_Course.countdown;
}

void EndReplay() {
  if (g_Replay.state == kReplayRecording) g_Replay.frameCount = g_Replay.frame;
  g_Replay.state = kReplayIdle;
}

bool StartLogPlayback() {
  if (g_Replay.state == kReplayRecording) g_Replay.frameCount = g_Replay.frame;
  if (g_Replay.frameCount <= 0) return false;
  // A model built or chips added since the recording started leave no start to return to.
  if (!HasRecordedStart()) {
    g_Replay.state = kReplayIdle;
    return false;
  }
  g_Regulation = g_Replay.recordRegulation;
  g_Replay.state = kReplayPlaying;
  g_Replay.frame = 0;
  ReturnToRecordedStart();
  return true;
}

bool RunLogCommand(int& viewTarget) {
  switch (g_Replay.logCommand) {
    case kLogCommandRecord:
      StartRecording(viewTarget);
      return false;
    case kLogCommandStop:
      g_Replay.logCommand = kLogCommandNone;
      if (g_Replay.state == kReplayRecording) g_Replay.frameCount = g_Replay.frame;
      g_Replay.frame = 0;
      g_Replay.state = kReplayIdle;
      return false;
    case kLogCommandPlay: {
      if (g_Replay.state == kReplayRecording) g_Replay.frameCount = g_Replay.frame;
      // A Play with nothing recorded is dropped rather than left pending.
      g_Replay.logCommand = kLogCommandNone;
      if (g_Replay.frameCount <= 0) {
        g_Replay.state = kReplayIdle;
        return false;
      }
      viewTarget = g_Replay.recordViewTarget;
      return StartLogPlayback();
    }
    default:
      return false;
  }
}

std::int32_t ReplayKeyInput(int k, std::int32_t liveInput) {
  VANTOR_CHECK(k >= 0 && k < kMaxKeys);
  if (g_Replay.frame < 0 || g_Replay.frame >= kMaxReplayFrames) return liveInput;
  if (g_Replay.state == kReplayRecording) {
    g_Replay.keys[g_Replay.frame][k] = liveInput;
  } else if (g_Replay.state == kReplayPlaying) {
    if (liveInput != 0) {
      g_Replay.state = kReplayIdle;
      return liveInput;
    }
    return g_Replay.keys[g_Replay.frame][k];
  }
  return liveInput;
}

void AdvanceReplayFrame() {
  if (g_Replay.state <= kReplayIdle) return;
  ++g_Replay.frame;
  // A playback at its last frame plays again, also one of the full 5400 frames; only a recording ends
  // at the table's end.
  if (g_Replay.state == kReplayPlaying && g_Replay.frame >= g_Replay.frameCount) {
    g_Replay.logCommand = kLogCommandPlay;
  } else if (g_Replay.frame >= kMaxReplayFrames) {
    g_Replay.frameCount = kMaxReplayFrames - 1;
    g_Replay.state = kReplayIdle;
  }
}
