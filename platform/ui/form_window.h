// A window of fixed size whose controls are placed at fixed positions given in twips (1/1440 inch,
// 15 to a pixel at the 96 dpi the positions were laid out for), with a menu bar built from a menu
// table and its keys. For windows made of several panes; MainWindow serves the one-view simulator.
#pragma once

#include "platform/ui/menu_types.h"

#include <QMainWindow>
#include <QRect>

#include <cstdint>
#include <functional>
#include <map>
#include <span>

class QAction;

inline constexpr int kTwipsPerPixel = 15;

// A rectangle in twips as pixels.
QRect TwipsRect(int x, int y, int width, int height);

class FormWindow : public QMainWindow {
  Q_OBJECT

 public:
  // clientWidth and clientHeight in twips: the area below the menu bar. Menu commands call onCommand;
  // the keys of the table trigger their commands while the window is active.
  FormWindow(const QString& caption, int clientWidth, int clientHeight, std::span<const MenuEntry> menu,
             std::span<const Accelerator> keys, std::function<void(std::uint16_t)> onCommand);

  // The widget the controls are placed on.
  QWidget* Form() const { return form_; }
  // Places a control (a child of Form() or of a frame on it) at a rectangle in twips.
  static void Place(QWidget* control, int x, int y, int width, int height);

  QAction* Action(std::uint16_t command) const;
  void SetEnabled(std::uint16_t command, bool enabled);

  // Called when the user closes the window, before it closes.
  void SetOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* form_;
  std::function<void(std::uint16_t)> onCommand_;
  std::function<void()> onClose_;
  std::map<std::uint16_t, QAction*> actions_;
};
