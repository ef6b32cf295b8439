// The plain records that the drawing code hands to a RenderDevice: matrices, colours, material,
// light, fog, viewport, vertex layouts and the CPU image that becomes a texture.
#pragma once

#include "platform/media/image.h"
#include "platform/media/mesh_data.h"

#include <cstdint>
#include <vector>

// 4x4 matrix of 32-bit floats, row-major, for row vectors (v' = v x M, translation in the fourth
// row): the layout of the application's Matrix4. A device takes it unchanged.
struct RenderMatrix {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& At(int row, int column) { return m[row * 4 + column]; }
  float At(int row, int column) const { return m[row * 4 + column]; }
  bool operator==(const RenderMatrix&) const = default;
};

struct RenderColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
  bool operator==(const RenderColor&) const = default;
};

// 0xAARRGGBB as the drawing code writes colours, split into floats 0..1.
RenderColor ColorFromArgb(std::uint32_t argb);

struct Material {
  RenderColor diffuse;
  RenderColor ambient;
  RenderColor specular;
  RenderColor emissive;
  float power = 0.0f;  // specular exponent
  bool operator==(const Material&) const = default;
};

enum class LightType : std::uint8_t { Point = 1, Directional = 3 };

struct Light {
  LightType type = LightType::Directional;
  RenderColor diffuse;
  RenderColor specular;
  RenderColor ambient;
  float position[3] = {0, 0, 0};   // world space, point lights
  float direction[3] = {0, 0, 1};  // world space, the way the light travels
  float range = 0.0f;
  bool operator==(const Light&) const = default;
};

// Fills a material as the framework helper does: zero, then diffuse = ambient = (r, g, b, a).
Material MakeMaterial(float r, float g, float b, float a);
// Fills a light as the framework helper does: zero, the type, white diffuse with alpha 0, the position,
// the direction = the position normalised, range 1000.
Light MakeLight(LightType type, float x, float y, float z);

// Linear vertex fog in eye distance; colour as ARGB.
struct FogParams {
  std::uint32_t color = 0;
  float start = 0.0f;
  float end = 1.0f;
  float density = 1.0f;
  bool operator==(const FogParams&) const = default;
};

// Pixels from the top-left corner of the back buffer; depth range 0..1.
struct Viewport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  float minZ = 0.0f;
  float maxZ = 1.0f;
  bool operator==(const Viewport&) const = default;
};

// Vertex layouts. Sizes are fixed: buffers are byte arrays of these records.
enum class VertexFormat : std::uint8_t {
  Mesh,    // MeshVertex (the loaded mesh's vertex): position, normal, one texture coordinate
  Color,   // ColorVertex: position and ARGB colour (lines, shadows)
  Screen,  // ScreenVertex: pre-transformed pixel position, colour, texture coordinate (text, sprites)
};

struct ColorVertex {
  float x, y, z;
  std::uint32_t color;  // ARGB
};
static_assert(sizeof(ColorVertex) == 16);

// x, y in pixels from the top-left, pixel centres on whole numbers; z in 0..1; rhw unused but kept so
// the record keeps the 28 bytes the text code counts with.
struct ScreenVertex {
  float x, y, z, rhw;
  std::uint32_t color;  // ARGB
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

int VertexSize(VertexFormat format);

enum class PrimitiveType : std::uint8_t { PointList, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

// Number of vertices that primitiveCount primitives of a type use.
int VertexCountOf(PrimitiveType type, int primitiveCount);
