#pragma once
// Binds a texture to a unit, uploading it first when its GPU copy is missing or stale; null binds
// `white`. Shared by the scene passes and the UI pass.

#include <GLES3/gl3.h>

#include "engine/render/texture.h"
#include "render/gpu_release.h"

namespace engine::gl {

inline void BindTextureUnit(int unit, const Texture* t, GLuint white) {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  if (!t) {
    glBindTexture(GL_TEXTURE_2D, white);
    return;
  }
  Texture::GpuSlot& g = t->Gpu();
  if (g.generation != GpuGeneration()) g = {0, 0, GpuGeneration()};
  if (!g.name) glGenTextures(1, &g.name);
  glBindTexture(GL_TEXTURE_2D, g.name);
  if (g.version != t->Version()) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->Pixels().data());
    GLint filter = t->Linear() ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    g.version = t->Version();
  }
}

}  // namespace engine::gl
