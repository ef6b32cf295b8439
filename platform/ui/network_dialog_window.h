// The modeless "Network" dialog window on Qt Widgets: the session controls, the player list drawn in
// the players' colours, the chat log and input, and the "Lobby" menu. Closing it only hides it.
#pragma once

#include <QDialog>
#include <map>

#include "platform/ui/network_dialog_view.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QWidget;
class Ui;

class NetworkDialogWindow : public QDialog, public NetworkDialogView {
  Q_OBJECT

 public:
  // `ui` counts the colour dialog and the boxes as modal loops.
  explicit NetworkDialogWindow(Ui& ui, QWidget* parent = nullptr);

  void SetActions(NetDialogActions actions) override { actions_ = std::move(actions); }
  void Show() override;
  bool Checked(NetDialogControl control) const override;
  void SetChecked(NetDialogControl control, bool checked) override;
  std::string Text(NetDialogControl control, std::size_t maxBytes) const override;
  void SetText(NetDialogControl control, const std::string& text) override;
  void SetReadOnly(NetDialogControl control, bool readOnly) override;
  void SetEnabled(NetDialogControl control, bool enabled) override;
  void FocusChatInput() override;
  bool ChatInputFocused() const override;
  void SetPlayerLines(const std::vector<std::string>& lines) override;
  void SetChatLog(const std::string& text) override;
  void ChooseColour(std::uint32_t& colour) override;
  void ShowBox(const std::string& text, const std::string& caption, MessageIcon icon) override;

 protected:
  void reject() override;  // Esc: cancels a pending connect, keeps the dialog
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* Control(NetDialogControl control) const;
  void Call(const std::function<void()>& action) {
    if (action) action();
  }

  Ui& ui_;
  NetDialogActions actions_;
  QRadioButton* host_;
  QRadioButton* connect_;
  QCheckBox* pause_;
  QLineEdit* sessionName_;
  QLineEdit* userName_;
  QPushButton* color_;
  QLineEdit* hostName_;
  QLineEdit* port_;
  QListWidget* players_;
  QLabel* status_;
  QPushButton* start_;
  QPlainTextEdit* chatLog_;
  QLineEdit* chatInput_;
  QPushButton* send_;
};
