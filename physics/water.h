// The water surface of the whole world: a plane at a fixed height that particles bounce off and that
// buoyancy and water drag start below.
#pragma once

// Height of the water surface, metres.
inline constexpr float g_WaterLevel = -0.45f;
