// The ten views, the script view, the user's turn, the projection and the underwater tint.
#include "app/scene/camera.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "physics/chip.h"
#include "base/float_to_int.h"
#include "base/scalar_math.h"
#include "base/view_transforms.h"

constinit CameraState g_Camera;

namespace {

// Views that smooth move their values 40 % of the way to the target each frame.
Vector3 Smooth(const Vector3& from, const Vector3& to) { return from * 0.6f + to * 0.4f; }

// Views 1 and 6 place their eye anew at most every 30 frames, and only once the model is 120 m away or
// 300 frames have passed.
constexpr std::int32_t kSpotMinFrames = 30;
constexpr std::int32_t kSpotMaxFrames = 300;
constexpr float kSpotMaxDistance = 120.0f;

// Offsets of a freshly placed fixed spot, taken from the centre's whole metres so that the spot varies
// from place to place.
float SpotOffset(float coordinate, int period) {
  return std::fabs(static_cast<float>(FloatToInt<int>(coordinate) % period) * 0.1f);
}

void StepFixedSpot(CameraState& camera, const Chip& target, const Vector3& centre) {
  Vector3& eye = camera.eye.eye;
  const float distance = (eye - centre).Length();
  if ((distance >= kSpotMaxDistance || camera.spotFrames >= kSpotMaxFrames) && camera.spotFrames >= kSpotMinFrames) {
    // Ahead of the model along its motion.
    eye = centre + target.velocity.NormalizeSafe() * 28.0f;
    eye.x += SpotOffset(centre.z, 60) - 3.0f;
    eye.y += SpotOffset(centre.z, 80);
    eye.y = std::max(eye.y, centre.y);
    eye.z += SpotOffset(centre.x, 60) - 3.0f;
    camera.spotFrames = 0;
  }
  camera.spotFrames += 1;
}

}  // namespace

void StepView(CameraState& camera, std::span<Chip* const> chips) {
  CameraEye& view = camera.eye;
  if (camera.viewMode < 0) {
    view = camera.scriptEye;
    return;
  }
  if (camera.viewTarget < 0 || static_cast<std::size_t>(camera.viewTarget) >= chips.size() ||
      chips[static_cast<std::size_t>(camera.viewTarget)] == nullptr || chips[0] == nullptr)
    return;
  const Chip& target = *chips[static_cast<std::size_t>(camera.viewTarget)];
  const Vector3& p = target.position;
  const Vector3 centre = target.root != nullptr ? target.root->treeCentre : target.treeCentre;
  const auto turned = [&target](const Vector3& v) { return v.TransformCoord(target.rotation); };
  // The chase distance grows with model 0's speed, whichever model is followed.
  const float chase = 8.0f + 0.025f * chips[0]->velocity.Length();
  const Vector3 worldUp(0.0f, 1.0f, 0.0f);

  switch (camera.viewMode) {
    case 0:
    case 5:
      view.up = worldUp;
      view.eye = centre + (view.eye - centre).NormalizeSafe() * chase;
      view.eye.y = centre.y + 2.0f;
      view.lookAt = centre;
      break;
    case 1:
    case 6:
      view.up = worldUp;
      StepFixedSpot(camera, target, centre);
      view.lookAt = centre;
      break;
    case 2:
      view.up = worldUp;
      view.eye = Smooth(view.eye, p + turned({0.0f, 0.8f, 4.0f}));
      view.lookAt = Smooth(view.lookAt, p + turned({0.0f, 0.8f, -4.0f}));
      break;
    case 3: {
      view.up = worldUp;
      const Vector3 q = centre + turned({0.0f, 0.1f * chase, chase});
      // The old height keeps half its weight each frame.
      camera.viewHeight = (5.0f * camera.viewHeight + std::fabs(q.y - centre.y)) * 0.1f;
      view.eye = Vector3(q.x, centre.y + camera.viewHeight, q.z);
      view.lookAt = centre;
      break;
    }
    case 4:
      view.up = Vector3(0.0f, 0.0f, -1.0f);
      view.eye = centre + Vector3(0.0f, 30.0f, 0.0f);
      view.lookAt = centre;
      break;
    case kViewOnBoard:
      view.up = turned(worldUp);
      view.eye = p + turned({0.0f, 0.0f, 1.0f}) * 0.75f;
      view.lookAt = p + turned({0.0f, 0.0f, -1.0f}) * 3.0f;
      return;  // the on-board view is not handed to the script view
    case 8:
      // The smoothed up vector is left unnormalised.
      view.up = Smooth(view.up, turned(worldUp));
      view.eye = Smooth(view.eye, p + turned({0.0f, 0.0f, 4.0f}));
      view.lookAt = centre;
      break;
    case 9:
      view.up = Smooth(view.up, turned(worldUp));
      view.eye = Smooth(view.eye, p + turned({0.0f, 0.8f, 4.0f}));
      view.lookAt = Smooth(view.lookAt, p + turned({0.0f, 0.8f, -4.0f}));
      break;
    default:
      break;  // a view number no view has (a script may set any): the eye stays
  }
  camera.scriptEye = view;
}

Vector3 TurnedEye(const CameraState& camera) {
  const CameraEye& view = camera.eye;
  if (camera.viewMode == kViewOnBoard) return view.eye;
  const Vector3 out = view.eye - view.lookAt;
  const Vector3 axis = out.Cross(view.up).NormalizeSafe();
  const Matrix4 turn = Matrix4::Identity().RotateAxis(axis, camera.viewPitch).RotateAxis(view.up, camera.viewYaw);
  return view.lookAt + out.TransformCoord(turn);
}

Tint UnderwaterTint(float eyeHeight) {
  if (eyeHeight >= -3.0f) return {};
  const float s = eyeHeight + 3.0f;
  // Red is gone at -503, blue at -803, green at -1003.
  return {std::max(1.0f + 0.002f * s, 0.0f), std::max(1.0f + 0.001f * s, 0.0f),
          std::max(1.0f + 0.00125f * s, 0.0f)};
}

float SkyOffset(float coreHeight) { return std::clamp(-0.001f * coreHeight, -0.9f, 0.5f); }

Tint SkyAmbient(const Tint& tint, bool underwater, const float fogColor[3]) {
  if (!underwater) return tint;
  return {fogColor[0] / 255.0f * tint.r, fogColor[1] / 255.0f * tint.g, fogColor[2] / 255.0f * tint.b};
}

float ProjectionFieldOfView(float degrees) {
  if (std::isnan(degrees)) return kStartFieldOfView;
  return std::clamp(degrees, 1.0f, 179.0f);
}

Matrix4 GuardedViewMatrix(const Vector3& eye, const Vector3& lookAt, const Vector3& up, const Matrix4& previous) {
  const auto finite = [](const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  const Vector3 direction = lookAt - eye;
  if (!finite(eye) || !finite(lookAt) || !finite(up) || !finite(direction)) return previous;
  // A side vector of zero length (or one too short to normalise) has no view to give.
  const Vector3 side = up.Cross(direction);
  if (direction.Length() == 0.0f || !(side.Length() > 0.0f) || !std::isfinite(side.Length())) return previous;
  const Matrix4 view = LookAtLH(eye, lookAt, up);
  for (const float element : std::bit_cast<std::array<float, 16>>(view))
    if (!std::isfinite(element)) return previous;
  return view;
}

CameraFrame UpdateCamera(CameraState& camera, std::span<Chip* const> chips, float aspect, float fogLevel) {
  StepView(camera, chips);
  CameraFrame frame;
  frame.eye = TurnedEye(camera);
  const float fieldOfView = camera.viewMode == kViewOnBoard ? camera.zoom : camera.fieldOfView;
  frame.projection = PerspectiveFovLH(ProjectionFieldOfView(fieldOfView) * kDegreesToRadians, aspect, 1.0f, fogLevel);
  // An eye on its look-at point, or looking along the up vector, has no view: its matrix would have
  // zero rows (a one-chip model resting at the origin with the eye there). The last view stays.
  camera.viewMatrix = GuardedViewMatrix(frame.eye, camera.eye.lookAt, camera.eye.up, camera.viewMatrix);
  camera.worldTransform = Matrix4::Identity();

  const float eyeHeight = camera.eye.eye.y;  // the unturned eye decides
  camera.tint = UnderwaterTint(eyeHeight);
  frame.underwater = eyeHeight < -3.0f;
  // The sky turns with the view but stays centred on the eye.
  const float offset = !chips.empty() && chips[0] != nullptr ? SkyOffset(chips[0]->position.y) : 0.0f;
  frame.skyView = camera.viewMatrix;
  frame.skyView.m41 = 0.0f;
  frame.skyView.m42 = offset;
  frame.skyView.m43 = 0.0f;
  return frame;
}
