// The application's network play.
#include "app/bridges/app_network.h"

#include "app/draw/remote_vehicle_drawing.h"
#include "app/frame/dialog_request.h"
#include "net/lobby_registration.h"
#include "net/net_messages.h"
#include "physics/world.h"
#include "platform/settings/app_settings.h"
#include "platform/time/clock.h"
#include "platform/ui/network_dialog_window.h"
#include "platform/ui/ui.h"

AppNetwork::AppNetwork(AppNetworkServices services)
    : services_(std::move(services)),
      net_(services_.clock,
           [this](const std::string& text) {
             // Messages from the session go to the dialog's session box first; when ShowSessionBox
             // reports false, they appear as a warning box under kNetBoxCaption.
             if (!dialog_.ShowSessionBox(text)) services_.ui.ShowMessage(text, kNetBoxCaption, MessageIcon::Warning);
           },
           services_.limits),
      dialog_(net_,
              {services_.settings.sessionName, services_.settings.playerName, services_.settings.hostName,
               services_.settings.portNo},
              *this) {}

// Calling Shutdown here means an AppNetwork dropped without an earlier Shutdown still ends its
// session.
AppNetwork::~AppNetwork() { Shutdown(); }

HResult AppNetwork::ServeDialog(std::uint32_t now) {
  if (services_.dialogRequest != 0) {
    // A non-zero request is the menu's pending Network command. A failed result is returned before
    // FrameWork, so that frame does no dialog work.
    const HResult result = RunDialogRequest(services_.host, services_.dialogRequest, [this] { dialog_.Request(); });
    if (result != kOk) return result;
  }
  dialog_.FrameWork(now);
  return kOk;
}

std::unique_ptr<NetworkDialogView> AppNetwork::MakeView() {
  return std::make_unique<NetworkDialogWindow>(services_.ui);
}

void AppNetwork::PauseApplication(int pause) { services_.host.Pause(pause); }

// The world's flag is an integer, so the bool is stored as 1 or 0.
void AppNetwork::SetWorldStopped(bool stopped) { services_.world.stopped = stopped ? 1 : 0; }

void AppNetwork::RegisterLobby() {
  if (services_.lobbyStore != nullptr) RegisterLobbyApp(*services_.lobbyStore, services_.programPath);
}

void AppNetwork::UnregisterLobby() {
  if (services_.lobbyStore != nullptr) UnregisterLobbyApp(*services_.lobbyStore);
}

void AppNetwork::SendVehicleState() { net_.SendVehicleState(services_.world); }

void AppNetwork::DrawRemoteVehicles(RenderDevice& device, const CameraState& camera, const RemoteDrawOptions& options,
                                    const std::optional<Vector3>& markerEye) {
  // One clock reading serves every slot drawn in this call.
  const std::uint32_t now = services_.clock.Milliseconds();
  // With a marker eye, the free function draws the whole set at once; without one, each slot from
  // 0 to kRemoteSlotCount - 1 is drawn on its own.
  if (markerEye) {
    ::DrawRemoteVehicles(device, net_, camera, options, now, *markerEye);
    return;
  }
  for (int slot = 0; slot < kRemoteSlotCount; ++slot) DrawRemoteVehicle(device, net_, camera, slot, options, now);
}

void AppNetwork::DrawRemoteJetEffects(RenderDevice& device, const CameraState& camera, bool jetRegulation) {
  ::DrawRemoteJetEffects(device, net_, camera, jetRegulation);
}

void AppNetwork::Shutdown() {
  net_.session.Shutdown();
  net_.dialogExists = false;
}
