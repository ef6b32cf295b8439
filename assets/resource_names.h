// The file names of the simulator's Resources folder that the program loads by name: the mesh table
// (indexed by the drawing's mesh numbers), the sky mesh, the HUD image table, the land, the start
// model and the start scenario. The names are spelled exactly as the program opens them.
#pragma once

#include <array>
#include <string_view>

namespace assets {

inline constexpr std::array<std::string_view, 35> kMeshFileNames = {
    "Core.X",    "Chip.X",    "Wheel.X",      "NWheel.X",  "Rudder.X",  "Trim.X",   "Dummy.X",
    "Chip2.X",   "Wheel2.X",  "NWheel2.X",    "Jet.X",     "Fire.X",    "Compus.X", "Compus2.X",
    "water.X",   "CheckPoint.X", "RudderF.X", "TrimF.X",   "Dust.X",    "Splash.X", "Ball.X",
    "ChipH.X",   "WheelT.X",  "Type0.X",      "Type1.X",   "Type2.X",   "Type3.X",  "Type4.X",
    "Type5.X",   "JetEffect.X", "ARM.X",      "Fire2.X",   "Bullet.X",  "Jet2.X",   "user.X",
};

inline constexpr std::string_view kSkyMeshFileName = "SkyBox.X";

inline constexpr std::array<std::string_view, 22> kHudTextureFileNames = {
    "Meter1.png", "Meter2.png", "Meter3.png",  "Meter4.png", "Meter5.png",    "Stick1.png",
    "Stick2.png", "Stick3.png", "Stick4.png",  "Stick5.png", "Stick6.png",    "Stick7.png",
    "Stick8.png", "Stick9.png", "Stick10.png", "Title.png",  "State.png",     "State2.png",
    "ViewState.png", "Edge.png", "CCD.png",    "CheckPoint.png",
};

inline constexpr std::string_view kLandFileName = "Land.x";
inline constexpr std::string_view kStartModelFileName = "Basic.txt";
inline constexpr std::string_view kStartScenarioFileName = "System.vts";

// The program's own pictures: the splash shown while the scene loads and the window icon.
inline constexpr std::string_view kSplashFileName = "Splash.png";
inline constexpr std::string_view kIconFileName = "Icon.png";

}  // namespace assets
