// Progress through the current game course, which the frame update runs every frame: the checkpoints
// passed in order, the course time and the start countdown during which the chips are held still.
#pragma once

#include "base/vector3.h"
#include "model/course_state.h"

struct Regulation;
class World;

inline constexpr int kStartCountdownFrames = 90;

// One running frame of the course: when the core at corePosition is strictly inside the next
// checkpoint's sphere it is passed; passing the start checkpoint outside a countdown starts the course
// (its regulation settings are applied unless a replay runs, then the countdown). Then the course time
// advances. Returns true when the regulation settings were changed (the menu must follow them).
bool RunCourseCheckpoints(const Vector3& corePosition, bool replayRunning, Regulation& regulation);

// Just before the world step: while the start countdown of `course` runs, every chip of `world` is
// stopped, the countdown falls by one and the course time stays 0.
void RunStartCountdown(CourseState& course, World& world);
