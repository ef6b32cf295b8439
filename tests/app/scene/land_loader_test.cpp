// Land loading: the surface values that the materials' emissive colours carry, the faces in material
// order, the land kept when a file fails, the size limits, and texture names found beside the land file.
#include "app/scene/land_loader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "app/scene/land_from_mesh.h"
#include "app/scene/land_ray.h"
#include "assets/land.h"
#include "app/scene/scene_meshes.h"
#include "physics/land_crowding.h"
#include "physics/land_mesh.h"
#include "platform/render/recording_device.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/scratch_path.h"
#include "scenes/pictured_land.h"
#include "scenes/spread_land.h"

namespace {

namespace fs = std::filesystem;

// Six vertices, five file faces (one a quad) over four materials, of which the second is used by no
// face. The faces of each material are interleaved in the file.
const std::string kLandFixture = R"(xof 0303txt 0032
Mesh Land {
  6;
  0.0;0.0;0.0;, 10.0;0.0;0.0;, 10.0;0.0;10.0;, 0.0;0.0;10.0;, 5.0;3.0;5.0;, -2.5;1.25;7.75;;
  5;
  3;0,1,2;,
  3;0,2,3;,
  4;0,1,4,3;,
  3;1,2,4;,
  3;2,3,5;;
  MeshMaterialList { 4; 5; 2,0,3,0,2;;
    Material Grass { 0.2;0.6;0.2;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "grass.png"; } }
    Material Unused { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.5;0.5;0.5;; }
    Material Ghost { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; -1.0;0.25;-0.75;; }
    Material Mud { 0.4;0.3;0.1;1.0;; 0.0; 0.0;0.0;0.0;; 0.3;-2.0;0.5;; }
  }
}
)";

// A plain square of two faces with a single material of the given emissive colour.
std::string Square(float size, const std::string& emissive) {
  const std::string s = std::to_string(size);
  return "xof 0303txt 0032\nMesh Square {\n  4;\n  0.0;0.0;0.0;, " + s + ";0.0;0.0;, " + s + ";0.0;" + s +
         ";, 0.0;0.0;" + s + ";;\n  2;\n  3;0,1,2;,\n  3;0,2,3;;\n  MeshMaterialList { 1; 2; 0,0;;\n" +
         "    Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; " + emissive + ";; }\n  }\n}\n";
}

// A ground square of 200 m (two faces) with `piled` copies of one triangle of `size` metres lying on it
// at (3, -2): the pile and the ground meet one square metre `piled` + 2 times, in as many layers.
std::string PiledLand(int piled, int size = 1) {
  const std::string x = std::to_string(3 + size), z = std::to_string(-2 + size);
  std::string text = "xof 0303txt 0032\nMesh Piled {\n 7;\n -100;0;-100;, 100;0;-100;, 100;0;100;, -100;0;100;,"
                     " 3;0.01;-2;, 3;0.01;" + z + ";, " + x + ";0.01;-2;;\n " + std::to_string(piled + 2) +
                     ";\n 3;0,3,2;,\n 3;0,2,1;";
  for (int i = 0; i < piled; ++i) text += ",\n 3;4,5,6;";
  return text + ";\n}\n";
}


class LandLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ScratchPath("land_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  bool Load(const fs::path& path) {
    error_.clear();
    return LoadLandMesh(world_, g_ProgramPictures, path, error_);
  }

  fs::path folder_;
  World world_{1.0f / 30.0f, 10};
  std::string error_;
};

// The face whose horizontal shadow holds (x, z) and that lies highest there, or null.
const LandTriangle* TopFaceAt(const LandMesh& land, float x, float z) {
  const LandTriangle* top = nullptr;
  float topY = 0.0f;
  for (const LandTriangle& t : land.triangles) {
    if (t.degenerate != 0 || t.normal.y == 0.0f) continue;
    const auto side = [&](const Vector3& a, const Vector3& b) { return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x); };
    const float s0 = side(t.p0, t.p1), s1 = side(t.p1, t.p2), s2 = side(t.p2, t.p0);
    if (!((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))) continue;
    const float y = (t.planeOffset - t.normal.x * x - t.normal.z * z) / t.normal.y;
    if (top == nullptr || y > topY) {
      top = &t;
      topY = y;
    }
  }
  return top;
}

struct Face {
  std::uint32_t a, b, c;
  std::int32_t material;
  float spinDamping, surfaceFriction, surfaceFriction2;
};

}  // namespace

TEST(LandSurfaceTest, EmissiveColourGivesTheSurfaceValues) {
  struct Case {
    const char* name;
    ColorValue emissive;
    LandSurface expected;
  };
  const Case cases[] = {
      {"black: plain ground", {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}},
      {"pass-through", {-1.0f, 0.0f, 0.0f, 1.0f}, {-1.0f, 1.0f, 1.0f}},
      {"damping with more grip", {0.25f, 0.5f, 1.5f, 1.0f}, {0.25f, 1.5f, 2.5f}},
      {"ice", {0.0f, -0.875f, -0.5f, 1.0f}, {0.0f, 0.125f, 0.5f}},
      {"friction -1 is raised to 0", {0.0f, -2.0f, -3.5f, 1.0f}, {0.0f, 0.0f, 0.0f}},
      {"friction exactly 0", {0.5f, -1.0f, -1.0f, 1.0f}, {0.5f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LandSurface s = SurfaceFromEmissive(c.emissive);
    EXPECT_EQ(s.spinDamping, c.expected.spinDamping);
    EXPECT_EQ(s.surfaceFriction, c.expected.surfaceFriction);
    EXPECT_EQ(s.surfaceFriction2, c.expected.surfaceFriction2);
  }
}

TEST_F(LandLoaderTest, FacesComeInMaterialOrderWithTheirMaterialsSurfaceValues) {
  world_.frameCounter = 7;
  ASSERT_TRUE(Load(Write("Fixture.x", kLandFixture))) << error_;
  const LandMesh* land = world_.landMesh;
  ASSERT_NE(land, nullptr);
  ASSERT_NE(world_.landChip, nullptr);
  EXPECT_EQ(world_.landChip->bodyKind, BodyKind::kLand);
  EXPECT_EQ(world_.frameCounter, -1);

  const std::vector<Vector3> positions = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {5, 3, 5}, {-2.5f, 1.25f, 7.75f}};
  ASSERT_EQ(land->vertexCount, 6);
  for (std::size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(land->vertices[i].position, positions[i]) << i;

  // Material 1 has no faces: the materials are those of the attribute ids, not of the range positions.
  const Face expected[] = {
      {0, 2, 3, 0, 0.0f, 1.0f, 1.0f},   {1, 2, 4, 0, 0.0f, 1.0f, 1.0f},    // Grass, file faces 1 and 3
      {0, 1, 2, 2, -1.0f, 1.25f, 0.25f}, {2, 3, 5, 2, -1.0f, 1.25f, 0.25f},  // Ghost, faces 0 and 4
      {0, 1, 4, 3, 0.3f, 0.0f, 1.5f},   {0, 4, 3, 3, 0.3f, 0.0f, 1.5f},    // Mud, the quad of face 2
  };
  ASSERT_EQ(land->triangleCount, 6);
  EXPECT_EQ(g_LoadedLand.triangleCount, 6);
  EXPECT_EQ(land->materialCount, 4);
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(k);
    const LandTriangle& t = land->triangles[k];
    const Face& e = expected[k];
    EXPECT_EQ(t.indices[0], e.a);
    EXPECT_EQ(t.indices[1], e.b);
    EXPECT_EQ(t.indices[2], e.c);
    EXPECT_EQ(t.material, e.material);
    EXPECT_EQ(t.spinDamping, e.spinDamping);
    EXPECT_EQ(t.surfaceFriction, e.surfaceFriction);
    EXPECT_EQ(t.surfaceFriction2, e.surfaceFriction2);
    EXPECT_EQ(t.p0, positions[e.a]);
    EXPECT_EQ(t.p2, positions[e.c]);
  }

  // The drawn land: every material half transparent and without emissive colour, the unused one too.
  ASSERT_NE(g_LoadedLand.mesh, nullptr);
  EXPECT_EQ(g_LoadedLand.mesh->Name(), "CD3DFile_Mesh");
  ASSERT_EQ(g_LoadedLand.mesh->Data().materials.size(), 4u);
  for (const MeshMaterial& m : g_LoadedLand.mesh->Data().materials) {
    EXPECT_EQ(m.diffuse[3], 0.5f);
    EXPECT_EQ(m.emissive[0], 0.0f);
    EXPECT_EQ(m.emissive[1], 0.0f);
    EXPECT_EQ(m.emissive[2], 0.0f);
  }
  EXPECT_EQ(g_LoadedLand.mesh->Data().materials[0].diffuse[1], 0.6f);

  // Pass-through faces stay out of the contact gathers but count for the height of the land.
  LandMesh& mutableLand = *world_.landMesh;
  mutableLand.ClearCoarse();
  EXPECT_EQ(mutableLand.GatherCoarse(Vector3(5, 0, 5), 100.0f), 4);
}

TEST_F(LandLoaderTest, TheSignatureIsRepeatableAndFollowsTheFile) {
  ASSERT_TRUE(Load(Write("Fixture.x", kLandFixture))) << error_;
  const std::int32_t first = g_LoadedLand.sum;
  ASSERT_TRUE(Load(Write("Again.x", kLandFixture))) << error_;
  EXPECT_EQ(g_LoadedLand.sum, first);

  struct Variant {
    const char* name;
    std::string from, to;
  };
  const Variant variants[] = {
      {"a vertex moved", "-2.5;1.25;7.75;", "-2.5;1.25;7.5;"},
      {"a face turned round", "3;0,2,3;,", "3;2,3,0;,"},
      {"two faces of one material swapped", "3;0,2,3;,\n  4;0,1,4,3;,\n  3;1,2,4;,",
       "3;1,2,4;,\n  4;0,1,4,3;,\n  3;0,2,3;,"},
      {"a face's material", "2,0,3,0,2;;", "2,0,3,0,0;;"},
      {"an emissive colour", "0.3;-2.0;0.5;;", "0.3;-2.0;0.25;;"},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    std::string text = kLandFixture;
    const std::size_t at = text.find(v.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, v.from.size(), v.to);
    ASSERT_TRUE(Load(Write("Variant.x", text))) << error_;
    EXPECT_NE(g_LoadedLand.sum, first);
  }
}

TEST_F(LandLoaderTest, AFailedLoadKeepsTheLandLoadedBefore) {
  ASSERT_TRUE(Load(Write("Fixture.x", kLandFixture))) << error_;
  const LandMesh* land = world_.landMesh;
  const Chip* landChip = world_.landChip;
  const CMeshFile* drawn = g_LoadedLand.mesh.get();
  const std::int32_t sum = g_LoadedLand.sum;
  world_.frameCounter = 12;

  struct Case {
    const char* name;
    const char* file;
    std::string text;  // empty: the file is not written
  };
  const Case cases[] = {
      {"missing file", "Missing.x", ""},
      {"not an X file", "Text.x", "hello\n"},
      {"index past the vertices", "BadIndex.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;0;1;; 1; 3;0,1,3;; }\n"},
      {"no faces", "Empty.x", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;0;1;; 0;; }\n"},
      {"cut short", "Short.x", kLandFixture.substr(0, kLandFixture.size() / 2)},
      {"a folder, not a file", "Folder.x/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = folder_ / c.file;
    if (!c.text.empty()) path = Write(c.file, c.text);
    if (std::string(c.file).ends_with('/')) fs::create_directories(path);
    EXPECT_FALSE(Load(path));
    EXPECT_FALSE(error_.empty());
    EXPECT_EQ(world_.landMesh, land);
    EXPECT_EQ(world_.landChip, landChip);
    EXPECT_EQ(world_.landMesh->triangleCount, 6);
    EXPECT_EQ(world_.frameCounter, 12);
    EXPECT_EQ(g_LoadedLand.mesh.get(), drawn);
    EXPECT_EQ(g_LoadedLand.triangleCount, 6);
    EXPECT_EQ(g_LoadedLand.sum, sum);
  }
  // The kept land still answers the queries.
  EXPECT_EQ(world_.landMesh->TopHeight(5.0f, 5.0f), 3.0f);
  EXPECT_EQ(g_LoadedLand.mesh->Data().materials[3].diffuse[3], 0.5f);
}

// Faces piled up in one place are refused with the limit named, and the land loaded before stays; a
// pile that reaches the limit exactly still loads.
TEST_F(LandLoaderTest, ALandWhoseFacesCrowdOnePlaceIsRefused) {
  ASSERT_TRUE(Load(Write("Fixture.x", kLandFixture))) << error_;
  const LandMesh* land = world_.landMesh;
  const std::int32_t sum = g_LoadedLand.sum;
  const std::string limit = std::to_string(kMaxFacesPerSquareMetre);
  struct Case {
    int piled;
    std::string message;
  };
  const Case cases[] = {
      {kMaxFacesPerSquareMetre - 1, "The land has too many faces in one place (" +
                                        std::to_string(kMaxFacesPerSquareMetre + 1) +
                                        " meet one square metre near x 3, z -2; at most " + limit + ")."},
      {200000, "The land has too many faces in one place (200002 meet one square metre near x 3, z -2; at most " +
                   limit + ")."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piled);
    EXPECT_FALSE(Load(Write("Piled.x", PiledLand(c.piled))));
    EXPECT_EQ(error_, c.message);
    EXPECT_EQ(world_.landMesh, land);
    EXPECT_EQ(g_LoadedLand.triangleCount, 6);
    EXPECT_EQ(g_LoadedLand.sum, sum);
  }
  ASSERT_TRUE(Load(Write("Spread.x", SpreadLand(kMaxFacesPerSquareMetre - 2, 3.0, -2.0)))) << error_;
  EXPECT_EQ(g_LoadedLand.triangleCount, kMaxFacesPerSquareMetre);
  EXPECT_EQ(world_.landMesh->TopHeight(3.26f, -1.74f), 0.01f);
  EXPECT_EQ(MostCrowdedSquare(world_.landMesh->triangles).faces, kMaxFacesPerSquareMetre);
}

// Large faces over one another are refused with the limit named, and the land loaded before stays; a
// pile that reaches the limit exactly still loads.
TEST_F(LandLoaderTest, ALandWithTooManyFacesOverOneAnotherIsRefused) {
  ASSERT_TRUE(Load(Write("Fixture.x", kLandFixture))) << error_;
  const LandMesh* land = world_.landMesh;
  const std::int32_t sum = g_LoadedLand.sum;
  EXPECT_FALSE(Load(Write("Piled.x", PiledLand(kMaxLandLayers - 1, 10))));
  // The pile's last face says where: its centroid.
  EXPECT_EQ(error_, "The land has too many faces over one another (" + std::to_string(kMaxLandLayers + 1) +
                        " layers near x 6, y 0, z 1; at most " + std::to_string(kMaxLandLayers) + ").");
  EXPECT_EQ(world_.landMesh, land);
  EXPECT_EQ(g_LoadedLand.triangleCount, 6);
  EXPECT_EQ(g_LoadedLand.sum, sum);
  ASSERT_TRUE(Load(Write("Piled.x", PiledLand(kMaxLandLayers - 2, 10)))) << error_;
  EXPECT_EQ(g_LoadedLand.triangleCount, kMaxLandLayers);
}

// The same ground with `walls` upright walls of 10 m (two faces each) facing x, 4 mm apart from x 3.
std::string UprightPile(int walls) {
  std::string vertices = " -100;0;-100;, 100;0;-100;, 100;0;100;, -100;0;100;";
  std::string indices = " 3;0,3,2;,\n 3;0,2,1;";
  for (int k = 0; k < walls; ++k) {
    const std::string x = std::to_string(3.0 + 0.004 * k);
    const int b = 4 + 4 * k;
    vertices += ",\n " + x + ";0;-7;, " + x + ";0;3;, " + x + ";10;-7;, " + x + ";10;3;";
    indices += ",\n 3;" + std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2) + ";,\n 3;" +
               std::to_string(b + 1) + "," + std::to_string(b + 3) + "," + std::to_string(b + 2) + ";";
  }
  return "xof 0303txt 0032\nMesh Upright {\n " + std::to_string(4 + 4 * walls) + ";\n" + vertices + ";\n " +
         std::to_string(2 + 2 * walls) + ";\n" + indices + ";\n}\n";
}

// Large upright faces one behind another are refused the same way; a pile at the limit loads.
TEST_F(LandLoaderTest, ALandWithTooManyUprightFacesOneBehindAnotherIsRefused) {
  ASSERT_TRUE(Load(Write("Fixture.x", kLandFixture))) << error_;
  const LandMesh* land = world_.landMesh;
  const std::int32_t sum = g_LoadedLand.sum;
  EXPECT_FALSE(Load(Write("Walls.x", UprightPile(kMaxSideLayers / 2 + 1))));
  // The last wall's second face says where: its centroid.
  EXPECT_EQ(error_, "The land has too many upright faces one behind another (" + std::to_string(kMaxSideLayers + 2) +
                        " layers near x 3, y 7, z 0; at most " + std::to_string(kMaxSideLayers) + ").");
  EXPECT_EQ(world_.landMesh, land);
  EXPECT_EQ(g_LoadedLand.triangleCount, 6);
  EXPECT_EQ(g_LoadedLand.sum, sum);
  ASSERT_TRUE(Load(Write("Walls.x", UprightPile(kMaxSideLayers / 2)))) << error_;
  EXPECT_EQ(g_LoadedLand.triangleCount, 2 + kMaxSideLayers);
}

TEST_F(LandLoaderTest, ALaterLoadReplacesTheWholeLand) {
  ASSERT_TRUE(Load(Write("Fixture.x", kLandFixture))) << error_;
  ASSERT_TRUE(Load(Write("Square.x", Square(4.0f, "0.0;-0.5;0.0")))) << error_;
  ASSERT_NE(world_.landMesh, nullptr);
  EXPECT_EQ(world_.landMesh->triangleCount, 2);
  EXPECT_EQ(g_LoadedLand.triangleCount, 2);
  EXPECT_EQ(world_.landMesh->materialCount, 1);
  EXPECT_EQ(world_.landMesh->triangles[1].surfaceFriction, 0.5f);
  EXPECT_EQ(world_.landMesh->TopHeight(5.0f, 5.0f), kNoLandHeight);
  EXPECT_EQ(g_LoadedLand.mesh->Data().materials.size(), 1u);
}

// What the land's device copy holds and draws: the vertex and index counts of the live buffers (only the
// land's live on this device) and the faces of one drawing of the current land.
struct DrawnLand {
  int vertices = 0;
  int indices = 0;
  int faces = 0;
  bool rejected = false;
};

DrawnLand DrawLandCopy(RecordingDevice& device) {
  DrawnLand drawn;
  for (std::uint32_t id = 1; id < 1000; ++id) {
    if (const RecordingDevice::Buffer* buffer = device.BufferAt(BufferId{id}))
      (buffer->isIndex ? drawn.indices : drawn.vertices) += buffer->count;
  }
  device.ClearCalls();
  const std::size_t before = device.Draws().size();
  g_LandDeviceMesh.Draw(device, g_LoadedLand.mesh->Data(), true, true, g_LoadedLand.mesh->useMaterials);
  for (std::size_t i = before; i < device.Draws().size(); ++i) drawn.faces += device.Draws()[i].primitiveCount;
  for (const std::string& call : device.Calls()) drawn.rejected |= call == "DrawIndexedPrimitive rejected";
  return drawn;
}

TEST_F(LandLoaderTest, ALoadWithTheDeviceReplacesTheDrawnCopyToo) {
  RecordingDevice device;
  const fs::path small = Write("Square.x", Square(4.0f, "0.0;-0.5;0.0"));
  const fs::path large = Write("Fixture.x", kLandFixture);
  // Small, then large, then small again: every time the copy holds exactly the loaded mesh.
  for (const fs::path& path : {small, large, small}) {
    SCOPED_TRACE(path.filename().string());
    ASSERT_TRUE(LoadLandMesh(world_, g_ProgramPictures, path, error_, &device)) << error_;
    const DrawnLand drawn = DrawLandCopy(device);
    EXPECT_EQ(drawn.vertices, static_cast<int>(g_LoadedLand.mesh->Data().vertices.size()));
    EXPECT_EQ(drawn.indices, static_cast<int>(g_LoadedLand.mesh->Data().indices.size()));
    EXPECT_EQ(drawn.faces, g_LoadedLand.triangleCount);
    EXPECT_FALSE(drawn.rejected);
  }
  // A failed load keeps the land and its copy.
  EXPECT_FALSE(LoadLandMesh(world_, g_ProgramPictures, folder_ / "missing.x", error_, &device));
  EXPECT_EQ(DrawLandCopy(device).faces, 2);

  // A load without the device leaves the copy stale until the drawing refreshes it.
  ASSERT_TRUE(Load(large)) << error_;
  RefreshLandDeviceMesh(device);
  const DrawnLand drawn = DrawLandCopy(device);
  EXPECT_EQ(drawn.indices, static_cast<int>(g_LoadedLand.mesh->Data().indices.size()));
  EXPECT_EQ(drawn.faces, g_LoadedLand.triangleCount);
  g_LandDeviceMesh.Detach(device);
  EXPECT_EQ(device.LiveBuffers(), 0);
}

TEST_F(LandLoaderTest, TexturesAreFoundBesideTheLandFileWithoutChangingTheCurrentFolder) {
  Write("lands/Textured.x", kLandFixture);
  QImage picture(2, 2, QImage::Format_RGBA8888);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString((folder_ / "lands" / "grass.png").string()), "PNG"));

  const fs::path start = fs::current_path();
  fs::current_path(folder_);
  const fs::path here = fs::current_path();
  const bool relative = Load("lands/Textured.x");
  const fs::path during = fs::current_path();
  fs::current_path(start);
  ASSERT_TRUE(relative) << error_;
  EXPECT_EQ(during, here);
  ASSERT_NE(g_LoadedLand.mesh->Data().materials[0].texture, nullptr);
  EXPECT_EQ(g_LoadedLand.mesh->Data().materials[0].texture->width, 2);

  ASSERT_TRUE(Load(folder_ / "lands" / "Textured.x")) << error_;
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_NE(g_LoadedLand.mesh->Data().materials[0].texture, nullptr);
}

// A land small on disk whose materials name large pictures. Names of one file (hard links) share one
// decoded picture and one device texture; distinct files past the memory bound refuse the land, and the
// land loaded before stays.
TEST_F(LandLoaderTest, TexturesTakeBoundedMemory) {
  ASSERT_TRUE(Load(Write("Fixture.x", kLandFixture))) << error_;
  const LandMesh* land = world_.landMesh;
  const CMeshFile* drawn = g_LoadedLand.mesh.get();

  constexpr int kNames = 24;
  std::string text = "xof 0303txt 0032\nMesh Square {\n 4; 0;0;0;, 10;0;0;, 10;0;10;, 0;0;10;;\n 2; 3;0,1,2;, 3;0,2,3;;\n"
                     " MeshMaterialList { " + std::to_string(kNames) + "; 2; 0,1;;\n";
  for (int i = 0; i < kNames; ++i) {
    text += "  Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"t" + std::to_string(i) + ".png\"; } }\n";
  }
  const fs::path landPath = Write("Textured.x", text + " }\n}\n");
  {
    // 8192 x 2048 of one colour: 64 MiB decoded, a few kilobytes as a file.
    QImage picture(8192, 2048, QImage::Format_RGBA8888);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString((folder_ / "big.png").string()), "PNG"));
  }
  ASSERT_LT(fs::file_size(folder_ / "big.png"), 1u << 20);
  for (int i = 0; i < kNames; ++i) fs::create_hard_link(folder_ / "big.png", folder_ / ("t" + std::to_string(i) + ".png"));

  RecordingDevice device;
  ASSERT_TRUE(LoadLandMesh(world_, g_ProgramPictures, landPath, error_, &device)) << error_;
  const auto& materials = g_LoadedLand.mesh->Data().materials;
  ASSERT_EQ(materials.size(), static_cast<std::size_t>(kNames));
  ASSERT_NE(materials[0].texture, nullptr);
  for (const MeshMaterial& m : materials) EXPECT_EQ(m.texture, materials[0].texture) << m.textureFile;
  EXPECT_EQ(device.LiveTextures(), 1);
  g_LandDeviceMesh.Detach(device);
  EXPECT_EQ(device.LiveTextures(), 0);

  // Four distinct files of 64 MiB each (three copies and the file the other names share) fill the
  // program's 256 MiB of pictures; a fifth is past it. The pictures of a land go when another replaces
  // it.
  ASSERT_TRUE(Load(Write("Fixture.x", kLandFixture))) << error_;
  const std::size_t heldBefore = g_ProgramPictures.Held();
  for (int i = 0; i < 5; ++i) {
    const fs::path name = folder_ / ("t" + std::to_string(i) + ".png");
    fs::remove(name);
    fs::copy_file(folder_ / "big.png", name);
    if (i == 2) {
      ASSERT_TRUE(Load(landPath)) << error_;
      EXPECT_EQ(g_ProgramPictures.Held(), heldBefore + 4 * (std::size_t{64} << 20));
      ASSERT_TRUE(Load(folder_ / "Fixture.x")) << error_;
      EXPECT_EQ(g_ProgramPictures.Held(), heldBefore);
    }
  }
  land = world_.landMesh;
  drawn = g_LoadedLand.mesh.get();
  EXPECT_FALSE(Load(landPath));
  EXPECT_EQ(error_, "Textured.x: the textures need more than 256 MiB of memory");
  EXPECT_EQ(world_.landMesh, land);
  EXPECT_EQ(world_.landMesh->triangleCount, 6);
  EXPECT_EQ(g_LoadedLand.mesh.get(), drawn);
}

// A land with pictures loaded over another with pictures may use the room of the land it replaces; a
// load that then fails, by its pictures' headers or after they were decoded, leaves the land before
// loaded as it was, pictures and all, and the room as it was. The budget holds 3 MiB, 2 MiB of them for
// one load; each picture is 1 MiB (512 x 512).
TEST_F(LandLoaderTest, ALandWithPicturesLoadsOverAnotherInTheRoomThatOneLeaves) {
  PictureBudget pictures(3 << 20, 2 << 20);
  // Released before the budget goes, also when the test stops early.
  struct LandRelease {
    ~LandRelease() { g_LoadedLand.Reset(); }
  } release;
  constexpr std::size_t kPicture = std::size_t{1} << 20;
  {
    QImage picture(512, 512, QImage::Format_RGBA8888);
    picture.fill(Qt::darkYellow);
    ASSERT_TRUE(picture.save(QString::fromStdString((folder_ / "picture.png").string()), "PNG"));
  }
  for (const char* name : {"a0.png", "a1.png", "b0.png", "b1.png", "c0.png", "c1.png", "c2.png"})
    fs::copy_file(folder_ / "picture.png", folder_ / name);
  const auto load = [&](const fs::path& path) {
    error_.clear();
    return LoadLandMesh(world_, pictures, path, error_);
  };

  ASSERT_TRUE(load(Write("A.x", PicturedLand(0, {"a0.png", "a1.png"})))) << error_;
  EXPECT_EQ(pictures.Held(), 2 * kPicture);
  // B's pictures take the 2 MiB that A's leave when B takes its place (beside A's only 1 MiB is free).
  ASSERT_TRUE(load(Write("B.x", PicturedLand(1, {"b0.png", "b1.png"})))) << error_;
  EXPECT_EQ(pictures.Held(), 2 * kPicture);
  EXPECT_EQ(g_LoadedLand.triangleCount, 3);

  const CMeshFile* drawn = g_LoadedLand.mesh.get();
  const LandMesh* land = world_.landMesh;
  const std::int32_t sum = g_LoadedLand.sum;
  std::vector<const Image*> textures;
  for (const MeshMaterial& m : drawn->Data().materials) textures.push_back(m.texture.get());
  ASSERT_EQ(textures.size(), 2u);
  ASSERT_NE(textures[0], nullptr);
  ASSERT_NE(textures[1], nullptr);

  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"three pictures: more than one load may take", PicturedLand(0, {"c0.png", "c1.png", "c2.png"}),
       "C.x: the textures need more than 2 MiB of memory"},
      {"pictures that fit in B's room, faces that do not fit a land",
       PicturedLand(kMaxLandLayers - 1, {"c0.png", "c1.png"}),
       "The land has too many faces over one another (" + std::to_string(kMaxLandLayers + 1) +
           " layers near x 6, y 0, z 1; at most " + std::to_string(kMaxLandLayers) + ")."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(load(Write("C.x", c.text)));
    EXPECT_EQ(error_, c.error);
    EXPECT_EQ(g_LoadedLand.mesh.get(), drawn);
    EXPECT_EQ(world_.landMesh, land);
    EXPECT_EQ(world_.landMesh->triangleCount, 3);
    EXPECT_EQ(g_LoadedLand.triangleCount, 3);
    EXPECT_EQ(g_LoadedLand.sum, sum);
    for (std::size_t i = 0; i < textures.size(); ++i) {
      EXPECT_EQ(drawn->Data().materials[i].texture.get(), textures[i]);
      EXPECT_EQ(textures[i]->width, 512);
    }
    EXPECT_EQ(pictures.Held(), 2 * kPicture);
  }
  // B's room is still there for the next land.
  ASSERT_TRUE(load(Write("A.x", PicturedLand(0, {"a0.png", "a1.png"})))) << error_;
  EXPECT_EQ(pictures.Held(), 2 * kPicture);
}

// A land whose thousands of materials name pictures cut short (a few hundred bytes that claim 4096 x
// 4096) loads or is refused at once: each picture is charged its claimed 64 MiB before it is decoded
// and stays charged when it fails, and its decode stops where its data ends. Distinct files pass the
// program's 256 MiB after four; one file named by every material is read once and leaves them all
// untextured. (The load has a deadline of a minute; it takes far less.)
TEST_F(LandLoaderTest, ALandOfManyPicturesCutShortLoadsOrIsRefusedAtOnce) {
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(Qt::darkGreen);
  const std::vector<std::uint8_t> cut = CutInFirstScan(WithJpegSize(EncodeJpeg(small), 4096, 4096), 10);
  ASSERT_LT(cut.size(), 1024u);
  constexpr int kMaterials = 4095;
  for (int i = 0; i < kMaterials; ++i) {
    std::ofstream(folder_ / ("c" + std::to_string(i) + ".jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
  }
  const struct {
    const char* name;
    bool distinct;
    bool loads;
  } cases[] = {{"a copy each", true, false}, {"one name for all", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load(Write("Fixture.x", kLandFixture))) << error_;
    std::string text = "xof 0303txt 0032\nMesh Square {\n 4; 0;0;0;, 10;0;0;, 10;0;10;, 0;0;10;;\n 2; 3;0,1,2;, 3;0,2,3;;\n"
                       " MeshMaterialList { " + std::to_string(kMaterials) + "; 2; 0,1;;\n";
    for (int i = 0; i < kMaterials; ++i) {
      text += "  Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"c" + std::to_string(c.distinct ? i : 0) + ".jpg\"; } }\n";
    }
    const fs::path landPath = Write("Cut.x", text + " }\n}\n");
    auto loading = std::async(std::launch::async, [&] { return Load(landPath); });
    if (loading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) ADD_FAILURE() << "the load went on past a minute";
    EXPECT_EQ(loading.get(), c.loads) << error_;
    if (c.loads) {
      EXPECT_EQ(g_LoadedLand.mesh->Data().materials.size(), static_cast<std::size_t>(kMaterials));
      EXPECT_EQ(g_LoadedLand.mesh->Data().materials.back().texture, nullptr);
      ASSERT_EQ(g_LoadedLand.mesh->Warnings().size(), 1u);
    } else {
      EXPECT_EQ(error_, "Cut.x: the textures need more than 256 MiB of memory");
      EXPECT_EQ(world_.landMesh->triangleCount, 6);  // the land before stays
    }
  }
}

TEST(LandFromMeshTest, RefusesWhatTheLandCannotHold) {
  struct Case {
    const char* name;
    std::size_t vertices;
    std::vector<std::uint32_t> extraFace;  // appended after one valid face
    std::size_t faces;                     // valid faces in all
    std::string message;
  };
  const Case cases[] = {
      {"more vertices than a land can index", static_cast<std::size_t>(kMaxLandVertices) + 1, {}, 1,
       "The land has too many vertices (3145729; at most 3145728)."},
      {"more faces than a land can hold", 3, {}, static_cast<std::size_t>(kMaxLandTriangles) + 1,
       "The land has too many faces (1048577; at most 1048576)."},
      {"a face naming a vertex past the end", 3, {0, 1, 3}, 1,
       "The land has a face with a vertex that does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData data;
    data.vertices.resize(c.vertices);
    data.vertices[1].position = {1, 0, 0};
    data.vertices[2].position = {0, 0, 1};
    for (std::size_t k = 0; k < c.faces; ++k) data.indices.insert(data.indices.end(), {0, 2, 1});
    data.indices.insert(data.indices.end(), c.extraFace.begin(), c.extraFace.end());
    data.materials.resize(1);
    data.subsets.push_back({0, 0, static_cast<std::uint32_t>(data.TriangleCount())});
    std::string error;
    const LandBuild build = BuildLandFromMesh(data, error);
    EXPECT_EQ(build.mesh, nullptr);
    EXPECT_EQ(error, c.message);
  }
}

TEST(LandFromMeshTest, SubsetsGiveTheirOwnMaterialAndFacesInNoneKeepTheDefaults) {
  MeshData data;
  data.vertices.resize(3);
  data.vertices[1].position = {1, 0, 0};
  data.vertices[2].position = {0, 0, 1};
  data.indices = {0, 2, 1, 0, 1, 2, 1, 2, 0};
  data.materials.resize(3);
  data.materials[0].emissive = {-1.0f, 0.5f, 0.5f, 1.0f};
  data.materials[1].emissive = {0.75f, 0.0f, 0.0f, 1.0f};
  data.materials[2].emissive = {0.5f, -0.5f, 2.0f, 1.0f};
  // A subset naming a material that does not exist, then one for material 2 in the second place that
  // runs past the faces; face 0 is in no usable subset.
  data.subsets = {{5, 0, 1}, {2, 1, 100}};
  std::string error;
  const LandBuild build = BuildLandFromMesh(data, error);
  ASSERT_NE(build.mesh, nullptr) << error;
  const LandTriangle* t = build.mesh->triangles.data();
  EXPECT_EQ(t[0].material, 0);
  EXPECT_EQ(t[0].spinDamping, 0.0f);
  EXPECT_EQ(t[0].surfaceFriction, 1.0f);
  EXPECT_EQ(t[0].surfaceFriction2, 1.0f);
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(t[k].material, 2);
    EXPECT_EQ(t[k].spinDamping, 0.5f);
    EXPECT_EQ(t[k].surfaceFriction, 0.5f);
    EXPECT_EQ(t[k].surfaceFriction2, 3.0f);
  }
  EXPECT_EQ(build.mesh->materialCount, 3);
}

TEST_F(LandLoaderTest, TheGeneratedLandLoads) {
  const fs::path path = fs::path(VANTOR_BIN_DIR) / "Resources" / "Land.x";
  ASSERT_TRUE(fs::exists(path)) << path << " is written by the build (target vantor_resources)";
  ASSERT_TRUE(Load(path)) << error_;
  const std::int32_t sum = g_LoadedLand.sum;
  EXPECT_TRUE(g_LoadedLand.mesh->Warnings().empty());
  for (const MeshMaterial& m : g_LoadedLand.mesh->Data().materials) EXPECT_NE(m.texture, nullptr) << m.textureFile;
  const LandMesh& land = *world_.landMesh;
  EXPECT_GT(land.triangleCount, 1000);
  EXPECT_EQ(g_LoadedLand.triangleCount, land.triangleCount);
  // Seen from the side, the hedge's bush quads count by their share of a large face, and a few large
  // steep faces of the hills count whole: 13 layers, inside the limit.
  EXPECT_LE(MostSideLayers(land.triangles).faces, kMaxSideLayers / 2);

  // The start pad is flat at height 0, and the ray test finds it.
  for (const Vector3& p : {Vector3(0, 0, 0), Vector3(3.5f, 0, -4.25f), Vector3(-8, 0, 6)}) {
    SCOPED_TRACE(p.x);
    EXPECT_EQ(land.TopHeight(p.x, p.z), 0.0f);
    EXPECT_EQ(IntersectLand(&land, Vector3(p.x, 50.0f, p.z), Vector3(0, -1, 0)), 50.0f);
  }
  // The ice field is slippery.
  const LandTriangle* ice = TopFaceAt(land, assets::kIceX, assets::kIceZ);
  ASSERT_NE(ice, nullptr);
  EXPECT_NEAR(ice->surfaceFriction, 0.1f, 1e-6f);
  EXPECT_NEAR(ice->surfaceFriction2, 0.1f, 1e-6f);
  EXPECT_EQ(ice->spinDamping, 0.0f);

  // The bushes are pass-through, and the ray test still meets them.
  int bushes = 0;
  for (const LandTriangle& t : land.triangles) {
    if (t.spinDamping >= 0.0f || t.degenerate != 0) continue;
    ++bushes;
    // Towards the face's centre along its normal, from 10 m out on either side.
    for (float side : {10.0f, -10.0f}) {
      const float distance = IntersectLand(&land, t.centroid + t.normal * side, t.normal * (side > 0 ? -1.0f : 1.0f));
      EXPECT_LE(distance, 10.0f + 1e-3f);
    }
  }
  EXPECT_GT(bushes, 0);

  ASSERT_TRUE(Load(path)) << error_;
  EXPECT_EQ(g_LoadedLand.sum, sum);
}

// X files written by other programs (text, binary 32- and 64-bit, compressed), from Debian's
// assimp-testmodels package when it is installed: each loads as a mesh and as a land, or is refused
// with a message, and a refused land leaves the land loaded before.
TEST_F(LandLoaderTest, XFilesFromOtherProgramsLoadOrAreRefusedWithAReason) {
  const fs::path folders[] = {"/usr/share/assimp/models/X", "/usr/share/assimp/models/invalid"};
  std::vector<fs::path> files;
  for (const fs::path& folder : folders) {
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
      std::string extension = it->path().extension().string();
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (extension == ".x") files.push_back(it->path());
    }
  }
  if (files.empty()) GTEST_SKIP() << "install Debian's assimp-testmodels to run this test";
  std::sort(files.begin(), files.end());
  const fs::path generated = fs::path(VANTOR_BIN_DIR) / "Resources" / "Land.x";
  ASSERT_TRUE(Load(generated)) << error_;
  const std::int32_t landSum = g_LoadedLand.sum;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    CMeshFile mesh("other", g_ProgramPictures);
    std::string meshError;
    const bool meshLoaded = mesh.Load(file.parent_path(), file.filename().string(), meshError);
    EXPECT_TRUE(meshLoaded || !meshError.empty());
    std::printf("%-32s mesh: %s\n", file.filename().c_str(),
                meshLoaded ? (std::to_string(mesh.Data().TriangleCount()) + " triangles").c_str() : meshError.c_str());
    if (Load(file)) {
      EXPECT_TRUE(meshLoaded);
      EXPECT_EQ(static_cast<std::size_t>(g_LoadedLand.triangleCount), mesh.Data().TriangleCount());
      ASSERT_TRUE(Load(generated)) << error_;
    } else {
      EXPECT_FALSE(error_.empty());
      EXPECT_EQ(g_LoadedLand.sum, landSum);
    }
  }
}
