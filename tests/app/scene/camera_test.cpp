/*
 * Checks the camera's view stepping and frame update against a two-chip scene made by the fixture.
 * StepView moves the stored eye, look-at point and up vector for the view mode, and for every view
 * but 7 copies the result to the script eye. UpdateCamera turns the chosen eye into view and
 * projection matrices, an underwater tint and a sky view. It keeps the last view matrix when the
 * eye gives no direction. Separate tests cover UnderwaterTint, SkyAmbient, the global camera's
 * Reset and LookAtLH. Expected values are worked by hand from the fixture's numbers.
 */
#include "app/scene/camera.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <numbers>
#include <vector>

#include "physics/chip.h"
#include "base/view_transforms.h"
#include "tests/base/math_test_util.h"

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

// Each vector is checked under its own trace, so a failure names whether the eye, the look-at
// point or the up vector was off.
void ExpectView(const CameraEye& actual, const CameraEye& expected, float tolerance = 1e-4f) {
  {
    SCOPED_TRACE("eye");
    ExpectNear(actual.eye, expected.eye, tolerance);
  }
  {
    SCOPED_TRACE("look-at");
    ExpectNear(actual.lookAt, expected.lookAt, tolerance);
  }
  {
    SCOPED_TRACE("up");
    ExpectNear(actual.up, expected.up, tolerance);
  }
}

// Model 0 standing at (10, 2, 5), rolled onto its side (90 degrees about z, so its own y points along
// world -x), with its tree's centre at (10, 3, 5). The camera starts from a known eye.
class CameraTest : public ::testing::Test {
 protected:
  // other_ is copied from core_ before core_ is moved and turned, so it keeps the constructor's
  // values. Each chip is its own root, so they are two separate models.
  CameraTest() : core_(CollisionShape::kBox, false, 0.6f, 0.1f, 0.6f), other_(core_) {
    core_.position = Vector3(10.0f, 2.0f, 5.0f);
    core_.rotation = Matrix4::Identity().RotateZ(kHalfPi);
    core_.treeCentre = Vector3(10.0f, 3.0f, 5.0f);
    core_.root = &core_;
    other_.root = &other_;
    chips_ = {&core_, &other_};
    // The starting eye is 20 m from the tree centre along z. A distinct script eye shows whether a
    // view handed itself over.
    camera_.eye = {{10.0f, 3.0f, 25.0f}, {10.0f, 0.0f, 5.0f}, {0.0f, 1.0f, 0.0f}};
    camera_.scriptEye = {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, {0.0f, 0.0f, 1.0f}};
    camera_.viewHeight = 2.0f;
  }

  Chip core_;
  Chip other_;
  std::vector<Chip*> chips_;
  CameraState camera_;
};

TEST_F(CameraTest, EachViewPlacesEyeLookAtAndUp) {
  const CameraEye script = camera_.scriptEye;
  struct Case {
    std::int32_t view;
    CameraEye expected;
  };
  // Chase view: 8 m from the centre toward the old eye (z 5 + 8 = 13), 2 m above it, looking at
  // the centre.
  const CameraEye chase{{10.0f, 5.0f, 13.0f}, {10.0f, 3.0f, 5.0f}, {0.0f, 1.0f, 0.0f}};
  const CameraEye spot{{10.0f, 3.0f, 25.0f}, {10.0f, 3.0f, 5.0f}, {0.0f, 1.0f, 0.0f}};
  // Smoothing from the start eye: 0.6 × (10, 3, 25) + 0.4 × (9.2, 2, 9) = (9.68, 2.6, 18.6).
  const CameraEye behind{{9.68f, 2.6f, 18.6f}, {9.68f, 0.8f, 3.4f}, {0.0f, 1.0f, 0.0f}};
  const Case cases[] = {
      {0, chase},
      {1, spot},
      {2, behind},
      {3, {{9.2f, 4.0f, 13.0f}, {10.0f, 3.0f, 5.0f}, {0.0f, 1.0f, 0.0f}}},
      {4, {{10.0f, 33.0f, 5.0f}, {10.0f, 3.0f, 5.0f}, {0.0f, 0.0f, -1.0f}}},
      {5, chase},
      {6, spot},
      {7, {{10.0f, 2.0f, 5.75f}, {10.0f, 2.0f, 2.0f}, {-1.0f, 0.0f, 0.0f}}},
      {8, {{10.0f, 2.6f, 18.6f}, {10.0f, 3.0f, 5.0f}, {-0.4f, 0.6f, 0.0f}}},
      {9, {behind.eye, behind.lookAt, {-0.4f, 0.6f, 0.0f}}},
      {-1, script},
      {12, {{10.0f, 3.0f, 25.0f}, {10.0f, 0.0f, 5.0f}, {0.0f, 1.0f, 0.0f}}},
  };
  // Every case starts from the same copy, so no case's eye feeds the next.
  const CameraState start = camera_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    CameraState camera = start;
    camera.viewMode = c.view;
    StepView(camera, chips_);
    ExpectView(camera.eye, c.expected);
    // Every view but the on-board one hands itself to the script view.
    ExpectView(camera.scriptEye, c.view == 7 ? script : c.expected);
  }
}

TEST_F(CameraTest, ViewThreesHeightKeepsHalfItsWeightEachFrame) {
  // Model 0 pitched nose up by 90 degrees: its own z points up, so Q is 8 m above the centre.
  core_.rotation = Matrix4::Identity().RotateX(-kHalfPi);
  camera_.viewMode = 3;
  camera_.viewHeight = 0.0f;
  float expected = 0.0f;
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    StepView(camera_, chips_);
    expected = (5.0f * expected + 8.0f) * 0.1f;  // 0.8, 1.2, 1.4, ... toward 1.6
    EXPECT_NEAR(camera_.viewHeight, expected, 1e-4f);
    // The eye height is the centre's y of 3 plus the smoothed height.
    EXPECT_NEAR(camera_.eye.eye.y, 3.0f + expected, 1e-4f);
  }
}

TEST_F(CameraTest, SmoothingViewsCloseFortyPercentOfTheGapEachFrame) {
  camera_.viewMode = 9;
  const Vector3 eyeTarget(9.2f, 2.0f, 9.0f);  // p + R(0, 0.8, 4)
  const Vector3 upTarget(-1.0f, 0.0f, 0.0f);
  // The gaps to the targets, which each frame cuts to 0.6 of their size: 0.6, then 0.36, and so
  // on.
  const Vector3 eyeGap = camera_.eye.eye - eyeTarget;
  const Vector3 upGap = camera_.eye.up - upTarget;
  float share = 1.0f;
  for (int frame = 0; frame < 8; ++frame) {
    SCOPED_TRACE(frame);
    StepView(camera_, chips_);
    share *= 0.6f;
    ExpectNear(camera_.eye.eye, eyeTarget + eyeGap * share, 1e-4f);
    ExpectNear(camera_.eye.up, upTarget + upGap * share, 1e-4f);  // never normalised
  }
  // A smoothing view starts from wherever the previous view left the eye.
  camera_.viewMode = 4;
  StepView(camera_, chips_);
  camera_.viewMode = 2;
  StepView(camera_, chips_);
  // View 4 leaves the eye at (10, 33, 5). One step of view 2 then covers 40 percent of the way to
  // the same target view 9 uses.
  ExpectNear(camera_.eye.eye, Vector3(10.0f, 33.0f, 5.0f) * 0.6f + eyeTarget * 0.4f, 1e-4f);
}

TEST_F(CameraTest, ChaseDistanceFollowsModelZerosSpeedWhicheverModelIsFollowed) {
  core_.velocity = Vector3(0.0f, 0.0f, 40.0f);  // 8 + 0.025 × 40 = 9 m
  other_.position = Vector3(-50.0f, 0.0f, 0.0f);
  other_.treeCentre = Vector3(-50.0f, 1.0f, 0.0f);
  // Target 1 follows other_, which stands still. The distance of 9 m still comes from core_'s
  // speed.
  camera_.viewTarget = 1;
  camera_.eye.eye = Vector3(-50.0f, 1.0f, -30.0f);
  camera_.viewMode = 0;
  StepView(camera_, chips_);
  // 9 m from the centre toward the old eye (z 0 − 9 = −9), and 2 m above it.
  ExpectView(camera_.eye, {{-50.0f, 3.0f, -9.0f}, {-50.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}});

  // An eye exactly on the centre stays there (the direction cannot be normalised).
  camera_.eye.eye = other_.treeCentre;
  StepView(camera_, chips_);
  ExpectNear(camera_.eye.eye, Vector3(-50.0f, 3.0f, 0.0f));
}

TEST_F(CameraTest, WithoutAChipToFollowTheEyeStays) {
  const CameraEye before = camera_.eye;
  camera_.viewMode = 2;
  // For two chips, targets −1, 2 and 600 are out of range. The empty chip list below has no model
  // 0. All must leave the eye bit for bit.
  for (std::int32_t target : {-1, 2, 600}) {
    camera_.viewTarget = target;
    StepView(camera_, chips_);
    ExpectView(camera_.eye, before, 0.0f);
  }
  camera_.viewTarget = 0;
  StepView(camera_, {});
  ExpectView(camera_.eye, before, 0.0f);
}

// A one-chip model resting at the origin with the eye on it (or looking straight down its up vector)
// has no view; the frame keeps the last one instead of a matrix with zero or NaN rows.
TEST_F(CameraTest, AnEyeWithoutADirectionKeepsTheLastView) {
  core_.position = Vector3();
  camera_.viewMode = 99;  // a view number no view has: the eye stays where it is
  const Matrix4 last = Matrix4::Identity().RotateY(0.5f);
  struct Case {
    const char* name;
    CameraEye eye;
  };
  const Case cases[] = {
      {"eye on the look-at point", {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}},
      {"looking along the up vector", {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    camera_.eye = c.eye;
    // The last matrix is set again for each case, so a case cannot pass on what the one before it
    // left.
    camera_.viewMatrix = last;
    UpdateCamera(camera_, chips_, 1.0f, 600.0f);
    // Compared bit by bit, so a matrix of NaNs also counts as a change.
    EXPECT_EQ(std::memcmp(&camera_.viewMatrix, &last, sizeof last), 0);
  }
  // An eye with a real direction does replace the matrix, which shows the checks above can fail.
  camera_.eye = {{0.0f, 5.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  UpdateCamera(camera_, chips_, 1.0f, 600.0f);
  EXPECT_NE(std::memcmp(&camera_.viewMatrix, &last, sizeof last), 0);
}

TEST_F(CameraTest, FixedSpotMovesOnlyWhenFarOrStaleAndNotTooOften) {
  struct Case {
    const char* name;
    std::int32_t frames;
    float distance;  // of the old eye from the centre
    bool placed;
  };
  const Case cases[] = {
      {"far but too soon", 29, 500.0f, false},
      {"near and fresh", 30, 119.0f, false},
      {"120 m away", 30, 120.0f, true},
      {"stale", 300, 0.0f, true},
      {"not yet stale", 299, 50.0f, false},
  };
  // Motion along +z, so a placed spot lies 28 m ahead along z.
  core_.velocity = Vector3(0.0f, 0.0f, 2.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Views 1 and 6 must behave the same in every case.
    for (std::int32_t view : {1, 6}) {
      SCOPED_TRACE(view);
      CameraState camera = camera_;
      camera.viewMode = view;
      camera.spotFrames = c.frames;
      camera.eye.eye = core_.treeCentre + Vector3(c.distance, 0.0f, 0.0f);
      StepView(camera, chips_);
      // Placed: 28 m ahead along the motion, then the offsets from the centre's whole metres:
      // x += |5 % 60| × 0.1 − 3, y += |5 % 80| × 0.1, z += |10 % 60| × 0.1 − 3.
      const Vector3 expected = c.placed ? Vector3(7.5f, 3.5f, 31.0f) : camera_.eye.eye;
      if (c.placed) ExpectNear(camera.eye.eye, expected, 1e-4f);
      else ExpectNear(camera.eye.eye, core_.treeCentre + Vector3(c.distance, 0.0f, 0.0f), 0.0f);
      // A placement restarts the counter at 1. Otherwise each step adds one.
      EXPECT_EQ(camera.spotFrames, c.placed ? 1 : c.frames + 1);
    }
  }
}

TEST_F(CameraTest, FixedSpotOffsetsKeepTheSignOfTheCoordinateAndStayAboveTheCentre) {
  core_.treeCentre = Vector3(-75.5f, -10.0f, -130.7f);
  core_.velocity = Vector3(0.0f, -5.0f, 0.0f);  // falling: 28 m below, then raised to the centre
  camera_.viewMode = 1;
  camera_.spotFrames = 300;
  StepView(camera_, chips_);
  // (int)-130.7 = -130: -130 % 60 = -10 and -130 % 80 = -50; (int)-75.5 % 60 = -15.
  ExpectNear(camera_.eye.eye, Vector3(-75.5f + 1.0f - 3.0f, -10.0f, -130.7f + 1.5f - 3.0f), 1e-4f);

  // Views 1 and 6 share the spot and its counter.
  camera_.viewMode = 6;
  StepView(camera_, chips_);
  EXPECT_EQ(camera_.spotFrames, 2);
  // Only one frame since placing, so view 6 does not move the spot: the eye stays at −75.5 + 1 − 3
  // and −130.7 + 1.5 − 3.
  ExpectNear(camera_.eye.eye, Vector3(-77.5f, -10.0f, -132.2f), 1e-4f);
}

TEST_F(CameraTest, TheUsersTurnMovesThePictureNotTheStoredEye) {
  camera_.eye = {{0.0f, 5.0f, -10.0f}, {0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  struct Case {
    const char* name;
    std::int32_t view;
    float yaw;
    float pitch;
    Vector3 eye;
  };
  // The eye 10 m from the look-at point pitched by 0.5 rad rises by 10·sin 0.5 and comes in to
  // 10·cos 0.5 along z.
  const float s = 10.0f * std::sin(0.5f);
  const float c = 10.0f * std::cos(0.5f);
  const Case cases[] = {
      {"no turn", -1, 0.0f, 0.0f, {0.0f, 5.0f, -10.0f}},
      {"yaw a quarter turn", -1, kHalfPi, 0.0f, {-10.0f, 5.0f, 0.0f}},
      {"pitch raises the eye", -1, 0.0f, 0.5f, {0.0f, 5.0f + s, -c}},
      {"on board ignores both", 7, kHalfPi, 0.5f, {0.0f, 5.0f, -10.0f}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    camera_.viewMode = t.view;
    camera_.viewYaw = t.yaw;
    camera_.viewPitch = t.pitch;
    ExpectNear(TurnedEye(camera_), t.eye, 1e-4f);
  }

  // Through the whole update: the view matrix looks from the turned eye; the stored eye is the unturned
  // one, so the next frame's smoothing continues from it.
  camera_.scriptEye = camera_.eye;
  camera_.viewMode = -1;
  camera_.viewYaw = kHalfPi;
  camera_.viewPitch = 0.0f;
  const CameraFrame frame = UpdateCamera(camera_, chips_, 4.0f / 3.0f, 600.0f);
  ExpectNear(frame.eye, Vector3(-10.0f, 5.0f, 0.0f), 1e-4f);
  // The stored eye stays exactly as it was. Only the frame's eye and the matrix are turned.
  ExpectNear(camera_.eye.eye, Vector3(0.0f, 5.0f, -10.0f), 0.0f);
  ExpectNear(Vector3(-10.0f, 5.0f, 0.0f).TransformCoord(camera_.viewMatrix), Vector3(), 1e-4f);
  // Seen from the turned eye, the look-at point is 10 m straight ahead.
  ExpectNear(Vector3(0.0f, 5.0f, 0.0f).TransformCoord(camera_.viewMatrix), Vector3(0.0f, 0.0f, 10.0f), 1e-4f);
  EXPECT_EQ(camera_.worldTransform, Matrix4::Identity());
}

TEST_F(CameraTest, ProjectionTakesTheZoomOnBoardAndTheFieldOfViewElsewhere) {
  camera_.fieldOfView = 60.0f;
  camera_.zoom = 20.0f;
  // Only the on-board view 7 uses the zoom as its angle. Views 0 and −1 use the field of view.
  for (std::int32_t view : {0, 7, -1}) {
    SCOPED_TRACE(view);
    camera_.viewMode = view;
    const CameraFrame frame = UpdateCamera(camera_, chips_, 2.0f, 900.0f);
    const float degrees = view == 7 ? 20.0f : 60.0f;
    const float cot = 1.0f / std::tan(degrees * 0.017453292f / 2.0f);
    EXPECT_NEAR(frame.projection.m22, cot, 1e-4f);
    // m11 is the cotangent divided by the aspect ratio of 2.
    EXPECT_NEAR(frame.projection.m11, cot / 2.0f, 1e-4f);
    // Depth 1 (the near plane) maps to 0 and the fog distance to 1.
    const Matrix4& m = frame.projection;
    EXPECT_NEAR(m.m33 * 1.0f + m.m43, 0.0f, 1e-5f);
    EXPECT_NEAR((m.m33 * 900.0f + m.m43) / 900.0f, 1.0f, 1e-5f);
    EXPECT_EQ(m.m34, 1.0f);
  }
}

// Down to −3 the colour is full. Below that the cases lose 0.002 per metre from r, 0.001 from g
// and 0.00125 from b (at −13: 0.98, 0.99, 0.9875), each stopping at 0.
TEST(UnderwaterTint, BoundariesOfEachChannel) {
  struct Case {
    float height;
    float r, g, b;
  };
  const Case cases[] = {
      {100.0f, 1.0f, 1.0f, 1.0f},
      {-3.0f, 1.0f, 1.0f, 1.0f},
      {-13.0f, 0.98f, 0.99f, 0.9875f},
      {-503.0f, 0.0f, 0.5f, 0.375f},
      {-803.0f, 0.0f, 0.2f, 0.0f},
      {-1003.0f, 0.0f, 0.0f, 0.0f},
      {-5000.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    const Tint tint = UnderwaterTint(c.height);
    EXPECT_NEAR(tint.r, c.r, 1e-5f);
    EXPECT_NEAR(tint.g, c.g, 1e-5f);
    EXPECT_NEAR(tint.b, c.b, 1e-5f);
    EXPECT_GE(tint.r, 0.0f);
    EXPECT_GE(tint.b, 0.0f);
  }
  // Just below −3 the red is already below 1.
  EXPECT_LT(UnderwaterTint(-3.001f).r, 1.0f);
}

TEST_F(CameraTest, TheUnturnedEyeDecidesTheTintAndTheSkyFollowsTheEye) {
  camera_.viewMode = -1;
  camera_.viewPitch = 1.0f;  // the turned eye rises well above the water
  struct Case {
    float eyeHeight;
    float coreHeight;
    bool underwater;
    float skyOffset;
  };
  const Case cases[] = {
      {-3.0f, 0.0f, false, 0.0f},
      {-3.01f, 100.0f, true, -0.1f},
      {50.0f, 5000.0f, false, -0.9f},
      {50.0f, -2000.0f, false, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eyeHeight);
    // The tint follows the script eye's height before the pitch turns it, not the turned eye that
    // rises above the water.
    camera_.scriptEye = {{0.0f, c.eyeHeight, -10.0f}, {0.0f, c.eyeHeight, 0.0f}, {0.0f, 1.0f, 0.0f}};
    core_.position.y = c.coreHeight;
    const CameraFrame frame = UpdateCamera(camera_, chips_, 1.0f, 600.0f);
    EXPECT_EQ(frame.underwater, c.underwater);
    EXPECT_EQ(camera_.tint.r < 1.0f, c.underwater);
    // The expected sky view is the view matrix with its x and z translation cleared and y set to
    // the case's offset, so the sky stays centred on the eye.
    Matrix4 expectedSky = camera_.viewMatrix;
    expectedSky.m41 = 0.0f;
    expectedSky.m42 = c.skyOffset;
    expectedSky.m43 = 0.0f;
    ExpectNear(frame.skyView, expectedSky, 1e-6f);
  }
}

TEST(SkyAmbient, TintAboveWaterTintedFogColourBelow) {
  // Scaled to 0–1 this fog is (1, 0.2, 0). Underwater the ambient is that colour multiplied
  // channel by channel by the tint.
  const float fog[3] = {255.0f, 51.0f, 0.0f};
  const Tint above = SkyAmbient(UnderwaterTint(-3.0f), false, fog);
  EXPECT_EQ(above.r, 1.0f);
  EXPECT_EQ(above.g, 1.0f);
  EXPECT_EQ(above.b, 1.0f);
  const Tint tint = UnderwaterTint(-253.0f);  // (0.5, 0.75, 0.6875)
  const Tint below = SkyAmbient(tint, true, fog);
  EXPECT_NEAR(below.r, 0.5f, 1e-6f);
  EXPECT_NEAR(below.g, 0.2f * 0.75f, 1e-6f);
  EXPECT_EQ(below.b, 0.0f);
}

TEST(CameraGlobals, NamesReachTheProgramsCamera) {
  g_Camera.viewMode = 4;
  g_Camera.zoom = 30.0f;
  EXPECT_EQ(g_Camera.viewMode, 4);
  EXPECT_EQ(g_Camera.zoom, 30.0f);
  g_Camera.fogColor[0] = 1.0f;
  g_Camera.Reset();
  EXPECT_EQ(g_Camera.fieldOfView, 45.0f);
  EXPECT_EQ(g_Camera.zoom, 17.18873f);
  EXPECT_EQ(g_Camera.fogColor[0], 200.0f);
}

TEST(ViewTransforms, LookAtPutsTheEyeAtTheOriginLookingDownZ) {
  const Vector3 eye(3.0f, 4.0f, 5.0f);
  const Vector3 at(3.0f, 4.0f, 15.0f);
  const Matrix4 m = LookAtLH(eye, at, Vector3(0.0f, 1.0f, 0.0f));
  ExpectNear(eye.TransformCoord(m), Vector3());
  ExpectNear(at.TransformCoord(m), Vector3(0.0f, 0.0f, 10.0f));
  ExpectNear(Vector3(4.0f, 4.0f, 5.0f).TransformCoord(m), Vector3(1.0f, 0.0f, 0.0f));  // +x to the right
  ExpectNear(Vector3(3.0f, 5.0f, 5.0f).TransformCoord(m), Vector3(0.0f, 1.0f, 0.0f));
  // Looking straight along the up vector gives no infinities.
  const Matrix4 degenerate = LookAtLH(eye, eye + Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  // Walks every entry from m11 to m44.
  for (const float* e = &degenerate.m11; e <= &degenerate.m44; ++e) EXPECT_TRUE(std::isfinite(*e));
}

TEST_F(CameraTest, ScriptViewsThatGiveNoViewKeepTheLastMatrixAndAFiniteProjection) {
  camera_.viewMode = -1;
  // A good view matrix first. Each bad script eye below must leave it unchanged.
  UpdateCamera(camera_, chips_, 1.5f, 900.0f);
  const Matrix4 good = camera_.viewMatrix;
  const float nan = std::nanf("");
  const struct {
    const char* name;
    CameraEye eye;
  } cases[] = {
      {"eye on the target", {{1, 2, 3}, {1, 2, 3}, {0, 1, 0}}},
      {"zero up", {{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}},
      {"up along the view", {{0, 0, 0}, {0, 5, 0}, {0, 1, 0}}},
      {"NaN eye", {{nan, 0, 0}, {4, 5, 6}, {0, 1, 0}}},
      {"infinite target", {{0, 0, 0}, {INFINITY, 5, 6}, {0, 1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    camera_.scriptEye = c.eye;
    UpdateCamera(camera_, chips_, 1.5f, 900.0f);
    EXPECT_EQ(camera_.viewMatrix, good);
  }
  // A bad field of view must still give a finite, positive projection, and the stored value is
  // left as set. NaN is checked with isnan because NaN never equals itself.
  for (float fieldOfView : {0.0f, -10.0f, 180.0f, 500.0f, nan, INFINITY}) {
    SCOPED_TRACE(fieldOfView);
    camera_.fieldOfView = fieldOfView;
    const CameraFrame frame = UpdateCamera(camera_, chips_, 1.5f, 900.0f);
    EXPECT_TRUE(std::isfinite(frame.projection.m11) && std::isfinite(frame.projection.m22));
    EXPECT_GT(frame.projection.m22, 0.0f);
    EXPECT_TRUE(std::isnan(fieldOfView) ? std::isnan(camera_.fieldOfView) : camera_.fieldOfView == fieldOfView);
  }
  // An ordinary field of view passes through unchanged.
  EXPECT_EQ(ProjectionFieldOfView(45.0f), 45.0f);
}

}  // namespace
