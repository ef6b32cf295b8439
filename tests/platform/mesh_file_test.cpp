// The X-file mesh loader: exact positions, index order and materials from small files of our own, in
// the text and the binary form, and a clear failure for every kind of broken file.
#include "platform/media/mesh_file.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/media/media_file.h"
#include "platform/media/x_file_reader.h"
#include "tests/platform/x_file_writer.h"
#include "tests/support/jpeg_bytes.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Two meshes: one in a frame inside a frame (a translation, then a quarter turn about z inside it), one
// at the top level with a pentagon, two triangles, three materials (one a reference) and normals that
// differ between faces at shared vertices.
const std::string kTextFixture = R"(xof 0303txt 0032
template Header { <3D82AB43-62DA-11cf-AB39-0020AF71E433> WORD major; WORD minor; DWORD flags; }
Header { 1; 0; 1; }
// a comment
Material Shared { 0.1;0.2;0.3;1.0;; 5.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; }
Frame Root {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 10.0,20.0,30.0,1.0;; }
  Frame Inner {
    Mesh Moved { 3; 1.0;0.0;0.0;, 0.0;1.0;0.0;, 0.0;0.0;1.0;; 1; 3;0,1,2;; }
    FrameTransformMatrix { 0,1,0,0, -1,0,0,0, 0,0,1,0, 0,0,0,1;; }
  }
}
Mesh Plain {
  6;
  0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.;1.0;0.0;, 0;1;0;, .5;2e0;+0.0;, -0.25;0.125;3.5;;
  3;
  5;0,1,2,4,3;,
  3;0,3,5;,
  3;1,5,2;;
  MeshMaterialList { 3; 3; 1,0,2;;
    Material Red { 1.0;0.0;0.0;0.5;; 12.5; 0.25;0.5;0.75;; 0.3;-1.7;0.123456789;; TextureFilename { "Tex\\Grass.PNG"; } }
    Material White { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; -0.3;0.9;1.3;; }
    { Shared }
  }
  MeshNormals { 2; 0.0;0.0;-1.0;, 0.0;1.0;0.0;; 3; 5;0,0,0,0,0;, 3;1,1,1;, 3;0,0,0;; }
  MeshTextureCoords { 6; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;, 0.5;0.5;, 0.25;0.75;; }
}
)";

// The same file in the binary form.
std::vector<std::uint8_t> BinaryFixture() {
  BinaryXWriter x;
  // A template declaration: "template Header { <guid> WORD major; ... [...] }" in binary tokens.
  x.Word(31).Name("Header").Open().Word(5).Raw(std::string(16, '\x11'));
  x.Word(40).Name("major").Word(20).Word(52).Word(41).Name("list").Word(14).Word(3).Dword(4).Word(15).Word(20);
  x.Word(14).Word(18).Word(18).Word(18).Word(15).Close();
  x.Object("Material", "Shared").Floats({0.1f, 0.2f, 0.3f, 1.0f, 5.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f}).Close();
  x.Object("Frame", "Root");
  x.Object("FrameTransformMatrix").Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}).Close();
  x.Object("Frame", "Inner");
  x.Object("Mesh", "Moved").Ints({3}).Floats({1, 0, 0, 0, 1, 0, 0, 0, 1}).Ints({1, 3, 0, 1, 2}).Close();
  x.Object("FrameTransformMatrix").Floats({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Close();
  x.Close().Close();
  x.Object("Mesh", "Plain").Ints({6});
  x.Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5f, 2, 0, -0.25f, 0.125f, 3.5f});
  x.Ints({3, 5, 0, 1, 2, 4, 3, 3, 0, 3, 5, 3, 1, 5, 2});
  x.Object("MeshMaterialList").Ints({3, 3, 1, 0, 2});
  x.Object("Material", "Red").Floats({1, 0, 0, 0.5f, 12.5f, 0.25f, 0.5f, 0.75f, 0.3f, -1.7f, 0.123456789f});
  x.Object("TextureFilename").String("Tex\\\\Grass.PNG").Close().Close();
  x.Object("Material", "White").Floats({1, 1, 1, 1, 0, 0, 0, 0, -0.3f, 0.9f, 1.3f}).Close();
  x.Open().Name("Shared").Close();
  x.Close();
  x.Object("MeshNormals").Ints({2}).Floats({0, 0, -1, 0, 1, 0}).Ints({3, 5, 0, 0, 0, 0, 0, 3, 1, 1, 1, 3, 0, 0, 0}).Close();
  x.Object("MeshTextureCoords").Ints({6}).Floats({0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f, 0.25f, 0.75f}).Close();
  x.Close();
  return x.bytes;
}

using Vec3 = std::array<float, 3>;

void ExpectFixtureMesh(const MeshData& mesh) {
  // Vertices keep the file's numbering: 0-2 the framed mesh, 3-8 the plain one, then the copies made
  // for corners whose normal differs from the vertex's first one: (0, normal 1), (3, normal 1), (5, normal 0).
  const std::vector<Vec3> positions = {
      {10, 21, 30}, {9, 20, 30}, {10, 20, 31},                                   // turned, then moved
      {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 2, 0}, {-0.25f, 0.125f, 3.5f},  // as stored
      {0, 0, 0}, {0, 1, 0}, {-0.25f, 0.125f, 3.5f}};
  ASSERT_EQ(mesh.vertices.size(), positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mesh.vertices[i].position, positions[i]);
  }
  const Vec3 down = {0, 0, -1}, up = {0, 1, 0};
  EXPECT_EQ(mesh.vertices[3].normal, down);
  EXPECT_EQ(mesh.vertices[8].normal, up);
  EXPECT_EQ(mesh.vertices[9].normal, up);
  EXPECT_EQ(mesh.vertices[11].normal, down);
  EXPECT_EQ(mesh.vertices[8].texCoord, (std::array<float, 2>{0.25f, 0.75f}));
  EXPECT_TRUE(mesh.hasNormals);
  EXPECT_TRUE(mesh.hasTexCoords);

  // Faces grouped by material in material order, file order kept within; the pentagon 0,1,2,4,3 fans
  // from its first corner.
  const std::vector<std::uint32_t> indices = {0, 1, 2,                          // default material of "Moved"
                                              9, 10, 8,                         // Red: the second face
                                              3, 4, 5, 3, 5, 7, 3, 7, 6,        // White: the pentagon
                                              4, 11, 5};                        // Shared: the third face
  EXPECT_EQ(mesh.indices, indices);
  ASSERT_EQ(mesh.subsets.size(), 4u);
  const std::uint32_t starts[] = {0, 1, 2, 5}, counts[] = {1, 1, 3, 1};
  for (std::uint32_t m = 0; m < 4; ++m) {
    EXPECT_EQ(mesh.subsets[m].material, m);
    EXPECT_EQ(mesh.subsets[m].faceStart, starts[m]);
    EXPECT_EQ(mesh.subsets[m].faceCount, counts[m]);
  }

  ASSERT_EQ(mesh.materials.size(), 4u);
  EXPECT_EQ(mesh.materials[0].diffuse, (ColorValue{1, 1, 1, 1}));
  const MeshMaterial& red = mesh.materials[1];
  EXPECT_EQ(red.diffuse, (ColorValue{1, 0, 0, 0.5f}));
  EXPECT_EQ(red.ambient, red.diffuse);
  EXPECT_EQ(red.power, 12.5f);
  EXPECT_EQ(red.specular, (ColorValue{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(red.emissive, (ColorValue{0.3f, -1.7f, 0.123456789f, 1}));
  EXPECT_EQ(red.textureFile, "Tex\\\\Grass.PNG");
  EXPECT_EQ(mesh.materials[2].emissive, (ColorValue{-0.3f, 0.9f, 1.3f, 1}));
  EXPECT_EQ(mesh.materials[3].diffuse, (ColorValue{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(mesh.materials[3].power, 5.0f);
}

TEST(MeshFile, TextFileGivesExactVerticesIndicesAndMaterials) {
  MeshData mesh;
  std::string error;
  ASSERT_TRUE(BuildMeshFromXFile(Bytes(kTextFixture), mesh, error)) << error;
  ExpectFixtureMesh(mesh);
}

TEST(MeshFile, BinaryFileGivesTheSameMesh) {
  MeshData mesh;
  std::string error;
  ASSERT_TRUE(BuildMeshFromXFile(BinaryFixture(), mesh, error)) << error;
  ExpectFixtureMesh(mesh);
}

TEST(MeshFile, BinaryFileWithDoublesRoundsThemToFloats) {
  BinaryXWriter x;
  x.bytes.assign({'x', 'o', 'f', ' ', '0', '3', '0', '3', 'b', 'i', 'n', ' ', '0', '0', '6', '4'});
  x.Object("Mesh").Ints({3}).Word(7).Dword(9);
  for (double v : {0.1, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, -2.5}) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    x.Dword(static_cast<std::uint32_t>(bits)).Dword(static_cast<std::uint32_t>(bits >> 32));
  }
  x.Ints({1, 3, 0, 1, 2}).Close();
  MeshData mesh;
  std::string error;
  ASSERT_TRUE(BuildMeshFromXFile(x.bytes, mesh, error)) << error;
  EXPECT_EQ(mesh.vertices[0].position, (Vec3{0.1f, 0, 0}));
  EXPECT_EQ(mesh.vertices[2].position, (Vec3{0, 1, -2.5f}));
}

TEST(MeshFile, ShortMaterialListAppliesItsLastEntryToTheRemainingFaces) {
  const std::string text = R"(xof 0303txt 0032
Mesh { 4; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;; 2; 3;0,1,2;, 3;0,2,3;;
  MeshMaterialList { 2; 1; 1;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
                              Material { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } } })";
  MeshData mesh;
  std::string error;
  ASSERT_TRUE(BuildMeshFromXFile(Bytes(text), mesh, error)) << error;
  EXPECT_EQ(mesh.subsets[0].faceCount, 0u);
  EXPECT_EQ(mesh.subsets[1].faceCount, 2u);
  EXPECT_FALSE(mesh.hasNormals);
}

struct BrokenFile {
  const char* name;
  std::string body;  // after the text header
  const char* error;  // a fragment of the message
};

TEST(MeshFile, BrokenFilesFailWithAReason) {
  const std::string deep = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "Frame {";
    return s + std::string(100, '}');
  }();
  const BrokenFile cases[] = {
      {"truncated in the vertices", "Mesh { 3; 0.0;0.0;0.0;, 1.0;", "expected a number"},
      {"truncated after the faces", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;;", "unexpected data"},
      {"index equal to the vertex count", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,3;; }", "vertex index out of range"},
      {"negative count", "Mesh { -1; 0.0;0.0;0.0;; }", "malformed vertex count"},
      {"count beyond the bound", "Mesh { 4000000000; }", "vertex count out of range"},
      {"count beyond the data", "Mesh { 3000000; 0.0;0.0;0.0;; }", "expected a number"},
      {"fractional count", "Mesh { 3.5; }", "malformed vertex count"},
      {"two-corner face", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 2;0,1;; }", "fewer than three corners"},
      {"normal faces do not match", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,0,0;; } }", "normal faces"},
      {"normal index out of range", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,1,0;; } }", "normal index"},
      {"texture coordinates short", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; MeshTextureCoords { 2; 0.0;0.0;, 1.0;1.0;; } }", "texture coordinates"},
      {"material index out of range", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 1;; } }", "material index"},
      {"fewer materials than counted", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; MeshMaterialList { 2; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }", "fewer materials"},
      {"unknown material reference", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Nowhere } } }", "unknown material"},
      {"material cut short", "Material M { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0; }", "expected a number"},
      {"unterminated string", "Material M { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"a.png; } }", "unterminated string"},
      {"not-a-number literal", "Mesh { 1; 1.#IND00;0.0;0.0;; 0; }", "malformed number"},
      {"overflowing number", "Mesh { 1; 1e39;0.0;0.0;; 0; }", "malformed number"},
      {"objects nested too deeply", deep, "nested too deeply"},
      {"unbalanced braces", "Header { 1; 0; 1;", "unexpected end"},
      {"stray character", "Mesh { 3; @ }", "unexpected character"},
      {"no faces", "Mesh { 0; 0; }", "no faces"},
      {"nothing at all", "", "no faces"},
  };
  for (const BrokenFile& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(BuildMeshFromXFile(Bytes("xof 0303txt 0032\n" + c.body), mesh, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(mesh.Empty());
  }
}

TEST(MeshFile, BrokenHeadersAndBinaryDataFailWithAReason) {
  BinaryXWriter longList;
  longList.Object("Mesh").Word(7).Dword(1000).Dword(0);  // a float list longer than the file
  BinaryXWriter intsForFloats;
  intsForFloats.Object("Mesh").Ints({1, 1, 2, 3});  // vertex coordinates as integers
  BinaryXWriter cutName;
  cutName.Word(1).Dword(50).Raw("Me");
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"empty", {}, "not an X file"},
      {"not an X file", Bytes("hello world, not a mesh"), "not an X file"},
      {"compressed", Bytes("xof 0303tzip0032 whatever"), "compressed"},
      {"odd float size", Bytes("xof 0303txt 0016"), "float size"},
      {"list longer than the file", longList.bytes, "truncated"},
      {"integers where floats belong", intsForFloats.bytes, "expected a number"},
      {"name cut short", cutName.bytes, "truncated"},
      {"unknown token", BinaryXWriter().Word(99).bytes, "unknown token"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(BuildMeshFromXFile(c.bytes, mesh, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// A folder of our own under the system's temporary folder, removed afterwards.
class MeshFileInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vantor_mesh_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  void Write(const fs::path& name, const std::string& contents) {
    fs::create_directories((folder / name).parent_path());
    std::ofstream(folder / name, std::ios::binary) << contents;
  }
  fs::path folder;
};

TEST_F(MeshFileInFolder, TexturesAreFoundIgnoringCaseAndMissingOnesOnlyWarn) {
  Write("plain.x", kTextFixture);
  QImage picture(2, 3, QImage::Format_RGBA8888);
  picture.fill(QColor(10, 20, 30, 255));
  fs::create_directories(folder / "tex");
  ASSERT_TRUE(picture.save(QString::fromStdString((folder / "tex" / "grass.png").string()), "PNG"));

  CMeshFile mesh("CD3DFile_Mesh", g_ProgramPictures);
  std::string error;
  ASSERT_TRUE(mesh.Load(folder, "PLAIN.X", error)) << error;
  const MeshMaterial& red = mesh.Data().materials[1];
  ASSERT_NE(red.texture, nullptr);
  EXPECT_EQ(red.texture->width, 2);
  EXPECT_EQ(red.texture->height, 3);
  EXPECT_EQ(red.texture->rgba[0], 10);
  EXPECT_TRUE(mesh.Warnings().empty());

  fs::remove(folder / "tex" / "grass.png");
  ASSERT_TRUE(mesh.Load(folder, "plain.x", error)) << error;
  EXPECT_EQ(mesh.Data().materials[1].texture, nullptr);
  ASSERT_EQ(mesh.Warnings().size(), 1u);
  EXPECT_NE(mesh.Warnings()[0].find("not found"), std::string::npos);

  Write("tex/grass.png", "\x89PNG\r\n\x1a\n truncated");
  ASSERT_TRUE(mesh.Load(folder, "plain.x", error)) << error;
  EXPECT_EQ(mesh.Data().materials[1].texture, nullptr);
  ASSERT_EQ(mesh.Warnings().size(), 1u);
  EXPECT_NE(mesh.Warnings()[0].find("PNG"), std::string::npos);
}

TEST(MeshFile, DrawPassesSplitSubsetsByDiffuseAlpha) {
  // Alphas of the four materials: 1 (default), 0.5 (Red), 1 (White), 1 (Shared); then 1.5 for Shared.
  CMeshFile mesh("CD3DFile_Mesh", g_ProgramPictures);
  std::string error;
  ASSERT_TRUE(mesh.LoadFromMemory(Bytes(kTextFixture), fs::temp_directory_path(), error)) << error;
  EXPECT_EQ(mesh.DrawOrder(true, false), (std::vector<std::uint32_t>{0, 2, 3}));
  EXPECT_EQ(mesh.DrawOrder(false, true), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(mesh.DrawOrder(true, true), (std::vector<std::uint32_t>{0, 2, 3, 1}));
  mesh.Materials()[3].diffuse[3] = 1.5f;  // above 1: drawn in both passes
  EXPECT_EQ(mesh.DrawOrder(true, true), (std::vector<std::uint32_t>{0, 2, 3, 1, 3}));
  mesh.useMaterials = false;
  EXPECT_EQ(mesh.DrawOrder(true, true), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST_F(MeshFileInFolder, AFailedLoadKeepsWhatWasLoaded) {
  Write("good.x", kTextFixture);
  Write("bad.x", "xof 0303txt 0032\nMesh { 3; 0.0;");
  CMeshFile mesh("CD3DFile_Mesh", g_ProgramPictures);
  std::string error;
  ASSERT_TRUE(mesh.Load(folder, "good.x", error)) << error;
  EXPECT_FALSE(mesh.Load(folder, "bad.x", error));
  EXPECT_NE(error.find("bad.x"), std::string::npos) << error;
  EXPECT_FALSE(mesh.Load(folder, "missing.x", error));
  EXPECT_NE(error.find("cannot find missing.x"), std::string::npos) << error;
  EXPECT_EQ(mesh.Data().TriangleCount(), 6u);
  mesh.Destroy();
  EXPECT_FALSE(mesh.Loaded());
}

}  // namespace

namespace {

// A text X file of `meshes` one-triangle meshes, each with a material list of `materials` materials
// that name the picture `texture` (none when empty), with the name made different per material when
// `distinctNames`.
std::string ManyMaterials(int meshes, int materials, const std::string& texture, bool distinctNames = false) {
  std::string text = "xof 0303txt 0032\n";
  for (int m = 0; m < meshes; ++m) {
    text += "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; MeshMaterialList { " +
            std::to_string(materials) + "; 1; 0;;";
    for (int i = 0; i < materials; ++i) {
      text += " Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;";
      if (!texture.empty()) {
        text += " TextureFilename { \"" + (distinctNames ? std::to_string(m) + "_" + std::to_string(i) : "") + texture + "\"; }";
      }
      text += " }";
    }
    text += " } }\n";
  }
  return text;
}

std::string NestedFrames(int count, const std::string& inner) {
  std::string text = "xof 0303txt 0032\n";
  for (int i = 0; i < count; ++i) text += "Frame {\n";
  text += inner;
  for (int i = 0; i < count; ++i) text += "}\n";
  return text;
}

}  // namespace

// A picture that is not there is looked up once however many materials name it, and the folder is
// listed once however many names miss in it.
TEST_F(MeshFileInFolder, AMissingTextureIsLookedUpOncePerLoad) {
  for (int i = 0; i < 50; ++i) Write("other" + std::to_string(i) + ".png", "x");
  const std::string text = ManyMaterials(4, 200, "missing.png");
  MediaLookup lookup;
  CMeshFile mesh("many", g_ProgramPictures);
  std::string error;
  ASSERT_TRUE(mesh.LoadFromMemory(Bytes(text), folder, error, &lookup)) << error;
  EXPECT_EQ(lookup.Searches(), 1);
  EXPECT_EQ(lookup.FolderListings(), 1);
  ASSERT_EQ(mesh.Warnings().size(), 1u);
  EXPECT_NE(mesh.Warnings()[0].find("missing.png not found"), std::string::npos);

  MediaLookup distinct;
  ASSERT_TRUE(mesh.LoadFromMemory(Bytes(ManyMaterials(1, 300, "x.png", true)), folder, error, &distinct)) << error;
  EXPECT_EQ(distinct.Searches(), 300);
  EXPECT_EQ(distinct.FolderListings(), 1);
}

namespace {

// Copies of one picture file under the names ManyMaterials gives `count` materials of one mesh.
void WritePictureCopies(const fs::path& folder, const std::vector<std::uint8_t>& bytes, int count, const std::string& name) {
  for (int i = 0; i < count; ++i) {
    std::ofstream(folder / ("0_" + std::to_string(i) + name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

}  // namespace

// One budget holds the pictures of every mesh: a load that would take the pictures held past it is
// refused, and what a mesh held comes back when it is destroyed or replaced. Here the budget is 1 MiB
// and each picture 256 KiB (256 x 256).
TEST_F(MeshFileInFolder, ThePicturesOfAllMeshesShareOneBudget) {
  QImage picture(256, 256, QImage::Format_RGBA8888);
  picture.fill(QColor(10, 20, 30, 255));
  ASSERT_TRUE(picture.save(QString::fromStdString((folder / "picture.png").string()), "PNG"));
  const std::string pictureName = (folder / "picture.png").string();
  std::ifstream in(pictureName, std::ios::binary);
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WritePictureCopies(folder, png, 3, "a.png");
  WritePictureCopies(folder, png, 2, "b.png");
  const auto three = Bytes(ManyMaterials(1, 3, "a.png", true)), two = Bytes(ManyMaterials(1, 2, "b.png", true));
  constexpr std::size_t kPicture = 256 * 256 * 4;

  PictureBudget budget(1 << 20, 1 << 20);
  std::string error;
  {
    CMeshFile first("first", budget), second("second", budget);
    ASSERT_TRUE(first.LoadFromMemory(three, folder, error)) << error;
    EXPECT_EQ(budget.Held(), 3 * kPicture);
    EXPECT_EQ(first.PictureBytes(), 3 * kPicture);

    EXPECT_FALSE(second.LoadFromMemory(two, folder, error));
    EXPECT_EQ(error, "the textures need more than the 256 KiB of memory that the pictures loaded already leave");
    EXPECT_FALSE(second.Loaded());
    EXPECT_EQ(budget.Held(), 3 * kPicture);  // the refused load's pictures are gone

    // A mesh loaded anew replaces its own pictures; one that replaces another may use that one's.
    ASSERT_TRUE(first.LoadFromMemory(three, folder, error)) << error;
    EXPECT_EQ(budget.Held(), 3 * kPicture);
    ASSERT_TRUE(second.LoadFromMemory(two, folder, error, nullptr, &first)) << error;
    first.Destroy();
    EXPECT_EQ(budget.Held(), 2 * kPicture);
    ASSERT_TRUE(first.LoadFromMemory(Bytes(ManyMaterials(1, 2, "a.png", true)), folder, error)) << error;
    EXPECT_EQ(budget.Held(), 4 * kPicture);
  }
  EXPECT_EQ(budget.Held(), 0u);
}

// Every picture is charged the size its header claims before it is decoded, and stays charged for the
// load when it then fails: pictures cut short that claim 256 x 256 each fill the 1 MiB one load may
// take after four, without a pixel made, and a fifth refuses the load.
TEST_F(MeshFileInFolder, APictureIsChargedItsClaimedSizeWhetherItDecodesOrNot) {
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(QColor(200, 40, 120));
  WritePictureCopies(folder, CutInFirstScan(WithJpegSize(EncodeJpeg(small), 256, 256), 10), 5, "cut.jpg");
  PictureBudget budget(2 << 20, 1 << 20);  // one load may take 1 MiB
  const struct {
    int pictures;
    bool loads;
  } cases[] = {{4, true}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pictures);
    CMeshFile mesh("cut", budget);
    std::string error;
    EXPECT_EQ(mesh.LoadFromMemory(Bytes(ManyMaterials(1, c.pictures, "cut.jpg", true)), folder, error), c.loads) << error;
    if (c.loads) {
      ASSERT_EQ(mesh.Warnings().size(), static_cast<std::size_t>(c.pictures));
      EXPECT_NE(mesh.Warnings()[0].find("ends before the picture"), std::string::npos) << mesh.Warnings()[0];
    } else {
      EXPECT_EQ(error, "the textures need more than 1 MiB of memory");
    }
    EXPECT_EQ(budget.Held(), 0u);
  }
}

// The pictures' headers are read before any picture is decoded: a load whose pictures claim more than
// the budget lets one load take, or more than its caller's share, is refused with nothing decoded, even
// when its first pictures would fit. Each picture is 256 KiB (256 x 256).
TEST_F(MeshFileInFolder, ALoadIsRefusedByItsPicturesHeadersBeforeAnyIsDecoded) {
  QImage picture(256, 256, QImage::Format_RGBA8888);
  picture.fill(QColor(90, 60, 30, 255));
  ASSERT_TRUE(picture.save(QString::fromStdString((folder / "picture.png").string()), "PNG"));
  std::ifstream in(folder / "picture.png", std::ios::binary);
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WritePictureCopies(folder, png, 5, "p.png");
  constexpr std::size_t kPicture = 256 * 256 * 4;
  constexpr std::size_t kAny = CMeshFile::kAnyPictureBytes;
  const struct {
    const char* name;
    int pictures;
    std::size_t mayDecode;
    const char* error;  // nullptr: loads
  } cases[] = {
      {"four fill the load's 1 MiB", 4, kAny, nullptr},
      {"a fifth is past it", 5, kAny, "the textures need more than 1 MiB of memory"},
      {"three within a share of three", 3, 3 * kPicture, nullptr},
      {"three past a share of a byte less", 3, 3 * kPicture - 1024,
       "the textures need more than the 767 KiB of memory that this load may take"},
      {"one past a share of nothing", 1, 0, "the textures need more than the 0 KiB of memory that this load may take"},
  };
  PictureBudget budget(4 << 20, 1 << 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMeshFile mesh("pictures", budget);
    std::string error;
    const bool loaded = mesh.LoadFromMemory(Bytes(ManyMaterials(1, c.pictures, "p.png", true)), folder, error,
                                            nullptr, nullptr, c.mayDecode);
    if (c.error == nullptr) {
      EXPECT_TRUE(loaded) << error;
      EXPECT_EQ(mesh.DecodedPictureBytes(), c.pictures * kPicture);
      EXPECT_EQ(budget.Held(), c.pictures * kPicture);
    } else {
      EXPECT_FALSE(loaded);
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(mesh.DecodedPictureBytes(), 0u);
      EXPECT_EQ(budget.Held(), 0u);
    }
  }
}

// Totals over the whole file: one past each bound is refused with a message, the bound itself is read.
TEST(MeshFile, FileTotalsAreBounded) {
  const std::string triangle = "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; }\n";
  std::string meshesAtBound = "xof 0303txt 0032\n", meshesPast;
  for (std::uint32_t i = 0; i < kMaxXMeshes; ++i) meshesAtBound += triangle;
  meshesPast = meshesAtBound + triangle;
  // kMaxXTotalMaterials materials: 16 meshes of 4096.
  const int perMesh = static_cast<int>(kMaxXMaterials);
  const int meshesForMaterials = static_cast<int>(kMaxXTotalMaterials / kMaxXMaterials);
  const struct {
    const char* name;
    std::string text;
    const char* error;  // nullptr: read
  } cases[] = {
      {"meshes at the bound", meshesAtBound, nullptr},
      {"one mesh past the bound", meshesPast, "too many meshes"},
      {"materials at the bound", ManyMaterials(meshesForMaterials, perMesh, ""), nullptr},
      {"one material past the bound", ManyMaterials(meshesForMaterials, perMesh, "") + ManyMaterials(1, 1, "").substr(17), "too many materials"},
      {"texture names at the bound", ManyMaterials(1, static_cast<int>(kMaxXTextureNames), "t.png", true), nullptr},
      {"one texture name past the bound", ManyMaterials(2, static_cast<int>(kMaxXTextureNames) / 2 + 1, "t.png", true), "too many texture names"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData mesh;
    std::string error;
    const bool read = BuildMeshFromXFile(Bytes(c.text), mesh, error);
    if (c.error == nullptr) {
      EXPECT_TRUE(read) << error;
    } else {
      EXPECT_FALSE(read);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  std::string frames = "xof 0303txt 0032\n";
  for (std::uint32_t i = 0; i < kMaxXFrames; ++i) frames += "Frame { }\n";
  MeshData mesh;
  std::string error;
  EXPECT_FALSE(BuildMeshFromXFile(Bytes(frames + "Frame { " + triangle + "}"), mesh, error));
  EXPECT_NE(error.find("too many frames"), std::string::npos) << error;
  EXPECT_TRUE(BuildMeshFromXFile(Bytes(frames.substr(0, frames.size() - 10) + "Frame { " + triangle + "}"), mesh, error)) << error;
}

// Each frame's transform is finite, but nested large scales overflow: such a mesh is refused rather than
// loaded with infinite or NaN vertices.
TEST(MeshFile, FrameProductsThatLeaveTheFloatRangeAreRefused) {
  const std::string scale = "FrameTransformMatrix { 1e30,0,0,0, 0,1e30,0,0, 0,0,1e30,0, 0,0,0,1;; }\n";
  const std::string triangle = "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; }\n";
  MeshData mesh;
  std::string error;
  EXPECT_TRUE(BuildMeshFromXFile(Bytes(NestedFrames(1, scale + triangle)), mesh, error)) << error;
  EXPECT_FALSE(BuildMeshFromXFile(Bytes("xof 0303txt 0032\nFrame {\n" + scale + "Frame {\n" + scale + triangle + "}\n}\n"), mesh, error));
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}
