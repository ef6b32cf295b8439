// The generated files through the program's own mesh and image loaders, from the folder the build wrote.
#include "assets/resource_names.h"
#include "tests/assets/x_file_names.h"
#include "platform/media/image_loader.h"
#include "platform/media/mesh_file.h"
#include "tests/assets/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(MeshLoader, LoadsEveryGeneratedMeshWithItsTextures) {
  const std::filesystem::path folder = std::filesystem::path(VANTOR_BIN_DIR) / "Resources";
  for (const std::string& name : XFileNames()) {
    SCOPED_TRACE(name);
    CMeshFile mesh("CD3DFile_Mesh", g_ProgramPictures);
    std::string error;
    ASSERT_TRUE(mesh.Load(folder, name, error)) << error;
    EXPECT_TRUE(mesh.Warnings().empty()) << mesh.Warnings().front();
    const assets_test::XMesh written = assets_test::ReadGeneratedMesh(name);
    const MeshData& data = mesh.Data();
    EXPECT_TRUE(data.hasNormals);
    EXPECT_TRUE(data.hasTexCoords);
    EXPECT_EQ(data.TriangleCount(), written.FaceCount());
    // Each position has one normal in our files, so the loader needs no extra vertices.
    EXPECT_EQ(data.vertices.size(), written.VertexCount());
    ASSERT_EQ(data.materials.size(), written.materials.size());
    for (std::size_t m = 0; m < data.materials.size(); ++m) {
      EXPECT_EQ(data.materials[m].textureFile, written.materials[m].texture);
      EXPECT_EQ(data.materials[m].texture != nullptr, !written.materials[m].texture.empty()) << "material " << m;
      for (int c = 0; c < 3; ++c) EXPECT_EQ(data.materials[m].emissive[c], written.materials[m].emissive[c]);
    }
  }
}

// The HUD, the splash, the icon and every texture read back as the pixels that were written.
TEST(MeshLoader, EveryPictureLoadsThroughTheImageLoader) {
  const std::filesystem::path folder = std::filesystem::path(VANTOR_BIN_DIR) / "Resources";
  int pictures = 0;
  for (const auto& f : assets_test::Generated()) {
    if (!assets_test::EndsWith(f.name, ".png")) continue;
    SCOPED_TRACE(f.name);
    ++pictures;
    Image image;
    std::string error;
    ASSERT_TRUE(LoadImageFile(folder / f.name, image, error)) << error;
    const auto expected = assets_test::DecodePng(f.bytes);
    ASSERT_TRUE(expected);
    EXPECT_EQ(image.width, expected->width);
    EXPECT_EQ(image.height, expected->height);
    EXPECT_TRUE(image.rgba == expected->rgba);
  }
  EXPECT_GT(pictures, 50);
}

}  // namespace
