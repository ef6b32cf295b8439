// The model tick counter: the frame update advances it, scripts read and set it, resets clear it.
#pragma once

#include "model/model_tables.h"

// g_ModelTables.ticks when the current recording started.
// The system tick counter: the frame update advances it with g_ModelTables.ticks, but nothing ever resets it. The
// scenario reads it (_STICKS) to time what a model reset must not restart.
