// The program's main window: the menu bar built from a menu table, the accelerator keys, and the
// view that shows the device's frames as the client area. It turns Qt's events into WindowEvents for the framework.
#pragma once

#include "platform/ui/menu_types.h"
#include "platform/ui/window_event.h"

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QImage>
#include <QTimer>

#include <map>
#include <span>

class QAction;
class QLabel;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // keys: the accelerators while this window has the keyboard focus; otherKeys: while another
  // window of the program has it (their commands still come to this window).
  MainWindow(WindowEventHandler& handler, QWidget* view, std::span<const MenuEntry> menu,
             std::span<const Accelerator> keys, std::span<const Accelerator> otherKeys);
  ~MainWindow() override;

  QWidget* View() const { return view_; }
  QAction* Action(std::uint16_t command) const;
  void SetChecked(std::uint16_t command, bool checked);
  bool IsChecked(std::uint16_t command) const;

  // Resizes the window so that its client area (the view) gets this size.
  void SetClientSize(int width, int height);
  QSize ClientSize() const;

  // The window's place, as mode switches keep it: the top-left corner of its frame and its size
  // without the frame. While the window is away from it (in full screen, on its way back, not yet
  // framed again by the window manager, minimised) the place it last rested at or was last put at.
  QRect Bounds() const;
  // Puts the window at `bounds` (from Bounds), moved and if need be cut so that it lies wholly on the
  // free area of its screen.
  void SetBounds(const QRect& bounds);
  // Before the window is first shown: in the middle of its screen's free area, cut to it when larger.
  void PlaceCentred();

  // Full screen is the window without menu bar in the window manager's full-screen state (no frame,
  // over the whole screen), or without a manager at the size of its screen's desktop. The window stays
  // mapped through a switch and keeps the keyboard.
  void EnterFullScreen();
  void LeaveFullScreen(const QRect& bounds);
  bool IsFullScreen() const { return fullScreen_; }
  QRect DesktopRect() const;
  // A picture shown over the client area, centred across and at four fifths down, until HideSplash.
  void ShowSplash(const QImage& picture);
  void HideSplash();
  bool SplashShown() const;

  // Takes the present client size as settled, so that it starts no size change.
  void MarkSizeSettled(QSize size);

  // How long the client size must stay unchanged before a resize counts as done.
  static constexpr int kSizeSettleMs = 250;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenu(std::span<const MenuEntry> menu);
  void Send(WindowMessage message, std::uint32_t param = 0, int width = 0, int height = 0);
  void ViewResized();
  void SizeSettled();
  bool HandleAcceleratorKey(QObject* watched, QEvent* event);
  // The free area of the screen that holds `place` (the window's own screen when none does).
  QRect FreeArea(const QRect& place) const;
  // The window manager's frame around the client area (none while unframed).
  QMargins FrameMargins() const;
  // Asks for the full-screen state (full) or the normal one.
  void AskWindowState(bool full);
  // A window placed while it had no frame yet is fitted again, once, when the window manager has
  // framed it.
  void FitOnceFramed();
  // The window shows its place now: shown in the normal state and, under a window manager, framed.
  bool AtRest() const;
  // After the window manager moved or resized the window (and Qt has taken the whole change in):
  // the place and the frame noted, the fit once framed.
  void GeometryChanged();

  WindowEventHandler& handler_;
  QWidget* view_;
  std::span<const Accelerator> keys_;
  std::span<const Accelerator> otherKeys_;
  std::map<std::uint16_t, QAction*> actions_;
  QTimer settleTimer_;
  QTimer geometryTimer_;  // GeometryChanged, once the event that moved or resized the window is over
  QSize settledSize_;
  bool sizing_ = false;
  bool fullScreen_ = false;
  bool switching_ = false;  // inside a mode switch: its own state changes are not the user's
  bool fitWhenFramed_ = false;
  bool managed_ = false;  // a window manager has framed the window
  QRect place_;           // the place (Bounds) the window last rested at or was put at
  QMargins framedMargins_;  // the frame the window last had in the normal state
  QRect managedPlace_;       // the place (Bounds) a window manager keeps through full screen
  int openMenus_ = 0;
  QLabel* splash_ = nullptr;
  // The key press that ran the last accelerator command (compared only, never read), and its time.
  const QEvent* commandPress_ = nullptr;
  quint64 commandPressTime_ = 0;
};
