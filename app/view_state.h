// What the device set-up and the drawing read of the view: the vertical field of view, the view matrix
// last set and the underwater tint that colours the light. The camera moves them every frame.
#pragma once

#include "platform/render_types.h"

inline constexpr float kDefaultFieldOfView = 45.0f;  // degrees

struct TintColor {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
};

extern float g_FieldOfView;  // degrees
extern RenderMatrix g_ViewMatrix;
extern TintColor g_Tint;
