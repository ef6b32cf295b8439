// What the shell publishes for the scripts each frame, under the names the rest of the application
// writes them by. The frame update samples the Ctrl key, the mouse, the controller axes and hat and the
// system keys into g_ScriptInput; the frame drawing publishes the frame rate and back-buffer size into
// g_ScriptFrame before the scripts run, and the instrument pass captures the on-board camera picture into
// g_CcdImage. The script shell (app_script_shell.h) hands them to the built-ins.
#pragma once

#include <array>
#include <cstdint>

#include "script/seam/script_shell.h"

extern ScriptInput g_ScriptInput;
inline std::int32_t& g_CtrlHeld = g_ScriptInput.ctrlHeld;
inline std::int32_t& g_MouseLeft = g_ScriptInput.mouseLeft;
inline std::int32_t& g_MouseRight = g_ScriptInput.mouseRight;
inline std::int32_t& g_MouseMiddle = g_ScriptInput.mouseMiddle;
inline std::int32_t& g_MouseX = g_ScriptInput.mouseX;
inline std::int32_t& g_MouseY = g_ScriptInput.mouseY;
inline std::array<std::int32_t, kAnalogAxisCount>& g_AnalogAxes = g_ScriptInput.analogAxes;
inline std::int32_t& g_HatSwitch = g_ScriptInput.hatSwitch;
inline std::array<std::uint8_t, kScriptSystemKeyCount>& g_SystemKeyHeld = g_ScriptInput.systemKeyHeld;
inline std::array<std::uint8_t, kScriptSystemKeyCount>& g_SystemKeyPressed = g_ScriptInput.systemKeyPressed;
inline std::array<std::uint8_t, kScriptSystemKeyCount>& g_SystemKeyReleased = g_ScriptInput.systemKeyReleased;

// The land's face count is not kept here: the shell reads g_LandTriangleCount when a script asks.
extern ScriptFrameInfo g_ScriptFrame;
inline double& g_FrameRate = g_ScriptFrame.frameRate;
inline std::int32_t& g_ScreenWidth = g_ScriptFrame.screenWidth;
inline std::int32_t& g_ScreenHeight = g_ScriptFrame.screenHeight;

extern CcdImage g_CcdImage;
