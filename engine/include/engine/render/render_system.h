#pragma once
// The renderer as an engine backend. Render draws every camera's view of the scene; EndFrame
// serves screen captures, then shows the frame. The OpenGL ES renderer needs a Window; the null
// renderer (headless) draws nothing and keeps the same components working.

#include <memory>
#include <string>

#include "engine/app/engine.h"

namespace engine {

class Window;

struct RenderStats {
  int cameras = 0;
  int visibleObjects = 0;   // mesh renderers and sprites that passed culling
  int culledObjects = 0;
  int drawCalls = 0;        // one per batch and particle system
  int instances = 0;        // objects drawn through batches
  int transparentDraws = 0;
  int particles = 0;
};

class RenderSystem : public EngineSystem {
 public:
  /// Whether frames reach pixels (false for the null renderer).
  bool DrawsPixels() const override = 0;
  const RenderStats& Stats() const { return stats_; }

 protected:
  RenderStats stats_;
};

std::unique_ptr<RenderSystem> CreateNullRenderer();
/// An OpenGL ES 3.0 renderer drawing into `window`; null with the reason in `error` when its
/// shaders cannot be built.
std::unique_ptr<RenderSystem> CreateGlRenderer(Window& window, std::string* error);

}  // namespace engine
