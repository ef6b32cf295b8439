/*
 * Checks DeviceMesh against a RecordingDevice, which records each draw with its primitive count,
 * material and texture and counts the device objects still alive. Attach must succeed before Draw
 * can issue anything. Draw picks subsets by the opaque and transparent pass flags. Detach must
 * leave the device with no live objects.
 */
#include "platform/render/device_mesh.h"

#include "platform/render/recording_device.h"

#include <gtest/gtest.h>

namespace {

// Two triangles, each its own subset and material.
MeshData TwoSubsets(float firstAlpha, float secondAlpha) {
  MeshData data;
  data.vertices.resize(4);
  data.indices = {0, 1, 2, 0, 2, 3};
  MeshMaterial first, second;
  // Red marks the first material and green the second, so the red (1 or 0) of a drawn material
  // tells which subset was drawn.
  first.diffuse = {1, 0, 0, firstAlpha};
  second.diffuse = {0, 1, 0, secondAlpha};
  data.materials = {first, second};
  data.subsets = {{0, 0, 1}, {1, 1, 1}};
  return data;
}

}  // namespace

TEST(DeviceMesh, PassesSplitSubsetsByDiffuseAlpha) {
  // In "both passes" the first subset has alpha 0.5 and the second 1, so the opaque pass draws the
  // second (red 0) before the transparent pass draws the first (red 1).
  const struct {
    const char* name;
    float firstAlpha, secondAlpha;
    bool opaque, transparent, useMaterials;
    std::vector<float> drawnReds;  // the red of each drawn subset's material, in draw order
  } cases[] = {
      {"opaque pass takes alpha 1", 1.0f, 0.5f, true, false, true, {1.0f}},
      {"transparent pass takes alpha below 1", 1.0f, 0.5f, false, true, true, {0.0f}},
      {"both passes: opaque first", 0.5f, 1.0f, true, true, true, {0.0f, 1.0f}},
      {"without materials every subset, opaque pass only", 0.5f, 0.5f, true, true, false, {0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingDevice device;
    const MeshData data = TwoSubsets(c.firstAlpha, c.secondAlpha);
    DeviceMesh mesh;
    ASSERT_TRUE(mesh.Attach(device, data));
    ASSERT_TRUE(mesh.Draw(device, data, c.opaque, c.transparent, c.useMaterials));
    ASSERT_EQ(device.Draws().size(), c.drawnReds.size());
    for (std::size_t i = 0; i < c.drawnReds.size(); ++i) {
      EXPECT_EQ(device.Draws()[i].primitiveCount, 1);
      // Without materials the colours go unchecked; drawnReds only fixes the expected count of two
      // draws.
      if (c.useMaterials) {
        EXPECT_EQ(device.Draws()[i].material.diffuse.r, c.drawnReds[i]);
      }
    }
    mesh.Detach(device);
    EXPECT_EQ(device.LiveObjectCount(), 0);
  }
}

// An empty MeshData fails to attach, and then Draw returns false and records nothing, even when
// handed valid data.
TEST(DeviceMesh, NothingToDrawWithoutDeviceCopy) {
  RecordingDevice device;
  DeviceMesh mesh;
  const MeshData empty;
  EXPECT_FALSE(mesh.Attach(device, empty));
  EXPECT_FALSE(mesh.Draw(device, TwoSubsets(1, 1), true, true));
  EXPECT_TRUE(device.Draws().empty());
}

TEST(DeviceMesh, UploadsEachMaterialTextureAndDrawsSubsetsWithThem) {
  RecordingDevice device;
  MeshData data = TwoSubsets(1, 1);
  Image image;
  image.width = 1;
  image.height = 1;
  image.rgba = {1, 2, 3, 4};
  data.materials[1].texture = std::make_shared<const Image>(image);
  DeviceMesh mesh;
  ASSERT_TRUE(mesh.Attach(device, data));
  // Only material 1 has a texture, so one texture is uploaded and subset 0 is drawn with none.
  EXPECT_EQ(device.LiveTextures(), 1);
  mesh.Draw(device, data, true, false);
  ASSERT_EQ(device.Draws().size(), 2u);
  EXPECT_FALSE(device.Draws()[0].texture);
  ASSERT_TRUE(device.Draws()[1].texture);
  EXPECT_EQ(device.TextureImage(device.Draws()[1].texture)->rgba, image.rgba);
}
