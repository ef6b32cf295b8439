/*
 * Holds the program's one frame state and puts it back to its defaults.
 */
#include "app/frame/frame_state.h"

constinit FrameState g_Frame;

void FrameState::Reset() { *this = FrameState{}; }
