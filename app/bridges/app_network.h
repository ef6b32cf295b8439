// The application's part of network play: it owns the session with its slots and chat (NetPlay), the
// network dialog (made on the first request as a Qt window), the lobby record, and what the frame
// update and the frame drawing call: the dialog work, the player count and the vehicle-state send, and
// the drawing of the remote vehicles and their jet flames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/frame/frame_network.h"
#include "net/net_play.h"
#include "net/network_dialog.h"
#include "net/remote_vehicle_pose.h"

class Clock;
class RenderDevice;
class SettingsStore;
class Ui;
class World;
struct AppSettings;

struct AppNetworkServices {
  Clock& clock;
  Ui& ui;
  AppSettings& settings;                      // the session, player and host names and the port
  std::function<void(int)> pauseApplication;  // the framework's pause operation
  World& world;                               // its stopped flag is the dialog's Pause
  SettingsStore* lobbyStore = nullptr;        // where the lobby record goes; none: nothing is written
  std::filesystem::path programPath;          // the running program, for the lobby record
  PeerLimits limits;                          // bind address and times; the defaults in the program
};

class AppNetwork : public FrameNetwork {
 public:
  explicit AppNetwork(AppNetworkServices services);
  ~AppNetwork() override;

  NetPlay& Net() { return net_; }
  NetworkDialog& Dialog() { return dialog_; }

  // The menu's Network command: the next frame's dialog work shows the dialog.
  void RequestDialog() { dialogRequested_ = true; }
  // The frame update's first step: a pending request, then the dialog's own work.
  void ServeDialog(std::uint32_t now);
  // Players in the session, the local one included.
  int PlayerCount() const override { return net_.session.playerCount.load(); }
  // Packs the world's vehicle and sends it to every player.
  void SendVehicleState() override;

  // The drawing's remote passes: the vehicles, then (in the scene pass, not in the on-board picture)
  // their markers.
  void DrawRemoteVehicles(RenderDevice& device, const RemoteDrawOptions& options, bool markers);
  void DrawRemoteJetEffects(RenderDevice& device, bool jetRegulation);

  // The final clean-up: the session ends and its thread is joined; the dialog goes.
  void Shutdown();

 private:
  AppNetworkServices services_;
  NetPlay net_;
  NetworkDialog dialog_;
  bool dialogRequested_ = false;
};
