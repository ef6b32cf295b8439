// The HUD pictures of the HUD image table, the splash picture and the window icon.
//
// Geometry that the HUD drawing relies on (sprite positions and rotation centres are fixed there):
// - dials "Meter1.png" to "Meter5.png" are 128 x 128 with their centre at (64, 64);
// - needles "Stick1.png", "Stick2.png", "Stick5.png", "Stick6.png", "Stick9.png" and "Stick10.png"
//   are 64 x 64 and turn about (32, 20); "Stick3.png", "Stick4.png", "Stick7.png" and "Stick8.png" turn
//   about (32, 0). Every needle points down (+y) in its picture: the drawing turns it clockwise by
//   its angle. Even-numbered sticks are the dark shadows of the odd-numbered ones before them;
// - "Edge.png" holds four 16 x 16 window corners; "State.png" and "ViewState.png" are plates of
//   22 x 20 and "State2.png" one of 48 x 20 in their top-left corners; "CCD.png" frames the 64 x 64
//   on-board camera view; "Title.png" is 256 wide and drawn centred at the top.
#pragma once

#include "assets/named_image.h"

#include <vector>

namespace assets {

inline constexpr int kDialSize = 128;
inline constexpr float kDialCentre = 64;
inline constexpr int kNeedleSize = 64;
inline constexpr float kNeedlePivotX = 32, kNeedlePivotY = 20;
inline constexpr float kCompassNeedlePivotY = 0;

// The 22 HUD pictures in the order of the HUD image table.
std::vector<NamedImage> BuildHudImages();

// The splash picture shown while the scene loads (the size of the first window, 640 x 480).
Image BuildSplash();

// The window icon, 64 x 64.
Image BuildIcon();

}  // namespace assets
