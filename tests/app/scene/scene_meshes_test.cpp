/*
 * Checks the scene's mesh tables and HUD pictures against the shipped Resources folder, using a
 * RecordingDevice that counts live device objects. The fixture creates the mesh holders from
 * g_ProgramPictures before each test and deletes them after it. The lifecycle runs in a fixed
 * order: LoadSceneMeshes, Restore on each mesh, LoadHudTextures, then Invalidate,
 * ReleaseHudTextures and Destroy. At the end the device must hold no objects. A second test shows
 * that a missing mesh or picture file is named in the error text.
 */
#include "app/scene/scene_meshes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/render/recording_device.h"
#include "tests/support/scratch_path.h"

namespace {

const std::filesystem::path kResources = std::filesystem::path(VANTOR_BIN_DIR) / "Resources";

class SceneMeshesTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateMeshHolders(g_ProgramPictures); }
  void TearDown() override { DeleteMeshHolders(); }
  RecordingDevice device;
};

TEST_F(SceneMeshesTest, TheTablesLoadRestoreAndReleaseEveryDeviceObject) {
  std::string error;
  ASSERT_TRUE(LoadSceneMeshes(kResources, error)) << error;
  for (const auto& mesh : g_Meshes) EXPECT_TRUE(mesh->file.Loaded());
  EXPECT_TRUE(g_SkyMesh->file.Loaded());
  for (auto& mesh : g_Meshes) mesh->Restore(device);
  g_SkyMesh->Restore(device);
  ASSERT_TRUE(LoadHudTextures(device, kResources, error)) << error;
  for (TextureId texture : g_HudTextures) EXPECT_TRUE(texture);
  for (const auto& mesh : g_Meshes) EXPECT_TRUE(mesh->copy.Attached());
  // The count is taken after the first picture load, so that the second load can be checked for
  // replacing the pictures rather than leaking them.
  const int live = device.LiveObjectCount();
  // Loading the pictures again replaces them rather than adding to them.
  ASSERT_TRUE(LoadHudTextures(device, kResources, error)) << error;
  EXPECT_EQ(device.LiveObjectCount(), live);
  EXPECT_TRUE(g_Meshes[kMeshWheel]->Draw(device));

  for (auto& mesh : g_Meshes) mesh->Invalidate(device);
  g_SkyMesh->Invalidate(device);
  ReleaseHudTextures(device);
  // Invalidating the meshes and releasing the pictures is enough to empty the device; Destroy
  // afterwards only unloads the file data.
  EXPECT_EQ(device.LiveObjectCount(), 0);
  for (auto& mesh : g_Meshes) mesh->Destroy(device);
  for (const auto& mesh : g_Meshes) EXPECT_FALSE(mesh->file.Loaded());
}

TEST_F(SceneMeshesTest, AMissingFileIsNamed) {
  // The test uses a scratch copy of Resources without Jet.X and Edge.png, so each loader meets
  // exactly one missing file.
  const std::filesystem::path folder = ScratchPath("scene_meshes");
  std::filesystem::remove_all(folder);
  std::filesystem::copy(kResources, folder, std::filesystem::copy_options::recursive);
  std::filesystem::remove(folder / "Jet.X");
  std::filesystem::remove(folder / "Edge.png");
  std::string error;
  EXPECT_FALSE(LoadSceneMeshes(folder, error));
  EXPECT_NE(error.find("Jet.X"), std::string::npos) << error;
  EXPECT_FALSE(LoadHudTextures(device, folder, error));
  EXPECT_NE(error.find("Edge.png"), std::string::npos) << error;
  // Even after a failed load, the release leaves no device object behind.
  ReleaseHudTextures(device);
  EXPECT_EQ(device.LiveObjectCount(), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
