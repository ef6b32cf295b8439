#include "app/frame/frame_state.h"

FrameState g_Frame;

void FrameState::Reset() { *this = FrameState{}; }
