// A RenderDevice that draws nothing: it keeps the state it is given, the device objects it makes
// and a log of every call, so that drawing code can be tested without a display.
#pragma once

#include "platform/render/render_device.h"

#include <map>
#include <string>
#include <vector>

class RecordingDevice : public RenderDevice {
 public:
  // One record per draw call, appended by RecordDraw in call order. The state field holds the full
  // render state at that moment. The last three fields are filled only by the calls their comments
  // name.
  struct Draw {
    PrimitiveType type;
    VertexFormat format;
    int primitiveCount;
    TextureId texture;
    Material material;
    RenderMatrix world;
    bool lighting;
    CullMode cull;
    DeviceState state;  // the whole render state at the draw
    int firstVertex;    // DrawPrimitive: the first vertex drawn from the buffer
    BufferId vertices;  // DrawPrimitive: the buffer drawn from
    std::vector<std::uint8_t> vertexBytes;  // DrawPrimitive, DrawPrimitiveFromMemory: the vertices drawn, copied
  };
  // The recorded form of a device buffer, kept in buffers_ under its handle's value and read back
  // through BufferAt.
  struct Buffer {
    bool isIndex = false;
    VertexFormat format = VertexFormat::Mesh;
    int count = 0;
    std::vector<std::uint8_t> bytes;
  };

  // The defaults give a 640x480 back buffer, which Width and Height report.
  RecordingDevice(int width = 640, int height = 480);

  // The log: one line per call, the call's name and its main arguments ("SetFlag Lighting 1").
  const std::vector<std::string>& Calls() const { return calls_; }
  // Clears only the log, keeping Draws() and the device state, so a test can drop its setup calls
  // and check only what follows.
  void ClearCalls() { calls_.clear(); }
  const std::vector<Draw>& Draws() const { return draws_; }

  // These getters read the recorded state directly. Flag and Transform index arrays by the enum's
  // value.
  bool Flag(RenderFlag flag) const { return state_.flags[static_cast<int>(flag)]; }
  CullMode Cull() const { return state_.cull; }
  const RenderMatrix& Transform(TransformKind kind) const { return state_.transforms[static_cast<int>(kind)]; }
  // The index must lie in 0..kMaxLights-1. Lights are kept outside state_ because DeviceState
  // leaves them out, so SaveState and RestoreState do not carry them.
  const Light& LightAt(int index) const { return lights_[index]; }
  bool LightEnabled(int index) const { return lightOn_[index]; }
  const DeviceState& State() const { return state_; }
  // Counts of the textures and buffers still in their maps. Their sum is LiveObjectCount, which
  // the drawing code expects to reach 0 after cleanup.
  int LiveTextures() const { return static_cast<int>(textures_.size()); }
  int LiveBuffers() const { return static_cast<int>(buffers_.size()); }
  const Image* TextureImage(TextureId id) const;
  const Buffer* BufferAt(BufferId id) const;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // A fixed limit, whatever the size of the back buffer.
  int MaxTextureSize() const override { return 4096; }
  int LiveObjectCount() const override { return LiveTextures() + LiveBuffers(); }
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
  // Returns a copy of state_, which a pass can later hand to RestoreState to put every render
  // state back at once.
  DeviceState SaveState() const override { return state_; }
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
  void Log(std::string line) { calls_.push_back(std::move(line)); }
  // Appends a Draw holding the fields that every draw call shares, then returns it so the calling
  // draw method can fill in its own fields. The reference stays valid only until the next push to
  // draws_.
  Draw& RecordDraw(PrimitiveType type, VertexFormat format, int primitiveCount);

  int width_;
  int height_;
  bool inScene_ = false;
  DeviceState state_;
  Light lights_[kMaxLights];
  bool lightOn_[kMaxLights] = {};
  // Starts at 1 because a handle value of 0 means none.
  std::uint32_t nextId_ = 1;
  // Keyed by the handle's value.
  std::map<std::uint32_t, Image> textures_;
  std::map<std::uint32_t, Buffer> buffers_;
  std::vector<std::string> calls_;
  std::vector<Draw> draws_;
};

const char* RenderFlagName(RenderFlag flag);
