// The 3-D device that every drawing function draws through. GlDevice draws with OpenGL;
// RecordingDevice records the calls for tests that run without a display.
//
// Conventions the drawing code relies on, whatever the implementation:
// - Transforms are row-vector matrices (RenderMatrix); the projection maps view depth to 0..1 as the
//   left-handed perspective helpers build it. A device adapts depth range and handedness itself.
// - Front faces wind clockwise on screen; CullMode::CounterClockwise (the default) removes the others.
// - Colours are ARGB words; textures come from Image (RGBA rows, top row first).
// - The back buffer keeps its content after Present and can be read back (ReadPixels).
#pragma once

#include "platform/render/render_types.h"

#include <cstdint>
#include <vector>

enum class RenderFlag : std::uint8_t {
  DepthTest,
  DepthWrite,
  Lighting,
  AlphaBlend,
  AlphaTest,
  Fog,
  RangeFog,  // fog by distance from the eye rather than by depth
  Specular,
  Dither,
  NormalizeNormals,
  kCount
};

enum class CullMode : std::uint8_t { None, Clockwise, CounterClockwise };
enum class CompareFunc : std::uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class BlendFactor : std::uint8_t { Zero, One, SrcAlpha, InvSrcAlpha, SrcColor, InvSrcColor, DestAlpha, InvDestAlpha };
enum class TransformKind : std::uint8_t { World, View, Projection };

// How texture stage 0 combines texture and vertex colour (for colour and alpha alike).
enum class TextureOp : std::uint8_t { Disable, Modulate, SelectTexture, SelectDiffuse };
enum class TextureFilter : std::uint8_t { Point, Linear };
enum class TextureAddress : std::uint8_t { Wrap, Clamp };

struct TextureStage {
  TextureOp op = TextureOp::Modulate;
  TextureFilter minFilter = TextureFilter::Point;
  TextureFilter magFilter = TextureFilter::Point;
  TextureAddress addressU = TextureAddress::Wrap;
  TextureAddress addressV = TextureAddress::Wrap;
  bool operator==(const TextureStage&) const = default;
};

// Handles of device objects; 0 is "none".
struct TextureId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const TextureId&) const = default;
};
struct BufferId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const BufferId&) const = default;
};

enum ClearFlags : std::uint32_t { kClearTarget = 1, kClearDepth = 2, kClearStencil = 4 };

inline constexpr int kMaxLights = 8;

// Every render state a drawing pass may change, taken as a whole so that a pass (text, sprites) can
// leave the device as it found it. Lights are not part of it: no such pass touches them.
struct DeviceState {
  bool flags[static_cast<int>(RenderFlag::kCount)] = {};
  CullMode cull = CullMode::CounterClockwise;
  CompareFunc depthFunc = CompareFunc::LessEqual;
  BlendFactor sourceBlend = BlendFactor::One;
  BlendFactor destinationBlend = BlendFactor::Zero;
  CompareFunc alphaFunc = CompareFunc::Always;
  std::uint8_t alphaReference = 0;
  std::uint32_t ambient = 0;
  FogParams fog;
  RenderMatrix transforms[3];
  Viewport viewport;
  Material material;
  TextureId texture;
  TextureStage stage;
  bool operator==(const DeviceState&) const = default;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // Back-buffer size in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Largest texture side the device takes.
  virtual int MaxTextureSize() const = 0;
  // Textures and buffers made and not yet released; 0 once the drawing code has cleaned up.
  virtual int LiveObjectCount() const = 0;
  // Gives the back buffer a new size (a reset); device objects stay valid.
  virtual bool Resize(int width, int height) = 0;

  virtual bool BeginScene() = 0;
  virtual void EndScene() = 0;
  // Shows the back buffer; its content stays.
  virtual void Present() = 0;
  // Clears the current viewport.
  virtual void Clear(std::uint32_t flags, std::uint32_t argb, float depth) = 0;

  virtual void SetFlag(RenderFlag flag, bool on) = 0;
  virtual void SetCullMode(CullMode mode) = 0;
  virtual void SetDepthFunc(CompareFunc func) = 0;
  virtual void SetBlendFunc(BlendFactor source, BlendFactor destination) = 0;
  virtual void SetAlphaTest(CompareFunc func, std::uint8_t reference) = 0;
  virtual void SetAmbient(std::uint32_t argb) = 0;
  virtual void SetFog(const FogParams& fog) = 0;
  virtual void SetTransform(TransformKind kind, const RenderMatrix& matrix) = 0;
  virtual void SetViewport(const Viewport& viewport) = 0;
  virtual void SetMaterial(const Material& material) = 0;
  virtual void SetLight(int index, const Light& light) = 0;
  virtual void EnableLight(int index, bool on) = 0;

  // Textures: made from a CPU image; a failed upload gives the none handle.
  virtual TextureId CreateTexture(const Image& image) = 0;
  virtual void ReleaseTexture(TextureId texture) = 0;
  virtual void SetTexture(TextureId texture) = 0;  // stage 0; none draws untextured
  virtual void SetTextureStage(const TextureStage& stage) = 0;

  // The current render state, and setting all of it back at once.
  virtual DeviceState SaveState() const = 0;
  virtual void RestoreState(const DeviceState& state) = 0;

  // Vertex buffers hold records of one VertexFormat; index buffers hold 32-bit indices.
  virtual BufferId CreateVertexBuffer(VertexFormat format, int vertexCount) = 0;
  virtual BufferId CreateIndexBuffer(int indexCount) = 0;
  // Writes count records (vertices or indices) at a record offset; false when out of range.
  virtual bool WriteBuffer(BufferId buffer, int offset, const void* data, int count) = 0;
  virtual void ReleaseBuffer(BufferId buffer) = 0;

  virtual void DrawPrimitive(PrimitiveType type, BufferId vertices, int firstVertex, int primitiveCount) = 0;
  virtual void DrawIndexedPrimitive(PrimitiveType type, BufferId vertices, BufferId indices, int firstIndex,
                                    int primitiveCount) = 0;
  // Draws vertices from memory, as the line and text code do for a few vertices at a time.
  virtual void DrawPrimitiveFromMemory(PrimitiveType type, VertexFormat format, const void* vertices,
                                       int primitiveCount) = 0;

  // Reads a rectangle of the back buffer, rows top-down, as ARGB words.
  virtual std::vector<std::uint32_t> ReadPixels(int x, int y, int width, int height) = 0;
};
