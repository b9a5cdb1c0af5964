#pragma once
// GLSL ES 3.00 sources of the renderer's shaders, one vertex and fragment pair per ShaderKind.

namespace engine::gl {

struct ShaderSource {
  const char* vertex;
  const char* fragment;
};

/// Indexed by ShaderKind.
ShaderSource SourceFor(int shaderKind);

}  // namespace engine::gl
