// The model tick counter: the frame update advances it, scripts read and set it, resets clear it.
#pragma once

#include "model/model_tables.h"

inline constinit int& g_Ticks = g_ModelTables.ticks;
// g_Ticks when the current recording started.
inline constinit int& g_StartTick = g_ModelTables.startTick;
// The system tick counter: the frame update advances it with g_Ticks, but nothing ever resets it. The
// scenario reads it (_STICKS) to time what a model reset must not restart.
inline constinit int& g_SystemTicks = g_ModelTables.systemTicks;
