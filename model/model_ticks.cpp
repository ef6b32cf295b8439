/*
 * Defines the global system tick counter, zero at program start.
 */
#include "model/model_ticks.h"

int g_SystemTicks = 0;
