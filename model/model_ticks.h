// The model tick counter: the frame update advances it, scripts read and set it, resets clear it.
#pragma once

extern int g_Ticks;
// g_Ticks when the current recording started.
extern int g_StartTick;
// The system tick counter: the frame update advances it with g_Ticks, but nothing ever resets it. The
// scenario reads it (_STICKS) to time what a model reset must not restart.
extern int g_SystemTicks;
