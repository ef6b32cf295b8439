#include "platform/ui/main_window.h"

#include "platform/ui/menu_bar.h"
#include "platform/ui/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <vector>

MainWindow::MainWindow(WindowEventHandler& handler, QWidget* view, std::span<const MenuEntry> menu,
                       std::span<const Accelerator> keys, std::span<const Accelerator> otherKeys)
    : handler_(handler), view_(view), keys_(keys), otherKeys_(otherKeys) {
  setCentralWidget(view_);
  view_->setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(100, 100);
  BuildMenu(menu);
  settleTimer_.setSingleShot(true);
  connect(&settleTimer_, &QTimer::timeout, this, [this] { SizeSettled(); });
  geometryTimer_.setSingleShot(true);
  geometryTimer_.setInterval(0);
  connect(&geometryTimer_, &QTimer::timeout, this, [this] { GeometryChanged(); });
  setAcceptDrops(true);
  // One filter on the application sees every event of the program once: the view's resizes, and every
  // key before Qt's shortcuts do (for the accelerators). A second filter on the view would see the
  // view's keys twice, and a toggle pressed there would run twice.
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::BuildMenu(std::span<const MenuEntry> menu) {
  const auto watchPopup = [this](QMenu& popup) {
    connect(&popup, &QMenu::aboutToShow, this, [this] {
      if (openMenus_++ == 0) Send(WindowMessage::EnterMenuLoop);
    });
    connect(&popup, &QMenu::aboutToHide, this, [this] {
      if (openMenus_ > 0 && --openMenus_ == 0) Send(WindowMessage::ExitMenuLoop);
    });
  };
  actions_ = BuildMenuBar(*menuBar(), menu, *this, watchPopup, [this](QAction& action, std::uint16_t command) {
    // The program sets check marks itself, as the command's handler decides.
    if (action.isCheckable()) action.setChecked(!action.isChecked());
    Send(WindowMessage::Command, command);
  });
}

QAction* MainWindow::Action(std::uint16_t command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::SetChecked(std::uint16_t command, bool checked) {
  if (QAction* action = Action(command)) action->setChecked(checked);
}

bool MainWindow::IsChecked(std::uint16_t command) const {
  QAction* action = Action(command);
  return action && action->isChecked();
}

void MainWindow::Send(WindowMessage message, std::uint32_t param, int width, int height) {
  handler_.HandleMessage({message, param, width, height});
}

void MainWindow::SetClientSize(int width, int height) {
  const int menuHeight = menuBar()->isVisible() || !isVisible() ? menuBar()->sizeHint().height() : 0;
  resize(width, height + (fullScreen_ ? 0 : menuHeight));
  view_->resize(width, height);
}

QSize MainWindow::ClientSize() const { return view_->size(); }

QRect MainWindow::DesktopRect() const {
  QScreen* desktop = screen() ? screen() : QGuiApplication::primaryScreen();
  return desktop ? desktop->geometry() : QRect(0, 0, 640, 480);
}

QRect MainWindow::Bounds() const {
  if (AtRest() || !place_.isValid()) return {pos(), size()};
  return place_;
}

bool MainWindow::AtRest() const {
  // Full screen, or on the way to it or back: the window manager may still be carrying out earlier
  // requests, and the geometry is the full screen's or one the manager passes through.
  if (fullScreen_ || !isVisible() || isMinimized()) return false;
  const QWindow* handle = windowHandle();
  if (handle != nullptr && handle->windowStates().testFlag(Qt::WindowFullScreen)) return false;
  return !managed_ || frameGeometry() != geometry();
}

void MainWindow::GeometryChanged() {
  if (!fullScreen_ && isVisible() && frameGeometry() != geometry()) {
    managed_ = true;
    framedMargins_ = FrameMargins();
  }
  if (AtRest()) place_ = Bounds();
  FitOnceFramed();
}

QRect MainWindow::FreeArea(const QRect& place) const {
  QScreen* holder = QGuiApplication::screenAt(place.center());
  if (holder == nullptr) holder = screen() ? screen() : QGuiApplication::primaryScreen();
  return holder ? holder->availableGeometry() : QRect();
}

void MainWindow::SetBounds(const QRect& bounds) {
  // The frame's margins are known once the window manager has framed the window; before, none. Back
  // from full screen the manager frames the window again, with the frame it had before.
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  const bool framed = frame != client;
  place_ = bounds;
  // Back from full screen, before the frame is back: the window manager restores this place itself,
  // and a place set now would be taken against a frame that is not there yet.
  if (!framed && !fullScreen_ && bounds == managedPlace_) return;
  const QMargins margins = framed ? FrameMargins() : fullScreen_ ? QMargins() : framedMargins_;
  const QSize frameSize(margins.left() + margins.right(), margins.top() + margins.bottom());
  const QRect fitted = FitInArea(QRect(bounds.topLeft(), bounds.size() + frameSize), FreeArea(bounds));
  const QSize size = fitted.size() - frameSize;
  place_ = QRect(fitted.topLeft(), size);
  if (framed) {
    // A framed window is placed by its client area: a frame position would be taken as the client's
    // by some window managers and move the window by its margins at each switch.
    setGeometry(QRect(fitted.topLeft() + QPoint(margins.left(), margins.top()), size));
  } else {
    // Placed by its frame (Qt has not heard of it yet): the manager puts the frame there.
    resize(size);
    move(fitted.topLeft());
    fitWhenFramed_ = true;
  }
}

QMargins MainWindow::FrameMargins() const {
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

void MainWindow::PlaceCentred() {
  const QRect frame = CentredInArea(size(), FreeArea(QRect(pos(), size())));
  if (frame.size() != size()) {
    const QSize cut = size() - frame.size();
    resize(frame.size());
    view_->resize(view_->size() - cut);
  }
  // An explicit place, which window managers keep, where they might put a window anywhere.
  move(frame.topLeft());
  place_ = QRect(frame.topLeft(), size());
  fitWhenFramed_ = true;
}

void MainWindow::FitOnceFramed() {
  if (!fitWhenFramed_ || fullScreen_ || !isVisible()) return;
  const QRect frame = frameGeometry();
  if (frame == geometry()) return;
  // The window was placed before its frame's size was known: now the whole frame must fit.
  fitWhenFramed_ = false;
  if (!FreeArea(frame).contains(frame)) SetBounds(Bounds());
}

void MainWindow::AskWindowState(bool full) {
  // Qt sends the window manager a change only when it differs from what Qt last heard from it, and
  // after quick switches that may be a state the manager is about to leave: the opposite request goes
  // first then, so that the manager, taking the requests in order, ends in the one asked for last.
  const QWindow* handle = windowHandle();
  const Qt::WindowStates known = handle != nullptr ? handle->windowStates() : windowState();
  if (known.testFlag(Qt::WindowFullScreen) == full) setWindowState(known ^ Qt::WindowFullScreen);
  setWindowState(full ? windowState() | Qt::WindowFullScreen : windowState() & ~Qt::WindowFullScreen);
}

void MainWindow::EnterFullScreen() {
  if (fullScreen_) return;
  // The place it rests at, or is on its way back to after a quick switch.
  place_ = Bounds();
  switching_ = true;
  fullScreen_ = true;
  menuBar()->hide();
  // A window that a window manager frames keeps its place with the manager for the way back, and the
  // manager puts it over the whole screen, also when the frame is not back yet from the last switch.
  // Without one nobody acts on the full-screen state (and a window has no frame): the window takes the
  // desktop itself, set first, as a new geometry ends the state in Qt.
  managedPlace_ = managed_ || frameGeometry() != geometry() ? place_ : QRect();
  if (!managedPlace_.isValid()) setGeometry(DesktopRect());
  // The window manager's full-screen state: it takes the frame away, and the window stays mapped,
  // keeping the keyboard. (A change of the frame flag would unmap and map the window, and a manager
  // still busy with one such change lost it in the next.)
  AskWindowState(true);
  // No pointer over the picture in full screen.
  view_->setCursor(Qt::BlankCursor);
  switching_ = false;
}

void MainWindow::LeaveFullScreen(const QRect& bounds) {
  if (!fullScreen_) return;
  switching_ = true;
  fullScreen_ = false;
  AskWindowState(false);
  menuBar()->show();
  view_->unsetCursor();
  SetBounds(bounds);
  switching_ = false;
}

void MainWindow::MarkSizeSettled(QSize size) {
  settledSize_ = size;
  if (sizing_ && view_->size() == size) {
    settleTimer_.stop();
    SizeSettled();
  }
}

void MainWindow::ShowSplash(const QImage& picture) {
  if (!splash_) {
    splash_ = new QLabel(this);
    splash_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  splash_->setPixmap(QPixmap::fromImage(picture));
  splash_->resize(picture.size());
  const QRect client = view_->geometry();
  // Integer division of signed values, as the picture may be larger than the client area.
  splash_->move(client.x() + (client.width() - picture.width()) / 2,
                client.y() + (client.height() - picture.height()) * 4 / 5);
  splash_->show();
  splash_->raise();
}

void MainWindow::HideSplash() {
  if (splash_) splash_->hide();
}

bool MainWindow::SplashShown() const { return splash_ && splash_->isVisible(); }

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  }
  event->acceptProposedAction();
  if (files.empty()) return;
  WindowEvent drop{WindowMessage::DropFiles};
  drop.files = &files;
  handler_.HandleMessage(drop);
}

void MainWindow::ViewResized() {
  // Back at the settled size (the end of a change the program made itself): done as soon as the
  // window's own change is in (the view is resized inside it, before the window has its new position).
  if (view_->size() == settledSize_) {
    if (sizing_) settleTimer_.start(0);
    return;
  }
  if (!sizing_) {
    sizing_ = true;
    Send(WindowMessage::EnterSizeMove);
  }
  settleTimer_.start(kSizeSettleMs);
}

void MainWindow::SizeSettled() {
  if (!sizing_) return;
  sizing_ = false;
  settledSize_ = view_->size();
  Send(WindowMessage::ExitSizeMove, 0, settledSize_.width(), settledSize_.height());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The framework decides how the window closes; it destroys the device first.
  event->ignore();
  Send(WindowMessage::Close);
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && !switching_) {
    const SizeKind kind = isMinimized() ? SizeKind::Minimized
                          : isMaximized() ? SizeKind::Maximized
                                          : SizeKind::Restored;
    Send(WindowMessage::Size, static_cast<std::uint32_t>(kind), view_->width(), view_->height());
  }
  QMainWindow::changeEvent(event);
}

void MainWindow::hideEvent(QHideEvent* event) {
  // A window the program hides stops its frames; minimising is a state change, not a hide.
  if (!switching_ && !event->spontaneous()) {
    Send(WindowMessage::Size, static_cast<std::uint32_t>(SizeKind::Hidden), view_->width(), view_->height());
  }
  QMainWindow::hideEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  if (!switching_ && !event->spontaneous() && !isMinimized()) {
    Send(WindowMessage::Size, static_cast<std::uint32_t>(SizeKind::Restored), view_->width(), view_->height());
  }
  QMainWindow::showEvent(event);
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
    // One change of the window manager comes as a resize and a move, and between the two the window's
    // position is the old one against the new frame: the new geometry is read once both are in.
    geometryTimer_.start();
  }
  if (event->type() == QEvent::WindowActivate) Send(WindowMessage::SetFocus);
  if (event->type() == QEvent::WindowDeactivate) Send(WindowMessage::KillFocus);
  return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Resize) ViewResized();
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride ||
      event->type() == QEvent::KeyRelease) {
    HandleAcceleratorKey(watched, event);
  }
  return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::HandleAcceleratorKey(QObject* watched, QEvent* event) {
  auto* key = static_cast<QKeyEvent*>(event);
  // A press that ran a command and that the view then ignored travels on to the view's parents as the
  // same event; it must not run the command again, also when the command moved the focus (the switch
  // to full screen shows the window anew). The next key's events come as other objects.
  if (event->type() == QEvent::KeyRelease) {
    commandPress_ = nullptr;
    return false;
  }
  if (event->type() == QEvent::ShortcutOverride) {
    commandPress_ = nullptr;
  } else if (event == commandPress_ && key->timestamp() == commandPressTime_) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  // A key event travels from the focus widget up to its parents; act on its first delivery only.
  QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : widget->window();
  if (widget != first) return false;
  std::uint8_t modifiers = kModNone;
  if (key->modifiers() & Qt::ControlModifier) modifiers |= kModCtrl;
  if (key->modifiers() & Qt::AltModifier) modifiers |= kModAlt;
  if (key->modifiers() & Qt::ShiftModifier) modifiers |= kModShift;
  const bool keypad = (key->modifiers() & Qt::KeypadModifier) != 0;
  const bool ours = widget->window() == this;
  const std::uint16_t command = FindAccelerator(ours ? keys_ : otherKeys_, key->key(), modifiers, keypad);
  if (command == 0) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    // Claim the key so that no Qt shortcut swallows it: the key press then reaches the focus widget
    // and the input devices as well.
    event->accept();
    return false;
  }
  commandPress_ = event;
  commandPressTime_ = key->timestamp();
  Send(WindowMessage::Command, command);
  return false;
}
