/*
 * Implements the render device on an OpenGL 2.1 compatibility context that draws offscreen. A
 * framebuffer object with depth is the back buffer, and it may be multisampled. Present blits it
 * into a single-sample front buffer whose texture the window's view shows. Each setter calls
 * MakeCurrent first, then stores its value for SaveState and RestoreState and passes it to
 * fixed-function GL. Transforms, lights, materials and texture-stage settings are kept on the CPU
 * side and loaded lazily by the draw calls, which go through PrepareDraw and FinishDraw. Textures
 * and buffers are handed out as ids from one shared counter and mapped to GL names.
 */
#include "platform/render/gl_device.h"

#include "platform/render/render_matrix.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>

#include <algorithm>
#include <cstring>

namespace {

// NV_fog_distance: fog by the distance from the eye instead of by depth.
constexpr GLenum kFogDistanceMode = 0x855A;
constexpr GLenum kEyeRadial = 0x855B;
constexpr GLenum kEyePlaneAbsolute = 0x855C;

// Eye space is right-handed in OpenGL: the view transform is followed by a mirror in z, and the
// projection starts with the same mirror, so clip coordinates are those the drawing code meant.
Matrix4 MirrorZ() { return Matrix4().Scale(Vector3(1.0f, 1.0f, -1.0f)); }

// The projection maps depth to 0..1; OpenGL clips -1..1: z' = 2z - w.
Matrix4 DepthRangeFix() {
  // With row vectors this gives z' = 2z - w, so z 0 and w 1 become -1, and z 1 and w 1 become 1.
  Matrix4 m;
  m.m33 = 2.0f;
  m.m43 = -1.0f;
  return m;
}

GLenum GlCompare(CompareFunc func) {
  switch (func) {
    case CompareFunc::Never: return GL_NEVER;
    case CompareFunc::Less: return GL_LESS;
    case CompareFunc::Equal: return GL_EQUAL;
    case CompareFunc::LessEqual: return GL_LEQUAL;
    case CompareFunc::Greater: return GL_GREATER;
    case CompareFunc::NotEqual: return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual: return GL_GEQUAL;
    case CompareFunc::Always: return GL_ALWAYS;
  }
  // Values outside the enum fall back to the device's default depth test.
  return GL_LEQUAL;
}

GLenum GlBlend(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DestAlpha: return GL_DST_ALPHA;
    case BlendFactor::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
  }
  return GL_ONE;
}

GLenum GlPrimitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

void ToFloats(const RenderColor& c, GLfloat out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// ARGB words are stored B, G, R, A in memory; OpenGL 2.1 reads colours R, G, B, A.
std::uint32_t ArgbToRgbaBytes(std::uint32_t argb) {
  // 0x80FF0000 (half-transparent red) becomes 0x800000FF, which is stored in little-endian memory
  // as the bytes FF 00 00 80, that is R, G, B, A.
  const std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return r | (g << 8) | (b << 16) | (a << 24);
}

// Copies vertices, turning the colour field of Color and Screen records into OpenGL's byte order.
void ConvertVertices(VertexFormat format, const void* source, int count, std::uint8_t* out) {
  const int size = VertexSize(format);
  // Mesh records are copied unchanged because they carry no colour.
  std::memcpy(out, source, static_cast<std::size_t>(count) * size);
  if (format == VertexFormat::Mesh) return;
  // These offsets match the colour pointers that PrepareDraw sets for the same formats.
  const int colourOffset = format == VertexFormat::Color ? 12 : 16;
  for (int i = 0; i < count; ++i) {
    std::uint32_t colour;
    std::memcpy(&colour, out + i * size + colourOffset, 4);
    colour = ArgbToRgbaBytes(colour);
    std::memcpy(out + i * size + colourOffset, &colour, 4);
  }
}

}  // namespace

GlDevice::GlDevice() = default;

GlDevice::~GlDevice() {
  // A device whose Init failed part-way may have a context that was never created, no surface, no
  // functions and no back buffer: only what was made is released, with the context current.
  if (!context_ || !context_->isValid() || !surface_ || !context_->makeCurrent(surface_.get())) return;
  // gl_ can be null if Init stopped before the functions were resolved.
  if (gl_ != nullptr) {
    for (auto& [id, name] : textures_) gl_->glDeleteTextures(1, &name);
    for (auto& [id, buffer] : buffers_) gl_->glDeleteBuffers(1, &buffer.name);
  }
  // The framebuffer objects are reset while the context is current, because they hold GL objects
  // of this context.
  resolve_.reset();
  back_.reset();
  front_.reset();
  context_->doneCurrent();
}

std::unique_ptr<GlDevice> GlDevice::Create(int width, int height, std::string* error, int samples) {
  std::unique_ptr<GlDevice> device(new GlDevice);
  // Counts of 0 and 1 both mean no multisampling. Init later lowers the count to the hardware
  // maximum.
  device->samples_ = samples > 1 ? samples : 0;
  std::string reason;
  if (!device->Init(width, height, &reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  return device;
}

bool GlDevice::Init(int width, int height, std::string* error) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  context_ = std::make_unique<QOpenGLContext>();
  context_->setFormat(format);
  // Shared with the global share context (see PrepareGraphicsApplication), so the view's own
  // context can sample this device's front texture.
  context_->setShareContext(QOpenGLContext::globalShareContext());
  if (!context_->create()) {
    *error = "no OpenGL context";
    return false;
  }
  surface_ = std::make_unique<QOffscreenSurface>();
  // The offscreen surface takes the format the context really got, which may differ from the one
  // asked for, so that makeCurrent can succeed.
  surface_->setFormat(context_->format());
  surface_->create();
  if (!context_->makeCurrent(surface_.get())) {
    *error = "the OpenGL context cannot be made current";
    return false;
  }
  gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context_.get());
  if (!gl_ || !gl_->initializeOpenGLFunctions()) {
    *error = "OpenGL 2.1 is not available";
    return false;
  }
  if (!QOpenGLFramebufferObject::hasOpenGLFramebufferObjects() ||
      !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit()) {
    *error = "framebuffer objects are not available";
    return false;
  }
  // Without this extension the RangeFog flag is stored but changes nothing.
  hasFogDistance_ = context_->hasExtension("GL_NV_fog_distance");
  GLint maxSize = 0;
  gl_->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  maxTextureSize_ = maxSize;
  GLint maxSamples = 0;
  gl_->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  // A hardware answer of 1 or less is stored as 0, the value that means no multisampling.
  maxSamples_ = maxSamples > 1 ? maxSamples : 0;
  if (samples_ > maxSamples_) samples_ = maxSamples_;
  if (!MakeTargets(width, height)) {
    *error = "the back buffer cannot be made";
    return false;
  }
  // The defaults are applied only once the back buffer is bound, so they reach a complete device.
  ApplyDefaults();
  return true;
}

bool GlDevice::MakeTargets(int width, int height) {
  // Sizes outside 1..16384 are refused before any GL object is made.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  QOpenGLFramebufferObjectFormat backFormat;
  backFormat.setAttachment(QOpenGLFramebufferObject::Depth);
  backFormat.setInternalTextureFormat(GL_RGBA8);
  backFormat.setSamples(samples_);
  auto back = std::make_unique<QOpenGLFramebufferObject>(width, height, backFormat);
  QOpenGLFramebufferObjectFormat frontFormat;
  frontFormat.setInternalTextureFormat(GL_RGBA8);
  auto front = std::make_unique<QOpenGLFramebufferObject>(width, height, frontFormat);
  std::unique_ptr<QOpenGLFramebufferObject> resolve;
  if (samples_ > 0) resolve = std::make_unique<QOpenGLFramebufferObject>(width, height, frontFormat);
  // New targets replace the old ones only when every one of them is valid. On failure the previous
  // targets and size stay as they were.
  if (!back->isValid() || !front->isValid() || (resolve && !resolve->isValid())) return false;
  back_ = std::move(back);
  front_ = std::move(front);
  resolve_ = std::move(resolve);
  width_ = width;
  height_ = height;
  // The new front buffer holds no frame, so FrontTexture returns 0 until the next Present.
  presented_ = false;
  // Viewport y counts from the top, so the full-size viewport is reset and mapped into the new
  // height.
  back_->bind();
  viewport_ = {0, 0, width, height, 0.0f, 1.0f};
  SetViewport(viewport_);
  return true;
}

void GlDevice::MakeCurrent() {
  // The view's context is current while it paints; every call of ours brings our own back.
  if (QOpenGLContext::currentContext() != context_.get()) {
    context_->makeCurrent(surface_.get());
    // Qt's context switch does not restore this device's framebuffer binding, so the back buffer
    // is bound again.
    back_->bind();
  }
}

void GlDevice::ApplyDefaults() {
  // The start state of the device the drawing code was written for.
  gl_->glFrontFace(GL_CW);
  gl_->glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  gl_->glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  gl_->glShadeModel(GL_SMOOTH);
  gl_->glDisable(GL_COLOR_MATERIAL);
  gl_->glHint(GL_FOG_HINT, GL_NICEST);
  gl_->glFogi(GL_FOG_MODE, GL_LINEAR);
  SetFlag(RenderFlag::DepthTest, true);
  SetFlag(RenderFlag::DepthWrite, true);
  SetFlag(RenderFlag::Lighting, true);
  SetFlag(RenderFlag::AlphaBlend, false);
  SetFlag(RenderFlag::AlphaTest, false);
  SetFlag(RenderFlag::Fog, false);
  SetFlag(RenderFlag::RangeFog, false);
  SetFlag(RenderFlag::Specular, false);
  SetFlag(RenderFlag::Dither, false);
  SetFlag(RenderFlag::NormalizeNormals, false);
  SetCullMode(CullMode::CounterClockwise);
  SetDepthFunc(CompareFunc::LessEqual);
  SetBlendFunc(BlendFactor::One, BlendFactor::Zero);
  SetAlphaTest(CompareFunc::Always, 0);
  SetAmbient(0);
  SetMaterial(Material{});
  for (int i = 0; i < kMaxLights; ++i) EnableLight(i, false);
}

// 0 tells the view that no frame exists yet, either after creation or after a resize.
unsigned GlDevice::FrontTexture() const { return presented_ && front_ ? front_->texture() : 0; }

bool GlDevice::Resize(int width, int height) {
  MakeCurrent();
  return MakeTargets(width, height);
}

bool GlDevice::BeginScene() {
  MakeCurrent();
  // Scenes do not nest: a second BeginScene without an EndScene returns false.
  if (inScene_) return false;
  inScene_ = true;
  return true;
}

void GlDevice::EndScene() { inScene_ = false; }

void GlDevice::Present() {
  MakeCurrent();
  // When the back buffer is multisampled, the blit also resolves its samples into the
  // single-sample front buffer.
  QOpenGLFramebufferObject::blitFramebuffer(front_.get(), back_.get(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The blit may leave another framebuffer bound, so the back buffer is bound again for the next
  // draws.
  back_->bind();
  // The flush submits the blit before the listener asks the view, which uses a different context,
  // to repaint.
  gl_->glFlush();
  presented_ = true;
  if (presentListener_) presentListener_();
}

void GlDevice::Clear(std::uint32_t flags, std::uint32_t argb, float depth) {
  MakeCurrent();
  // A clear covers the current viewport only and ignores the write masks.
  gl_->glEnable(GL_SCISSOR_TEST);
  // The scissor uses the same flip as the viewport. With height_ 600 and a viewport at y 100 with
  // height 200, it starts at y 300 from the bottom.
  gl_->glScissor(viewport_.x, height_ - viewport_.y - viewport_.height, viewport_.width, viewport_.height);
  GLbitfield mask = 0;
  if (flags & kClearTarget) {
    const RenderColor c = ColorFromArgb(argb);
    gl_->glClearColor(c.r, c.g, c.b, c.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & kClearDepth) {
    gl_->glClearDepth(depth);
    // glClear respects the depth write mask, so the mask is opened here and then put back from the
    // DepthWrite flag.
    gl_->glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  gl_->glClear(mask);
  gl_->glDepthMask(flags_[static_cast<int>(RenderFlag::DepthWrite)] ? GL_TRUE : GL_FALSE);
  gl_->glDisable(GL_SCISSOR_TEST);
}

void GlDevice::SetFlag(RenderFlag flag, bool on) {
  MakeCurrent();
  // The flag is stored even when it maps to no GL capability, so SaveState and RestoreState still
  // carry it.
  flags_[static_cast<int>(flag)] = on;
  auto enable = [&](GLenum cap) { on ? gl_->glEnable(cap) : gl_->glDisable(cap); };
  switch (flag) {
    case RenderFlag::DepthTest: enable(GL_DEPTH_TEST); break;
    case RenderFlag::DepthWrite: gl_->glDepthMask(on ? GL_TRUE : GL_FALSE); break;
    case RenderFlag::Lighting: enable(GL_LIGHTING); break;
    case RenderFlag::AlphaBlend: enable(GL_BLEND); break;
    case RenderFlag::AlphaTest: enable(GL_ALPHA_TEST); break;
    case RenderFlag::Fog: enable(GL_FOG); break;
    case RenderFlag::RangeFog:
      if (hasFogDistance_) gl_->glFogi(kFogDistanceMode, on ? kEyeRadial : kEyePlaneAbsolute);
      break;
    // Specular has no GL switch. It is applied by loading the material again, with its specular
    // colour zeroed when the flag is off.
    case RenderFlag::Specular: ApplyMaterial(); break;
    case RenderFlag::Dither: enable(GL_DITHER); break;
    case RenderFlag::NormalizeNormals: enable(GL_NORMALIZE); break;
    case RenderFlag::kCount: break;
  }
}

void GlDevice::SetCullMode(CullMode mode) {
  MakeCurrent();
  cull_ = mode;
  // Front faces wind clockwise (glFrontFace(GL_CW)): culling counter-clockwise faces culls the backs.
  switch (mode) {
    case CullMode::None: gl_->glDisable(GL_CULL_FACE); break;
    case CullMode::CounterClockwise:
      gl_->glEnable(GL_CULL_FACE);
      gl_->glCullFace(GL_BACK);
      break;
    case CullMode::Clockwise:
      gl_->glEnable(GL_CULL_FACE);
      gl_->glCullFace(GL_FRONT);
      break;
  }
}

void GlDevice::SetDepthFunc(CompareFunc func) {
  MakeCurrent();
  depthFunc_ = func;
  gl_->glDepthFunc(GlCompare(func));
}

void GlDevice::SetBlendFunc(BlendFactor source, BlendFactor destination) {
  MakeCurrent();
  sourceBlend_ = source;
  destinationBlend_ = destination;
  gl_->glBlendFunc(GlBlend(source), GlBlend(destination));
}

void GlDevice::SetAlphaTest(CompareFunc func, std::uint8_t reference) {
  MakeCurrent();
  alphaFunc_ = func;
  alphaReference_ = reference;
  // The byte reference is scaled to 0..1, so 128 becomes about 0.502.
  gl_->glAlphaFunc(GlCompare(func), reference / 255.0f);
}

void GlDevice::SetAmbient(std::uint32_t argb) {
  MakeCurrent();
  ambient_ = argb;
  GLfloat colour[4];
  ToFloats(ColorFromArgb(argb), colour);
  gl_->glLightModelfv(GL_LIGHT_MODEL_AMBIENT, colour);
}

void GlDevice::SetFog(const FogParams& fog) {
  MakeCurrent();
  fog_ = fog;
  GLfloat colour[4];
  ToFloats(ColorFromArgb(fog.color), colour);
  gl_->glFogfv(GL_FOG_COLOR, colour);
  gl_->glFogf(GL_FOG_START, fog.start);
  gl_->glFogf(GL_FOG_END, fog.end);
  gl_->glFogf(GL_FOG_DENSITY, fog.density);
}

void GlDevice::SetTransform(TransformKind kind, const RenderMatrix& matrix) {
  RenderMatrix& current = transforms_[static_cast<int>(kind)];
  // No GL call is made here. A changed view marks the lights for reloading and a changed
  // projection marks the projection, and LoadTransforms loads them at the next draw.
  if (kind == TransformKind::View && !(current == matrix)) lightsLoaded_ = false;
  if (kind == TransformKind::Projection && !(current == matrix)) projectionLoaded_ = false;
  current = matrix;
}

void GlDevice::SetViewport(const Viewport& viewport) {
  MakeCurrent();
  // The stored viewport is the one that FinishDraw restores after a screen-space draw.
  viewport_ = viewport;
  // Viewports count from the top; OpenGL's from the bottom.
  gl_->glViewport(viewport.x, height_ - viewport.y - viewport.height, viewport.width, viewport.height);
  gl_->glDepthRange(viewport.minZ, viewport.maxZ);
}

void GlDevice::SetMaterial(const Material& material) {
  material_ = material;
  MakeCurrent();
  ApplyMaterial();
}

void GlDevice::ApplyMaterial() {
  // Without the specular state no highlight is added at all.
  Material material = material_;
  // The stored material_ keeps its specular colour. Only the copy sent to GL is zeroed, so turning
  // Specular on again brings it back.
  if (!flags_[static_cast<int>(RenderFlag::Specular)]) material.specular = RenderColor{};
  // Sending the same material twice costs no GL calls. FinishDraw clears materialLoaded_ when
  // vertex colours have overwritten GL's diffuse colour.
  if (materialLoaded_ && material == loadedMaterial_) return;
  materialLoaded_ = true;
  loadedMaterial_ = material;
  GLfloat colour[4];
  ToFloats(material.diffuse, colour);
  gl_->glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
  ToFloats(material.ambient, colour);
  gl_->glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, colour);
  ToFloats(material.emissive, colour);
  gl_->glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, colour);
  ToFloats(material.specular, colour);
  gl_->glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, colour);
  gl_->glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material.power, 0.0f, 128.0f));
}

void GlDevice::SetLight(int index, const Light& light) {
  // Indices outside 0..kMaxLights-1 are ignored.
  if (index < 0 || index >= kMaxLights) return;
  lights_[index] = light;
  lightsLoaded_ = false;
}

void GlDevice::EnableLight(int index, bool on) {
  if (index < 0 || index >= kMaxLights) return;
  MakeCurrent();
  // Turning a light on marks the lights for reloading, because LoadTransforms skips lights that
  // are off and this light's values may never have been sent.
  if (on && !lightOn_[index]) lightsLoaded_ = false;
  lightOn_[index] = on;
  on ? gl_->glEnable(GL_LIGHT0 + index) : gl_->glDisable(GL_LIGHT0 + index);
}

TextureId GlDevice::CreateTexture(const Image& image) {
  // The image must hold exactly width × height RGBA bytes, and each side must lie within the GL
  // texture limit. Otherwise the result is the empty id.
  if (image.width <= 0 || image.height <= 0 || image.width > maxTextureSize_ || image.height > maxTextureSize_ ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return {};
  }
  MakeCurrent();
  GLuint name = 0;
  gl_->glGenTextures(1, &name);
  gl_->glBindTexture(GL_TEXTURE_2D, name);
  gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows go up top-down, so texture coordinate v = 0 is the image's top row.
  gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.rgba.data());
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // If GL reports an error, the new texture name is deleted and the empty id is returned.
  if (gl_->glGetError() != GL_NO_ERROR) {
    gl_->glDeleteTextures(1, &name);
    return {};
  }
  // Textures and buffers share nextId_, so a texture id and a buffer id never hold the same value.
  const TextureId id{nextId_++};
  textures_[id.value] = name;
  return id;
}

void GlDevice::ReleaseTexture(TextureId texture) {
  auto it = textures_.find(texture.value);
  if (it == textures_.end()) return;
  MakeCurrent();
  gl_->glDeleteTextures(1, &it->second);
  textures_.erase(it);
  // A released texture also stops being the selected one.
  if (texture_ == texture) texture_ = {};
}

// This only stores the texture; ApplyTextureState binds it at each draw.
void GlDevice::SetTexture(TextureId texture) { texture_ = texture; }

void GlDevice::SetTextureStage(const TextureStage& stage) { stage_ = stage; }

DeviceState GlDevice::SaveState() const {
  DeviceState state;
  std::copy(std::begin(flags_), std::end(flags_), std::begin(state.flags));
  state.cull = cull_;
  state.depthFunc = depthFunc_;
  state.sourceBlend = sourceBlend_;
  state.destinationBlend = destinationBlend_;
  state.alphaFunc = alphaFunc_;
  state.alphaReference = alphaReference_;
  state.ambient = ambient_;
  state.fog = fog_;
  std::copy(std::begin(transforms_), std::end(transforms_), std::begin(state.transforms));
  state.viewport = viewport_;
  state.material = material_;
  state.texture = texture_;
  state.stage = stage_;
  return state;
}

void GlDevice::RestoreState(const DeviceState& state) {
  // Only values that differ go through their setters, so restoring an unchanged state makes almost
  // no GL calls.
  for (int i = 0; i < static_cast<int>(RenderFlag::kCount); ++i) {
    if (state.flags[i] != flags_[i]) SetFlag(static_cast<RenderFlag>(i), state.flags[i]);
  }
  if (state.cull != cull_) SetCullMode(state.cull);
  if (state.depthFunc != depthFunc_) SetDepthFunc(state.depthFunc);
  if (state.sourceBlend != sourceBlend_ || state.destinationBlend != destinationBlend_) {
    SetBlendFunc(state.sourceBlend, state.destinationBlend);
  }
  if (state.alphaFunc != alphaFunc_ || state.alphaReference != alphaReference_) {
    SetAlphaTest(state.alphaFunc, state.alphaReference);
  }
  if (state.ambient != ambient_) SetAmbient(state.ambient);
  if (!(state.fog == fog_)) SetFog(state.fog);
  // Transforms are always passed on, because SetTransform marks the lights or projection stale
  // only when a matrix really changed.
  for (int i = 0; i < 3; ++i) SetTransform(static_cast<TransformKind>(i), state.transforms[i]);
  if (!(state.viewport == viewport_)) SetViewport(state.viewport);
  if (!(state.material == material_)) SetMaterial(state.material);
  // The texture and the stage are applied at each draw, so storing them is enough.
  texture_ = state.texture;
  stage_ = state.stage;
}

void GlDevice::ApplyTextureState() {
  auto it = textures_.find(texture_.value);
  // A texture is used only if its id is still known and the stage neither disables texturing nor
  // selects the diffuse colour alone.
  const bool textured = it != textures_.end() && stage_.op != TextureOp::Disable &&
                        stage_.op != TextureOp::SelectDiffuse;
  if (!textured) {
    gl_->glDisable(GL_TEXTURE_2D);
    return;
  }
  gl_->glEnable(GL_TEXTURE_2D);
  gl_->glBindTexture(GL_TEXTURE_2D, it->second);
  // Filtering and addressing belong to the stage here, to the texture in OpenGL: set them per draw.
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                       stage_.minFilter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                       stage_.magFilter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                       stage_.addressU == TextureAddress::Wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                       stage_.addressV == TextureAddress::Wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  // SelectTexture replaces the fragment colour with the texel, and every other operation
  // multiplies the two.
  gl_->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, stage_.op == TextureOp::SelectTexture ? GL_REPLACE : GL_MODULATE);
}

BufferId GlDevice::CreateVertexBuffer(VertexFormat format, int vertexCount) {
  // The limit is 1 to 16,777,216 records; an invalid count gives the empty id.
  if (vertexCount <= 0 || vertexCount > (1 << 24)) return {};
  MakeCurrent();
  Buffer buffer;
  buffer.format = format;
  buffer.count = vertexCount;
  gl_->glGenBuffers(1, &buffer.name);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
  // The storage is left uninitialised until WriteBuffer fills it.
  gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * VertexSize(format), nullptr,
                    GL_DYNAMIC_DRAW);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
  const BufferId id{nextId_++};
  buffers_[id.value] = std::move(buffer);
  return id;
}

BufferId GlDevice::CreateIndexBuffer(int indexCount) {
  if (indexCount <= 0 || indexCount > (1 << 24)) return {};
  MakeCurrent();
  Buffer buffer;
  buffer.isIndex = true;
  buffer.count = indexCount;
  // A CPU copy of the 32-bit indices is kept so IndicesInside can check them against the vertex
  // count before each indexed draw.
  buffer.indices.assign(indexCount, 0);
  gl_->glGenBuffers(1, &buffer.name);
  gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer.name);
  gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * 4, buffer.indices.data(),
                    GL_STATIC_DRAW);
  gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  const BufferId id{nextId_++};
  buffers_[id.value] = std::move(buffer);
  return id;
}

bool GlDevice::WriteBuffer(BufferId id, int offset, const void* data, int count) {
  auto it = buffers_.find(id.value);
  // The range must fit in the buffer: with count 10, offset 8 and count 3 is refused because only
  // 2 records remain. A null source is allowed only for count 0.
  if (it == buffers_.end() || offset < 0 || count < 0 || offset > it->second.count ||
      count > it->second.count - offset || (count > 0 && !data)) {
    return false;
  }
  // Writing nothing succeeds without touching GL.
  if (count == 0) return true;
  MakeCurrent();
  Buffer& buffer = it->second;
  if (buffer.isIndex) {
    // The CPU copy is updated together with the GL buffer so the two always match.
    std::memcpy(buffer.indices.data() + offset, data, static_cast<std::size_t>(count) * 4);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer.name);
    gl_->glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(offset) * 4,
                         static_cast<GLsizeiptr>(count) * 4, data);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
  }
  const int size = VertexSize(buffer.format);
  // Vertex data is converted into scratch_ first, turning ARGB colours into GL byte order, because
  // GL reads the buffer as it is.
  scratch_.resize(static_cast<std::size_t>(count) * size);
  ConvertVertices(buffer.format, data, count, scratch_.data());
  gl_->glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
  gl_->glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset) * size, static_cast<GLsizeiptr>(scratch_.size()),
                       scratch_.data());
  gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
  return true;
}

void GlDevice::ReleaseBuffer(BufferId id) {
  auto it = buffers_.find(id.value);
  if (it == buffers_.end()) return;
  MakeCurrent();
  gl_->glDeleteBuffers(1, &it->second.name);
  buffers_.erase(it);
}

void GlDevice::LoadTransforms() {
  const Matrix4 world = ToMatrix4(transforms_[static_cast<int>(TransformKind::World)]);
  const Matrix4 view = ToMatrix4(transforms_[static_cast<int>(TransformKind::View)]);
  if (!projectionLoaded_) {
    const Matrix4 projection = ToMatrix4(transforms_[static_cast<int>(TransformKind::Projection)]);
    gl_->glMatrixMode(GL_PROJECTION);
    // The projection is loaded only when it has changed or a screen-space draw has overwritten it.
    gl_->glLoadMatrixf(ToRenderMatrix(MirrorZ() * projection * DepthRangeFix()).m);
    gl_->glMatrixMode(GL_MODELVIEW);
    projectionLoaded_ = true;
  }
  if (!lightsLoaded_) {
    // Lights are given in world space; OpenGL takes them through the modelview matrix of the moment
    // and keeps them in eye space until the view or a light changes.
    const RenderMatrix eyeView = ToRenderMatrix(view * MirrorZ());
    // GL stores a light's position or direction through the modelview matrix at the moment
    // glLightfv is called, so the modelview is set to the view alone before the lights are loaded.
    gl_->glLoadMatrixf(eyeView.m);
    for (int i = 0; i < kMaxLights; ++i) {
      // Lights that are off are skipped. EnableLight marks the lights for reloading when one of
      // them is turned on.
      if (!lightOn_[i]) continue;
      const Light& light = lights_[i];
      const GLenum name = GL_LIGHT0 + i;
      GLfloat colour[4];
      ToFloats(light.diffuse, colour);
      gl_->glLightfv(name, GL_DIFFUSE, colour);
      ToFloats(light.specular, colour);
      gl_->glLightfv(name, GL_SPECULAR, colour);
      ToFloats(light.ambient, colour);
      gl_->glLightfv(name, GL_AMBIENT, colour);
      if (light.type == LightType::Directional) {
        // OpenGL wants the direction towards the light.
        const GLfloat position[4] = {-light.direction[0], -light.direction[1], -light.direction[2], 0.0f};
        gl_->glLightfv(name, GL_POSITION, position);
      } else {
        const GLfloat position[4] = {light.position[0], light.position[1], light.position[2], 1.0f};
        gl_->glLightfv(name, GL_POSITION, position);
      }
    }
    lightsLoaded_ = true;
  }
  // The world matrix is loaded again at every draw; only the projection and the lights are cached.
  gl_->glLoadMatrixf(ToRenderMatrix(world * view * MirrorZ()).m);
}

// base is null for buffer draws, where the pointers are offsets into the bound GL_ARRAY_BUFFER,
// and it points at scratch_ for draws from memory.
void GlDevice::PrepareDraw(VertexFormat format, const std::uint8_t* base) {
  ApplyTextureState();
  const int stride = VertexSize(format);
  gl_->glEnableClientState(GL_VERTEX_ARRAY);
  switch (format) {
    case VertexFormat::Mesh:
      LoadTransforms();
      gl_->glVertexPointer(3, GL_FLOAT, stride, base);
      gl_->glEnableClientState(GL_NORMAL_ARRAY);
      // Mesh records hold a position at byte 0, a normal at byte 12 and texture coordinates at
      // byte 24.
      gl_->glNormalPointer(GL_FLOAT, stride, base + 12);
      gl_->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      gl_->glTexCoordPointer(2, GL_FLOAT, stride, base + 24);
      // Without vertex colours an unlit vertex is opaque white.
      gl_->glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
      break;
    case VertexFormat::Color:
      LoadTransforms();
      gl_->glVertexPointer(3, GL_FLOAT, stride, base);
      gl_->glEnableClientState(GL_COLOR_ARRAY);
      gl_->glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + 12);
      // A lit vertex with a colour takes its diffuse colour from the vertex.
      gl_->glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
      gl_->glEnable(GL_COLOR_MATERIAL);
      break;
    case VertexFormat::Screen:
      // Pixel positions: pixel centres lie on whole numbers here and on halves in OpenGL.
      projectionLoaded_ = false;
      gl_->glMatrixMode(GL_PROJECTION);
      gl_->glLoadIdentity();
      // The y axis is flipped so row 0 is at the top, and -0.5 puts pixel centres on whole
      // numbers. With near 0 and far -1, z 0..1 maps to -1..1.
      gl_->glOrtho(-0.5, width_ - 0.5, height_ - 0.5, -0.5, 0.0, -1.0);
      gl_->glMatrixMode(GL_MODELVIEW);
      gl_->glLoadIdentity();
      // Screen positions cover the whole target whatever viewport is set; FinishDraw restores the
      // stored viewport.
      gl_->glViewport(0, 0, width_, height_);
      gl_->glDisable(GL_LIGHTING);
      gl_->glDisable(GL_FOG);
      gl_->glVertexPointer(3, GL_FLOAT, stride, base);
      gl_->glEnableClientState(GL_COLOR_ARRAY);
      gl_->glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + 16);
      gl_->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      gl_->glTexCoordPointer(2, GL_FLOAT, stride, base + 20);
      break;
  }
}

// All client arrays are switched off after every draw, so the next draw enables only the arrays
// its format needs.
void GlDevice::FinishDraw(VertexFormat format) {
  gl_->glDisableClientState(GL_VERTEX_ARRAY);
  gl_->glDisableClientState(GL_NORMAL_ARRAY);
  gl_->glDisableClientState(GL_COLOR_ARRAY);
  gl_->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  gl_->glDisable(GL_COLOR_MATERIAL);
  // Vertex colours of a lit draw became OpenGL's diffuse material and stay so.
  if (format == VertexFormat::Color) materialLoaded_ = false;
  if (format == VertexFormat::Screen) {
    // Undoes the screen-space changes: the viewport, and lighting and fog as far as their flags
    // ask for them.
    SetViewport(viewport_);
    if (flags_[static_cast<int>(RenderFlag::Lighting)]) gl_->glEnable(GL_LIGHTING);
    if (flags_[static_cast<int>(RenderFlag::Fog)]) gl_->glEnable(GL_FOG);
  }
}

// The caller has already checked that first..first+count lies inside the index buffer.
bool GlDevice::IndicesInside(const Buffer& indices, int first, int count, int vertexCount) const {
  for (int i = first; i < first + count; ++i) {
    if (indices.indices[i] >= static_cast<std::uint32_t>(vertexCount)) return false;
  }
  return true;
}

void GlDevice::DrawPrimitive(PrimitiveType type, BufferId vertices, int firstVertex, int primitiveCount) {
  auto it = buffers_.find(vertices.value);
  // A primitive count that gives 0 vertices, or a range past the end of the buffer, draws nothing.
  const int count = VertexCountOf(type, primitiveCount);
  if (it == buffers_.end() || it->second.isIndex || count == 0 || firstVertex < 0 ||
      count > it->second.count - firstVertex) {
    return;
  }
  MakeCurrent();
  gl_->glBindBuffer(GL_ARRAY_BUFFER, it->second.name);
  PrepareDraw(it->second.format, nullptr);
  gl_->glDrawArrays(GlPrimitive(type), firstVertex, count);
  FinishDraw(it->second.format);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlDevice::DrawIndexedPrimitive(PrimitiveType type, BufferId vertices, BufferId indices, int firstIndex,
                                    int primitiveCount) {
  auto vertexIt = buffers_.find(vertices.value);
  auto indexIt = buffers_.find(indices.value);
  const int count = VertexCountOf(type, primitiveCount);
  // Any bad id or range, or any index that points past the vertex buffer, cancels the draw without
  // a GL call.
  if (vertexIt == buffers_.end() || vertexIt->second.isIndex || indexIt == buffers_.end() ||
      !indexIt->second.isIndex || count == 0 || firstIndex < 0 || count > indexIt->second.count - firstIndex ||
      !IndicesInside(indexIt->second, firstIndex, count, vertexIt->second.count)) {
    return;
  }
  MakeCurrent();
  gl_->glBindBuffer(GL_ARRAY_BUFFER, vertexIt->second.name);
  gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexIt->second.name);
  PrepareDraw(vertexIt->second.format, nullptr);
  // With an element buffer bound, the pointer argument is a byte offset of 4 per 32-bit index.
  gl_->glDrawElements(GlPrimitive(type), count, GL_UNSIGNED_INT,
                      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstIndex) * 4));
  FinishDraw(vertexIt->second.format);
  gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlDevice::DrawPrimitiveFromMemory(PrimitiveType type, VertexFormat format, const void* vertices,
                                       int primitiveCount) {
  const int count = VertexCountOf(type, primitiveCount);
  // Nothing is drawn without vertices or with a primitive count that gives none.
  if (!vertices || count == 0) return;
  MakeCurrent();
  scratch_.resize(static_cast<std::size_t>(count) * VertexSize(format));
  ConvertVertices(format, vertices, count, scratch_.data());
  // Every buffer path unbinds GL_ARRAY_BUFFER when it finishes, so these pointers address scratch_
  // in client memory.
  PrepareDraw(format, scratch_.data());
  gl_->glDrawArrays(GlPrimitive(type), 0, count);
  FinishDraw(format);
}

std::vector<std::uint32_t> GlDevice::ReadPixels(int x, int y, int width, int height) {
  // The rectangle is measured from the top-left and must lie inside the target; otherwise the
  // result is an empty vector.
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > width_ - width || y > height_ - height) return {};
  MakeCurrent();
  // A multisampled buffer is read through its resolved copy.
  if (resolve_) {
    QOpenGLFramebufferObject::blitFramebuffer(resolve_.get(), back_.get(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    resolve_->bind();
  }
  std::vector<std::uint32_t> bottomUp(static_cast<std::size_t>(width) * height);
  // Rows of 32-bit pixels are always a multiple of 4 bytes, so the rows arrive tightly packed.
  gl_->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // BGRA bytes read into little-endian words give 0xAARRGGBB.
  gl_->glReadPixels(x, height_ - y - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
  // The back buffer is bound again, so later draws do not go into the resolve buffer.
  if (resolve_) back_->bind();
  std::vector<std::uint32_t> topDown(bottomUp.size());
  // GL returns rows bottom-up. With height 3, row 0 of the result is GL row 2.
  for (int row = 0; row < height; ++row) {
    std::memcpy(&topDown[static_cast<std::size_t>(row) * width],
                &bottomUp[static_cast<std::size_t>(height - 1 - row) * width], static_cast<std::size_t>(width) * 4);
  }
  return topDown;
}
