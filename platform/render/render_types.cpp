/*
 * Small helpers behind the render records: an ARGB word split into float channels, material and
 * light records filled with fixed defaults, and the vertex sizes and vertex counts that buffer and
 * draw code size their data with.
 */
#include "platform/render/render_types.h"

#include <cmath>

// Each byte is divided by 255; for example, 0x80FF0000 gives r = 1, g = 0, b = 0 and a = 128 / 255
// ≈ 0.502.
RenderColor ColorFromArgb(std::uint32_t argb) {
  return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
          ((argb >> 24) & 0xFF) / 255.0f};
}

// Specular, emissive and power keep their zero defaults.
Material MakeMaterial(float r, float g, float b, float a) {
  Material material;
  material.diffuse = {r, g, b, a};
  material.ambient = {r, g, b, a};
  return material;
}

Light MakeLight(LightType type, float x, float y, float z) {
  Light light;
  light.type = type;
  light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  light.position[0] = x;
  light.position[1] = y;
  light.position[2] = z;
  const float length = std::sqrt(x * x + y * y + z * z);
  // A zero position gives a zero direction rather than a division by zero.
  const float scale = length > 0.0f ? 1.0f / length : 0.0f;
  light.direction[0] = x * scale;
  light.direction[1] = y * scale;
  light.direction[2] = z * scale;
  light.range = 1000.0f;
  return light;
}

int VertexSize(VertexFormat format) {
  switch (format) {
    case VertexFormat::Mesh: return sizeof(MeshVertex);
    case VertexFormat::Color: return sizeof(ColorVertex);
    case VertexFormat::Screen: return sizeof(ScreenVertex);
  }
  // Reached only for a value outside the enum; the 0 lets callers see an unknown format.
  return 0;
}

// For example, 4 primitives of a TriangleStrip use 4 + 2 = 6 vertices, while a TriangleList uses
// 12; a zero or negative count gives 0.
int VertexCountOf(PrimitiveType type, int primitiveCount) {
  if (primitiveCount <= 0) return 0;
  switch (type) {
    case PrimitiveType::PointList: return primitiveCount;
    case PrimitiveType::LineList: return primitiveCount * 2;
    case PrimitiveType::LineStrip: return primitiveCount + 1;
    case PrimitiveType::TriangleList: return primitiveCount * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return primitiveCount + 2;
  }
  return 0;
}
