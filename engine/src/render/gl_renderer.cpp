// The OpenGL ES 3.0 renderer: per camera, the sky, then opaque batches, then transparent ones back
// to front. Each batch is one instanced draw; instance data for the whole view goes up in one
// buffer upload.
#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_capture.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "engine/window/window.h"
#include "render/draw_list.h"
#include "render/gl_shaders.h"
#include "render/gl_texture.h"
#include "render/gl_ui_pass.h"
#include "render/gpu_release.h"
#include "render/render_world.h"
#include "window/window_impl.h"

namespace engine {
namespace {

// ShaderKind values index programs_, so this has to grow along with that enum.
constexpr int kShaderKinds = 6;

// A linked program and its uniform locations. A location is -1 when the shader does not use that
// uniform, and GL silently ignores writes to -1; the explicit checks elsewhere mostly save the
// work of fetching a value.
struct Program {
  GLuint id = 0;
  GLint viewProj, cameraPos, lightDir, lightColor, fillDir, fillColor, ambientSky, ambientGround, fog, fogColor, time;
  GLint color, mainTex, fillTex, deepColor, waveScale;
  GLint skyColor, equatorColor, groundColor, cloudsLight, cloudsShadow, cloudCover, cloudSpeed;
  GLint camRight, camUp, camForward, tanHalf;
};

// Returns 0 on failure, after deleting the shader and, if error is given, storing the stage and
// the driver's log there.
GLuint Compile(GLenum type, const char* src, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Compiles and links one shader kind, with or without texture support, and looks up its uniforms
// once so that drawing needs no name lookups.
bool Link(Program& p, int kind, bool textured, std::string* error) {
  gl::ShaderSource src = gl::SourceFor(kind, textured);
  GLuint vs = Compile(GL_VERTEX_SHADER, src.vertex, error);
  // The fragment shader is not tried after a vertex failure, so fs is 0 for either error and the
  // first message survives.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, src.fragment, error) : 0;
  if (!fs) {
    if (vs) glDeleteShader(vs);
    return false;
  }
  p.id = glCreateProgram();
  glAttachShader(p.id, vs);
  glAttachShader(p.id, fs);
  glLinkProgram(p.id);
  // Attached shaders are only marked for deletion here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  // On a failed link p.id stays set, and the renderer's destructor deletes the program.
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link: ") + log;
    return false;
  }
  auto u = [&](const char* name) { return glGetUniformLocation(p.id, name); };
  p.viewProj = u("uViewProj");
  p.cameraPos = u("uCameraPos");
  p.lightDir = u("uLightDir");
  p.lightColor = u("uLightColor");
  p.fillDir = u("uFillDir");
  p.fillColor = u("uFillColor");
  p.ambientSky = u("uAmbientSky");
  p.ambientGround = u("uAmbientGround");
  p.fog = u("uFog");
  p.fogColor = u("uFogColor");
  p.time = u("uTime");
  p.color = u("uColor");
  p.mainTex = u("uMainTex");
  p.fillTex = u("uFillTex");
  p.deepColor = u("uDeepColor");
  p.waveScale = u("uWaveScale");
  p.skyColor = u("uSkyColor");
  p.equatorColor = u("uEquatorColor");
  p.groundColor = u("uGroundColor");
  p.cloudsLight = u("uCloudsLightColor");
  p.cloudsShadow = u("uCloudsShadowColor");
  p.cloudCover = u("uCloudCover");
  p.cloudSpeed = u("uCloudSpeed");
  p.camRight = u("uCamRight");
  p.camUp = u("uCamUp");
  p.camForward = u("uCamForward");
  p.tanHalf = u("uTanHalf");
  // Sampler units are part of the program's state, so setting them once here lasts for its
  // lifetime. The program must be current for glUniform to reach it.
  glUseProgram(p.id);
  if (p.mainTex >= 0) glUniform1i(p.mainTex, 0);
  if (p.fillTex >= 0) glUniform1i(p.fillTex, 1);
  return true;
}

void SetColor(GLint loc, Color c) {
  if (loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
}

// Owns the GL programs, streaming buffers and per-frame state. The window's context must be
// current for Init, Render, EndFrame and destruction. Render draws into the back buffer and
// EndFrame shows it, so they run in that order each frame.
class GlRenderer : public RenderSystem {
 public:
  explicit GlRenderer(Window& window) : window_(window) { cameras_.reserve(8); }
  ~GlRenderer() override;
  bool Init(std::string* error);
  bool DrawsPixels() const override { return true; }
  void Render() override;
  void EndFrame() override;

 private:
  void ReleaseDead();
  void DrawCamera(const Camera& cam, const Viewport& vp);
  void DrawSky(const Camera& cam, float aspect);
  void SetFrameUniforms(const Program& p, const Camera& cam);
  const Program& ProgramFor(const Material& m, const Texture* spriteTexture) const;
  void BindMaterial(const Program& p, const Material& m, const Texture* spriteTexture, bool colorPerInstance);
  void BindTexture(int unit, const Texture* t);
  void UploadMesh(const Mesh& mesh);
  void DrawBatch(const Batch& b, const Camera& cam);
  void PaceFrame();

  Window& window_;
  GLsync lastFrame_ = nullptr;  // fence after the previous frame's swap
  std::array<Program, kShaderKinds> programs_{};
  // Lit and Unlit without textures: most of a level's materials are plain colours, and the
  // variant spares every triangle its texture coordinates and every pixel two texture samples.
  Program plainLit_, plainUnlit_;
  DrawList list_;
  std::vector<Camera*> cameras_;
  GLuint instanceVbo_ = 0, particleVbo_ = 0, particleVao_ = 0, skyVao_ = 0, skyVbo_ = 0, white_ = 0;
  // Sizes in bytes of the streaming buffers; they only grow.
  size_t instanceCapacity_ = 0, particleCapacity_ = 0;
  // The sun and fill light are worked out once in Render and copied into each program by
  // SetFrameUniforms.
  Vec3 lightDir_;
  Color lightColor_;
  Vec3 fillDir_;
  Color fillColor_;
  Mat4 viewProj_;
  // What is bound within the current camera's view, so that DrawBatch can skip repeated binds.
  // Null means unknown and forces a bind.
  const Program* bound_ = nullptr;
  const Material* boundMaterial_ = nullptr;
  const Texture* boundSprite_ = nullptr;
  std::vector<uint8_t> readback_;
  gl::UiPass ui_;
};

// Creates every GL object the renderer itself needs; mesh buffers are made later, when a mesh is
// first drawn. It stops at the first failure and returns false.
bool GlRenderer::Init(std::string* error) {
  for (int k = 0; k < kShaderKinds; ++k)
    if (!Link(programs_[static_cast<size_t>(k)], k, true, error)) return false;
  if (!Link(plainLit_, static_cast<int>(ShaderKind::Lit), false, error) ||
      !Link(plainUnlit_, static_cast<int>(ShaderKind::Unlit), false, error))
    return false;
  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &particleVbo_);
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(2);
  // Particle colour uses the same attribute location, 7, as the instance tint of meshes.
  glEnableVertexAttribArray(7);
  // The vertex array remembers the buffer bound at this call, so DrawCamera can give particleVbo_
  // new storage without setting the pointers again.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
  // One oversized triangle covers the whole -1 to 1 square, so the sky has no diagonal edge and
  // needs just three vertices.
  const float tri[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
  glGenVertexArrays(1, &skyVao_);
  glBindVertexArray(skyVao_);
  glGenBuffers(1, &skyVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindVertexArray(0);
  const uint8_t whitePixel[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
  // The default minifying filter expects mipmaps, and this texture has a single level; without the
  // change GL would treat it as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // GL takes counter-clockwise as the front by default. Meshes here are wound clockwise, and with
  // the wrong setting culling would drop their outer faces.
  glFrontFace(GL_CW);
  if (!ui_.Init(error)) return false;
  Log::Info("Renderer: {} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  return true;
}

GlRenderer::~GlRenderer() {
  // Meshes and textures may outlive us (they are shared); their GPU names die with the context,
  // and the next renderer's generation makes them upload again.
  ReleaseDead();
  if (lastFrame_) glDeleteSync(lastFrame_);
  for (Program& p : programs_)
    if (p.id) glDeleteProgram(p.id);
  for (Program* p : {&plainLit_, &plainUnlit_})
    if (p->id) glDeleteProgram(p->id);
  // Slots stamped with the old generation no longer match, so UploadMesh will discard their names
  // instead of using them in another context.
  ++GpuGeneration();
}

// Deletes the GL names queued for release. It is called from Render and the destructor, where the
// context is current. The queue is emptied afterwards, since GL may reuse a deleted name and a
// second delete would then hit a new object.
void GlRenderer::ReleaseDead() {
  auto& q = GpuReleaseQueue::Get();
  if (!q.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(q.buffers.size()), q.buffers.data());
  if (!q.vertexArrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(q.vertexArrays.size()), q.vertexArrays.data());
  if (!q.textures.empty()) glDeleteTextures(static_cast<GLsizei>(q.textures.size()), q.textures.data());
  q.buffers.clear();
  q.vertexArrays.clear();
  q.textures.clear();
}

// Clears the whole drawable, gathers the lights, draws the cameras in depth order inside the
// viewport and lays the UI on top.
void GlRenderer::Render() {
  ReleaseDead();
  stats_ = {};
  const Viewport vp = window_.GetViewport();
  glViewport(0, 0, window_.DrawableWidth(), window_.DrawableHeight());
  // glClear obeys the scissor box and the depth mask but not the viewport, so both must be opened
  // up to clear the full window.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // the letterbox bars
  glViewport(vp.x, vp.y, vp.width, vp.height);
  glScissor(vp.x, vp.y, vp.width, vp.height);
  // From here on the scissor confines the cameras' own clears to the viewport and keeps the bars
  // black.
  glEnable(GL_SCISSOR_TEST);

  Light* sun = Light::Main();
  // Without a key light the scene gets white light from obliquely above.
  lightDir_ = sun ? sun->Direction() : Vec3{0.3f, -0.8f, 0.5f}.Normalized();
  // Intensity is folded into the colour, so a red of 0.5 at intensity 2 reaches the shader as 1.0.
  lightColor_ = sun ? Color{sun->color.r * sun->intensity, sun->color.g * sun->intensity, sun->color.b * sun->intensity}
                    : Color::White();
  // No fill light adds nothing: black from any direction.
  Light* fill = Light::Fill();
  fillDir_ = fill ? fill->Direction() : Vec3{0, -1, 0};
  fillColor_ = fill ? Color{fill->color.r * fill->intensity, fill->color.g * fill->intensity,
                            fill->color.b * fill->intensity}
                    : Color{0, 0, 0, 1};

  // By depth, ties in registration order. An insertion sort: std::stable_sort takes a heap buffer.
  cameras_.clear();
  for (Camera* c : RenderWorld::Get().cameras) {
    // upper_bound finds the place after all cameras of equal depth, which keeps ties in order: A,
    // B, C with depths 0, 1, 0 are drawn as A, C, B.
    auto at = std::upper_bound(cameras_.begin(), cameras_.end(), c,
                               [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    cameras_.insert(at, c);
  }
  for (Camera* cam : cameras_) DrawCamera(*cam, vp);
  stats_.cameras = static_cast<int>(cameras_.size());
  // The screen canvases go over every camera's view.
  stats_.drawCalls += ui_.Draw(vp, white_);
  // The element buffer binding belongs to the bound vertex array, so leaving one bound would let
  // later code change a mesh by accident.
  glBindVertexArray(0);
}

// Draws one camera's view: clear, build the list, upload its data, then opaque batches, sky and
// transparent batches. The list and both buffers are refilled for each camera.
void GlRenderer::DrawCamera(const Camera& cam, const Viewport& vp) {
  const float aspect = static_cast<float>(vp.width) / static_cast<float>(vp.height);
  GLbitfield clear = 0;
  // A skybox camera clears to its background colour too, which is what shows when no skybox
  // material is set. Clear modes not handled here keep the earlier cameras' colour and depth.
  if (cam.clear == CameraClear::Skybox || cam.clear == CameraClear::SolidColor) {
    glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
    clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
  } else if (cam.clear == CameraClear::DepthOnly) {
    clear = GL_DEPTH_BUFFER_BIT;
  }
  // A depth clear has no effect while depth writes are off.
  glDepthMask(GL_TRUE);
  if (clear) glClear(clear);
  // The view matrix and camera position differ from the last camera's, so each program must
  // receive its frame uniforms again; forgetting the bound program makes DrawBatch do that.
  bound_ = nullptr;
  boundMaterial_ = nullptr;
  boundSprite_ = nullptr;
  viewProj_ = cam.ProjectionMatrix(aspect) * cam.ViewMatrix();
  bool sky = cam.clear == CameraClear::Skybox && RenderSettings::Skybox();

  list_.Build(cam, aspect);
  const auto& inst = list_.Instances();
  if (!inst.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    size_t bytes = inst.size() * sizeof(InstanceData);
    // Growth at least doubles: with 8000 bytes, a need of 8080 gives 16000, while a need of 20000
    // gives exactly that.
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // Fresh storage each view: writing into a buffer the GPU may still read from would stall.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), inst.data());
  }
  const auto& pv = list_.ParticleVertices();
  if (!pv.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    size_t bytes = pv.size() * sizeof(ParticleVertex);
    if (bytes > particleCapacity_) particleCapacity_ = std::max(bytes, particleCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), pv.data());
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The sky goes between the opaque and the see-through draws, at the far plane: its clouds are
  // the costliest pixels of a frame on a software renderer, and the depth test now spares every
  // pixel the scenery already covers (most of a race view), where drawing it first paid for all.
  for (const Batch& b : list_.Batches()) {
    // Clearing the flag makes the sky draw once, before the first see-through batch.
    if (sky && b.transparent) {
      DrawSky(cam, aspect);
      sky = false;
    }
    DrawBatch(b, cam);
  }
  // Reached with the flag still set when the view has no transparent batch at all, or nothing to
  // draw.
  if (sky) DrawSky(cam, aspect);
  // The last batch may have been transparent, so blending and depth writes go back to their opaque
  // state.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);

  const DrawListStats& s = list_.Stats();
  // The counts add up over the cameras, so an object seen by two of them counts twice.
  stats_.visibleObjects += s.visible;
  stats_.culledObjects += s.culled;
  stats_.instances += s.instances;
  stats_.particles += s.particles;
}

// Fills the pixels still at the cleared depth with the sky. RenderSettings::Skybox() must not be
// null; DrawCamera checks that before calling.
void GlRenderer::DrawSky(const Camera& cam, float aspect) {
  const Program& p = programs_[static_cast<size_t>(ShaderKind::Sky)];
  glUseProgram(p.id);
  bound_ = &p;
  SetFrameUniforms(p, cam);
  const Material& m = *RenderSettings::Skybox();
  SetColor(p.skyColor, m.GetColor("_SkyColor"));
  SetColor(p.equatorColor, m.GetColor("_EquatorColor"));
  SetColor(p.groundColor, m.GetColor("_GroundColor"));
  SetColor(p.cloudsLight, m.GetColor("_CloudsLightColor"));
  SetColor(p.cloudsShadow, m.GetColor("_CloudsShadowColor"));
  glUniform1f(p.cloudCover, m.GetFloat("_CloudCover"));
  glUniform1f(p.cloudSpeed, m.GetFloat("_CloudSpeed"));
  Quat q = cam.GetTransform().Rotation();
  Vec3 r = q * Vec3::Right(), u = q * Vec3::Up(), f = q * Vec3::Forward();
  glUniform3f(p.camRight, r.x, r.y, r.z);
  glUniform3f(p.camUp, u.x, u.y, u.z);
  glUniform3f(p.camForward, f.x, f.y, f.z);
  // At 90 degrees and an aspect of 2 this sends (2, 1), the half extents of the view at distance
  // 1. An orthographic camera sends zero, as its rays do not spread.
  float t = cam.projection == CameraProjection::Perspective ? std::tan(cam.fieldOfView * 0.5f * kDeg2Rad) : 0.0f;
  glUniform2f(p.tanHalf, t * aspect, t);
  // Only where nothing was drawn: the cleared depth (1) equals the sky's, at the far plane.
  glEnable(GL_DEPTH_TEST);
  // GL_LESS would reject the sky, because its depth equals the cleared value.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  // The sky triangle is wound counter-clockwise, a back face under GL_CW, so culling would remove
  // it.
  glDisable(GL_CULL_FACE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  bound_ = nullptr;  // the batches after it bind their own program again
  ++stats_.drawCalls;
}

// Uploads what stays constant for a camera's view. Uniforms belong to a program, so this runs at
// every program switch, after glUseProgram, and reads viewProj_ and the lights set earlier in the
// frame.
void GlRenderer::SetFrameUniforms(const Program& p, const Camera& cam) {
  Vec3 c = cam.GetTransform().Position();
  if (p.viewProj >= 0) glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj_.m);
  glUniform3f(p.cameraPos, c.x, c.y, c.z);
  glUniform3f(p.lightDir, lightDir_.x, lightDir_.y, lightDir_.z);
  glUniform3f(p.lightColor, lightColor_.r, lightColor_.g, lightColor_.b);
  if (p.fillDir >= 0) glUniform3f(p.fillDir, fillDir_.x, fillDir_.y, fillDir_.z);
  if (p.fillColor >= 0) glUniform3f(p.fillColor, fillColor_.r, fillColor_.g, fillColor_.b);
  Color as = RenderSettings::AmbientSkyColor(), ag = RenderSettings::AmbientGroundColor(), fc = RenderSettings::FogColor();
  glUniform3f(p.ambientSky, as.r, as.g, as.b);
  glUniform3f(p.ambientGround, ag.r, ag.g, ag.b);
  // Fog is packed as an on/off flag, the start and the end distance.
  glUniform3f(p.fog, RenderSettings::FogEnabled() ? 1.0f : 0.0f, RenderSettings::FogStart(), RenderSettings::FogEnd());
  glUniform3f(p.fogColor, fc.r, fc.g, fc.b);
  glUniform1f(p.time, Time::GameTime());
}

void GlRenderer::BindTexture(int unit, const Texture* t) { gl::BindTextureUnit(unit, t, white_); }

// Picks the plain variant for Lit and Unlit when neither the batch nor the material has a texture.
// The result refers to a member of the renderer, so DrawBatch can compare programs by address.
const Program& GlRenderer::ProgramFor(const Material& m, const Texture* sprite) const {
  const ShaderKind kind = m.Shader();
  if ((kind == ShaderKind::Lit || kind == ShaderKind::Unlit) && !sprite && !m.GetTexture("_MainTex") &&
      !m.GetTexture("_FillTexture"))
    return kind == ShaderKind::Lit ? plainLit_ : plainUnlit_;
  return programs_[static_cast<size_t>(kind)];
}

void GlRenderer::BindMaterial(const Program& p, const Material& m, const Texture* sprite, bool colorPerInstance) {
  // A batch of materials that differ only in colour carries each one's colour in its instances.
  SetColor(p.color, colorPerInstance ? Color::White() : m.GetColor("_Color"));
  if (p.deepColor >= 0) SetColor(p.deepColor, m.GetColor("_DeepColor"));
  if (p.waveScale >= 0) {
    float scale = m.GetFloat("_WaveScale");
    // A missing or non-positive scale falls back to 0.3.
    glUniform1f(p.waveScale, scale > 0 ? scale : 0.3f);
  }
  // A sprite's texture takes precedence over the material's main texture.
  if (p.mainTex >= 0) BindTexture(0, sprite ? sprite : m.GetTexture("_MainTex").get());
  if (p.fillTex >= 0) BindTexture(1, m.GetTexture("_FillTexture").get());
}

// Brings a mesh's GPU copy up to date. An unchanged mesh returns at once, an edited one refills
// its existing buffers, and one from an earlier context gets new names.
void GlRenderer::UploadMesh(const Mesh& mesh) {
  Mesh::GpuSlot& g = mesh.Gpu();
  // The old names are dropped without deletion: they died with their context, and the same numbers
  // may now belong to other objects.
  if (g.generation != GpuGeneration()) g = {0, 0, 0, 0, GpuGeneration()};
  if (g.vao && g.version == mesh.Version()) return;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  // The vertex array is bound first because it records the attribute pointers and the index buffer
  // set below.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(Vertex)), mesh.Vertices().data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(uint32_t)), mesh.Indices().data(), GL_STATIC_DRAW);
  // Locations 3 to 6 take the model matrix column by column and 7 the tint. A divisor of 1
  // advances them per instance rather than per vertex. Their pointers depend on the batch, so
  // DrawBatch sets them.
  for (GLuint a = 3; a <= 7; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  g.version = mesh.Version();
}

// Binds only what changed since the previous batch, then issues one draw call.
void GlRenderer::DrawBatch(const Batch& b, const Camera& cam) {
  const Program& p = ProgramFor(*b.material, b.texture);
  if (bound_ != &p) {
    glUseProgram(p.id);
    SetFrameUniforms(p, cam);
    bound_ = &p;
    // Material uniforms live in the program too, so a new program needs them again even for the
    // same material.
    boundMaterial_ = nullptr;
  }
  // The colour flag follows from the material and texture, so it needs no comparison of its own.
  if (boundMaterial_ != b.material || boundSprite_ != b.texture) {
    BindMaterial(p, *b.material, b.texture, b.colorPerInstance);
    boundMaterial_ = b.material;
    boundSprite_ = b.texture;
  }
  if (b.transparent) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are still tested against opaque depth, but writing their own would hide
    // blended surfaces drawn after them.
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  if (b.twoSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
  ++stats_.drawCalls;
  if (b.transparent) ++stats_.transparentDraws;
  // A null mesh marks a particle batch, whose vertices are already in world space and need neither
  // indices nor instances.
  if (!b.mesh) {
    glBindVertexArray(particleVao_);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    return;
  }
  UploadMesh(*b.mesh);
  // UploadMesh returns early for an unchanged mesh without binding anything, so the vertex array
  // is bound here in either case.
  glBindVertexArray(b.mesh->Gpu().vao);
  // The pointer calls below capture the current array buffer, and a fresh upload leaves the mesh's
  // vertex buffer bound.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // ES 3.0 has no draw call with a base instance, so the batch's start is put into the pointers.
  // An InstanceData is 80 bytes: with first = 10 the matrix starts at 800 and the tint at 864.
  const size_t base = b.first * sizeof(InstanceData);
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + c * 16));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.mesh->Indices().size()), GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(b.count));
}

// Delivers a pending screen capture, presents the frame and paces the next one. The pixels are
// read before Present, because the back buffer's contents are undefined after a swap.
void GlRenderer::EndFrame() {
  if (ScreenCapture::HasPending()) {
    const Viewport vp = window_.GetViewport();
    readback_.resize(static_cast<size_t>(vp.width) * static_cast<size_t>(vp.height) * 4);
    // Rows are packed without padding, as the copy below steps by width * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(vp.x, vp.y, vp.width, vp.height, GL_RGBA, GL_UNSIGNED_BYTE, readback_.data());
    Image image(vp.width, vp.height);
    // GL rows run bottom-up; the image's run top-down.
    for (int y = 0; y < vp.height; ++y) {
      // For a height of 720, image row 0 reads GL row 719. The target has three bytes per pixel,
      // so alpha is dropped.
      const uint8_t* src = readback_.data() + static_cast<size_t>(vp.height - 1 - y) * static_cast<size_t>(vp.width) * 4;
      uint8_t* dst = image.Bytes().data() + static_cast<size_t>(y) * static_cast<size_t>(vp.width) * 3;
      for (int x = 0; x < vp.width; ++x) {
        dst[x * 3 + 0] = src[x * 4 + 0];
        dst[x * 3 + 1] = src[x * 4 + 1];
        dst[x * 3 + 2] = src[x * 4 + 2];
      }
    }
    ScreenCapture::Deliver(image);
  }
  window_.Present();
  PaceFrame();
}

// Without vertical sync (the offscreen driver, a hidden window) a swap waits for nothing, and
// Mesa queues frames as fast as the game makes them: memory grew by about 1.3 GB over 800
// offscreen frames. Waiting for the previous frame to finish keeps one frame in flight, so the
// CPU still prepares a frame while the GPU draws the last.
void GlRenderer::PaceFrame() {
  // With a swap interval set, the swap itself holds the game back.
  if (SDL_GL_GetSwapInterval() != 0) return;
  constexpr GLuint64 kMaxWait = 1'000'000'000;  // ns: a lost context must not hang the game
  if (lastFrame_) {
    // The fence is the one from the previous frame, so the wait does not cover the frame just
    // presented. The flush bit makes sure pending commands reach the GPU. A timeout is ignored and
    // the game goes on.
    glClientWaitSync(lastFrame_, GL_SYNC_FLUSH_COMMANDS_BIT, kMaxWait);
    glDeleteSync(lastFrame_);
  }
  lastFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Stands in for the GL renderer in headless runs. A capture request is still answered, with an
// empty image, so that it does not stay pending forever.
class NullRenderer : public RenderSystem {
 public:
  bool DrawsPixels() const override { return false; }
  void EndFrame() override {
    if (!ScreenCapture::HasPending()) return;
    Log::Warning("Screen capture skipped: no renderer draws pixels in this run (headless)");
    ScreenCapture::Deliver(Image{});
  }
};

}  // namespace

std::unique_ptr<RenderSystem> CreateNullRenderer() { return std::make_unique<NullRenderer>(); }

// Returns null if Init fails, with error filled by the shader steps. The half-built renderer is
// then destroyed, and its destructor skips programs whose id is still 0.
std::unique_ptr<RenderSystem> CreateGlRenderer(Window& window, std::string* error) {
  // Init calls GL straight away, so the window's context has to be current first.
  SDL_GL_MakeCurrent(window.GetImpl().window, window.GetImpl().context);
  auto r = std::make_unique<GlRenderer>(window);
  if (!r->Init(error)) return nullptr;
  return r;
}

}  // namespace engine
