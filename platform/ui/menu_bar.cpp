/*
 * Walks the menu table once, keeping a stack of the popups still open. A popup begin adds a menu
 * to the bar, or to the innermost open popup, and pushes it; a popup end pops it. Items and
 * separators go into the innermost open popup. Each item's trigger is wired to the caller's
 * callback, which each connection keeps its own copy of.
 */
#include "platform/ui/menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <vector>

std::map<std::uint16_t, QAction*> BuildMenuBar(QMenuBar& bar, std::span<const MenuEntry> menu, QObject& context,
                                               const std::function<void(QMenu&)>& popupMade,
                                               const std::function<void(QAction&, std::uint16_t)>& triggered) {
  std::map<std::uint16_t, QAction*> actions;
  // The nesting works like this: for PopupBegin "File", Item 1, PopupBegin "Recent", Item 2,
  // PopupEnd, PopupEnd, item 1 lands in File and item 2 in the Recent submenu inside File.
  std::vector<QMenu*> open;
  for (const MenuEntry& entry : menu) {
    switch (entry.kind) {
      case MenuEntryKind::PopupBegin: {
        const QString title = QString::fromUtf8(entry.text);
        QMenu* popup = open.empty() ? bar.addMenu(title) : open.back()->addMenu(title);
        if (popupMade) popupMade(*popup);
        open.push_back(popup);
        break;
      }
      case MenuEntryKind::PopupEnd:
        if (!open.empty()) open.pop_back();
        break;
      case MenuEntryKind::Separator:
        if (!open.empty()) open.back()->addSeparator();
        break;
      case MenuEntryKind::Item:
      case MenuEntryKind::CheckItem: {
        if (open.empty()) break;
        // The text after "\t" is shown as the item's key; the keys themselves are the accelerators.
        QAction* action = open.back()->addAction(QString::fromUtf8(entry.text));
        action->setCheckable(entry.kind == MenuEntryKind::CheckItem);
        const std::uint16_t command = entry.command;
        QObject::connect(action, &QAction::triggered, &context,
                         [triggered, action, command] { triggered(*action, command); });
        actions[command] = action;
        break;
      }
    }
  }
  return actions;
}
