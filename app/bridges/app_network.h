// The application's part of network play: it owns the session with its slots and chat (NetPlay), the
// network dialog (made on the first request as a Qt window), the lobby record, and what the frame
// update and the frame drawing call: the dialog work, the player count and the vehicle-state send, and
// the drawing of the remote vehicles and their jet flames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/draw/remote_players.h"
#include "app/frame/frame_network.h"
#include "net/net_play.h"
#include "net/network_dialog.h"
#include "net/remote_vehicle_pose.h"

class Clock;
class DialogHost;
class RenderDevice;
class SettingsStore;
class Ui;
class World;
struct AppSettings;

struct AppNetworkServices {
  Clock& clock;
  Ui& ui;
  AppSettings& settings;                      // the session, player and host names and the port
  DialogHost& host;                           // the framework: its pause (held while the dialog works
                                              // modally), full-screen switch, device reset, error box
  World& world;                               // its stopped flag is the dialog's Pause
  std::int32_t& dialogRequest;                // the menu's Network request, taken by the next frame
  SettingsStore* lobbyStore = nullptr;        // where the lobby record goes; none: nothing is written
  std::filesystem::path programPath;          // the running program, for the lobby record
  PeerLimits limits;                          // bind address and times; the defaults in the program
};

class AppNetwork final : public FrameNetwork, public RemotePlayers, private NetDialogServices {
 public:
  explicit AppNetwork(AppNetworkServices services);
  ~AppNetwork() override;

  NetPlay& Net() { return net_; }
  NetworkDialog& Dialog() { return dialog_; }

  // The frame update's first step: a pending request of the menu's Network command makes or shows
  // the dialog as every dialog request does (a recording or playback ends, the frame loop pauses and
  // full screen is left while it opens), then the dialog's own work. 1 when full screen could not be
  // left: the frame ends.
  HResult ServeDialog(std::uint32_t now) override;
  // Players in the session, the local one included.
  int PlayerCount() const override { return net_.session.playerCount.load(); }
  // Packs the world's vehicle and sends it to every player.
  void SendVehicleState() override;

  // The drawing's remote passes: the vehicles, then (in the scene pass, not in the on-board picture)
  // their markers.
  void DrawRemoteVehicles(RenderDevice& device, const CameraState& camera, const RemoteDrawOptions& options,
                          const std::optional<Vector3>& markerEye) override;
  void DrawRemoteJetEffects(RenderDevice& device, const CameraState& camera, bool jetRegulation) override;

  // The chat command (Enter while another window of the program has the keyboard focus): the
  // dialog's Send when its chat input has the focus.
  void ChatEnter() { dialog_.ChatEnter(); }

  // The final clean-up: the session ends and its thread is joined; the dialog goes.
  void Shutdown();

 private:
  // The dialog's view (a Qt window), the application's pause, the world's stopped flag and the lobby
  // record in the program's settings store.
  std::unique_ptr<NetworkDialogView> MakeView() override;
  void PauseApplication(int pause) override;
  void SetWorldStopped(bool stopped) override;
  void RegisterLobby() override;
  void UnregisterLobby() override;

  AppNetworkServices services_;
  NetPlay net_;
  NetworkDialog dialog_;
};
