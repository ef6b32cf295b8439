// The shared built-ins over the fixture model: index rules at and beyond the ends in each dialect, the
// chip values, the angles against hand-computed poses, objects, keys, mouse, the pen and the application calls.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "builtin_fixture.h"
#include "physics/land_mesh.h"
#include "script/builtins/line_pen.h"
#include "script/seam/script_state.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Angles come from float matrices: a few float ulps of the inputs.
constexpr double kAngleTolerance = 2e-6;

Matrix4 RotationX(float a) { return Matrix4{}.RotateX(a); }
Matrix4 RotationY(float a) { return Matrix4{}.RotateY(a); }
Matrix4 RotationZ(float a) { return Matrix4{}.RotateZ(a); }

TEST(SharedBuiltinTable, HoldsTheModelHostsBuiltinsOnceEachInItsOrder) {
  const auto table = SharedBuiltins();
  ASSERT_EQ(table.size(), 98u);
  EXPECT_EQ(table.front().name, "_MX");
  EXPECT_EQ(table[5].name, "_DT");
  EXPECT_EQ(table.back().name, "_SETCOLOR");
  std::set<std::string_view> names;
  for (const SharedBuiltin& entry : table) {
    EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
    EXPECT_NE(entry.function, nullptr) << entry.name;
    EXPECT_GE(entry.argumentCount, 0);
    EXPECT_LE(entry.argumentCount, 3);
  }
  EXPECT_EQ(FindSharedBuiltin("out"), nullptr);
  EXPECT_EQ(FindSharedBuiltin("_x"), nullptr);
  EXPECT_EQ(FindSharedBuiltin("_TOP")->argumentCount, 1);
}

// One index argument under both rules: the Lua engines truncate first, the SCRIPT block tests the range
// on the number itself; NaN and infinities are outside for both.
TEST_F(BuiltinTest, ChipIndexRulesAtAndBeyondTheEnds) {
  struct Case {
    double index;
    int luaChip;     // -1: out of range
    int scriptChip;
  };
  const Case cases[] = {
      {0, kCore, kCore},          {kFixtureChips - 1, kWheel, kWheel}, {kFixtureChips, -1, -1},
      {-1, -1, -1},               {4.9, kWheel, kWheel},               {-0.5, kCore, -1},
      {kNaN, -1, -1},             {kInf, -1, -1},                      {-kInf, -1, -1},
      {1e300, -1, -1},            {-4294967296.0, -1, -1},             {4294967296.0 + 1, -1, -1},
  };
  for (int n = 0; n < kFixtureChips; ++n) Pose(n, Matrix4{}, {n + 1.0f, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Lua("_X", {c.index}), c.luaChip < 0 ? 0.0 : c.luaChip + 1.0);
    EXPECT_EQ(Script("_X", {c.index}), c.scriptChip < 0 ? 0.0 : c.scriptChip + 1.0);
    EXPECT_EQ(Lua("_PARENT", {c.index}), c.luaChip < 0 ? 0.0 : g_ModelTables.chips[c.luaChip]->parent ? g_ModelTables.chips[c.luaChip]->parent->index : -1);
  }
  // No argument at all reads chip 0.
  EXPECT_EQ(Lua("_X"), 1.0);
  // The SCRIPT block truncates first for the tree centre, matrix, quaternion and land height.
  g_ModelTables.chips[kCore]->centreOfMass = {7, 8, 9};
  for (const char* name : {"_GX", "_XX", "_QW", "_H"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Script(name, {-0.5}), Script(name, {0}));
    EXPECT_NE(Script(name, {0}), 0.0);
    EXPECT_EQ(Script(name, {kNaN}), 0.0);
    EXPECT_EQ(Script(name, {kFixtureChips}), 0.0);
  }
  EXPECT_EQ(Script("_BYE", {kHub + 0.7}), 1.0);
  EXPECT_EQ(Script("_SPLIT", {-0.5}), 0.0);  // chip 0, the core, has no parent
}

TEST_F(BuiltinTest, ChipParametersAndJoints) {
  g_ModelTables.chips[kPanel]->mass = 12.5f;
  g_ModelTables.chips[kCore]->armEnergy = 3.25f;
  struct Case {
    const char* name;
    int chip;
    double expected;
  };
  const Case cases[] = {
      {"_TYPE", kCore, 0},      {"_TYPE", kPanel, 1},       {"_TYPE", kHub, 3},        {"_TYPE", kWheel, 4},
      {"_DIR", kPanel, 2},      {"_DIR", kHub, 1},          {"_OPTION", kPanel, 2},    {"_EFFECT", kPanel, 3},
      {"_USER1", kPanel, 4},    {"_USER2", kPanel, 5},      {"_POWER", kOuterPanel, 7}, {"_COLOR", kPanel, 0xFF8000},
      {"_ANGLE", kPanel, 30},   {"_SPRING", kPanel, 0.5f},  {"_DAMPER", kPanel, 0.2f}, {"_BRAKE", kWheel, 2},
      {"_ANGLE", kCore, -1},    {"_SPRING", kCore, -1},     {"_DAMPER", kCore, -1},    {"_BRAKE", kCore, -1},
      {"_PARENT", kCore, -1},   {"_PARENT", kOuterPanel, kPanel}, {"_PARENT", kWheel, kHub},
      {"_T", kPanel, 10000},    {"_M", kPanel, 12.5},       {"_E", kCore, 3.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of chip " + std::to_string(c.chip));
    EXPECT_EQ(Lua(c.name, {double(c.chip)}), c.expected);
    EXPECT_EQ(Script(c.name, {double(c.chip)}), c.expected);
  }
  // _TOP is EFFECT in the Lua engines and the top chip's index in the SCRIPT block.
  for (int n = 0; n < kFixtureChips; ++n) {
    EXPECT_EQ(Lua("_TOP", {double(n)}), Lua("_EFFECT", {double(n)}));
    EXPECT_EQ(Script("_TOP", {double(n)}), kCore);
  }
  EXPECT_EQ(Lua("_CHIPS"), kFixtureChips);
  EXPECT_FLOAT_EQ(Lua("_WEIGHT"), g_ModelTables.chips[kCore]->treeMass);
  EXPECT_GT(Lua("_WEIGHT"), 0.0);
}

TEST_F(BuiltinTest, HeadingAndTiltAgainstHandComputedPoses) {
  const float a = 0.5f;
  struct Case {
    const char* what;
    Matrix4 rotation;
    double ax, ay, az, ex, ey, ez;
  };
  // RotationX(a) has rows (1,0,0) (0,c,s) (0,-s,c): its z axis dips below the horizon, so _AX = +a,
  // while _EX = atan2(m32, |m33|) = -a. RotationY turns z toward +x: heading and _EY +a. RotationZ lifts
  // the x axis: _AZ = -a and _EZ = atan2(-m21, m22) = +a.
  const Case cases[] = {
      {"identity", Matrix4{}, 0, 0, 0, 0, 0, 0},
      {"x", RotationX(a), a, 0, 0, -a, 0, 0},
      {"y", RotationY(a), 0, a, 0, 0, a, 0},
      {"-y", RotationY(-a), 0, -a, 0, 0, -a, 0},
      {"z", RotationZ(a), 0, 0, -a, 0, 0, a},
      {"backwards", Matrix4::FromMatrix3(-1, 0, 0, 0, 1, 0, 0, 0, -1), 0, kPi, 0, 0, kPi, 0},
      {"nose up", Matrix4::FromMatrix3(1, 0, 0, 0, 0, -1, 0, 1, 0), -kPi / 2, 0, 0, kPi / 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pose(kPanel, c.rotation);
    for (const BuiltinDialect* d : {&kModelLuaDialect, &kScriptBlockDialect}) {
      EXPECT_NEAR(Call(*d, "_AX", {kPanel}), c.ax, kAngleTolerance);
      EXPECT_NEAR(Call(*d, "_AY", {kPanel}), c.ay, kAngleTolerance);
      EXPECT_NEAR(Call(*d, "_AZ", {kPanel}), c.az, kAngleTolerance);
      EXPECT_NEAR(Call(*d, "_EX", {kPanel}), c.ex, kAngleTolerance);
      EXPECT_NEAR(Call(*d, "_EY", {kPanel}), c.ey, kAngleTolerance);
      EXPECT_NEAR(Call(*d, "_EZ", {kPanel}), c.ez, kAngleTolerance);
    }
  }
}

TEST_F(BuiltinTest, RelativeAnglesAndTheirOrderPerEngine) {
  // a turned about x against b: the Lua engines give a relative to b, the SCRIPT block b relative to a.
  const float t = 0.4f;
  Pose(kPanel, RotationX(t));
  Pose(kOuterPanel, Matrix4{});
  EXPECT_NEAR(Lua("_RX", {kPanel, kOuterPanel}), -t, kAngleTolerance);
  EXPECT_NEAR(Script("_RX", {kPanel, kOuterPanel}), t, kAngleTolerance);
  EXPECT_NEAR(Script("_RX", {kPanel, kOuterPanel}), -Lua("_RX", {kPanel, kOuterPanel}), kAngleTolerance);
  // Headings subtract: RotationY(0.9) against RotationY(0.3).
  Pose(kPanel, RotationY(0.9f));
  Pose(kOuterPanel, RotationY(0.3f));
  EXPECT_NEAR(Lua("_RY", {kPanel, kOuterPanel}), 0.6, 4 * kAngleTolerance);
  EXPECT_NEAR(Lua("_RX", {kPanel, kOuterPanel}), 0.0, kAngleTolerance);
  EXPECT_NEAR(Lua("_RZ", {kPanel, kOuterPanel}), 0.0, kAngleTolerance);
  EXPECT_NEAR(Script("_RY", {kPanel, kOuterPanel}), -0.6, 4 * kAngleTolerance);
  // A roll about z alone shows in _RZ only.
  Pose(kPanel, RotationZ(0.3f));
  Pose(kOuterPanel, Matrix4{});
  EXPECT_NEAR(Lua("_RZ", {kPanel, kOuterPanel}), 0.3, kAngleTolerance);
  EXPECT_NEAR(Lua("_RX", {kPanel, kOuterPanel}), 0.0, kAngleTolerance);
  EXPECT_NEAR(Lua("_RY", {kPanel, kOuterPanel}), 0.0, kAngleTolerance);
  EXPECT_NEAR(Script("_RZ", {kPanel, kOuterPanel}), -0.3, kAngleTolerance);
  // Either index out of range gives 0.
  EXPECT_EQ(Lua("_RY", {kPanel, kFixtureChips}), 0.0);
  EXPECT_EQ(Lua("_RY", {-1, kPanel}), 0.0);
  EXPECT_EQ(Script("_RY", {kPanel, kNaN}), 0.0);
}

TEST_F(BuiltinTest, MotionInTheChipsOwnAxesAndTheRotationElements) {
  // A turn of about 1.4 rad about the axis -(1, 2, 3): its rows (the local axes in world coordinates)
  // are those of the integer matrix below over 39, nine different elements; its quaternion is
  // (-1, -2, -3, 5) / sqrt(39). No local axis lies along a world axis, so each own-axis component is a
  // mix of all three world components: local = (v . row 1, v . row 2, v . row 3) / 39.
  const float k = 1.0f / 39.0f;
  Pose(kPanel, Matrix4::FromMatrix3(13 * k, -26 * k, 26 * k, 34 * k, 19 * k, 2 * k, -14 * k, 22 * k, 29 * k),
       {1, 2, 3});
  Chip& chip = *g_ModelTables.chips[kPanel];
  chip.velocity = {2, -1, 3};
  chip.momentum = {-4, 6, 1};
  chip.angularMomentum = {6, 2, -5};
  chip.angularVelocity = {-3, -7, 4};
  g_ModelTables.chips[kCore]->centreOfMass = {7, 8, 9};
  const double q = 1.0 / std::sqrt(39.0);
  struct Case {
    const char* name;
    double expected;
  };
  const Case cases[] = {
      {"_VX", 130.0 / 39}, {"_VY", 55.0 / 39},   {"_VZ", 37.0 / 39},
      {"_FX", -182.0 / 39}, {"_FY", -20.0 / 39}, {"_FZ", 217.0 / 39},
      {"_LX", -104.0 / 39}, {"_LY", 232.0 / 39}, {"_LZ", -185.0 / 39},
      {"_WX", 247.0 / 39}, {"_WY", -227.0 / 39}, {"_WZ", 4.0 / 39},
      {"_X", 1},  {"_Y", 2},  {"_Z", 3},
      {"_GX", 7}, {"_GY", 8}, {"_GZ", 9},  // the tree's centre, kept at its root
      {"_XX", 13.0 / 39},  {"_XY", -26.0 / 39}, {"_XZ", 26.0 / 39},
      {"_YX", 34.0 / 39},  {"_YY", 19.0 / 39},  {"_YZ", 2.0 / 39},
      {"_ZX", -14.0 / 39}, {"_ZY", 22.0 / 39},  {"_ZZ", 29.0 / 39},
      {"_QX", -q}, {"_QY", -2 * q}, {"_QZ", -3 * q}, {"_QW", 5 * q},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Lua(c.name, {kPanel}), c.expected, 1e-5);
    EXPECT_NEAR(Script(c.name, {kPanel}), c.expected, 1e-5);
  }
  chip.inertiaWorld = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(Lua("_I", {kPanel, 1, 2}), 6);
  EXPECT_EQ(Lua("_I", {kPanel, 2.9, 0}), 7);
  EXPECT_EQ(Lua("_I", {kPanel, 3, 0}), 0);
  EXPECT_EQ(Lua("_I", {kPanel, 0, -1}), 0);
  EXPECT_EQ(Script("_I", {kPanel, -0.5, 0}), 0);
  EXPECT_EQ(Lua("_I", {kPanel, -0.5, 0}), 1);
  // The tree's centre of mass is the one kept at its root, for every chip of the tree.
  EXPECT_EQ(Lua("_GY", {kOuterPanel}), 8);
}

TEST_F(BuiltinTest, HeightAboveTheLand) {
  // No land: the sentinel.
  Pose(kPanel, Matrix4{}, {0, 3, 0});
  EXPECT_EQ(Lua("_H", {kPanel}), -1000000.0);
  for (float level : {0.0f, 1.0f, -5.0f}) {
    SCOPED_TRACE(level);
    LandMesh* mesh = g_World.CreateLand(4, 2);
    const Vector3 corners[] = {{-50, level, -50}, {-50, level, 50}, {50, level, 50}, {50, level, -50}};
    for (int i = 0; i < 4; ++i) mesh->vertices[i].position = corners[i];
    const std::uint32_t faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; ++t)
      for (int k = 0; k < 3; ++k) mesh->triangles[t].indices[k] = faces[t][k];
    ASSERT_TRUE(mesh->BuildTriangles());
    mesh->ClearCoarse();
    mesh->GatherCoarse({0, 0, 0}, 1000);
    mesh->ClearFrame();
    mesh->GatherFrame({0, 0, 0}, 1000);
    // Above land at or over height 0: the height above it; over land below 0: the land's own height.
    EXPECT_NEAR(Lua("_H", {kPanel}), level < 0 ? level : 3 - level, 1e-6);
    EXPECT_EQ(Lua("_H", {kFixtureChips}), 0.0);
  }
}

TEST_F(BuiltinTest, LooseObjects) {
  Chip* ball = g_World.AddObject(CollisionShape::kSphere, false, 1, 1, 1, 1, 0, 0, 0);
  ASSERT_NE(ball, nullptr);
  ball->position = {1, 2, 3};
  ball->inertiaWorld = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    double index;
    bool luaFinds;
    bool scriptFinds;
  };
  const Case cases[] = {{0, true, true}, {0.7, true, true}, {-0.5, true, false}, {1, false, false},
                        {19, false, false}, {20, false, false}, {-1, false, false}, {kNaN, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Lua("_OX", {c.index}), c.luaFinds ? 1 : 0);
    EXPECT_EQ(Lua("_OY", {c.index}), c.luaFinds ? 2 : -1000000);
    EXPECT_EQ(Lua("_OZ", {c.index}), c.luaFinds ? 3 : 0);
    EXPECT_EQ(Lua("_MOBJ", {c.index}), c.luaFinds ? ball->mass : 0);
    EXPECT_EQ(Lua("_IOBJ", {c.index, 2, 1}), c.luaFinds ? 8 : 0);
    EXPECT_EQ(Script("_OY", {c.index}), c.scriptFinds ? 2 : -1000000);
    EXPECT_EQ(Script("_IOBJ", {c.index, 0, 2}), c.scriptFinds ? 3 : 0);
  }
}

TEST_F(BuiltinTest, KeysByIndexRuleAndView) {
  g_ModelTables.keys[0].down = 1;
  g_ModelTables.keys[16].down = 1;
  g_ModelTables.keys[16].pressed = 1;
  g_ModelTables.keys[5].systemDown = 1;
  g_ModelTables.keys[5].systemReleased = 1;
  struct Case {
    double key;
    double lua;     // model view, truncated
    double script;  // model view, tested first
  };
  const Case cases[] = {{0, 1, 1},  {16, 1, 1},  {16.9, 1, 1}, {17, 0, 0},   {-1, 0, 0},
                        {-0.5, 1, 0}, {kNaN, 0, 0}, {kInf, 0, 0}, {1e10, 0, 0}, {5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Lua("_KEY", {c.key}), c.lua);
    EXPECT_EQ(Script("_KEY", {c.key}), c.script);
  }
  EXPECT_EQ(Lua("_KEYDOWN", {16.5}), 1);
  EXPECT_EQ(Lua("_KEYUP", {16}), 0);
  // The scenario reads the system view.
  EXPECT_EQ(Scenario("_KEY", {5}), 1);
  EXPECT_EQ(Scenario("_KEYUP", {5}), 1);
  EXPECT_EQ(Scenario("_KEY", {0}), 0);
  EXPECT_EQ(Lua("_KEY", {5}), 0);
}

TEST_F(BuiltinTest, ControllerAxesAndHat) {
  services.input.analogAxes = {10, -20, 30, 40, 50, -60};
  services.input.hatSwitch = 9000;
  EXPECT_EQ(Lua("_ANALOG", {0}), 10);
  EXPECT_EQ(Lua("_ANALOG", {5.5}), -60);
  EXPECT_EQ(Lua("_ANALOG", {6}), 0);
  EXPECT_EQ(Lua("_ANALOG", {-0.9}), 10);
  EXPECT_EQ(Script("_ANALOG", {-0.9}), 0);
  EXPECT_EQ(Lua("_HAT", {0}), 9000);
  EXPECT_EQ(Lua("_HAT", {0.99}), 9000);
  EXPECT_EQ(Lua("_HAT", {1}), 0);
  EXPECT_EQ(Script("_HAT", {kNaN}), 0);
}

TEST_F(BuiltinTest, MouseOwnershipPerHost) {
  services.input.mouseX = 10;
  services.input.mouseY = 20;
  services.input.mouseLeft = 1;
  services.input.mouseMiddle = 1;
  // Without Ctrl the model host sees the live mouse; the scenario its last handed-out position (0, 0).
  EXPECT_EQ(Lua("_MX"), 10);
  EXPECT_EQ(Lua("_MY"), 20);
  EXPECT_EQ(Lua("_ML"), 1);
  EXPECT_EQ(Lua("_MR"), 0);
  EXPECT_EQ(Lua("_MM"), 1);
  EXPECT_EQ(Scenario("_MX"), 0);
  EXPECT_EQ(Scenario("_ML"), 0);
  EXPECT_EQ(Scenario("_MM"), 0);
  // With Ctrl the model host is frozen at what it last handed out and the scenario goes live.
  services.input.ctrlHeld = 1;
  services.input.mouseX = 30;
  EXPECT_EQ(Lua("_MX"), 10);
  EXPECT_EQ(Lua("_MY"), 20);
  EXPECT_EQ(Lua("_ML"), 0);
  EXPECT_EQ(Lua("_MM"), 0);
  EXPECT_EQ(Scenario("_MX"), 30);
  EXPECT_EQ(Scenario("_MY"), 20);
  EXPECT_EQ(Scenario("_ML"), 1);
  EXPECT_EQ(Scenario("_MM"), 1);
  // Ctrl released: the scenario keeps 30, the model host goes live again.
  services.input.ctrlHeld = 0;
  services.input.mouseX = 40;
  EXPECT_EQ(Scenario("_MX"), 30);
  EXPECT_EQ(Lua("_MX"), 40);
  // A paused world gives the scenario the mouse as well.
  g_World.paused = 1;
  EXPECT_EQ(Scenario("_MX"), 40);
  EXPECT_EQ(Scenario("_ML"), 1);
  // The SCRIPT block always reads the live sample and remembers nothing.
  services.input.ctrlHeld = 1;
  services.input.mouseX = 50;
  services.input.mouseY = 60;
  services.input.mouseLeft = 0;
  services.input.mouseRight = 1;
  services.input.mouseMiddle = 0;
  EXPECT_EQ(Script("_MX"), 50);
  EXPECT_EQ(Script("_MY"), 60);
  EXPECT_EQ(Script("_ML"), 0);
  EXPECT_EQ(Script("_MR"), 1);
  EXPECT_EQ(Script("_MM"), 0);
  EXPECT_EQ(Scenario("_MR"), 1);
  EXPECT_EQ(Lua("_MR"), 0);
}

TEST_F(BuiltinTest, TimeScreenAndZoom) {
  EXPECT_NEAR(Lua("_DT"), 1.0 / 300.0, 1e-9);
  services.frame = {29.5, 800, 600, 1234};
  EXPECT_EQ(Lua("_FPS"), 29.5);
  EXPECT_EQ(Lua("_WIDTH"), 800);
  EXPECT_EQ(Lua("_HEIGHT"), 600);
  EXPECT_EQ(Lua("_FACE"), 1234);

  struct Case {
    double z;
    double luaResult;
    float zoomAfter;
  };
  const Case zooms[] = {{0, 17.18873f, 17.18873f}, {101, 17.18873f, 17.18873f}, {kNaN, 17.18873f, 17.18873f},
                        {100, 100, 100},           {1, 1, 1},                   {33.3, 33.3f, 33.3f}};
  for (const Case& c : zooms) {
    SCOPED_TRACE(c.z);
    services.zoom = 17.18873f;
    EXPECT_EQ(Lua("_ZOOM", {c.z}), c.luaResult);
    EXPECT_EQ(services.zoom, c.zoomAfter);
  }
  // The SCRIPT block returns its argument when it sets the zoom.
  EXPECT_EQ(Script("_ZOOM", {33.3}), 33.3);
  EXPECT_EQ(Script("_ZOOM", {0}), 33.3f);

  // Ticks: truncated; Lua returns the counter, SCRIPT its argument; no undefined conversion.
  EXPECT_EQ(Lua("_SETTICKS", {3.7}), 3);
  EXPECT_EQ(Lua("_TICKS"), 3);
  EXPECT_EQ(Script("_SETTICKS", {2.5}), 2.5);
  EXPECT_EQ(g_ModelTables.ticks, 2);
  EXPECT_EQ(Lua("_SETTICKS", {kNaN}), 0);
  EXPECT_EQ(Lua("_SETTICKS", {1e300}), 2147483647.0);
  EXPECT_EQ(Lua("_SETTICKS", {-kInf}), -2147483648.0);

  EXPECT_DOUBLE_EQ(Lua("_TODEG", {kPi}), 180.0);
  EXPECT_DOUBLE_EQ(Lua("_TORAD", {180}), 3.141592653589793);
}

TEST_F(BuiltinTest, RandomDrawsFromTheProgramsOneGenerator) {
  SeedRandom(0);
  const int first = Rand();
  const int second = Rand();
  SeedRandom(0);
  const std::uint64_t drawsBefore = RandomDrawCount();
  EXPECT_DOUBLE_EQ(Lua("_RND"), first / 32767.0);
  EXPECT_DOUBLE_EQ(Script("_RND", {99}), second / 32767.0);
  EXPECT_EQ(RandomDrawCount(), drawsBefore + 2);
  // The generator's next value follows on from the two draws.
  SeedRandom(0);
  Rand();
  Rand();
  const int third = Rand();
  SeedRandom(0);
  Lua("_RND");
  Lua("_RND");
  EXPECT_EQ(Rand(), third);
  for (int i = 0; i < 1000; ++i) {
    const double r = Lua("_RND");
    ASSERT_GE(r, 0.0);
    ASSERT_LE(r, 1.0);
  }
}

TEST_F(BuiltinTest, OnBoardCameraPictureOrderPerEngine) {
  // Column 3, row 5 holds pure white (31, 31, 31); column 5, row 3 a dim red.
  services.ccd[3 * 64 + 5] = 0x7FFF;
  services.ccd[5 * 64 + 3] = 1 << 10;
  EXPECT_EQ(Script("_CCD", {3, 5}), 0x7FFF);
  EXPECT_EQ(Lua("_CCD", {5, 3}), 0x7FFF);
  EXPECT_EQ(Lua("_CCD", {3, 5}), 1 << 10);
  EXPECT_EQ(Script("_RED", {3, 5}), 0.96875);
  EXPECT_EQ(Script("_GREEN", {3, 5}), 0.96875);
  EXPECT_EQ(Script("_BLUE", {3, 5}), 0.96875);
  EXPECT_EQ(Script("_RED", {5, 3}), 0.03125);
  EXPECT_EQ(Script("_GREEN", {5, 3}), 0.0);
  // Three different parts at column 7, row 9: red 3, green 17, blue 29 (of 32).
  services.ccd[7 * 64 + 9] = 3 << 10 | 17 << 5 | 29;
  for (const auto& [name, part] : {std::pair{"_RED", 0.09375}, {"_GREEN", 0.53125}, {"_BLUE", 0.90625}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Script(name, {7, 9}), part);
    EXPECT_EQ(Lua(name, {9, 7}), part);
  }
  for (const auto& args : {std::pair{64.0, 0.0}, {0.0, 64.0}, {-1.0, 0.0}, {kNaN, 0.0}, {0.0, 1e12}}) {
    EXPECT_EQ(Lua("_CCD", {args.first, args.second}), 0);
    EXPECT_EQ(Script("_RED", {args.first, args.second}), 0);
  }
}

TEST_F(BuiltinTest, ReleaseAndSplit) {
  services.viewMode = 5;
  EXPECT_EQ(Lua("_BYE", {kCore}), 0);
  EXPECT_EQ(Lua("_BYE", {kFixtureChips}), 0);
  EXPECT_TRUE(services.calls.empty());
  EXPECT_EQ(Lua("_BYE", {kOuterPanel}), 1);
  EXPECT_EQ(g_ModelTables.chips[kOuterPanel]->parent, nullptr);
  EXPECT_EQ(g_ModelTables.chips[kOuterPanel]->state, ChipState::kReleased);
  EXPECT_EQ(Lua("_PARENT", {kOuterPanel}), -1);
  EXPECT_EQ(Lua("_ANGLE", {kOuterPanel}), -1);
  // Already released: nothing more.
  EXPECT_EQ(Lua("_BYE", {kOuterPanel}), 0);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"SetViewTarget 2"}));

  services.viewMode = 0;
  services.calls.clear();
  EXPECT_EQ(Script("_SPLIT", {kWheel}), 1);
  EXPECT_EQ(g_ModelTables.chips[kWheel]->state, ChipState::kInTree);
  EXPECT_EQ(g_ModelTables.chips[kWheel]->parent, nullptr);
  EXPECT_TRUE(services.calls.empty());

  // View mode 6 follows a released part as 5 does; 7 keeps its target.
  const struct {
    int viewMode;
    int chip;
    std::vector<std::string> calls;
  } views[] = {{6, kPanel, {"SetViewTarget 1"}}, {7, kHub, {}}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.viewMode);
    services.viewMode = v.viewMode;
    services.calls.clear();
    EXPECT_EQ(Lua("_BYE", {static_cast<double>(v.chip)}), 1);
    EXPECT_EQ(services.calls, v.calls);
  }
}

TEST_F(BuiltinTest, LinesDrawFromThePenAndLuaCatchesUpTheCamera) {
  EXPECT_EQ(Lua("_SETCOLOR", {double(0xFF00FF)}), 0xFF00FF);
  EXPECT_EQ(Lua("_MOVE3D", {1, 2, 3}), 0);
  services.cameraDirty = true;
  EXPECT_EQ(Lua("_LINE3D", {4, 5, 6}), 0);
  EXPECT_EQ(Lua("_LINE3D", {7, 8, 9}), 0);
  EXPECT_EQ(Lua("_MOVE2D", {0.5, -0.5}), 0);
  EXPECT_EQ(Lua("_LINE2D", {1, 1}), 0);
  EXPECT_EQ(services.calls, (std::vector<std::string>{
                             "UpdateCamera", "SetCameraDirty 0", "DrawLine3D (1,2,3) (4,5,6) FF00FF",
                             "DrawLine3D (4,5,6) (7,8,9) FF00FF", "DrawLine2D 0.5,-0.5 1,1 FF00FF"}));
  // The SCRIPT block has its own pen, white at the origin, and never updates the camera itself.
  services.calls.clear();
  services.cameraDirty = true;
  EXPECT_EQ(Script("_LINE3D", {1, 0, 0}), 0);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"DrawLine3D (0,0,0) (1,0,0) FFFFFF"}));
  EXPECT_EQ(g_Script.scriptPen.position3D, (Vector3{1, 0, 0}));
  EXPECT_EQ(g_Script.luaPen.position3D, (Vector3{7, 8, 9}));
  // Colours are truncated with the one conversion: NaN is 0, huge values saturate.
  EXPECT_EQ(Lua("_SETCOLOR", {kNaN}), 0);
  EXPECT_EQ(Lua("_SETCOLOR", {255.9}), 255);
  EXPECT_EQ(Lua("_SETCOLOR", {1e20}), 2147483647.0);
}

// A model without chips: every chip read answers with its missing value and no built-in touches a chip.
TEST_F(BuiltinTest, ModelWithoutChipsAnswersMissingValues) {
  g_World.FreeChips();
  g_ModelTables.chipCount = 0;
  g_ModelTables.chips.fill(nullptr);
  for (const SharedBuiltin& entry : SharedBuiltins()) {
    SCOPED_TRACE(entry.name);
    for (const BuiltinDialect* d : {&kModelLuaDialect, &kScenarioLuaDialect, &kScriptBlockDialect}) {
      const double result = Call(*d, entry.name, {0, 0, 0});
      if (entry.name == "_OY") {
        EXPECT_EQ(result, -1000000.0);
      } else if (entry.name == "_DT") {
        EXPECT_GT(result, 0.0);
      } else if (entry.name == "_ZOOM") {
        EXPECT_FLOAT_EQ(result, services.zoom);
      } else if (entry.name != "_RND") {
        EXPECT_EQ(result, 0.0);
      }
    }
  }
  EXPECT_EQ(g_ModelTables.chipCount, 0);
}

// Every built-in with arguments of every awkward kind, in every dialect: no crash, no undefined
// behaviour (the sanitizers watch), and a result for every call.
TEST_F(BuiltinTest, NoArgumentEverFails) {
  const double awkward[] = {0, -0.5, 16.9, 17, 511, 512, -1, kNaN, kInf, -kInf, 1e300, -1e300, 4294967296.0};
  services.viewMode = 6;
  for (const SharedBuiltin& entry : SharedBuiltins()) {
    SCOPED_TRACE(entry.name);
    for (const BuiltinDialect* d : {&kModelLuaDialect, &kScenarioLuaDialect, &kScriptBlockDialect}) {
      for (double v : awkward) {
        (void)Call(*d, entry.name, {v, v, v});
        (void)Call(*d, entry.name, {v, 0, 0});
        (void)Call(*d, entry.name, {0, v, 2});
      }
      (void)Call(*d, entry.name, {});
    }
  }
  SUCCEED();
}

}  // namespace
