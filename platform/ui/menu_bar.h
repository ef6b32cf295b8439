// A menu bar built from a menu table: the popups and items in table order, each item's command kept
// with its action. The main window and the form windows build theirs with it and differ only in what a
// popup and a triggered item do.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>

#include "platform/ui/menu_types.h"

class QAction;
class QMenu;
class QMenuBar;
class QObject;

// Adds the table's menus to `bar`. `popupMade` (may be empty) sees every popup as it is made;
// `triggered` runs with the item's action and command when the item is chosen, for as long as
// `context` lives. Items outside a popup and unmatched ends are skipped. Returns each command's action
// (the last one made, where a command repeats).
std::map<std::uint16_t, QAction*> BuildMenuBar(QMenuBar& bar, std::span<const MenuEntry> menu, QObject& context,
                                               const std::function<void(QMenu&)>& popupMade,
                                               const std::function<void(QAction&, std::uint16_t)>& triggered);
