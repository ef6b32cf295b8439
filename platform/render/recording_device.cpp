/*
 * A device that draws nothing. Each call updates a DeviceState copy and appends a text line
 * through Log. Draws are kept as Draw records holding the state of the moment and, where
 * available, a copy of their vertex bytes, so checks can read what would have been drawn. Textures
 * keep their Image and buffers keep their bytes, in maps keyed by ids from one counter shared by
 * both kinds, so no two live objects share an id. Bad input gets an empty id, false, a "failed" or
 * "rejected" line, or no record at all.
 */
#include "platform/render/recording_device.h"

#include <cstring>

// Names used in log lines. kCount, or any value outside the enum, gives "?".
const char* RenderFlagName(RenderFlag flag) {
  switch (flag) {
    case RenderFlag::DepthTest: return "DepthTest";
    case RenderFlag::DepthWrite: return "DepthWrite";
    case RenderFlag::Lighting: return "Lighting";
    case RenderFlag::AlphaBlend: return "AlphaBlend";
    case RenderFlag::AlphaTest: return "AlphaTest";
    case RenderFlag::Fog: return "Fog";
    case RenderFlag::RangeFog: return "RangeFog";
    case RenderFlag::Specular: return "Specular";
    case RenderFlag::Dither: return "Dither";
    case RenderFlag::NormalizeNormals: return "NormalizeNormals";
    case RenderFlag::kCount: break;
  }
  return "?";
}

RecordingDevice::RecordingDevice(int width, int height) : width_(width), height_(height) {
  // The defaults of a freshly made device: depth test and writes on, lighting on, everything else off.
  state_.flags[static_cast<int>(RenderFlag::DepthTest)] = true;
  state_.flags[static_cast<int>(RenderFlag::DepthWrite)] = true;
  state_.flags[static_cast<int>(RenderFlag::Lighting)] = true;
  // The viewport covers the whole device with depth 0..1. Resize later changes only the size, not
  // this viewport.
  state_.viewport = {0, 0, width, height, 0.0f, 1.0f};
}

// The pointer points into the map and stays valid until that texture is released.
const Image* RecordingDevice::TextureImage(TextureId id) const {
  auto it = textures_.find(id.value);
  return it == textures_.end() ? nullptr : &it->second;
}

const RecordingDevice::Buffer* RecordingDevice::BufferAt(BufferId id) const {
  auto it = buffers_.find(id.value);
  return it == buffers_.end() ? nullptr : &it->second;
}

bool RecordingDevice::Resize(int width, int height) {
  // Rejected sizes are neither stored nor logged.
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  Log("Resize " + std::to_string(width) + " " + std::to_string(height));
  return true;
}

bool RecordingDevice::BeginScene() {
  // The line is logged before the check, so a nested BeginScene shows in the log even though it
  // returns false.
  Log("BeginScene");
  if (inScene_) return false;
  inScene_ = true;
  return true;
}

void RecordingDevice::EndScene() {
  Log("EndScene");
  // An EndScene with no open scene is logged and simply leaves inScene_ false.
  inScene_ = false;
}

void RecordingDevice::Present() {
  Log("Present");
}

void RecordingDevice::Clear(std::uint32_t flags, std::uint32_t argb, float depth) {
  char line[80];
  // The flags are printed in decimal, the colour as eight hex digits and the depth by %g: flags 3,
  // 0xFF000000 and 1.0 log "Clear 3 FF000000 1".
  std::snprintf(line, sizeof line, "Clear %u %08X %g", flags, argb, depth);
  Log(line);
}

void RecordingDevice::SetFlag(RenderFlag flag, bool on) {
  state_.flags[static_cast<int>(flag)] = on;
  Log(std::string("SetFlag ") + RenderFlagName(flag) + (on ? " 1" : " 0"));
}

void RecordingDevice::SetCullMode(CullMode mode) {
  state_.cull = mode;
  Log("SetCullMode " + std::to_string(static_cast<int>(mode)));
}

void RecordingDevice::SetDepthFunc(CompareFunc func) {
  state_.depthFunc = func;
  Log("SetDepthFunc " + std::to_string(static_cast<int>(func)));
}

void RecordingDevice::SetBlendFunc(BlendFactor source, BlendFactor destination) {
  state_.sourceBlend = source;
  state_.destinationBlend = destination;
  Log("SetBlendFunc " + std::to_string(static_cast<int>(source)) + " " +
      std::to_string(static_cast<int>(destination)));
}

void RecordingDevice::SetAlphaTest(CompareFunc func, std::uint8_t reference) {
  state_.alphaFunc = func;
  state_.alphaReference = reference;
  Log("SetAlphaTest " + std::to_string(static_cast<int>(func)) + " " + std::to_string(reference));
}

void RecordingDevice::SetAmbient(std::uint32_t argb) {
  state_.ambient = argb;
  char line[40];
  std::snprintf(line, sizeof line, "SetAmbient %08X", argb);
  Log(line);
}

void RecordingDevice::SetFog(const FogParams& fog) {
  state_.fog = fog;
  char line[80];
  std::snprintf(line, sizeof line, "SetFog %08X %g %g", fog.color, fog.start, fog.end);
  Log(line);
}

void RecordingDevice::SetTransform(TransformKind kind, const RenderMatrix& matrix) {
  // kNames follows the same order as state_.transforms, where index 0 is the world matrix that
  // RecordDraw copies.
  state_.transforms[static_cast<int>(kind)] = matrix;
  static const char* const kNames[] = {"World", "View", "Projection"};
  Log(std::string("SetTransform ") + kNames[static_cast<int>(kind)]);
}

void RecordingDevice::SetViewport(const Viewport& viewport) {
  state_.viewport = viewport;
  Log("SetViewport " + std::to_string(viewport.x) + " " + std::to_string(viewport.y) + " " +
      std::to_string(viewport.width) + " " + std::to_string(viewport.height));
}

void RecordingDevice::SetMaterial(const Material& material) {
  state_.material = material;
  Log("SetMaterial");
}

void RecordingDevice::SetLight(int index, const Light& light) {
  // Indices outside 0..kMaxLights-1 are ignored without a log line.
  if (index < 0 || index >= kMaxLights) return;
  lights_[index] = light;
  Log("SetLight " + std::to_string(index));
}

void RecordingDevice::EnableLight(int index, bool on) {
  if (index < 0 || index >= kMaxLights) return;
  lightOn_[index] = on;
  Log("EnableLight " + std::to_string(index) + (on ? " 1" : " 0"));
}

TextureId RecordingDevice::CreateTexture(const Image& image) {
  // The pixel data must be exactly width*height*4 bytes: a 4x2 image needs 32.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    Log("CreateTexture failed");
    return {};
  }
  // On failure an empty TextureId is returned. A successful id comes from the counter shared with
  // buffers.
  const TextureId id{nextId_++};
  textures_[id.value] = image;
  Log("CreateTexture " + std::to_string(image.width) + "x" + std::to_string(image.height));
  return id;
}

void RecordingDevice::ReleaseTexture(TextureId texture) {
  textures_.erase(texture.value);
  // Releasing the bound texture unbinds it, so later draws record no texture.
  if (state_.texture == texture) state_.texture = {};
  Log("ReleaseTexture");
}

void RecordingDevice::SetTexture(TextureId texture) {
  state_.texture = texture;
  Log(texture ? "SetTexture" : "SetTexture none");
}

void RecordingDevice::SetTextureStage(const TextureStage& stage) {
  state_.stage = stage;
  Log("SetTextureStage " + std::to_string(static_cast<int>(stage.op)));
}

BufferId RecordingDevice::CreateVertexBuffer(VertexFormat format, int vertexCount) {
  if (vertexCount <= 0) return {};
  const BufferId id{nextId_++};
  Buffer& buffer = buffers_[id.value];
  buffer.format = format;
  buffer.count = vertexCount;
  // A buffer starts zero-filled, at VertexSize bytes per vertex for its format.
  buffer.bytes.assign(static_cast<std::size_t>(vertexCount) * VertexSize(format), 0);
  Log("CreateVertexBuffer " + std::to_string(vertexCount));
  return id;
}

BufferId RecordingDevice::CreateIndexBuffer(int indexCount) {
  if (indexCount <= 0) return {};
  const BufferId id{nextId_++};
  Buffer& buffer = buffers_[id.value];
  buffer.isIndex = true;
  buffer.count = indexCount;
  // Each index takes four bytes, the element size WriteBuffer uses for index buffers.
  buffer.bytes.assign(static_cast<std::size_t>(indexCount) * 4, 0);
  Log("CreateIndexBuffer " + std::to_string(indexCount));
  return id;
}

bool RecordingDevice::WriteBuffer(BufferId id, int offset, const void* data, int count) {
  auto it = buffers_.find(id.value);
  // Offset and count are in elements. In a 10-element buffer, offset 8 with count 3 is refused
  // because 3 > 10 - 8; comparing against count - offset avoids adding offset and count.
  if (it == buffers_.end() || offset < 0 || count < 0 || offset > it->second.count ||
      count > it->second.count - offset) {
    return false;
  }
  const int size = it->second.isIndex ? 4 : VertexSize(it->second.format);
  // A count of 0 succeeds and copies nothing.
  if (count > 0) std::memcpy(it->second.bytes.data() + offset * size, data, static_cast<std::size_t>(count) * size);
  return true;
}

void RecordingDevice::ReleaseBuffer(BufferId buffer) {
  // Recorded draws hold their own copies of vertex bytes, so releasing or rewriting a buffer
  // leaves them unchanged.
  buffers_.erase(buffer.value);
  Log("ReleaseBuffer");
}

RecordingDevice::Draw& RecordingDevice::RecordDraw(PrimitiveType type, VertexFormat format, int primitiveCount) {
  // Texture, material, world matrix, lighting and cull are captured on their own as well as within
  // the whole state. The first vertex, buffer id and vertex bytes start empty for the caller to
  // fill. The reference lasts only until the next draw grows draws_.
  draws_.push_back({type, format, primitiveCount, state_.texture, state_.material, state_.transforms[0],
                    Flag(RenderFlag::Lighting), state_.cull, state_, 0, BufferId{}, {}});
  return draws_.back();
}

void RecordingDevice::RestoreState(const DeviceState& state) {
  // The whole state is replaced, but lights_ and lightOn_ are left as they are.
  state_ = state;
  Log("RestoreState");
}

void RecordingDevice::DrawPrimitive(PrimitiveType type, BufferId vertices, int firstVertex, int primitiveCount) {
  const Buffer* buffer = BufferAt(vertices);
  // The draw's vertex count must fit in the vertices after firstVertex: if VertexCountOf gives 6
  // for a 9-vertex buffer, firstVertex 4 is refused because only 5 remain.
  if (!buffer || buffer->isIndex || firstVertex < 0 ||
      VertexCountOf(type, primitiveCount) > buffer->count - firstVertex) {
    Log("DrawPrimitive rejected");
    return;
  }
  Draw& draw = RecordDraw(type, buffer->format, primitiveCount);
  draw.firstVertex = firstVertex;
  draw.vertices = vertices;
  const int size = VertexSize(buffer->format);
  // Only the vertices this draw uses are copied, starting at firstVertex.
  const auto begin = buffer->bytes.begin() + static_cast<std::ptrdiff_t>(firstVertex) * size;
  draw.vertexBytes.assign(begin, begin + static_cast<std::ptrdiff_t>(VertexCountOf(type, primitiveCount)) * size);
  Log("DrawPrimitive " + std::to_string(primitiveCount));
}

void RecordingDevice::DrawIndexedPrimitive(PrimitiveType type, BufferId vertices, BufferId indices, int firstIndex,
                                           int primitiveCount) {
  const Buffer* vertexBuffer = BufferAt(vertices);
  const Buffer* indexBuffer = BufferAt(indices);
  // Only the index range is checked. The record keeps the state but no vertex bytes, first vertex
  // or buffer id.
  if (!vertexBuffer || vertexBuffer->isIndex || !indexBuffer || !indexBuffer->isIndex || firstIndex < 0 ||
      VertexCountOf(type, primitiveCount) > indexBuffer->count - firstIndex) {
    Log("DrawIndexedPrimitive rejected");
    return;
  }
  RecordDraw(type, vertexBuffer->format, primitiveCount);
  Log("DrawIndexedPrimitive " + std::to_string(primitiveCount));
}

void RecordingDevice::DrawPrimitiveFromMemory(PrimitiveType type, VertexFormat format, const void* vertices,
                                              int primitiveCount) {
  // A null pointer or a non-positive count is dropped without a log line. Otherwise the caller
  // must supply VertexCountOf(type, primitiveCount) vertices of the given format.
  if (!vertices || primitiveCount <= 0) return;
  Draw& draw = RecordDraw(type, format, primitiveCount);
  const auto* bytes = static_cast<const std::uint8_t*>(vertices);
  draw.vertexBytes.assign(bytes, bytes + static_cast<std::size_t>(VertexCountOf(type, primitiveCount)) *
                                               VertexSize(format));
  Log("DrawPrimitiveFromMemory " + std::to_string(primitiveCount));
}

std::vector<std::uint32_t> RecordingDevice::ReadPixels(int x, int y, int width, int height) {
  // The line is logged before the size check, so empty reads are logged too.
  Log("ReadPixels " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
      std::to_string(height));
  if (width <= 0 || height <= 0) return {};
  // Every pixel reads as 0, with width*height entries and no limit from the device size.
  return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0);
}
