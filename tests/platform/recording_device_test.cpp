/*
 * Checks that RecordingDevice refuses buffer writes, draws and textures that do not fit what was
 * created. It also checks that only draws that pass are recorded, each with the state set before
 * it. The render-type helpers are checked for the lights, colours and vertex counts the drawing
 * code relies on.
 */
#include "platform/render/recording_device.h"

#include <gtest/gtest.h>

TEST(RecordingDevice, RejectsOutOfRangeBuffersAndImages) {
  RecordingDevice device;
  const BufferId vertices = device.CreateVertexBuffer(VertexFormat::Color, 4);
  const BufferId indices = device.CreateIndexBuffer(6);
  ColorVertex quad[4] = {};
  const std::uint32_t six[6] = {0, 1, 2, 0, 2, 3};
  EXPECT_TRUE(device.WriteBuffer(vertices, 0, quad, 4));
  // Offset 1 plus 4 vertices runs past the 4-vertex buffer, so the write is refused, as is any
  // negative offset.
  EXPECT_FALSE(device.WriteBuffer(vertices, 1, quad, 4));
  EXPECT_FALSE(device.WriteBuffer(vertices, -1, quad, 1));
  EXPECT_TRUE(device.WriteBuffer(indices, 0, six, 6));
  EXPECT_FALSE(device.WriteBuffer(BufferId{999}, 0, six, 1));
  // A buffer of zero vertices gives an id that tests false.
  EXPECT_FALSE(device.CreateVertexBuffer(VertexFormat::Mesh, 0));

  device.DrawIndexedPrimitive(PrimitiveType::TriangleList, vertices, indices, 0, 2);
  // Two triangles from index 3 need indices 3 to 8, past the six written, so this draw is dropped.
  device.DrawIndexedPrimitive(PrimitiveType::TriangleList, vertices, indices, 3, 2);  // past the indices
  // A strip of 3 triangles needs 3 + 2 = 5 vertices, one more than the buffer holds.
  device.DrawPrimitive(PrimitiveType::TriangleStrip, vertices, 0, 3);                 // needs 5 vertices
  // Of the three draws only the first passed, so it is the only one recorded.
  ASSERT_EQ(device.Draws().size(), 1u);
  EXPECT_EQ(device.Draws()[0].primitiveCount, 2);

  Image bad;
  bad.width = 2;
  bad.height = 2;
  // A 2x2 RGBA image needs 2 * 2 * 4 = 16 bytes, so 15 is refused.
  bad.rgba.resize(15);
  EXPECT_FALSE(device.CreateTexture(bad));
  bad.rgba.resize(16);
  const TextureId texture = device.CreateTexture(bad);
  EXPECT_TRUE(texture);
  // Two buffers and one texture are live, and releasing each of them brings the count back to
  // zero.
  EXPECT_EQ(device.LiveObjectCount(), 3);
  device.ReleaseTexture(texture);
  device.ReleaseBuffer(vertices);
  device.ReleaseBuffer(indices);
  EXPECT_EQ(device.LiveObjectCount(), 0);
}

TEST(RecordingDevice, KeepsStateForTheDrawsThatFollow) {
  RecordingDevice device;
  // Each recorded draw keeps a copy of the flags, cull mode and material set before it.
  device.SetFlag(RenderFlag::Lighting, false);
  device.SetCullMode(CullMode::None);
  device.SetMaterial(MakeMaterial(1.0f, 0.0f, 0.0f, 1.0f));
  ColorVertex line[2] = {};
  device.DrawPrimitiveFromMemory(PrimitiveType::LineList, VertexFormat::Color, line, 1);
  ASSERT_EQ(device.Draws().size(), 1u);
  EXPECT_FALSE(device.Draws()[0].lighting);
  EXPECT_EQ(device.Draws()[0].cull, CullMode::None);
  EXPECT_EQ(device.Draws()[0].material.ambient, (RenderColor{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(device.Calls().back(), "DrawPrimitiveFromMemory 1");
}

TEST(RenderTypes, HelpersFillAsTheDrawingCodeExpects) {
  const Light light = MakeLight(LightType::Directional, 0.0f, -1.0f, -0.5f);
  // The direction (0, -1, -0.5) has length sqrt(1.25) ≈ 1.118, so it is normalised to -1 / 1.118 ≈
  // -0.894427 and -0.5 / 1.118 ≈ -0.447214.
  EXPECT_NEAR(light.direction[1], -0.894427f, 1e-5f);
  EXPECT_NEAR(light.direction[2], -0.447214f, 1e-5f);
  EXPECT_EQ(light.diffuse, (RenderColor{1.0f, 1.0f, 1.0f, 0.0f}));
  EXPECT_EQ(light.range, 1000.0f);
  // Alpha 0x80 becomes 128 / 255 and the red byte 0xFF becomes 1.
  EXPECT_EQ(ColorFromArgb(0x80FF0000), (RenderColor{1.0f, 0.0f, 0.0f, 128.0f / 255.0f}));
  const struct {
    PrimitiveType type;
    int primitives;
    int vertices;
  } counts[] = {{PrimitiveType::LineList, 3, 6}, {PrimitiveType::TriangleFan, 4, 6},
                {PrimitiveType::TriangleList, 2, 6}, {PrimitiveType::LineStrip, 1, 2},
                {PrimitiveType::TriangleStrip, 0, 0}};
  for (const auto& c : counts) EXPECT_EQ(VertexCountOf(c.type, c.primitives), c.vertices);
}
