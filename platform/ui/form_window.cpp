/*
 * Builds a window of fixed size whose client area and controls are given in twips and divided down
 * to pixels by kTwipsPerPixel. Its menu bar comes from BuildMenuBar, and each menu command is
 * passed to onCommand. Each key of the table becomes the shortcut of its command's action. Closing
 * the window runs onClose before the close is accepted.
 */
#include "platform/ui/form_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenuBar>

#include "platform/ui/menu_bar.h"

QRect TwipsRect(int x, int y, int width, int height) {
  // Each value is divided on its own and truncated: 1000 twips become 66 pixels.
  return {x / kTwipsPerPixel, y / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

FormWindow::FormWindow(const QString& caption, int clientWidth, int clientHeight, std::span<const MenuEntry> menu,
                       std::span<const Accelerator> keys, std::function<void(std::uint16_t)> onCommand)
    : form_(new QWidget(this)), onCommand_(std::move(onCommand)) {
  // A fixed single border: a title and a close button, no minimise or maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(caption);
  setCentralWidget(form_);
  form_->setFixedSize(clientWidth / kTwipsPerPixel, clientHeight / kTwipsPerPixel);

  actions_ = BuildMenuBar(*menuBar(), menu, *this, {}, [this](QAction&, std::uint16_t command) {
    if (onCommand_) onCommand_(command);
  });
  for (const Accelerator& key : keys) {
    QAction* action = Action(key.command);
    // A key whose command has no menu action is skipped, so it does nothing in this window.
    if (action == nullptr) continue;
    int combination = key.key;
    if (key.modifiers & kModCtrl) combination |= Qt::ControlModifier;
    if (key.modifiers & kModAlt) combination |= Qt::AltModifier;
    if (key.modifiers & kModShift) combination |= Qt::ShiftModifier;
    action->setShortcut(QKeySequence(combination));
  }
  // The window's size follows its layout's size hint, so the fixed form plus the menu bar set it
  // and the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void FormWindow::Place(QWidget* control, int x, int y, int width, int height) {
  control->setGeometry(TwipsRect(x, y, width, height));
}

QAction* FormWindow::Action(std::uint16_t command) const {
  const auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

void FormWindow::SetEnabled(std::uint16_t command, bool enabled) {
  if (QAction* action = Action(command)) action->setEnabled(enabled);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  if (onClose_) onClose_();
  event->accept();
}
