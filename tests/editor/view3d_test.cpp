// The 3-D view without a display: frames mirror the tree, picking by the CPU ray test, the camera,
// and the drawing calls on a recording device.
#include "editor/view/view3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/render/recording_device.h"
#include "tests/editor/editor_fixture.h"

namespace vte {
namespace {

constexpr int kSize = 376;  // the canvas, 5648 twips square

struct ViewFixture : test::EditorFixture {
  View3D view{ResetCounter()};
  ViewFixture() { view.ReView(state); }
  ChipCounter& ResetCounter() {
    state.chipNum.last = 1;  // the view's markers take 2..5 after the core
    return state.chipNum;
  }
  Vector3 Centre(std::int32_t num) const {
    const Matrix4 m = view.ChipFrame(num)->World();
    return {m.m41, m.m42, m.m43};
  }
  std::optional<std::int32_t> PickAt(const Vector3& point) const {
    const auto pixel = view.ProjectToPixel(point, kSize, kSize);
    if (!pixel) return std::nullopt;
    return view.Pick(static_cast<int>((*pixel)[0]), static_cast<int>((*pixel)[1]), kSize, kSize);
  }
  void Click(const Vector3& point) {
    if (commands.Pick(PickAt(point))) view.ReView(state);
  }
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

constexpr float kMarkerTilt = 0.01f;  // markers are turned by 1 degree

Vector3 AxisZ(const Matrix4& m) { return {m.m31, m.m32, m.m33}; }

TEST(View3DTest, StartViewPicksCoreAndMarkers) {
  ViewFixture f;
  for (int side = 0; side < 4; ++side) EXPECT_EQ(f.view.Markers()[static_cast<std::size_t>(side)]->Num, 2 + side);
  EXPECT_EQ(f.view.Pick(kSize / 2, kSize / 2, kSize, kSize), kCoreNumber);
  EXPECT_EQ(f.view.Pick(2, 2, kSize, kSize), std::nullopt);  // the corner shows only background
  const Vector3 expected[4] = {{-0.6f, 0, 0}, {0.6f, 0, 0}, {0, 0, 0.6f}, {0, 0, -0.6f}};
  for (std::int32_t num = kFirstMarkerNumber; num <= kLastMarkerNumber; ++num) {
    SCOPED_TRACE(num);
    ExpectNear(f.Centre(num), expected[num - kFirstMarkerNumber], kMarkerTilt);
    EXPECT_EQ(f.PickAt(f.Centre(num)), num);
  }
}

TEST(View3DTest, NearerChipHidesTheCore) {
  ViewFixture f;
  f.commands.SelectTool(kTypeChip);
  f.Click(f.Centre(kFirstMarkerNumber + kVecSouth));
  const ChipRef chip = f.state.nowFocus;
  ASSERT_EQ(chip->Vec, kVecSouth);
  // Flat on the south side the chip leaves the core in the middle of the picture ...
  EXPECT_EQ(f.view.Pick(kSize / 2, kSize / 2, kSize, kSize), kCoreNumber);
  // ... standing up on the core's edge it is in front of the core.
  chip->Angle = -90;
  f.state.nowFocus = f.state.mapStat;
  f.view.ReView(f.state);
  ExpectNear(f.Centre(chip->Num), {0, 0.3f, 0.3f});
  EXPECT_EQ(f.view.Pick(kSize / 2, kSize / 2, kSize, kSize), chip->Num);
}

TEST(View3DTest, ClicksFollowTheToolRules) {
  ViewFixture f;
  f.commands.SelectTool(kTypeWheel);
  f.Click(f.Centre(kFirstMarkerNumber + kVecEast));
  const ChipRef wheel = f.state.nowFocus;
  ASSERT_EQ(wheel->ChipType, kTypeWheel);
  EXPECT_EQ(wheel->Vec, kVecEast);
  // The markers now surround the wheel.
  ExpectNear(f.Centre(kFirstMarkerNumber + kVecEast), {-1.2f, 0, 0}, kMarkerTilt);
  f.commands.SelectTool(kToolDelete);
  f.Click(f.Centre(kCoreNumber));  // refused
  EXPECT_FALSE(f.state.mapStat->IsDeleted());
  EXPECT_EQ(f.state.mode, kToolDelete);
  f.Click(f.Centre(wheel->Num));
  EXPECT_TRUE(wheel->IsDeleted());
  EXPECT_EQ(f.view.ChipFrame(wheel->Num), nullptr);  // deleted chips have no meshes
  EXPECT_EQ(f.state.mode, 0);
  // A click beside every mesh does nothing.
  const int children = f.state.mapStat->ChildNum;
  f.commands.SelectTool(kTypeJet);
  EXPECT_FALSE(f.commands.Pick(f.view.Pick(1, 1, kSize, kSize)));
  EXPECT_EQ(f.state.mapStat->ChildNum, children);
}

TEST(View3DTest, TurnsBySideAndType) {
  ViewFixture f;
  ChipCounter& n = f.state.chipNum;
  const ChipRef wheel = f.state.mapStat->AddChild(n, kTypeWheel, kVecNorth);
  const ChipRef trim = f.state.mapStat->AddChild(n, kTypeTrim, kVecEast);
  const ChipRef rudder = f.state.mapStat->AddChild(n, kTypeRudder, kVecSouth);
  const ChipRef red = f.state.mapStat->AddChild(n, kTypeChip, kVecWest);
  red->Color = 0x0000FF;
  f.view.ReView(f.state);
  ExpectNear(f.Centre(wheel->Num), {0, 0, -0.6f});
  wheel->Angle = 30;
  trim->Angle = 20;
  rudder->Angle = 45;
  f.view.ReView(f.state);
  // North: the joint turns by -30 degrees about x, so its +z tips up by sin 30.
  const Matrix4 wheelJoint = f.view.ChipFrame(wheel->Num)->Parent()->Local();
  ExpectNear(AxisZ(wheelJoint), {0, 0.5f, std::sqrt(3.0f) / 2});
  ExpectNear(f.Centre(wheel->Num), {0, -0.15f, -0.3f - 0.3f * std::sqrt(3.0f) / 2});
  // East trim: the mesh turned -90 about y, the joint tilted about x by the angle.
  ExpectNear(AxisZ(f.view.VisualFrame(trim->Num)->Local()), {-1, 0, 0});
  const Matrix4 trimJoint = f.view.ChipFrame(trim->Num)->Parent()->Local();
  ExpectNear(AxisZ(trimJoint), {0, -std::sin(20 * 3.1415926535f / 180), std::cos(20 * 3.1415926535f / 180)});
  // Rudder: about y whatever the side.
  const Matrix4 rudderJoint = f.view.ChipFrame(rudder->Num)->Parent()->Local();
  ExpectNear(AxisZ(rudderJoint), {std::sqrt(0.5f), 0, std::sqrt(0.5f)});
  // Markers tilt by 1 degree; a chip's own colour replaces its type colour.
  const Matrix4 markerJoint = f.view.ChipFrame(kFirstMarkerNumber)->Parent()->Local();
  EXPECT_NEAR(markerJoint.m12, std::sin(1 * 3.1415926535f / 180), 1e-5f);
  const auto& visuals = f.view.VisualFrame(red->Num)->Visuals();
  ASSERT_EQ(visuals.size(), 2u);
  EXPECT_EQ(visuals[0].color, (RenderColor{1, 0, 0, 1}));
  EXPECT_EQ(visuals[0].name, red->Num);
  EXPECT_EQ(visuals[1].name, red->Num);
  EXPECT_EQ(visuals[1].color.a, 0);  // the plain square is found by clicks, never drawn
}

TEST(View3DTest, CameraButtonsAndTheCameraOnItsTarget) {
  ViewFixture f;
  auto distance = [&] {
    const Matrix4 c = f.view.Camera().World(), l = f.view.Looking().World();
    return Vector3(c.m41 - l.m41, c.m42 - l.m42, c.m43 - l.m43).Length();
  };
  const float start = distance();
  EXPECT_NEAR(start, std::sqrt(18.0f), 1e-4f);
  f.view.CameraButton(4);
  EXPECT_NEAR(distance(), start - 1, 1e-4f);
  f.view.CameraButton(5);
  f.view.CameraButton(0);  // swings up around the look-at point, still facing it
  const Matrix4 c = f.view.Camera().World(), l = f.view.Looking().World();
  const Vector3 toTarget = Vector3(l.m41 - c.m41, l.m42 - c.m42, l.m43 - c.m43);
  ExpectNear(AxisZ(c), toTarget.Scale(1 / toTarget.Length()));
  f.view.CameraButton(6);  // the look-at point moves across the picture
  EXPECT_NE(f.view.Pick(kSize / 2, kSize / 2, kSize, kSize), kCoreNumber);

  // A frame exactly on its target keeps its orientation instead of turning into NaN.
  SceneFrame scene;
  SceneFrame& eye = *scene.CreateChild();
  SceneFrame& target = *scene.CreateChild();
  eye.SetPosition({1, 2, 3});
  target.SetPosition({1, 2, 3});
  eye.LookAt(target);
  const Matrix4 m = eye.World();
  for (float v : {m.m11, m.m22, m.m33, m.m41}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(m.m33, 1.0f);
}

TEST(View3DTest, DrawsBackgroundAndVisibleMeshes) {
  ViewFixture f;
  RecordingDevice device(kSize, kSize);
  f.view.Draw(device);
  const auto& calls = device.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Clear 3 FF406680 1"), calls.end());
  EXPECT_EQ(device.Draws().size(), 5u);  // the core and four markers; plain squares are not drawn
  EXPECT_EQ(device.Draws().back().material.diffuse, (RenderColor{1, 0, 0, 1}));
  f.view.Unload();
  EXPECT_EQ(device.LiveObjectCount(), 0);
}

// Types 8 and 10 have no shape of their own: a placeholder cube is drawn for them, a click on it
// selects the chip, and the delete tool removes it. Type 8 keeps its parent's place, so its cube
// stands out of the parent's middle while the parent's rim still picks the parent.
TEST(View3DTest, PlaceholderChipsAreDrawnPickedAndDeleted) {
  ViewFixture f;
  ChipCounter& n = f.state.chipNum;
  const ChipRef eight = f.state.mapStat->AddChild(n, 8, kVecEast);
  const ChipRef ten = f.state.mapStat->AddChild(n, 10, kVecNorth);
  f.view.ReView(f.state);
  ExpectNear(f.Centre(eight->Num), {0, 0, 0});
  ExpectNear(f.Centre(ten->Num), {0, 0, -0.6f});

  RecordingDevice device(kSize, kSize);
  f.view.Draw(device);
  const RenderColor placeholder = f.view.Meshes().typeColors[8];
  EXPECT_EQ(f.view.Meshes().typeColors[10], placeholder);
  // The core, four markers and the two placeholders, drawn where their chips are.
  ASSERT_EQ(device.Draws().size(), 7u);
  std::vector<Vector3> drawnAt;
  for (const auto& draw : device.Draws())
    if (draw.material.diffuse == placeholder) drawnAt.emplace_back(draw.world.At(3, 0), draw.world.At(3, 1), draw.world.At(3, 2));
  ASSERT_EQ(drawnAt.size(), 2u);
  ExpectNear(drawnAt[0], f.Centre(eight->Num));
  ExpectNear(drawnAt[1], f.Centre(ten->Num));

  // Picked by the mouse as other chips are: the cube's top over the core, the rim of the core beside it.
  EXPECT_EQ(f.PickAt({0, 0.12f, 0}), eight->Num);
  EXPECT_EQ(f.PickAt({0.25f, 0.045f, 0.25f}), kCoreNumber);
  EXPECT_EQ(f.PickAt(f.Centre(ten->Num)), ten->Num);
  f.commands.SelectTool(kTypeChip);
  f.Click({0, 0.12f, 0});
  EXPECT_EQ(f.state.nowFocus, eight);
  f.Click(f.Centre(ten->Num));
  EXPECT_EQ(f.state.nowFocus, ten);
  ExpectNear(f.Centre(kFirstMarkerNumber + kVecNorth), {0, 0, -1.2f}, kMarkerTilt);  // the markers moved to it

  f.commands.SelectTool(kToolDelete);
  f.Click(f.Centre(ten->Num));
  EXPECT_TRUE(ten->IsDeleted());
  f.commands.SelectTool(kToolDelete);
  f.Click({0, 0.12f, 0});
  EXPECT_TRUE(eight->IsDeleted());
  EXPECT_FALSE(f.state.mapStat->IsDeleted());
  EXPECT_EQ(f.PickAt({0, 0.045f, 0}), kCoreNumber);
  f.view.Draw(device);
  EXPECT_EQ(device.Draws().size(), 7u + 5u);  // the second picture: the core and the markers only
  f.view.Unload();
}

}  // namespace
}  // namespace vte
