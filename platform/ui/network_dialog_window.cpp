// The "Network" dialog's widgets, laid out at the dialog's own positions in dialog units of its font
// (platform/ui/dialog_layout.h), below its menu bar.
#include "platform/ui/network_dialog_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "base/utf8_cut.h"
#include "platform/ui/dialog_layout.h"
#include "platform/ui/qt_ui.h"
#include "platform/ui/ui.h"

namespace {

// The dialog's size in dialog units, which DialogLayout::Apply turns into the dialog's size
// together with the menu bar's height.
constexpr int kDialogWidth = 356;  // units
constexpr int kDialogHeight = 242;

// Takes the length from the string, so the text needs no terminating zero and an embedded one is
// kept.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }


// A player line "RRGGBB mark mark name": a filled circle in the colour, then the name.
class PlayerLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Reads the colour as hex from the first six characters; when they don't parse, toUInt gives 0
  // and the circle is black. Lines of one character or none get no circle. The text is drawn from
  // its tenth character on, starting one row height from the left, so it clears the circle.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString text = index.data().toString();
    const QRect r = option.rect;
    const int h = r.height();
    painter->save();
    if (text.size() > 1) {
      bool ok = false;
      const unsigned colour = text.left(6).toUInt(&ok, 16);
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(Qt::NoPen);
      painter->setBrush(QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
      painter->drawEllipse(QRect(QPoint(r.left() + 3, r.top() + 3), QPoint(r.left() + h - 6, r.bottom() - 6)));
    }
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(r.left() + h, r.top(), r.width() - h, h), Qt::AlignVCenter | Qt::AlignLeft, text.mid(9));
    painter->restore();
  }
};

}  // namespace

NetworkDialogWindow::NetworkDialogWindow(Ui& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setWindowTitle("Network");
  setModal(false);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* menuBar = new QMenuBar(this);
  QMenu* lobby = menuBar->addMenu("Lobby");
  connect(lobby->addAction("Register"), &QAction::triggered, this, [this] { Call(actions_.registerLobby); });
  connect(lobby->addAction("UnRegister"), &QAction::triggered, this, [this] { Call(actions_.unregisterLobby); });

  DialogLayout layout;
  layout.Place(new QGroupBox("Online", this), 7, 2, 342, 119);
  layout.Place(new QGroupBox(this), 14, 9, 328, 19);
  host_ = layout.Place(new QRadioButton("Host", this), 20, 16, 31, 10);
  connect_ = layout.Place(new QRadioButton("Connect", this), 60, 16, 43, 10);
  // The group makes the two radio buttons exclusive.
  auto* radios = new QButtonGroup(this);
  radios->addButton(host_);
  radios->addButton(connect_);
  pause_ = layout.Place(new QCheckBox("Pause", this), 300, 16, 35, 10);
  layout.Place(new QLabel("Session Name", this), 14, 36, 45, 8);
  sessionName_ = layout.Place(new QLineEdit(this), 65, 33, 128, 14);
  layout.Place(new QLabel("User Name", this), 14, 52, 36, 8);
  userName_ = layout.Place(new QLineEdit(this), 65, 50, 101, 14);
  color_ = layout.Place(new QPushButton("Color", this), 169, 50, 25, 14);
  layout.Place(new QLabel("Host Name", this), 14, 68, 36, 8);
  hostName_ = layout.Place(new QLineEdit(this), 65, 67, 129, 14);
  layout.Place(new QLabel("Port#", this), 15, 84, 20, 8);
  port_ = layout.Place(new QLineEdit(this), 65, 83, 129, 14);
  players_ = layout.Place(new QListWidget(this), 198, 32, 144, 65);
  players_->setSelectionMode(QAbstractItemView::NoSelection);
  players_->setItemDelegate(new PlayerLineDelegate(players_));
  status_ = layout.Place(new QLabel(this), 15, 104, 272, 8);
  start_ = layout.Place(new QPushButton("Start", this), 289, 101, 53, 14);
  layout.Place(new QGroupBox("Chat", this), 7, 123, 342, 112);
  chatLog_ = layout.Place(new QPlainTextEdit(this), 14, 133, 328, 78);
  chatLog_->setReadOnly(true);
  chatInput_ = layout.Place(new QLineEdit(this), 14, 216, 270, 14);
  chatInput_->setMaxLength(255);
  send_ = layout.Place(new QPushButton("Send", this), 289, 216, 53, 14);
  // Enter presses no button here: in the program's other windows it is the chat command of the main
  // window's key table, which sends while the chat input has the focus (NetworkDialog::ChatEnter).
  for (QPushButton* b : {color_, start_, send_}) b->setAutoDefault(false);
  for (QLineEdit* e : {sessionName_, userName_, hostName_, port_}) e->setMaxLength(255);
  // The controls sit below the menu bar, so its height is the offset handed to Apply; the size
  // Apply returns fixes the dialog's size.
  const int top = menuBar->sizeHint().height();
  setFixedSize(layout.Apply(*this, top, kDialogWidth, kDialogHeight));
  // Placed after setFixedSize so the bar spans the dialog's final width.
  menuBar->setGeometry(0, 0, width(), top);

  // These use clicked, which Qt emits for user clicks but not when SetChecked changes a state, so
  // the logic's own changes start no action.
  connect(start_, &QPushButton::clicked, this, [this] { Call(actions_.startEnd); });
  connect(send_, &QPushButton::clicked, this, [this] { Call(actions_.send); });
  connect(pause_, &QCheckBox::clicked, this, [this] { Call(actions_.pause); });
  connect(color_, &QPushButton::clicked, this, [this] { Call(actions_.color); });
  connect(host_, &QRadioButton::clicked, this, [this] { Call(actions_.radio); });
  connect(connect_, &QRadioButton::clicked, this, [this] { Call(actions_.radio); });
}

// Maps each control to its widget; a value outside the enum gives nullptr, which every caller's
// cast or check turns into doing nothing or an empty result.
QWidget* NetworkDialogWindow::Control(NetDialogControl control) const {
  switch (control) {
    case NetDialogControl::kHost: return host_;
    case NetDialogControl::kConnect: return connect_;
    case NetDialogControl::kPause: return pause_;
    case NetDialogControl::kSessionName: return sessionName_;
    case NetDialogControl::kUserName: return userName_;
    case NetDialogControl::kColor: return color_;
    case NetDialogControl::kHostName: return hostName_;
    case NetDialogControl::kPort: return port_;
    case NetDialogControl::kStatus: return status_;
    case NetDialogControl::kStart: return start_;
    case NetDialogControl::kChatInput: return chatInput_;
    case NetDialogControl::kSend: return send_;
  }
  return nullptr;
}

// Raise and activate after show, so that a dialog already open but behind other windows comes to
// the front with the keyboard.
void NetworkDialogWindow::Show() {
  show();
  raise();
  activateWindow();
}

// Controls that are not buttons read as unchecked.
bool NetworkDialogWindow::Checked(NetDialogControl control) const {
  if (auto* button = qobject_cast<QAbstractButton*>(Control(control))) return button->isChecked();
  return false;
}

void NetworkDialogWindow::SetChecked(NetDialogControl control, bool checked) {
  if (auto* button = qobject_cast<QAbstractButton*>(Control(control))) button->setChecked(checked);
}

// Edits, labels and buttons each give their text; any other control gives an empty string. For
// example, with maxBytes 2, "é!" (two bytes, then one) comes back as "é".
std::string NetworkDialogWindow::Text(NetDialogControl control, std::size_t maxBytes) const {
  QWidget* w = Control(control);
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text();
  else if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
  return std::string(CutUtf8(text.toStdString(), maxBytes));
}

// Same dispatch as Text; this is how the status line and the Start/End caption change.
void NetworkDialogWindow::SetText(NetDialogControl control, const std::string& text) {
  QWidget* w = Control(control);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(FromUtf8(text));
  else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(FromUtf8(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(FromUtf8(text));
}

// Only line edits can be made read-only; for other controls the call does nothing.
void NetworkDialogWindow::SetReadOnly(NetDialogControl control, bool readOnly) {
  if (auto* edit = qobject_cast<QLineEdit*>(Control(control))) edit->setReadOnly(readOnly);
}

void NetworkDialogWindow::SetEnabled(NetDialogControl control, bool enabled) {
  if (QWidget* w = Control(control)) w->setEnabled(enabled);
}

void NetworkDialogWindow::FocusChatInput() { chatInput_->setFocus(); }

bool NetworkDialogWindow::ChatInputFocused() const { return chatInput_->hasFocus(); }

// The list is rebuilt from scratch on every call.
void NetworkDialogWindow::SetPlayerLines(const std::vector<std::string>& lines) {
  players_->clear();
  for (const std::string& line : lines) players_->addItem(FromUtf8(line));
}

void NetworkDialogWindow::SetChatLog(const std::string& text) {
  // The log ends with "_" after its last line, scrolled to the end.
  QString shown = FromUtf8(text);
  // Each "\r\n" becomes one "\n", so the shown log holds one kind of line break.
  shown.replace("\r\n", "\n");
  chatLog_->setPlainText(shown + "_");
  // Set after the text, so that the new text's end is what stays in view.
  chatLog_->verticalScrollBar()->setValue(chatLog_->verticalScrollBar()->maximum());
}

void NetworkDialogWindow::ChooseColour(std::uint32_t& colour) {
  // For example, 0x3366CC gives red 0x33, green 0x66 and blue 0xCC; a chosen colour is packed back
  // the same way.
  const QColor initial((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
  // The scope object lives until the function returns, so it spans the whole modal colour dialog.
  Ui::ModalScope scope(ui_);
  // The starting colour is also put in the first custom colour slot.
  QColorDialog::setCustomColor(0, initial);
  const QColor chosen = QColorDialog::getColor(initial, this, "Color");
  // An invalid colour is what getColor returns on Cancel, leaving `colour` as it was.
  if (chosen.isValid())
    colour = static_cast<std::uint32_t>(chosen.red()) << 16 | static_cast<std::uint32_t>(chosen.green()) << 8 |
             static_cast<std::uint32_t>(chosen.blue());
}

void NetworkDialogWindow::ShowBox(const std::string& text, const std::string& caption, MessageIcon icon) {
  // The box is given this dialog as its parent, and the scope spans it like the colour chooser's.
  Ui::ModalScope scope(ui_);
  RunQtMessageBox(this, text, caption, icon);
}

// Esc, which reaches QDialog's reject, runs the escape action instead, so it neither hides nor
// closes the dialog here.
void NetworkDialogWindow::reject() { Call(actions_.escape); }

// The close box hides the dialog and the event is ignored, so the window object stays and Show can
// bring it back with its contents.
void NetworkDialogWindow::closeEvent(QCloseEvent* event) {
  hide();
  event->ignore();
}
