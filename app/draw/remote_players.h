// What the drawing needs of network play: the players in the session and the drawing of the other
// players' vehicles and jet flames. The network code implements it.
#pragma once

#include <optional>

#include "app/draw/chip_drawing.h"
#include "base/vector3.h"
#include "net/remote_vehicle_pose.h"

class RenderDevice;
struct CameraState;

// The remote vehicles are drawn with the cowl and ghost switches of the own model.
inline RemoteDrawOptions RemoteOptions(const ChipDrawOptions& chips) { return {chips.showCowl, chips.showGhost}; }

class RemotePlayers {
 public:
  virtual ~RemotePlayers() = default;
  // Players in the session, the local player included; 0 while no session is open.
  virtual int PlayerCount() const = 0;
  // The other players' vehicles with `camera`: in the scene with their markers facing `markerEye`, in
  // the on-board picture (no eye) without.
  virtual void DrawRemoteVehicles(RenderDevice& device, const CameraState& camera, const RemoteDrawOptions& options,
                                  const std::optional<Vector3>& markerEye) = 0;
  // Their jet flames (none while the jet regulation is off).
  virtual void DrawRemoteJetEffects(RenderDevice& device, const CameraState& camera, bool jetRegulation) = 0;
};

// Without network play there is nobody else to draw.
class NoRemotePlayers final : public RemotePlayers {
 public:
  int PlayerCount() const override { return 0; }
  void DrawRemoteVehicles(RenderDevice&, const CameraState&, const RemoteDrawOptions&,
                          const std::optional<Vector3>&) override {}
  void DrawRemoteJetEffects(RenderDevice&, const CameraState&, bool) override {}
};
