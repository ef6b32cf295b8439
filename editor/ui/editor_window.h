// The editor's main window (Form1): the 3-D view on the left, the chip tools, the panel of the
// selected chip's values and the panel of its key amounts, the camera buttons, and the File and Edit
// menus. It turns the controls' events into the command rules of EditorCommands and redraws the view.
#pragma once

#include <QObject>

#include <array>
#include <memory>
#include <string>

#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/view/view3d.h"

class FormWindow;
class GlDevice;
class GlView;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vte {

class QtEditorDialogs;

inline constexpr const char* kEditorCaption = "やっつけVantor Editor 3D 0.03";
inline constexpr const char* kNoCanvasMessage = "OpenGLモードが開始できません。終了します";

// Menu commands.
enum : std::uint16_t {
  kCmdOpen = 1,
  kCmdSave,
  kCmdExportOver,
  kCmdExport,
  kCmdExit,
  kCmdUndo,
  kCmdOption,
};

class EditorWindow : public QObject {
  Q_OBJECT

 public:
  // dialogs: the dialogs to use; null makes the Qt ones. programDir holds "vte.ini" when writable.
  EditorWindow(std::string programDir, EditorDialogs* dialogs = nullptr);
  ~EditorWindow() override;

  // Shows the window and starts the model and the view; false (after the message) when the 3-D view
  // cannot start, and the program ends.
  bool Start();

  FormWindow& Window() const { return *window_; }
  GlView& Canvas() const { return *canvas_; }
  EditorState& State() { return state_; }
  View3D& View() const { return *view_; }
  QPushButton* ToolButton(int index) const { return tools_.at(static_cast<std::size_t>(index)); }
  QLineEdit* Info(int index) const { return info_.at(static_cast<std::size_t>(index)); }
  QLineEdit* KeyPower(int index) const { return keyPower_.at(static_cast<std::size_t>(index)); }
  QPushButton* StoreValuesButton() const { return command2_; }
  QPushButton* StoreKeysButton() const { return command3_; }
  QPushButton* CameraButton(int index) const { return camera_.at(static_cast<std::size_t>(index)); }
  QLabel* ToolCaption() const { return label6_; }

  // Menu commands, as the menu and its keys run them.
  void RunCommand(std::uint16_t command);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTools();
  void BuildChipPanel();
  void BuildKeyPanel();
  void BuildCameraButtons();
  void SelectTool(int index);
  void CanvasPressed(int x, int y);
  // Rebuilds the view from the tree and draws it.
  void ReView();
  void Render();
  void ShowChipInfo();
  void Unload();

  std::string programDir_;
  std::unique_ptr<FormWindow> window_;
  GlView* canvas_ = nullptr;
  std::unique_ptr<GlDevice> device_;
  EditorState state_;
  std::unique_ptr<View3D> view_;
  std::unique_ptr<QtEditorDialogs> ownDialogs_;
  EditorDialogs* dialogs_ = nullptr;
  std::unique_ptr<EditorCommands> commands_;

  std::array<QPushButton*, 15> tools_{};
  QLabel* image1_ = nullptr;
  QLabel* label6_ = nullptr;
  std::array<QLineEdit*, 8> info_{};
  std::array<QLineEdit*, kKeyAmountCount> keyAngle_{};
  std::array<QLineEdit*, kKeyAmountCount> keyPower_{};
  std::array<QPushButton*, 10> camera_{};
  QPushButton* command2_ = nullptr;
  QPushButton* command3_ = nullptr;
};

}  // namespace vte
