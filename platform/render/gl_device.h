// RenderDevice on OpenGL 2.1 (compatibility profile, fixed function). It draws with a context of its
// own into a framebuffer object that it owns, so frames are made whether or not a window shows them
// (a minimised window keeps running its frames). Present copies the back buffer into a front texture
// that GlView shows; the context shares textures with the widgets' contexts.
//
// The adaptations to OpenGL live here, once: row-vector matrices are loaded as they are (OpenGL's
// column-major load of a row-major array is the transpose it needs), view space is mirrored in z so
// that eye space is right-handed, the projection's depth range 0..1 becomes -1..1, front faces wind
// clockwise, and pre-transformed screen vertices get the half-pixel shift between the two conventions.
#pragma once

#include "platform/render/render_device.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLFramebufferObject;
class QOpenGLFunctions_2_1;

class GlDevice : public RenderDevice {
 public:
  // Makes the context and a back buffer of the given size; null and a reason when OpenGL 2.1 with
  // framebuffer objects is not available. Needs a QGuiApplication created with
  // Qt::AA_ShareOpenGLContexts so that the front texture can be shown.
  // `samples` above 1 multisamples the back buffer, within what the context offers.
  static std::unique_ptr<GlDevice> Create(int width, int height, std::string* error, int samples = 0);
  ~GlDevice() override;

  // The texture id of the last presented frame in the shared namespace (0 before the first Present).
  unsigned FrontTexture() const;
  // Called after every Present, for the view to repaint.
  void SetPresentListener(std::function<void()> listener) { presentListener_ = std::move(listener); }
  // The largest sample count the context offers for the back buffer (0: none); the count in use.
  int MaxSamples() const { return maxSamples_; }
  int Samples() const { return samples_; }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int MaxTextureSize() const override { return maxTextureSize_; }
  int LiveObjectCount() const override { return static_cast<int>(textures_.size() + buffers_.size()); }
  bool Resize(int width, int height) override;
  bool BeginScene() override;
  void EndScene() override;
  void Present() override;
  void Clear(std::uint32_t flags, std::uint32_t argb, float depth) override;
  void SetFlag(RenderFlag flag, bool on) override;
  void SetCullMode(CullMode mode) override;
  void SetDepthFunc(CompareFunc func) override;
  void SetBlendFunc(BlendFactor source, BlendFactor destination) override;
  void SetAlphaTest(CompareFunc func, std::uint8_t reference) override;
  void SetAmbient(std::uint32_t argb) override;
  void SetFog(const FogParams& fog) override;
  void SetTransform(TransformKind kind, const RenderMatrix& matrix) override;
  void SetViewport(const Viewport& viewport) override;
  void SetMaterial(const Material& material) override;
  void SetLight(int index, const Light& light) override;
  void EnableLight(int index, bool on) override;
  TextureId CreateTexture(const Image& image) override;
  void ReleaseTexture(TextureId texture) override;
  void SetTexture(TextureId texture) override;
  void SetTextureStage(const TextureStage& stage) override;
  DeviceState SaveState() const override;
  void RestoreState(const DeviceState& state) override;
  BufferId CreateVertexBuffer(VertexFormat format, int vertexCount) override;
  BufferId CreateIndexBuffer(int indexCount) override;
  bool WriteBuffer(BufferId buffer, int offset, const void* data, int count) override;
  void ReleaseBuffer(BufferId buffer) override;
  void DrawPrimitive(PrimitiveType type, BufferId vertices, int firstVertex, int primitiveCount) override;
  void DrawIndexedPrimitive(PrimitiveType type, BufferId vertices, BufferId indices, int firstIndex,
                            int primitiveCount) override;
  void DrawPrimitiveFromMemory(PrimitiveType type, VertexFormat format, const void* vertices,
                               int primitiveCount) override;
  std::vector<std::uint32_t> ReadPixels(int x, int y, int width, int height) override;

 private:
  struct Buffer {
    unsigned name = 0;
    bool isIndex = false;
    VertexFormat format = VertexFormat::Mesh;
    int count = 0;
    std::vector<std::uint32_t> indices;  // CPU copy of an index buffer, to keep draws inside the vertices
  };

  GlDevice();
  bool Init(int width, int height, std::string* error);
  bool MakeTargets(int width, int height);
  void MakeCurrent();
  void ApplyDefaults();
  void ApplyMaterial();
  void ApplyTextureState();
  void PrepareDraw(VertexFormat format, const std::uint8_t* base);
  void FinishDraw(VertexFormat format);
  void LoadTransforms();
  bool IndicesInside(const Buffer& indices, int first, int count, int vertexCount) const;

  std::unique_ptr<QOpenGLContext> context_;
  std::unique_ptr<QOffscreenSurface> surface_;
  std::unique_ptr<QOpenGLFramebufferObject> back_;
  std::unique_ptr<QOpenGLFramebufferObject> front_;
  std::unique_ptr<QOpenGLFramebufferObject> resolve_;  // a multisampled back buffer's pixels, for reading
  int samples_ = 0;
  int maxSamples_ = 0;
  QOpenGLFunctions_2_1* gl_ = nullptr;
  std::function<void()> presentListener_;
  bool hasFogDistance_ = false;

  int width_ = 0;
  int height_ = 0;
  int maxTextureSize_ = 0;
  bool inScene_ = false;
  bool presented_ = false;

  bool flags_[static_cast<int>(RenderFlag::kCount)] = {};
  RenderMatrix transforms_[3];
  Viewport viewport_;
  Material material_;
  Light lights_[kMaxLights];
  bool lightOn_[kMaxLights] = {};
  TextureId texture_;
  TextureStage stage_;
  // States kept only so that SaveState can report them.
  CullMode cull_ = CullMode::CounterClockwise;
  CompareFunc depthFunc_ = CompareFunc::LessEqual;
  BlendFactor sourceBlend_ = BlendFactor::One;
  BlendFactor destinationBlend_ = BlendFactor::Zero;
  CompareFunc alphaFunc_ = CompareFunc::Always;
  std::uint8_t alphaReference_ = 0;
  std::uint32_t ambient_ = 0;
  FogParams fog_;

  // What OpenGL holds already, so that a draw sends only what changed: the projection, the lights
  // (their positions go through the view of the moment they are given), and the material.
  bool projectionLoaded_ = false;
  bool lightsLoaded_ = false;
  bool materialLoaded_ = false;
  Material loadedMaterial_;  // as given to OpenGL: the specular colour is zero without the specular state

  std::uint32_t nextId_ = 1;
  std::map<std::uint32_t, unsigned> textures_;  // our id -> texture name
  std::map<std::uint32_t, Buffer> buffers_;
  std::vector<std::uint8_t> scratch_;
};
