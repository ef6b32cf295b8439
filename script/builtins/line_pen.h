// A script engine's line-drawing pen: where the next 3-D and 2-D line starts, and its colour. The two Lua
// hosts share g_Script.luaPen; the SCRIPT block has its own g_Script.scriptPen.
#pragma once

#include <cstdint>

#include "base/vector3.h"

inline constexpr std::int32_t kPenStartColor = 0xFFFFFF;

struct LinePen {
  Vector3 position3D;   // world metres
  float x2D = 0.0f;     // view coordinates
  float y2D = 0.0f;
  std::int32_t color = kPenStartColor;  // 0xRRGGBB

  // The pen a host or a run starts with: 3-D position at the origin, colour white. The 2-D position
  // stays where it was.
  void Reset() {
    position3D = {};
    color = kPenStartColor;
  }
};
