/*
 * Defines the shared view state, with the field of view starting at 45 degrees.
 */
#include "app/view_state.h"

float g_FieldOfView = kDefaultFieldOfView;
RenderMatrix g_ViewMatrix;
TintColor g_Tint;
