// The camera: where the viewer stands and looks in each drawn frame. It follows a model in one of ten
// views (0 to 9, View A to View J) or takes the view a script set (a negative view mode), turns it by the
// user's yaw and pitch, and gives the frame its view and projection, the underwater tint and the view
// the sky is drawn with. Everything here is a function of an explicit CameraState and the chips; the
// device work lives with the drawing.
#pragma once

#include <cstdint>
#include <span>

#include "base/matrix4.h"
#include "base/vector3.h"

struct Chip;

// Eye, look-at point and up vector of a view, in world space.
struct CameraEye {
  Vector3 eye;
  Vector3 lookAt;
  Vector3 up{0.0f, 1.0f, 0.0f};
};

// Factors of the underwater tint; 1 above water.
struct Tint {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
};

inline constexpr std::int32_t kViewOnBoard = 7;  // View H: rides on the followed chip
inline constexpr float kStartFieldOfView = 45.0f;  // degrees
inline constexpr float kStartZoom = 17.18873f;     // degrees

// The camera's state, kept between frames and between view changes: a smoothing view starts from
// wherever the previous view left the eye.
struct CameraState {
  std::int32_t viewMode = 0;    // 0 to 9: the built-in views; negative: the script view
  std::int32_t viewTarget = 0;  // index into the model's chips of the chip the views follow
  CameraEye eye;                // the current view, before the user's turn
  CameraEye scriptEye;          // the script view; every view but 7 copies itself here
  float viewYaw = 0.0f;         // radians, the user's turn about the up vector
  float viewPitch = 0.0f;       // radians, the user's turn up or down
  float fieldOfView = kStartFieldOfView;  // degrees, vertical
  float zoom = kStartZoom;      // degrees: the field of view of view 7 and of the on-board picture
  std::int32_t spotFrames = 0;  // frames since views 1 and 6 last placed their eye
  float viewHeight = 0.0f;      // smoothed height of view 3's eye above the centre
  std::uint8_t dirty = 0;       // the view must be brought up to date before the next line is drawn
  Matrix4 viewMatrix;           // the frame's view, read by the drawing
  Matrix4 worldTransform;       // identity; ends every object transform
  Tint tint;
  float fogColor[3] = {200.0f, 230.0f, 255.0f};  // 0 to 255 per channel: the sky's colour under water

  // Back to the camera the program starts with.
  void Reset() { *this = CameraState{}; }
};

// The program's camera.
extern CameraState g_Camera;

// One frame's camera, as UpdateCamera computes it for the device.
struct CameraFrame {
  Vector3 eye;            // the eye turned by the user's yaw and pitch
  Matrix4 projection;
  Matrix4 skyView;        // the view matrix centred on the eye, lowered as model 0 climbs
  bool underwater = false;  // the eye is below -3: the sky is drawn untextured in the fog colour
};

// The view's own step: moves camera.eye for the view mode and copies it to the script view (all views
// but 7). chips[0] is model 0's core, whose speed sets the chase distance. With no chip to follow the
// eye stays where it was.
void StepView(CameraState& camera, std::span<Chip* const> chips);

// The eye after the user's yaw and pitch; view 7 ignores them.
Vector3 TurnedEye(const CameraState& camera);

// The underwater tint for an eye at `eyeHeight`: 1 down to -3, then fading to 0 channel by channel.
Tint UnderwaterTint(float eyeHeight);

// How far the sky is lowered (negative) or raised for model 0's core at `coreHeight`.
float SkyOffset(float coreHeight);

// The ambient colour of the sky mesh's materials (their diffuse is black): the tint above water; below
// it the fog colour (0 to 255 per channel) scaled to 0..1 and tinted.
Tint SkyAmbient(const Tint& tint, bool underwater, const float fogColor[3]);

// The field of view (degrees) the projection is built with: a value the scripts stored outside the open
// range (0, 180) is held at 1 or 179 degrees, and NaN gives the start field of view, so the projection
// stays finite. The stored value is left as it is.
float ProjectionFieldOfView(float degrees);

// The view matrix of an eye looking at a point with an up vector, or the previous one when these
// give no view: the eye on the look-at point, a zero up vector or one along the view direction, or a
// value that is not finite. A script view may hold any of these.
Matrix4 GuardedViewMatrix(const Vector3& eye, const Vector3& lookAt, const Vector3& up, const Matrix4& previous);

// The whole camera update of a frame: the view's step, the turn, the projection (aspect = back-buffer
// width / height, far plane = the fog distance), the view matrix, the world transform and the tint.
CameraFrame UpdateCamera(CameraState& camera, std::span<Chip* const> chips, float aspect, float fogLevel);
