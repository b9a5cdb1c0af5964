#pragma once
// GLSL ES 3.00 sources of the renderer's shaders, one vertex and fragment pair per ShaderKind, and
// for Lit and Unlit a second pair for materials without textures.

namespace engine::gl {

struct ShaderSource {
  const char* vertex;
  const char* fragment;
};

/// Indexed by ShaderKind. `textured` false: the variant that draws the colours alone, for kinds
/// that have one (others ignore it).
ShaderSource SourceFor(int shaderKind, bool textured = true);

}  // namespace engine::gl
