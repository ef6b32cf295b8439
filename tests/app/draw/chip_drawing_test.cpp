// Chip and object drawing on a RecordingDevice with the generated meshes: which mesh each chip draws,
// its colour, the tyre and balloon scales, and the jet flames' draws from the program's generator.
#include "app/draw/chip_drawing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/scene/camera.h"
#include "app/scene/land_loader.h"
#include "app/scene/scene_meshes.h"
#include "base/random.h"
#include "base/scalar_math.h"
#include "physics/chip.h"
#include "physics/world.h"
#include "platform/render/render_matrix.h"
#include "tests/app/draw/drawing_fixture.h"

namespace {

// One frame at 30 frames a second. ChipMeshIndex and DrawChip take it as the frame time, and the
// spin speed "fast" below is derived from it.
constexpr float kFrameTime = 1.0f / 30.0f;

// Builds a 0.6 x 0.2 x 0.6 box chip of the given kind and OPTION value, so each case differs only
// in the fields it sets afterwards.
Chip MakeChip(BodyKind kind, float option = 0.0f) {
  Chip chip(CollisionShape::kBox, false, 0.6f, 0.2f, 0.6f);
  chip.bodyKind = kind;
  chip.option = option;
  chip.root = &chip;
  return chip;
}

TEST(ChipMesh, EachKindOptionAndSpinHasItsMesh) {
  Chip parent = MakeChip(BodyKind::kChip);
  parent.joints[0].axis = Vector3(1.0f, 0.0f, 0.0f);
  // kPi / (3 * kFrameTime) is π/3 radians a frame. At 30 frames a second that is about 31.4 rad/s,
  // and the factor 1.01 puts it 1% higher, about 31.7 rad/s. The table expects the fast meshes at
  // this speed and the plain ones at 1 rad/s.
  const float fast = kPi / (3.0f * kFrameTime) * 1.01f;
  // Each case sets whether the chip's own slot is the parent's joint (ownSlot) and the spin about
  // x. Per the table, a fast wheel without its own joint keeps the plain wheel mesh. Cowl OPTION 7
  // falls back to kMeshCowl0, a jet with OPTION 2 is a balloon, and land has no mesh (-1).
  const struct {
    const char* name;
    BodyKind kind;
    float option;
    bool ownSlot;
    float spin;
    int mesh;
  } cases[] = {
      {"core", BodyKind::kCore, 0, false, 0, kMeshCore},
      {"wheel slow", BodyKind::kWheel, 0, true, 1.0f, kMeshWheel},
      {"wheel fast", BodyKind::kWheel, 0, true, fast, kMeshWheelFast},
      {"wheel fast without its own joint", BodyKind::kWheel, 0, false, fast, kMeshWheel},
      {"free wheel fast", BodyKind::kRlw, 0, true, fast, kMeshFreeWheelFast},
      {"cowl 3", BodyKind::kCowl, 3, false, 0, kMeshCowl0 + 3},
      {"cowl 0", BodyKind::kCowl, 0, false, 0, kMeshCowl0},
      {"cowl 7", BodyKind::kCowl, 7, false, 0, kMeshCowl0},
      {"jet", BodyKind::kJet, 0, false, 0, kMeshJet},
      {"balloon", BodyKind::kJet, 2, false, 0, kMeshBalloon},
      {"weight", BodyKind::kWeight, 0, false, 0, kMeshWeight},
      {"land", BodyKind::kLand, 0, false, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Chip chip = MakeChip(c.kind, c.option);
    // The slot is the parent's joint, whose axis is x, and the spin is set along that same axis.
    chip.ownSlot = c.ownSlot ? &parent.joints[0] : nullptr;
    chip.angularVelocity = Vector3(c.spin, 0.0f, 0.0f);
    EXPECT_EQ(ChipMeshIndex(chip, kFrameTime), c.mesh);
  }
}

// Reads back what DrawChip and its neighbours sent to the fixture's RecordingDevice. LastDraw is
// the latest draw and Draws the running count, so a test measures its own draws as a difference
// from a saved count.
class ChipDrawing : public DrawingFixture {
 protected:
  const RecordingDevice::Draw& LastDraw() { return device->Draws().back(); }
  std::size_t Draws() { return device->Draws().size(); }
  ChipDrawOptions options;
};

TEST_F(ChipDrawing, ColoursScalesAndTyres) {
  Chip chip = MakeChip(BodyKind::kChip);
  // The colour is a 0xRRGGBB word held in a float. 0xFF8000 gives r 255/255 = 1, g 128/255 ≈ 0.502
  // and b 0.
  chip.color = static_cast<float>(0xFF8000);
  DrawChip(*device, {g_Camera, g_LoadedLand}, chip, kFrameTime, options);
  EXPECT_FLOAT_EQ(LastDraw().material.diffuse.r, 1.0f);
  EXPECT_NEAR(LastDraw().material.diffuse.g, 0.502f, 1e-3f);
  EXPECT_FLOAT_EQ(LastDraw().material.diffuse.b, 0.0f);
  EXPECT_EQ(LastDraw().material.ambient, LastDraw().material.diffuse);

  Chip ball(CollisionShape::kSphere, false, 0.8f, 0.8f, 0.8f);
  ball.color = static_cast<float>(0xFF8000);
  std::size_t before = Draws();
  DrawBall(*device, {g_Camera, g_LoadedLand}, ball);
  ASSERT_GT(Draws(), before);
  // DrawBall issues several draws, and at least one of them uses half the colour: 1/2 = 0.5 and
  // 0.502/2 ≈ 0.251.
  bool half = false;
  for (std::size_t i = before; i < Draws(); ++i) {
    const Material& m = device->Draws()[i].material;
    half |= m.diffuse.r == 0.5f && std::fabs(m.diffuse.g - 0.251f) < 1e-3f;
  }
  EXPECT_TRUE(half);
  EXPECT_FLOAT_EQ(LastDraw().world.At(0, 0), 0.8f);  // scaled by the diameter

  // Balloons: 0.5 at POWER 0, 2 at POWER 1000.
  Chip balloon = MakeChip(BodyKind::kJet, 1.0f);
  DrawChip(*device, {g_Camera, g_LoadedLand}, balloon, kFrameTime, options);
  EXPECT_FLOAT_EQ(LastDraw().world.At(1, 1), 0.5f);
  balloon.power = 1000.0f;
  DrawChip(*device, {g_Camera, g_LoadedLand}, balloon, kFrameTime, options);
  EXPECT_NEAR(LastDraw().world.At(1, 1), 2.0f, 1e-5f);

  // Tyres: none for OPTION 0 and EFFECT 1; (0.51, 5, 0.51) for EFFECT 5; always for OPTION 2.
  const struct {
    float option, effect;
    bool tyre;
    float sx, sy;
  } tyres[] = {{0, 1, false, 0, 0}, {0, 5, true, 0.51f, 5}, {2, 0.5f, true, 1, 1}, {1, 20, true, 0.75f, 10}};
  for (const auto& t : tyres) {
    Chip wheel = MakeChip(BodyKind::kWheel, t.option);
    wheel.effect = t.effect;
    before = Draws();
    DrawChip(*device, {g_Camera, g_LoadedLand}, wheel, kFrameTime, options);
    // A plain wheel draws once per subset of the wheel mesh, so any extra draw beyond that count
    // is the tyre.
    const std::size_t wheelDraws = g_Meshes[kMeshWheel]->file.Data().subsets.size();
    const std::size_t drawn = Draws() - before;
    EXPECT_EQ(drawn > wheelDraws, t.tyre) << t.option << " " << t.effect;
    if (t.tyre) {
      EXPECT_FLOAT_EQ(LastDraw().world.At(0, 0), t.sx);
      EXPECT_FLOAT_EQ(LastDraw().world.At(1, 1), t.sy);
    }
  }

  // Hidden cowls and ghosts draw nothing.
  options.showCowl = false;
  Chip cowl = MakeChip(BodyKind::kCowl);
  before = Draws();
  DrawChip(*device, {g_Camera, g_LoadedLand}, cowl, kFrameTime, options);
  Chip ghost = MakeChip(BodyKind::kChip);
  ghost.ghost = 1;
  DrawChip(*device, {g_Camera, g_LoadedLand}, ghost, kFrameTime, options);
  EXPECT_EQ(Draws(), before);
}

TEST_F(ChipDrawing, NeighboursOfOneMeshAndColourAreDrawnTogether) {
  // Three red panels, a blue one and a red wheel, in this order: the red panels go as one draw of their
  // triangles taken to the world, the blue panel and the wheel each alone, in the world's order.
  World world(kFrameTime, 10);
  // Chip colours are 0xRRGGBB words in floats: 0xC00000 is red and 0x0000C0 is blue.
  const float colors[] = {0xC00000, 0xC00000, 0xC00000, 0x0000C0, 0xC00000};
  for (int i = 0; i < 5; ++i) {
    Chip* chip = world.AddChip(CollisionShape::kBox, false, 0.6f, 0.2f, 0.6f, 0, 0, 0);
    ASSERT_NE(chip, nullptr);
    chip->bodyKind = i == 4 ? BodyKind::kWheel : BodyKind::kChip;
    chip->color = colors[i];
    // Each chip is turned 0.3 radians more about Y and moved 0.6 m further along x. This makes
    // every merged panel's vertices distinct, so their order can be checked.
    chip->worldMatrix = Matrix4::Identity().RotateY(0.3f * static_cast<float>(i)).Translate(Vector3(0.6f * i, 1, 2));
  }
  // With shadows off, the test reads the three draws right after first as the merged red panels,
  // the blue panel and the wheel.
  options.showShadow = false;
  const MeshData& panel = g_Meshes[kMeshChip]->file.Data();
  // The panel mesh has one subset, so three merged panels make 3 x faceCount triangles in a single
  // draw.
  ASSERT_EQ(panel.subsets.size(), 1u);
  const std::size_t first = Draws();
  DrawWorld(*device, world, {g_Camera, g_LoadedLand}, options);
  ASSERT_GE(Draws(), first + 3);
  const RecordingDevice::Draw& together = device->Draws()[first];
  const int faces = static_cast<int>(panel.subsets[0].faceCount);
  EXPECT_EQ(together.format, VertexFormat::Mesh);
  EXPECT_EQ(together.primitiveCount, 3 * faces);
  EXPECT_FLOAT_EQ(together.material.diffuse.r, 0xC0 / 255.0f);
  // The merged vertices are already in world space, so the merged draw's world matrix is the
  // camera transform alone.
  EXPECT_EQ(together.world, ToRenderMatrix(g_Camera.worldTransform));
  const auto* vertices = reinterpret_cast<const MeshVertex*>(together.vertexBytes.data());
  // Panel k's block starts at vertex k * faces * 3. Its first vertex must be the subset's first
  // indexed vertex taken through chip k's world matrix.
  for (int k = 0; k < 3; ++k) {
    const MeshVertex& source = panel.vertices[panel.indices[panel.subsets[0].faceStart * 3]];
    const Vector3 expected =
        Vector3(source.position[0], source.position[1], source.position[2]).TransformCoord(world.chips[k]->worldMatrix);
    const MeshVertex& drawn = vertices[static_cast<std::size_t>(k) * faces * 3];
    EXPECT_NEAR(drawn.position[0], expected.x, 1e-5f);
    EXPECT_NEAR(drawn.position[1], expected.y, 1e-5f);
    EXPECT_NEAR(drawn.position[2], expected.z, 1e-5f);
  }
  const RecordingDevice::Draw& blue = device->Draws()[first + 1];
  // Empty vertexBytes means the blue panel is drawn from the mesh's own buffers, with its chip
  // matrix times the camera as the world matrix.
  EXPECT_TRUE(blue.vertexBytes.empty());  // drawn alone, from the mesh's buffers
  EXPECT_FLOAT_EQ(blue.material.diffuse.b, 0xC0 / 255.0f);
  EXPECT_EQ(blue.world, ToRenderMatrix(world.chips[3]->worldMatrix * g_Camera.worldTransform));
  EXPECT_EQ(device->Draws()[first + 2].world, ToRenderMatrix(world.chips[4]->worldMatrix * g_Camera.worldTransform));
}

TEST_F(ChipDrawing, EachFlameDrawsOneNumberFromTheGeneratorInChipOrder) {
  World world(kFrameTime, 10);
  Chip* jets[3];
  for (int i = 0; i < 3; ++i) {
    jets[i] = world.AddChip(CollisionShape::kBox, false, 0.6f, 0.2f, 0.6f, 0, 0, 0);
    ASSERT_NE(jets[i], nullptr);
    jets[i]->bodyKind = BodyKind::kJet;
    jets[i]->type = ChipType::kJet;
    // The powers are 2000, -2000 and 6000, so the middle jet's flame points the other way.
    jets[i]->power = i == 1 ? -2000.0f : 2000.0f * static_cast<float>(i + 1);
  }
  // A chip that is not a jet, which must draw no number from the generator.
  Chip* plain = world.AddChip(CollisionShape::kBox, false, 0.6f, 0.2f, 0.6f, 0, 0, 0);
  ASSERT_NE(plain, nullptr);

  // Seed 77 is used to take the three expected numbers modulo 100, then reseeded so DrawJetEffects
  // gets the same sequence.
  SeedRandom(77);
  int k[3];
  for (int& value : k) value = Rand() % 100;
  SeedRandom(77);
  const std::uint64_t drawsBefore = RandomDrawCount();
  const std::size_t before = Draws();
  DrawJetEffects(*device, world, {g_Camera, g_LoadedLand}, options);
  // Exactly three numbers are drawn: one per jet, none for the plain chip.
  EXPECT_EQ(RandomDrawCount() - drawsBefore, 3u);

  // The flame meshes' world matrices, in order, are the ones k[0..2] give.
  std::vector<RenderMatrix> flames;
  for (std::size_t i = before; i < Draws(); ++i) {
    // Consecutive draws with the same world matrix are subsets of one flame, so a new matrix marks
    // the next flame.
    if (i == before || !(device->Draws()[i].world == device->Draws()[i - 1].world)) flames.push_back(device->Draws()[i].world);
  }
  ASSERT_EQ(flames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The flame length is 0.0005 x |POWER|, capped at 2.5. That gives 2000 → 1.0, -2000 → 1.0, and
    // 6000 → 3.0, which caps to 2.5.
    const float length = std::min(0.0005f * std::fabs(jets[i]->power), 2.5f);
    // The flame is moved 0.32 down, scaled, then turned k/100 of a full turn about Y. A negative
    // power turns it half a turn about x.
    Matrix4 m = Matrix4::Translation(Vector3(0.0f, -0.32f, 0.0f))
                    .Scale(Vector3(0.5f, length, 0.5f))
                    .RotateY(static_cast<float>(k[i]) * 2.0f * kPi / 100.0f);
    if (jets[i]->power < 0.0f) m = m.RotateX(kPi);
    EXPECT_EQ(flames[i], ToRenderMatrix(m * jets[i]->worldMatrix * g_Camera.worldTransform)) << i;
  }
  EXPECT_EQ(device->State().destinationBlend, BlendFactor::InvSrcAlpha);

  // With the jet regulation off no flame is drawn and nothing is drawn from the generator.
  options.jetRegulation = false;
  // With the jet regulation off, the generator's draw count must stay where it is.
  const std::uint64_t count = RandomDrawCount();
  DrawJetEffects(*device, world, {g_Camera, g_LoadedLand}, options);
  EXPECT_EQ(RandomDrawCount(), count);
}

}  // namespace
