/*
 * Builds the editor's main form and connects its controls to EditorCommands. The form is built in
 * twips from fixed tables of menu entries, keys and positions. The constructor lays out the
 * widgets. Start then makes the GL device, the View3D and the settings, and until it succeeds
 * every redraw does nothing. Each handler follows one pattern: read the text boxes, hand them to
 * commands_, then call ReView and ShowChipInfo so that the 3-D view and the fields show the
 * changed state_.
 */
#include "editor/ui/editor_window.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "editor/editor_options.h"
#include "editor/ui/qt_editor_dialogs.h"
#include "editor/ui/tool_pictures.h"
#include "platform/render/gl_device.h"
#include "platform/render/gl_view.h"
#include "platform/ui/form_window.h"

namespace vte {

namespace {

// Menu table read in order: each PopupBegin opens a menu that runs to the next PopupEnd, and each
// Item carries the command id that RunCommand receives.
constexpr MenuEntry kMenu[] = {
    {MenuEntryKind::PopupBegin, 0, "ファイル"},
    {MenuEntryKind::Item, kCmdOpen, "開く"},
    {MenuEntryKind::Item, kCmdSave, "保存"},
    {MenuEntryKind::Separator, 0, ""},
    {MenuEntryKind::Item, kCmdExportOver, "Vantor形式で上書き保存"},
    {MenuEntryKind::Item, kCmdExport, "Vantor形式で保存"},
    {MenuEntryKind::Separator, 0, ""},
    {MenuEntryKind::Item, kCmdExit, "終了"},
    {MenuEntryKind::PopupEnd, 0, ""},
    {MenuEntryKind::PopupBegin, 0, "編集"},
    {MenuEntryKind::Item, kCmdUndo, "元に戻す"},
    {MenuEntryKind::Item, kCmdOption, "オプション"},
    {MenuEntryKind::PopupEnd, 0, ""},
};

// Ctrl+O opens a file, and Ctrl+S runs the overwrite export (kCmdExportOver), not the plain save
// (kCmdSave).
constexpr Accelerator kKeys[] = {
    {Qt::Key_O, kModCtrl, kCmdOpen},
    {Qt::Key_S, kModCtrl, kCmdExportOver},
};

// The form's size and the canvas, in twips.
constexpr int kFormWidth = 11664;
constexpr int kFormHeight = 9792;
constexpr int kCanvasX = 128, kCanvasY = 128, kCanvasSide = 5648;

// Tooltips of tool buttons 0 to 7, in the same order as the ToolPicture types they show;
// SelectTool shows them as the caption of icon-only tools.
constexpr const char* kToolTips[8] = {"チップ", "チップ(フレーム)", "ホイール", "ジェット",
                                      "トリム", "トリム(フレーム)", "ラダー", "ラダー(フレーム)"};

// Makes a label at a twips rectangle; its parent owns it, so the returned pointer may be dropped.
QLabel* MakeLabel(QWidget* parent, const char* text, int x, int y, int width, int height) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  FormWindow::Place(label, x, y, width, height);
  return label;
}

// Each box starts with the text "0" and gets an object name, so that it can be found by name.
QLineEdit* MakeBox(QWidget* parent, const QString& name, int x, int y, int width, int height) {
  auto* box = new QLineEdit("0", parent);
  box->setObjectName(name);
  FormWindow::Place(box, x, y, width, height);
  return box;
}

QPushButton* MakeButton(QWidget* parent, const char* text, const QString& name, int x, int y, int width, int height) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  FormWindow::Place(button, x, y, width, height);
  return button;
}

}  // namespace

// The FormWindow callbacks capture this, so window_ must not outlive the EditorWindow; it is a
// member, so it is destroyed with it.
EditorWindow::EditorWindow(std::string programDir, EditorDialogs* dialogs) : programDir_(std::move(programDir)) {
  window_ = std::make_unique<FormWindow>(QString::fromUtf8(kEditorCaption), kFormWidth, kFormHeight, kMenu, kKeys,
                                         [this](std::uint16_t command) { RunCommand(command); });
  window_->SetOnClose([this] { Unload(); });
  window_->SetEnabled(kCmdUndo, false);  // there is no undo
  // With no dialogs given, the window makes and owns Qt ones parented to its form. Otherwise the
  // caller keeps ownership, and the dialogs must outlive this window.
  if (dialogs == nullptr) {
    ownDialogs_ = std::make_unique<QtEditorDialogs>(window_.get());
    dialogs = ownDialogs_.get();
  }
  dialogs_ = dialogs;
  // commands_ keeps references to state_ and to the dialogs, so it is made only once dialogs_ is
  // final.
  commands_ = std::make_unique<EditorCommands>(state_, *dialogs_);

  canvas_ = new GlView(window_->Form());
  canvas_->setObjectName("RMCanvas1");
  FormWindow::Place(canvas_, kCanvasX, kCanvasY, kCanvasSide, kCanvasSide);
  // Mouse presses on the canvas reach eventFilter before the GlView sees them.
  canvas_->installEventFilter(this);
  BuildTools();
  BuildChipPanel();
  BuildKeyPanel();
  BuildCameraButtons();
}

// Unload runs first, while view_ and device_ still exist.
EditorWindow::~EditorWindow() {
  Unload();
  // device_ is destroyed before window_ and the canvas it owns, so the frame source is cleared
  // here; otherwise the canvas could call a lambda that holds a freed device.
  if (canvas_ != nullptr) canvas_->SetFrameSource(nullptr);
}

// The order matters: the window is shown and events are processed before the device is sized, and
// the View3D is made only after state_.Start, because it takes state_.chipNum.
bool EditorWindow::Start() {
  window_->show();
  QApplication::processEvents();
  state_.Start();
  std::string error;
  // The device's pixel size comes from the same twips rectangle that Place gave the canvas.
  const QRect canvas = TwipsRect(kCanvasX, kCanvasY, kCanvasSide, kCanvasSide);
  device_ = GlDevice::Create(canvas.width(), canvas.height(), &error);
  if (!device_) {
    dialogs_->ShowMessage(kNoCanvasMessage);
    return false;
  }
  GlDevice* device = device_.get();
  GlView* view = canvas_;
  // The view pulls the device's front texture on each paint, and each present asks the view to
  // repaint. Both lambdas hold raw pointers, which the destructor detaches.
  canvas_->SetFrameSource([device] { return device->FrontTexture(); });
  device_->SetPresentListener([view] { view->update(); });
  view_ = std::make_unique<View3D>(state_.chipNum);
  ReView();
  // The settings file path and code style are read only after the first ReView, so the first draw
  // does not depend on them.
  state_.iniPath = SettingsFilePath(programDir_, UserConfigFolder());
  state_.codeStyle = ReadCodeStyle(state_.iniPath);
  ShowChipInfo();
  // Selects tool 0, which updates commands_ as well as the picture and caption.
  SelectTool(0);
  return true;
}

void EditorWindow::BuildTools() {
  QWidget* form = window_->Form();
  for (int i = 0; i < 8; ++i) {
    // Lays out a grid of 3 columns with a 630-twip pitch. For i = 4: column 1, row 1, so x = 8438
    // and y = 758. The 8 tools fill rows of 3, 3 and 2.
    QPushButton* button = MakeButton(form, "", QString("Command1_%1").arg(i), 7808 + 630 * (i % 3), 128 + 630 * (i / 3), 600, 600);
    button->setIcon(QIcon(ToolPicture(i, 32)));
    button->setIconSize(QSize(32, 32));
    button->setToolTip(QString::fromUtf8(kToolTips[i]));
    tools_[static_cast<std::size_t>(i)] = button;
  }
  // The core tool lies outside the window: it cannot be reached.
  QPushButton* core = MakeButton(form, "", "Command1_9", 12544, 1664, 600, 600);
  core->setIcon(QIcon(ToolPicture(kTypeCore, 32)));
  core->setToolTip(QString::fromUtf8("チップ(フレーム)"));
  tools_[9] = core;
  tools_[kToolDelete] = MakeButton(form, "削除", "Command1_10", 10740, 128, 840, 600);
  const char* captions[3] = {"コピー", "切り取り", "貼り付け"};
  for (int i = 0; i < 3; ++i) {
    QPushButton* button = MakeButton(form, captions[i], QString("Command1_%1").arg(kToolCopy + i), 9840, 128 + 640 * i, 860, 600);
    button->setToolTip(QString::fromUtf8("削除"));
    button->setStyleSheet("padding: 0px;");
    tools_[static_cast<std::size_t>(kToolCopy + i)] = button;
  }
  // Every button placed in tools_ selects the tool of its own index. Slots left null get no
  // connection.
  for (std::size_t i = 0; i < tools_.size(); ++i) {
    if (tools_[i] == nullptr) continue;
    connect(tools_[i], &QPushButton::clicked, this, [this, i] { SelectTool(static_cast<int>(i)); });
  }
  // image1_ and label6_ show the picture and name of the selected tool; SelectTool fills them.
  image1_ = new QLabel(form);
  image1_->setObjectName("Image1");
  FormWindow::Place(image1_, 7040, 256, 600, 600);
  label6_ = new QLabel(form);
  label6_->setObjectName("Label6");
  label6_->setAlignment(Qt::AlignCenter);
  label6_->setWordWrap(true);
  FormWindow::Place(label6_, 6900, 900, 880, 600);
}

void EditorWindow::BuildChipPanel() {
  auto* frame = new QGroupBox(QString::fromUtf8("チップ情報"), window_->Form());
  frame->setObjectName("Frame2");
  FormWindow::Place(frame, 7040, 2176, 4496, 3856);
  MakeLabel(frame, "角度(angle)", 1560, 300, 1300, 300);
  MakeLabel(frame, "パワー(power)", 2960, 300, 1400, 300);
  const char* rows[4] = {"標準(default)", "最大(max)", "最小(min)", "復帰速度(step)"};
  // Boxes are indexed by the chip's info order, not by screen position. For example, the default
  // row holds info 0 for angle and info 7 for power.
  const int boxes[4][2] = {{0, 7}, {1, 2}, {3, 4}, {5, 6}};  // info index of angle and power per row
  for (int r = 0; r < 4; ++r) {
    // Rows are 560 twips apart: row 3 (step) is at y = 2380.
    const int y = 700 + r * 560;
    MakeLabel(frame, rows[r], 120, y, 1400, 360);
    for (int c = 0; c < 2; ++c) {
      const int index = boxes[r][c];
      info_[static_cast<std::size_t>(index)] = MakeBox(frame, QString("info_%1").arg(index), 1560 + c * 1400, y, 1300, 360);
    }
  }
  auto* colour = MakeButton(frame, "色設定", "Command4", 120, 3200, 1300, 450);
  auto* defaultColour = MakeButton(frame, "デフォルト色", "Command5", 1500, 3200, 1400, 450);
  command2_ = MakeButton(frame, "設定", "Command2", 2980, 3200, 1300, 450);
  connect(colour, &QPushButton::clicked, this, [this] {
    // A cancelled colour choice returns false, and nothing is redrawn.
    if (!commands_->ChooseColor()) return;
    ReView();
    ShowChipInfo();
  });
  connect(defaultColour, &QPushButton::clicked, this, [this] {
    commands_->DefaultColor();
    ReView();
    ShowChipInfo();
  });
  connect(command2_, &QPushButton::clicked, this, [this] {
    std::array<std::string, 8> texts;
    // Collects all 8 boxes in info-index order, whatever their screen place, and commands_ parses
    // them.
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = info_[i]->text().toStdString();
    commands_->StoreValues(texts);
    ReView();
  });
}

void EditorWindow::BuildKeyPanel() {
  auto* frame = new QGroupBox(QString::fromUtf8("キー操作(変化量)"), window_->Form());
  frame->setObjectName("Frame1");
  FormWindow::Place(frame, 128, 6144, 11408, 3600);
  const char* keys[kKeyAmountCount] = {"↑", "↓", "←", "→", "Z", "X", "C", "A", "S", "D"};
  for (int column = 0; column < 2; ++column) {
    const int x = 240 + column * 4800;
    MakeLabel(frame, "角度(angle)", x + 600, 300, 1300, 300);
    MakeLabel(frame, "パワー(power)", x + 2100, 300, 1400, 300);
    for (int row = 0; row < 5; ++row) {
      // Keys are numbered down the first column and then the second: column 1, row 2 gives k = 7
      // ("A"), at x = 5040 and y = 1740.
      const int k = column * 5 + row;
      const int y = 660 + row * 540;
      MakeLabel(frame, keys[k], x, y, 500, 360);
      keyAngle_[static_cast<std::size_t>(k)] = MakeBox(frame, QString("KeyAngle_%1").arg(k), x + 600, y, 1300, 360);
      keyPower_[static_cast<std::size_t>(k)] = MakeBox(frame, QString("KeyPower_%1").arg(k), x + 2100, y, 1300, 360);
    }
  }
  command3_ = MakeButton(frame, "設定", "Command3", 9984, 3072, 1200, 450);
  connect(command3_, &QPushButton::clicked, this, [this] {
    std::array<std::string, kKeyAmountCount> angles, powers;
    for (std::size_t k = 0; k < angles.size(); ++k) {
      angles[k] = keyAngle_[k]->text().toStdString();
      powers[k] = keyPower_[k]->text().toStdString();
    }
    commands_->StoreKeys(angles, powers);
    ReView();
  });
}

void EditorWindow::BuildCameraButtons() {
  QWidget* form = window_->Form();
  const struct {
    const char* text;
    int x, y;
  } buttons[10] = {{"↑", 6216, 408},   {"←", 5856, 768},   {"→", 6576, 768},  {"↓", 6216, 1128},
                   {"↑", 6216, 2048},  {"↓", 6216, 2560},  {"↑", 6216, 3480}, {"←", 5856, 3840},
                   {"→", 6576, 3840},  {"↓", 6216, 4200}};
  // Each button passes its own index (0 to 9) to View3D::CameraButton. Before Start has made the
  // view, clicks do nothing.
  for (int i = 0; i < 10; ++i) {
    QPushButton* button = MakeButton(form, buttons[i].text, QString("Command6_%1").arg(i), buttons[i].x, buttons[i].y, 360, 360);
    button->setStyleSheet("padding: 0px;");
    camera_[static_cast<std::size_t>(i)] = button;
    connect(button, &QPushButton::clicked, this, [this, i] {
      if (!view_) return;
      view_->CameraButton(i);
      ReView();
    });
  }
}

// commands_ is told the index even when no button exists for it; only then is the picture and
// caption updated.
void EditorWindow::SelectTool(int index) {
  commands_->SelectTool(index);
  QPushButton* button = index >= 0 && index < static_cast<int>(tools_.size()) ? tools_[static_cast<std::size_t>(index)] : nullptr;
  if (button == nullptr) return;
  image1_->setPixmap(button->icon().pixmap(32, 32));
  // Icon-only tools have empty text, so their tooltip is shown as the caption.
  label6_->setText(button->text().isEmpty() ? button->toolTip() : button->text());
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
  // Only presses on the canvas are taken. The floating position is rounded to whole pixels, and
  // returning true keeps the press from the GlView.
  if (watched == canvas_ && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    CanvasPressed(qRound(mouse->position().x()), qRound(mouse->position().y()));
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void EditorWindow::CanvasPressed(int x, int y) {
  if (!view_) return;
  const int toolBefore = state_.mode;
  // View3D turns the pixel into a pick using the canvas's current size. When Pick returns false,
  // nothing changed and nothing is redrawn.
  if (!commands_->Pick(view_->Pick(x, y, canvas_->width(), canvas_->height()))) return;
  if (state_.mode != toolBefore) SelectTool(state_.mode);  // paste, delete, copy and cut go back to tool 0
  ReView();
  ShowChipInfo();
}

void EditorWindow::ReView() {
  // Before Start has made the view, or after it failed, this does nothing.
  if (!view_) return;
  view_->ReView(state_);
  Render();
}

void EditorWindow::Render() {
  // Draws only when both the view and the GL device exist.
  if (view_ && device_) view_->Draw(*device_);
}

void EditorWindow::ShowChipInfo() {
  // With no focused chip, the fields keep their old text.
  if (!state_.nowFocus) return;
  const ChipInfoTexts texts = vte::ShowChipInfo(*state_.nowFocus);
  for (std::size_t i = 0; i < info_.size(); ++i) info_[i]->setText(QString::fromStdString(texts.info[i]));
  for (std::size_t k = 0; k < keyAngle_.size(); ++k) {
    keyAngle_[k]->setText(QString::fromStdString(texts.keyAngle[k]));
    keyPower_[k]->setText(QString::fromStdString(texts.keyPower[k]));
  }
}

void EditorWindow::RunCommand(std::uint16_t command) {
  switch (command) {
    case kCmdOpen:
      // Only a successful open refreshes the fields and the view; a cancelled or failed open
      // leaves both as they were.
      if (commands_->OpenVte()) {
        ShowChipInfo();
        ReView();
      }
      break;
    case kCmdSave: commands_->SaveVte(); break;
    case kCmdExportOver: commands_->ExportOver(); break;
    case kCmdExport: commands_->ExportAs(); break;
    // kCmdUndo is disabled in the menu and falls to the default case. Exit unloads the view before
    // leaving the event loop.
    case kCmdExit:
      Unload();
      QApplication::exit(0);
      break;
    case kCmdOption: commands_->Options(); break;
    default: break;
  }
}

void EditorWindow::Unload() {
  if (view_) view_->Unload();
}

}  // namespace vte
