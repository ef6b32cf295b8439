// The network dialog's logic.
#include "net/network_dialog.h"

#include <cstdio>

#include "net/net_messages.h"
#include "net/shown_text.h"
#include "platform/time/clock.h"

namespace {

constexpr std::size_t kFieldMax = 255;  // the dialog's edits read at most 256 bytes with the zero

std::string Decimal(std::uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<std::int32_t>(v));
  return text;
}

std::string PlayersText(const char* format, int n) {
  char text[64];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

}  // namespace

// Leading whitespace and one sign are skipped, digits are read up to the first non-digit, and the
// value wraps modulo 2^32: '8080x' gives 8080 and '-1' gives 4294967295. With no digit it returns
// false and leaves value unchanged.
bool ReadDecimal(const std::string& text, std::uint32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  std::uint32_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10u + static_cast<std::uint32_t>(text[i] - '0');
  value = negative ? 0u - v : v;
  return true;
}

NetworkDialog::NetworkDialog(NetPlay& net, NetDialogSettings settings, NetDialogServices& services)
    : net_(net), settings_(settings), services_(services) {}

void NetworkDialog::Request() {
  // The view and its actions are made only once; later calls just show it again. dialogExists is
  // raised before the first Refresh, so chat and ping messages start counting.
  if (!view_) {
    view_ = services_.MakeView();
    if (!view_) return;
    view_->SetActions({[this] { StartEnd(); }, [this] { Send(); }, [this] { Pause(); }, [this] { Color(); },
                       [this] { Refresh(); }, [this] { RegisterLobby(); }, [this] { UnregisterLobby(); },
                       [this] { Escape(); }});
    net_.dialogExists = true;
    Refresh();
  }
  view_->Show();
}

void NetworkDialog::SetLocked(bool locked) {
  for (NetDialogControl c : {NetDialogControl::kSessionName, NetDialogControl::kUserName, NetDialogControl::kHostName,
                             NetDialogControl::kPort})
    view_->SetReadOnly(c, locked);
}

void NetworkDialog::Refresh() {
  if (!view_) return;
  NetworkDialogView& v = *view_;
  NetSession& session = net_.session;
  const int n = session.playerCount.load();
  const std::uint32_t localId = session.localId.load();
  // In a session means the local id is known and no join is waiting for its answer.
  const bool inSession = localId != 0 && !session.connectPending.load();
  // In a session the radio buttons follow the local player's role first, so that a player that has
  // become the host by migration shows what a host shows.
  if (inSession)
    v.SetChecked(localId == session.hostId.load() ? NetDialogControl::kHost : NetDialogControl::kConnect, true);
  // When neither radio button is checked, hosting is chosen.
  if (!v.Checked(NetDialogControl::kHost) && !v.Checked(NetDialogControl::kConnect))
    v.SetChecked(NetDialogControl::kHost, true);
  const bool hosting = v.Checked(NetDialogControl::kHost);

  // A joined session's name comes from the network: it shows on one line.
  std::string sessionName = settings_.sessionName;
  // When joining, the name is shown only inside a session; an empty name leaves the field as it
  // was.
  if (!hosting) sessionName = session.inSession.load() != 0 ? OneLineText(session.GetSessionName()) : std::string();
  if (!sessionName.empty()) v.SetText(NetDialogControl::kSessionName, sessionName);
  // The user name is the user's own setting; nothing another player sends changes it.
  v.SetText(NetDialogControl::kUserName, settings_.playerName);
  // While hosting, the port the session really listens on (after a migration not the one in the
  // settings).
  v.SetText(NetDialogControl::kPort, Decimal(hosting && inSession ? session.BoundPort() : settings_.portNo));
  // A joining player sees the host it targets; a host sees its own addresses once the session has
  // players.
  if (!hosting) v.SetText(NetDialogControl::kHostName, settings_.hostName);
  else v.SetText(NetDialogControl::kHostName, n > 0 ? session.GetConnectionInfo() : std::string());

  std::string status;
  // Three states follow: a join waiting, idle with no local id, or in a session, where n counts
  // the local player too.
  if (session.connectPending.load()) {
    // A join is under way: the wait shows until the host answers or Esc cancels it.
    status = kNetStatusWaitConnect;
    v.SetText(NetDialogControl::kStart, "...");
    v.SetEnabled(NetDialogControl::kStart, false);
  } else if (localId == 0) {
    status = kNetStatusIdle;
    v.SetText(NetDialogControl::kStart, "Start");
    v.SetEnabled(NetDialogControl::kStart, true);
    v.SetEnabled(NetDialogControl::kSend, false);
    v.SetEnabled(NetDialogControl::kColor, true);
    v.SetText(NetDialogControl::kChatInput, "");
    v.SetReadOnly(NetDialogControl::kChatInput, true);
    // While idle, the host name is editable only for joining and the session name only for
    // hosting.
    v.SetReadOnly(NetDialogControl::kHostName, hosting);
    v.SetReadOnly(NetDialogControl::kSessionName, !hosting);
  } else {
    const bool isHost = localId == session.hostId.load();
    status = PlayersText(isHost ? "Hosting. %d players in this session." : "Connecting. %d players in this session.", n);
    ShowInSession();
  }
  v.SetText(NetDialogControl::kStatus, status);
}

void NetworkDialog::ShowInSession() {
  NetworkDialogView& v = *view_;
  v.SetText(NetDialogControl::kStart, "End");
  v.SetEnabled(NetDialogControl::kStart, true);
  v.SetEnabled(NetDialogControl::kSend, true);
  v.SetEnabled(NetDialogControl::kColor, false);
  v.SetReadOnly(NetDialogControl::kChatInput, false);
}

void NetworkDialog::StartEnd() {
  if (!view_) return;
  NetworkDialogView& v = *view_;
  NetSession& session = net_.session;
  // A waiting join is ended only through Escape, never by this button.
  if (session.connectPending.load()) return;
  v.SetText(NetDialogControl::kStatus, kNetStatusWait);
  if (session.playerCount.load() > 0) {
    // The application is paused across Restart, which closes the peer session.
    services_.PauseApplication(1);
    session.Restart();
    // The session ended without a player leaving it one by one: the slots and the list are emptied.
    RefreshPlayerList(net_);
    services_.PauseApplication(0);
    v.SetEnabled(NetDialogControl::kHost, true);
    v.SetEnabled(NetDialogControl::kConnect, true);
    SetLocked(false);
    Refresh();
    return;
  }
  v.SetText(NetDialogControl::kStart, "...");
  // A port field without digits leaves the previous port in the settings.
  ReadDecimal(v.Text(NetDialogControl::kPort, kFieldMax), settings_.portNo);
  // The name is read up to 31 bytes, colour suffix included.
  settings_.playerName = v.Text(NetDialogControl::kUserName, kPlayerNameMax);
  if (v.Checked(NetDialogControl::kHost)) {
    settings_.sessionName = v.Text(NetDialogControl::kSessionName, kFieldMax);
    session.Host(settings_.sessionName, settings_.playerName, settings_.portNo);
  } else {
    v.SetText(NetDialogControl::kStatus, kNetStatusWaitConnect);
    settings_.hostName = v.Text(NetDialogControl::kHostName, kFieldMax);
    session.Connect(settings_.hostName, settings_.playerName, settings_.portNo);
    // Recorded so FrameWork can tell when this join finishes and refresh the dialog.
    wasPending_ = session.connectPending.load();
  }
  Refresh();
}

void NetworkDialog::Send() {
  if (!view_) return;
  NetworkDialogView& v = *view_;
  NetSession& session = net_.session;
  std::string text = v.Text(NetDialogControl::kChatInput, kChatTextMax);
  if (text.empty()) {
    v.FocusChatInput();
    return;
  }
  const std::uint32_t localId = session.localId.load();
  const std::uint32_t hostId = session.hostId.load();
  // Room for kChatTextMax bytes of text, the most the chat field is read for, plus three more
  // bytes.
  std::uint8_t buffer[kChatTextMax + 3];
  // Commands starting with '&&' apply only to a player who is not the host; from the host they go
  // out as ordinary chat. '&&1…' sends the chat to the host alone, '&&2' sends a ping request
  // stamped with the clock's time, and any other '&&' text sends nothing but is still logged.
  if (text.size() >= 2 && text[0] == '&' && text[1] == '&' && localId != hostId) {
    const char command = text.size() > 2 ? text[2] : '\0';
    if (command == '1') {
      const std::size_t size = BuildChatMessage(text, buffer, sizeof buffer);
      session.SendTo(hostId, buffer, static_cast<std::uint32_t>(size));
    } else if (command == '2') {
      const std::uint32_t t0 = net_.clock.Milliseconds();
      std::uint8_t request[kPingMessageSize];
      BuildPing(NetMessageType::kPingRequest, t0, 0, 0, request);
      session.SendTo(hostId, request, sizeof request);
      // The log line for a ping shows its send time in milliseconds, for example '123456', in
      // place of '&&2'.
      text = Decimal(t0);
    }
  } else {
    const std::size_t size = BuildChatMessage(text, buffer, sizeof buffer);
    session.SendToAll(buffer, static_cast<std::uint32_t>(size));
  }
  // Sends never reach the sender, so the local player's own line is added to the log here.
  net_.AddChatLine(session.GetPlayerName(localId), text);
  v.SetText(NetDialogControl::kChatInput, "");
  v.FocusChatInput();
}

void NetworkDialog::ChatEnter() {
  if (view_ && view_->ChatInputFocused()) Send();
}

void NetworkDialog::Pause() {
  if (view_) services_.SetWorldStopped(view_->Checked(NetDialogControl::kPause));
}

void NetworkDialog::Color() {
  if (!view_) return;
  const std::string field = view_->Text(NetDialogControl::kUserName, kPlayerNameMax);
  const SplitName split = SplitPlayerName(field);
  // Without a '#' the picker starts from white; with a '#' but no digits, as in 'Ann#', it starts
  // from 0. Example: 'Ann#00ff80' splits into 'Ann' and 0x00FF80 and is rebuilt as 'Ann#00FF80' if
  // that colour is kept.
  std::uint32_t colour = field.find('#') != std::string::npos ? split.colour : 0xFFFFFF;
  view_->ChooseColour(colour);
  settings_.playerName = ColouredPlayerName(split.name, colour);
  view_->SetText(NetDialogControl::kUserName, settings_.playerName);
}

bool NetworkDialog::ShowSessionBox(const std::string& text) {
  // False tells the caller that no view exists to show the box.
  if (!view_) return false;
  view_->ShowBox(text, kNetBoxCaption, MessageIcon::Warning);
  return true;
}

void NetworkDialog::Escape() { net_.session.CancelConnect(); }

void NetworkDialog::RegisterLobby() {
  services_.RegisterLobby();
  if (view_) view_->ShowBox(kLobbyRegistered, kLobbyCaption, MessageIcon::None);
}

void NetworkDialog::UnregisterLobby() {
  services_.UnregisterLobby();
  if (view_) view_->ShowBox(kLobbyRemoved, kLobbyCaption, MessageIcon::None);
}

void NetworkDialog::RefreshStatus() {
  // view_ is used without a check; FrameWork calls this only when a view exists.
  NetworkDialogView& v = *view_;
  NetSession& session = net_.session;
  // Nothing changes while a join waits, so the wait text set by Refresh stays.
  if (session.connectPending.load()) return;
  const int n = session.playerCount.load();
  const std::uint32_t localId = session.localId.load();
  std::string status = n == 0 ? std::string(kNetStatusIdle)
                              : PlayersText(localId == session.hostId.load() ? "Hosting. %d players in this session."
                                                                             : "Connecting. %d players in this session.",
                                            n);
  // Once a local id exists, the role buttons and the four fields are locked and the in-session
  // controls are shown.
  if (localId != 0) {
    v.SetEnabled(NetDialogControl::kHost, false);
    v.SetEnabled(NetDialogControl::kConnect, false);
    SetLocked(true);
    ShowInSession();
  }
  v.SetText(NetDialogControl::kStatus, status);
  if (n > 0) {
    // Marks the session as running, so Refresh reads and shows the joined session's name.
    session.inSession = 1;
    v.SetText(NetDialogControl::kSessionName, OneLineText(session.GetSessionName()));
  }
}

void NetworkDialog::FrameWork(std::uint32_t now) {
  // Runs every frame, before the view check, so a finished join's result is consumed whether or
  // not the dialog exists.
  net_.session.ReportConnectResult();
  // Unsigned subtraction survives the millisecond counter wrapping: now 5 after lastNetStatus
  // 0xFFFFFFF0 gives 21.
  if (now - net_.lastNetStatus > kStatusInterval) {
    net_.lastNetStatus = now;
    if (view_) RefreshStatus();
  }
  if (!view_) return;
  // A join that ended since the last frame, or a change of host: show where it left the session.
  const bool pending = net_.session.connectPending.load();
  const std::pair<std::uint32_t, std::uint32_t> role{net_.session.localId.load(), net_.session.hostId.load()};
  // A join that just ended gets a full refresh and a status update. Otherwise a change of local or
  // host id, as after host migration, gets a refresh.
  if (wasPending_ && !pending) {
    Refresh();
    RefreshStatus();
  } else if (!pending && role != shownRole_) {
    Refresh();
  }
  wasPending_ = pending;
  // shownRole_ is not updated during a join, so a role reached while waiting is compared again
  // once the wait ends.
  if (!pending) shownRole_ = role;
  // Version counters keep the player list and chat log from being rewritten into the view every
  // frame.
  if (net_.PlayerListVersion() != shownListVersion_) {
    shownListVersion_ = net_.PlayerListVersion();
    view_->SetPlayerLines(net_.PlayerLines());
  }
  if (net_.chat.Version() != shownChatVersion_) {
    shownChatVersion_ = net_.chat.Version();
    view_->SetChatLog(net_.chat.JoinedText());
  }
}
