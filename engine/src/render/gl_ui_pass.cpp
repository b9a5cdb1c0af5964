/*
 * Draws the UI canvases as textured, tinted quads with depth testing off, in the order
 * Canvas::Sorted() gives. Init must succeed once, with a GL context current, before Draw is
 * called. Draw then uploads each canvas's vertices into one shared buffer and issues a draw call
 * per non-empty batch, while EnsureIndices grows an index buffer that all canvases share.
 */
#include "render/gl_ui_pass.h"

#include <algorithm>
#include <cstddef>

#include "engine/ui/canvas.h"
#include "engine/window/screen.h"
#include "render/gl_texture.h"

namespace engine::gl {
namespace {

// Maps logical pixels to clip space: on an 800 x 600 screen (400, 300) becomes (0, 0) and (0, 0)
// becomes (-1, -1), the bottom left, so y points up. The locations must match the attribute setup
// in Init.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Returns 0 on failure, with the log in `error` unless that is null; on success the caller owns
// the shader.
GLuint CompileShader(GLenum type, const char* src, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[1024];
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  if (error) *error = std::string("UI shader: ") + log;
  glDeleteShader(s);
  return 0;
}

}  // namespace

UiPass::~UiPass() {
  if (program_) glDeleteProgram(program_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiPass::Init(std::string* error) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertex, error);
  // Skipped when the vertex stage failed, so `error` keeps that first message.
  GLuint fs = vs ? CompileShader(GL_FRAGMENT_SHADER, kFragment, error) : 0;
  if (!fs) return false;
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // An attached shader is only marked for deletion here and goes away together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "UI shader link failed";
    return false;
  }
  screen_ = glGetUniformLocation(program_, "uScreen");
  tex_ = glGetUniformLocation(program_, "uTex");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  using V = ui::UiVertex;
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(offsetof(V, u)));
  // Normalized, so a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(offsetof(V, rgba)));
  // The vertex array records this binding, so it must be made while vao_ is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
  EnsureIndices(1024);
  return true;
}

// Grows only, at least doubling: asking for 1025 after 1024 gives 2048. Quad 1 gets the indices 4,
// 5, 6, 4, 6, 7, so vertices must come four per quad, in order around its edge.
void UiPass::EnsureIndices(size_t quads) {
  if (quads <= indexQuads_) return;
  indexQuads_ = std::max(quads, indexQuads_ * 2);
  indices_.resize(indexQuads_ * 6);
  for (size_t q = 0; q < indexQuads_; ++q) {
    uint32_t b = static_cast<uint32_t>(q * 4);
    uint32_t* i = &indices_[q * 6];
    i[0] = b; i[1] = b + 1; i[2] = b + 2; i[3] = b; i[4] = b + 2; i[5] = b + 3;
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
}

// Returns the number of draw calls. The clip rectangles take effect only while GL_SCISSOR_TEST is
// enabled, which is left to the caller.
int UiPass::Draw(const Viewport& vp, GLuint white) {
  const auto& canvases = ui::Canvas::Sorted();
  if (canvases.empty()) return 0;
  int draws = 0;
  const float lw = static_cast<float>(Screen::Width()), lh = static_cast<float>(Screen::Height());
  glUseProgram(program_);
  glUniform2f(screen_, lw, lh);
  glUniform1i(tex_, 0);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that half-transparent UI over an opaque target keeps alpha 0.5 +
  // 1 * 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao_);
  for (ui::Canvas* canvas : canvases) {
    const ui::UiDrawData& data = canvas->DrawData();
    if (data.vertices.empty()) continue;
    EnsureIndices(data.QuadCount());
    // Bound again because EnsureIndices unbinds it after growing.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = data.vertices.size() * sizeof(ui::UiVertex);
    if (bytes > vertexCapacity_) vertexCapacity_ = std::max(bytes, vertexCapacity_ * 2);
    // Passing null asks for fresh storage, so the driver need not wait for earlier draws still
    // reading the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.vertices.data());
    for (const ui::UiBatch& b : data.batches) {
      if (b.quadCount == 0) continue;
      // Clip rectangles are in logical pixels; the scissor wants the drawable's.
      float sx = static_cast<float>(vp.width) / lw, sy = static_cast<float>(vp.height) / lh;
      if (b.clipped) {
        glScissor(vp.x + static_cast<GLint>(b.clip.x * sx), vp.y + static_cast<GLint>(b.clip.y * sy),
                  static_cast<GLsizei>(b.clip.width * sx + 0.5f), static_cast<GLsizei>(b.clip.height * sy + 0.5f));
      } else {
        // The scissor persists between draws, so an unclipped batch must reset it.
        glScissor(vp.x, vp.y, vp.width, vp.height);
      }
      BindTextureUnit(0, b.texture, white);
      // The last argument is a byte offset: firstQuad 3 starts at 3 * 6 * 4 = 72.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<size_t>(b.firstQuad) * 6 * sizeof(uint32_t)));
      ++draws;
    }
  }
  // Depth testing and face culling stay off; a later pass that needs them must enable them.
  glScissor(vp.x, vp.y, vp.width, vp.height);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  return draws;
}

}  // namespace engine::gl
