// Drawing the other players' vehicles from their slots: every counted chip with the mesh of its kind in
// its blended pose and colour, the coloured marker above each vehicle (far ones first), and the flames
// of their plain jets. Main thread; each slot is read under the session lock.
#pragma once

#include <cstdint>
#include <span>

#include "base/vector3.h"
#include "net/remote_vehicle_pose.h"
#include "platform/render/render_device.h"

class NetPlay;
struct CameraState;
struct ModelTables;

// Every slot's vehicle, then the markers far to near. `eye` is where the markers are seen from. Each
// function draws with the camera's world transform, the markers facing its view.
void DrawRemoteVehicles(RenderDevice& device, NetPlay& net, const CameraState& camera, const RemoteDrawOptions& options,
                        std::uint32_t now, const Vector3& eye);
// One slot's vehicle (also the on-board camera's second pass).
void DrawRemoteVehicle(RenderDevice& device, NetPlay& net, const CameraState& camera, int slot,
                       const RemoteDrawOptions& options, std::uint32_t now);
void DrawRemoteMarker(RenderDevice& device, NetPlay& net, const CameraState& camera, int slot, const Vector3& eye);
// The flames of every slot's plain jets; nothing while the Jet regulation is off.
void DrawRemoteJetEffects(RenderDevice& device, NetPlay& net, const CameraState& camera, bool jetRegulation);
// The comparison of a far-first sort over records whose first field is a float: 1 when a's value is
// smaller, -1 when larger, 0 when equal. NaN sorts after every number and two NaNs are equal, so the
// order stays a strict weak one.
int CompareFloatDescending(float a, float b);
// The slots of the remote players' markers, far first (slots at one distance in slot order), written
// into `order`, which has one place per slot; `distances` holds one distance per slot. It allocates
// nothing, as the drawing does not.
void MarkerOrder(std::span<const float> distances, std::span<int> order);
// The eye the markers face: the camera's eye, or in the on-board view the model's first chip's position.
Vector3 RemoteMarkerEye(const CameraState& camera, const ModelTables& tables);
