// The network dialog's logic: what Start and End, Send, Pause, Color and the lobby commands do, the
// dialog refresh, and the once-a-second status refresh of the frame update. It drives a
// NetworkDialogView (the Qt window in the program, a fake in tests) that it makes on the first request
// and keeps, hidden or shown, for the rest of the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "net/net_play.h"
#include "platform/ui/network_dialog_view.h"

// The settings that the dialog edits (the application's copy, written back at the final clean-up).
struct NetDialogSettings {
  std::string& sessionName;
  std::string& playerName;
  std::string& hostName;
  std::uint32_t& portNo;
};

// What the dialog needs of the rest of the program; its owner implements it.
class NetDialogServices {
 public:
  virtual ~NetDialogServices() = default;
  // The dialog's view, made on the first request; null: no dialog is shown.
  virtual std::unique_ptr<NetworkDialogView> MakeView() = 0;
  // The application's pause operation, 1 then 0.
  virtual void PauseApplication(int pause) = 0;
  // The world's stopped flag.
  virtual void SetWorldStopped(bool stopped) = 0;
  // The lobby record written / removed.
  virtual void RegisterLobby() = 0;
  virtual void UnregisterLobby() = 0;
};

// Texts of the dialog.
inline constexpr const char* kNetStatusIdle = "Push 'Start' to Hosting or Connecting";
inline constexpr const char* kNetStatusWait = "Wait... ";
inline constexpr const char* kNetStatusWaitConnect = "Wait...('Esc' to Cancel) ";
inline constexpr const char* kLobbyCaption = "Vantor Lobby";
inline constexpr const char* kLobbyRegistered = "Successfully registered lobby support.";
inline constexpr const char* kLobbyRemoved = "Application lobby information removed.";

class NetworkDialog {
 public:
  static constexpr std::uint32_t kStatusInterval = 1000;  // ms between status refreshes

  NetworkDialog(NetPlay& net, NetDialogSettings settings, NetDialogServices& services);

  // The menu's request: makes the dialog the first time, then shows it and gives it the focus.
  void Request();
  NetworkDialogView* View() { return view_.get(); }
  // The session's boxes (a failed Host or Connect) shown as the dialog's own, above it, with the
  // caption "Vantor Network" and the warning icon; false when there is no dialog to own them.
  bool ShowSessionBox(const std::string& text);

  // The frame update's dialog work (main thread): a finished join's box, the player list and chat log
  // brought up to date, and every second the status refresh.
  void FrameWork(std::uint32_t now);

  // The user's actions (also reachable for tests through the view's callbacks).
  void Refresh();
  void StartEnd();
  void Send();
  // Enter in the program's other windows (the chat command): Send while the chat input has the
  // keyboard focus, else nothing.
  void ChatEnter();
  void Pause();
  void Color();
  void Escape();
  void RegisterLobby();
  void UnregisterLobby();

 private:
  void RefreshStatus();
  void SetLocked(bool locked);
  // The controls in a session: End, Send and the chat input usable, Color not.
  void ShowInSession();

  NetPlay& net_;
  NetDialogSettings settings_;
  NetDialogServices& services_;
  std::unique_ptr<NetworkDialogView> view_;
  std::uint64_t shownListVersion_ = 0;
  std::uint64_t shownChatVersion_ = 0;
  bool wasPending_ = false;
  std::pair<std::uint32_t, std::uint32_t> shownRole_{0, 0};  // local and host id the fields last showed
};

// Reads the port field as a C "%d" conversion does, so that whatever a user or a stored setting puts
// there gives the same port: leading blanks, a sign and digits, the rest ignored; false (value
// unchanged) when no digit follows. The value wraps as a 32-bit number.
bool ReadDecimal(const std::string& text, std::uint32_t& value);
