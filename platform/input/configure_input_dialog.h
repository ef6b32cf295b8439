// "Configure Input": the dialog in which the user binds keyboard keys and controller controls to the
// input actions. It edits a copy of the action map; the caller applies the map only when the dialog
// was accepted.
#pragma once

#include <QDialog>

#include "platform/input/input_actions.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class ConfigureInputDialog : public QDialog {
  Q_OBJECT

 public:
  ConfigureInputDialog(const InputActionMap& map, QWidget* parent = nullptr);
  ~ConfigureInputDialog() override;

  const InputActionMap& Map() const { return map_; }

  // The row of an action is its index in the action table.
  void SelectAction(int actionIndex);
  int SelectedAction() const;
  // "Set Key": the next key pressed anywhere in the dialog is bound to the selected action (a key
  // already bound elsewhere moves here); Esc gives up.
  void StartKeyCapture();
  bool CapturingKey() const { return capturing_; }
  void ClearKey();
  void RestoreDefaults();
  // The controller column's choice box of an action.
  QComboBox* ControlBox(int actionIndex) const;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StopKeyCapture();
  void BindKey(int actionIndex, KeyCode key);
  void BindControl(int actionIndex, ControllerControl control);
  void ShowRow(int actionIndex);

  InputActionMap map_;
  QTableWidget* table_;
  QPushButton* setKeyButton_;
  QPushButton* clearKeyButton_;
  QLabel* prompt_;
  bool capturing_ = false;
  bool updatingRows_ = false;
};

// Shows the dialog modally on `map`; on OK the edited map is written back into it and true returned.
bool RunConfigureInputDialog(QWidget* parent, InputActionMap& map);
