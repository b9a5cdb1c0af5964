#pragma once
// Draws the enabled screen canvases, lowest sorting order first, over the frame: one draw per
// batch (texture and clip rectangle), alpha blended, no depth. Vertices go up in one orphaned
// buffer per frame; the quad index buffer is built once and grown when a frame needs more.

#include <GLES3/gl3.h>

#include <string>
#include <vector>

#include "engine/window/window.h"

namespace engine::gl {

class UiPass {
 public:
  ~UiPass();
  bool Init(std::string* error);
  /// Returns the number of draw calls.
  int Draw(const Viewport& vp, GLuint white);

 private:
  void EnsureIndices(size_t quads);
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLint screen_ = -1, tex_ = -1;
  size_t vertexCapacity_ = 0, indexQuads_ = 0;
  std::vector<uint32_t> indices_;
};

}  // namespace engine::gl
