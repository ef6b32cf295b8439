/*
 * Holds two fixed key tables, each entry a Qt key, a modifier and a command. MainAccelerators and
 * OtherAccelerators return spans over static arrays, so the views stay valid for the program's
 * run. One command can have two entries, as Exit has with Escape and Alt+X. One key can serve two
 * commands when the modifier differs, as F4 and Ctrl+F4 do.
 */
#include "resources/accelerators.h"

#include "resources/menu_commands.h"

#include <QtCore/qnamespace.h>

namespace {

// F8 to F12 alone pick views A to E, and with Ctrl they pick views F to J. The digits 1 to 7 pick
// the regulation commands in menu order.
constexpr Accelerator kTable113[] = {
    {Qt::Key_O, kModCtrl, kCmdOpenChips},
    {Qt::Key_L, kModCtrl, kCmdOpenLand},
    {Qt::Key_G, kModCtrl, kCmdOpenGame},
    {Qt::Key_R, kModCtrl, kCmdOpenScenario},
    {Qt::Key_T, kModCtrl, kCmdCloseScenario},
    {Qt::Key_U, kModCtrl, kCmdReloadChips},
    {Qt::Key_Escape, kModNone, kCmdExit},
    {Qt::Key_X, kModAlt, kCmdExit},
    {Qt::Key_F1, kModNone, kCmdOnMode},
    {Qt::Key_F2, kModNone, kCmdConfigDisplay},
    {Qt::Key_F3, kModNone, kCmdConfigureInput},
    {Qt::Key_F4, kModNone, kCmdShowShadow},
    {Qt::Key_F5, kModNone, kCmdShowDust},
    {Qt::Key_F4, kModCtrl, kCmdShowCowl},
    {Qt::Key_F5, kModCtrl, kCmdShowGhost},
    {Qt::Key_F6, kModNone, kCmdDithering},
    {Qt::Key_F7, kModNone, kCmdLimitFps},
    {Qt::Key_F6, kModCtrl, kCmdTextureAlpha},
    {Qt::Key_F8, kModNone, kCmdViewA},
    {Qt::Key_F9, kModNone, kCmdViewB},
    {Qt::Key_F10, kModNone, kCmdViewC},
    {Qt::Key_F11, kModNone, kCmdViewD},
    {Qt::Key_F12, kModNone, kCmdViewE},
    {Qt::Key_F8, kModCtrl, kCmdViewF},
    {Qt::Key_F9, kModCtrl, kCmdViewG},
    {Qt::Key_F10, kModCtrl, kCmdViewH},
    {Qt::Key_F11, kModCtrl, kCmdViewI},
    {Qt::Key_F12, kModCtrl, kCmdViewJ},
    {Qt::Key_1, kModNone, kCmdGravity},
    {Qt::Key_2, kModNone, kCmdAir},
    {Qt::Key_3, kModNone, kCmdWheelTorque},
    {Qt::Key_4, kModNone, kCmdJet},
    {Qt::Key_5, kModNone, kCmdUnbreakable},
    {Qt::Key_6, kModNone, kCmdCcd},
    {Qt::Key_7, kModNone, kCmdScript},
    // The three log keys by position, named by what they type on a US layout: ']', ';' and '='.
    {Qt::Key_BracketRight, kModNone, kCmdRecord},
    {Qt::Key_Semicolon, kModNone, kCmdStop},
    {Qt::Key_Equal, kModNone, kCmdPlay},
    {Qt::Key_Return, kModAlt, kCmdToggleFullScreen},
};

// Here Return alone sends chat, while in the main table Return needs Alt and toggles full screen.
constexpr Accelerator kTable200[] = {
    {Qt::Key_Return, kModNone, kCmdChatSend},
};

}  // namespace

std::span<const Accelerator> MainAccelerators() { return kTable113; }
std::span<const Accelerator> OtherAccelerators() { return kTable200; }
