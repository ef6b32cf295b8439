// A player with its own network dialog (on a fake view) and session on 127.0.0.1, for the loopback
// tests that drive the dialog as a user would.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/network_dialog.h"
#include "platform/time/clock.h"
#include "tests/net/fake_dialog_view.h"

namespace dialog_fixture {

inline PeerLimits Loopback() {
  PeerLimits limits;
  limits.bindAddress = "127.0.0.1";
  return limits;
}

// The session's boxes show as the dialog's own (the view's `boxes`), as in the program.
struct DialogPlayer : private NetDialogServices {
  explicit DialogPlayer(std::string name, PeerLimits limits = Loopback())
      : playerName(std::move(name)),
        net(clock, [this](const std::string& text) { dialog.ShowSessionBox(text); }, std::move(limits)),
        dialog(net, {sessionName, playerName, hostName, portNo}, *this) {
    dialog.Request();
  }
  // Runs the frame's dialog work until `done` holds or a deadline generous for a loaded machine passes.
  bool Frames(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      dialog.FrameWork(clock.Milliseconds());
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Say(const std::string& text) {
    view->texts[NetDialogControl::kChatInput] = text;
    view->actions.send();
  }
  // Connect, the port, Start.
  void ConnectTo(std::uint16_t port) {
    view->SetChecked(NetDialogControl::kConnect, true);
    view->actions.radio();
    view->texts[NetDialogControl::kPort] = std::to_string(port);
    view->actions.startEnd();
  }
  const std::string& Status() { return view->texts[NetDialogControl::kStatus]; }

  std::unique_ptr<NetworkDialogView> MakeView() override {
    auto v = std::make_unique<FakeDialogView>();
    view = v.get();
    return v;
  }
  void PauseApplication(int p) override { pauses.push_back(p); }
  // The world and the lobby record are not the dialog player's.
  void SetWorldStopped(bool) override {}
  void RegisterLobby() override {}
  void UnregisterLobby() override {}

  SteadyClock clock;
  std::string sessionName = "Vantor", playerName, hostName = "127.0.0.1";
  std::uint32_t portNo = 0;
  std::vector<int> pauses;
  FakeDialogView* view = nullptr;
  NetPlay net;
  NetworkDialog dialog;
};

}  // namespace dialog_fixture
