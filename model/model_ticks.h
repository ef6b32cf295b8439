// The model tick counter: the frame update advances it, scripts read and set it, resets clear it.
#pragma once

extern int g_Ticks;
// g_Ticks when the current recording started.
extern int g_StartTick;
