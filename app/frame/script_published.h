// What the shell publishes for the scripts each frame, under the names the rest of the application
// writes them by. The frame update samples the Ctrl key, the mouse, the controller axes and hat and the
// system keys into g_ScriptInput; the frame drawing publishes the frame rate and back-buffer size into
// g_ScriptFrame before the scripts run, and the instrument pass captures the on-board camera picture into
// g_CcdImage. The script shell (app_script_shell.h) hands them to the built-ins. All three are parts of
// the frame state (frame_state.h).
#pragma once

#include <array>
#include <cstdint>

#include "app/frame/frame_state.h"
#include "script/seam/script_shell.h"

inline constinit ScriptInput& g_ScriptInput = g_Frame.scriptInput;
inline constinit std::int32_t& g_CtrlHeld = g_ScriptInput.ctrlHeld;
inline constinit std::int32_t& g_MouseLeft = g_ScriptInput.mouseLeft;
inline constinit std::int32_t& g_MouseRight = g_ScriptInput.mouseRight;
inline constinit std::int32_t& g_MouseMiddle = g_ScriptInput.mouseMiddle;
inline constinit std::int32_t& g_MouseX = g_ScriptInput.mouseX;
inline constinit std::int32_t& g_MouseY = g_ScriptInput.mouseY;
inline constinit std::array<std::int32_t, kAnalogAxisCount>& g_AnalogAxes = g_ScriptInput.analogAxes;
inline constinit std::int32_t& g_HatSwitch = g_ScriptInput.hatSwitch;
inline constinit std::array<std::uint8_t, kScriptSystemKeyCount>& g_SystemKeyHeld = g_ScriptInput.systemKeyHeld;
inline constinit std::array<std::uint8_t, kScriptSystemKeyCount>& g_SystemKeyPressed = g_ScriptInput.systemKeyPressed;
inline constinit std::array<std::uint8_t, kScriptSystemKeyCount>& g_SystemKeyReleased = g_ScriptInput.systemKeyReleased;

// The land's face count is not kept here: the shell reads g_LandTriangleCount when a script asks.
inline constinit ScriptFrameInfo& g_ScriptFrame = g_Frame.scriptFrame;
inline constinit double& g_FrameRate = g_ScriptFrame.frameRate;
inline constinit std::int32_t& g_ScreenWidth = g_ScriptFrame.screenWidth;
inline constinit std::int32_t& g_ScreenHeight = g_ScriptFrame.screenHeight;

inline constinit CcdImage& g_CcdImage = g_Frame.ccdImage;
