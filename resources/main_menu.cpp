/*
 * Describes the menu bar as one flat array read in order. Each PopupBegin opens a menu titled by
 * its text, and the entries up to the matching PopupEnd belong to that menu. Text after a tab is
 * the key name shown beside an item, and an ampersand marks the item's mnemonic letter in Qt's
 * usual way. MainMenu returns a span over the static array.
 */
#include "resources/main_menu.h"

#include "resources/menu_commands.h"

namespace {

// A PopupBegin entry opens a submenu titled by its text and carries command 0.
constexpr MenuEntryKind kBegin = MenuEntryKind::PopupBegin;
// Closes the submenu opened by the latest unmatched PopupBegin; each of the six Begins in the
// table has its End.
constexpr MenuEntryKind kEnd = MenuEntryKind::PopupEnd;
// A plain command item, such as "E&xit\tESC".
constexpr MenuEntryKind kItem = MenuEntryKind::Item;
// A command shown with a check mark, as the Show, View and Regulation toggles are.
constexpr MenuEntryKind kCheck = MenuEntryKind::CheckItem;
// A divider line, with command 0 and empty text.
constexpr MenuEntryKind kSeparator = MenuEntryKind::Separator;

// The item texts and their keys are the program's own; the grouping into the bar's menus is ours.
constexpr MenuEntry kMainMenu[] = {
    {kBegin, 0, "&File"},
    {kItem, kCmdOpenChips, "&Open Chips\tCtrl+O"},
    {kItem, kCmdOpenLand, "Open &Land\tCtrl+L"},
    {kItem, kCmdOpenGame, "Open &Game\tCtrl+G"},
    {kSeparator, 0, ""},
    {kItem, kCmdOpenScenario, "Open Scenario\tCtrl+R"},
    {kItem, kCmdCloseScenario, "Close Scenario\tCtrl+T"},
    {kSeparator, 0, ""},
    {kItem, kCmdReloadChips, "&Reload Chips\tCtrl+U"},
    {kSeparator, 0, ""},
    {kItem, kCmdExit, "E&xit\tESC"},
    {kEnd, 0, ""},

    {kBegin, 0, "&Setting"},
    {kItem, kCmdConfigDisplay, "Config Dis&play...\tF2"},
    {kItem, kCmdConfigureInput, "Configure &Input...\tF3"},
    {kSeparator, 0, ""},
    {kCheck, kCmdShowShadow, "&Show Shadow\tF4"},
    {kCheck, kCmdShowDust, "Show D&ust\tF5"},
    {kCheck, kCmdShowCowl, "Show C&owl\tCtrl+F4"},
    {kCheck, kCmdShowGhost, "Show Ghost\tCtrl+F5"},
    {kCheck, kCmdDithering, "Di&thring\tF6"},
    {kCheck, kCmdLimitFps, "&Limit 30FPS\tF7"},
    {kCheck, kCmdTextureAlpha, "&Texture Alpha\tCtrl+F6"},
    {kCheck, kCmdShowBackFaces, "Show Backfaces\tCtrl+F7"},
    {kSeparator, 0, ""},
    {kCheck, kCmdSound, "Sound"},
    {kSeparator, 0, ""},
    {kItem, kCmdResetSetting, "Reset Setting"},
    {kItem, kCmdExtra, "Extra  ..."},
    {kItem, kCmdNetwork, "Network ..."},
    {kEnd, 0, ""},

    {kBegin, 0, "&View"},
    {kCheck, kCmdViewA, "View &A\tF8"},
    {kCheck, kCmdViewB, "View &B\tF9"},
    {kCheck, kCmdViewC, "View &C\tF10"},
    {kCheck, kCmdViewD, "View &D\tF11"},
    {kCheck, kCmdViewE, "View &E\tF12"},
    {kCheck, kCmdViewF, "View &F\tCtrl+F8"},
    {kCheck, kCmdViewG, "View &G\tCtrl+F9"},
    {kCheck, kCmdViewH, "View &H\tCtrl+F10"},
    {kCheck, kCmdViewI, "View &I\tCtrl+F11"},
    {kCheck, kCmdViewJ, "View &J\tCtrl+F12"},
    {kSeparator, 0, ""},
    {kCheck, kCmdUserView, "User's View (X)"},
    {kEnd, 0, ""},

    {kBegin, 0, "&Regulation"},
    {kCheck, kCmdGravity, "&Gravity\t1"},
    {kCheck, kCmdAir, "Resistance of &Air\t2"},
    {kCheck, kCmdWheelTorque, "Usable Wheel-&Torque\t3"},
    {kCheck, kCmdJet, "Usable &Jet\t4"},
    {kCheck, kCmdUnbreakable, "&Unbreakable\t5"},
    {kCheck, kCmdCcd, "Usable &CCD\t6"},
    {kCheck, kCmdScript, "Usable &Script\t7"},
    {kEnd, 0, ""},

    {kBegin, 0, "&Log"},
    {kItem, kCmdRecord, "&Record\t]"},
    {kItem, kCmdStop, "&Stop\t:"},
    {kItem, kCmdPlay, "&Play\t;"},
    {kSeparator, 0, ""},
    {kItem, kCmdSaveLog, "S&ave Log"},
    {kItem, kCmdLoadLog, "&Load Log"},
    {kEnd, 0, ""},

    {kBegin, 0, "&Display"},
    {kCheck, kCmdShowMeter, "Show &Meter"},
    {kCheck, kCmdShowRegulation, "Show &Regulation"},
    {kCheck, kCmdShowMessage, "Show &Script Message"},
    {kCheck, kCmdShowVariable, "Show &Variable"},
    {kCheck, kCmdShowExternalForce, "Show &External Force"},
    {kSeparator, 0, ""},
    {kCheck, kCmdShowModelData, "Show Model-&Data"},
    {kSeparator, 0, ""},
    {kCheck, kCmdAbout, "&About"},
    {kEnd, 0, ""},
};

}  // namespace

// The span covers the whole array, six menus from File to Display, and stays valid for the
// program's run because the array is static.
std::span<const MenuEntry> MainMenu() { return kMainMenu; }
