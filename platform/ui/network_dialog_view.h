// What the network dialog's logic needs of its window: the controls' texts and states, and the user's
// actions as callbacks. The Qt window implements it; tests use a fake.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

// The dialog's controls that the logic reads or changes.
enum class NetDialogControl : std::uint8_t {
  kHost,         // radio button "Host"
  kConnect,      // radio button "Connect"
  kPause,        // check box "Pause"
  kSessionName,  // edit
  kUserName,     // edit
  kColor,        // button "Color"
  kHostName,     // edit
  kPort,         // edit
  kStatus,       // status line
  kStart,        // button "Start" / "End"
  kChatInput,    // edit
  kSend,         // button "Send"
};

// The user's actions.
struct NetDialogActions {
  std::function<void()> startEnd;
  std::function<void()> send;
  std::function<void()> pause;
  std::function<void()> color;
  std::function<void()> radio;       // either radio button clicked
  std::function<void()> registerLobby;
  std::function<void()> unregisterLobby;
  std::function<void()> escape;      // Esc while the dialog has the focus
};

class NetworkDialogView {
 public:
  virtual ~NetworkDialogView() = default;
  virtual void SetActions(NetDialogActions actions) = 0;
  // Shows the window and gives it the focus.
  virtual void Show() = 0;

  virtual bool Checked(NetDialogControl control) const = 0;
  virtual void SetChecked(NetDialogControl control, bool checked) = 0;
  // The text of an edit, at most `maxBytes` bytes (UTF-8, cut on a character boundary).
  virtual std::string Text(NetDialogControl control, std::size_t maxBytes) const = 0;
  virtual void SetText(NetDialogControl control, const std::string& text) = 0;
  virtual void SetReadOnly(NetDialogControl control, bool readOnly) = 0;
  virtual void SetEnabled(NetDialogControl control, bool enabled) = 0;
  virtual void FocusChatInput() = 0;
  // Whether the chat input has the keyboard focus.
  virtual bool ChatInputFocused() const = 0;

  // The player list: lines "RRGGBB mark mark name", drawn as a circle in the colour and the name.
  virtual void SetPlayerLines(const std::vector<std::string>& lines) = 0;
  // The whole chat log; the view shows it scrolled to its end.
  virtual void SetChatLog(const std::string& text) = 0;

  // The system colour dialog, starting from `colour` (0xRRGGBB); after Cancel `colour` stays.
  virtual void ChooseColour(std::uint32_t& colour) = 0;
  // A box owned by the dialog, so that it shows above it; OK only.
  virtual void ShowBox(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};
