#pragma once
// Plugs the platform backends into an engine in the right order: window (events), input
// (sampled once per frame), and renderer last (it draws what the frame produced).

#include <memory>
#include <string>

#include "engine/app/engine.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/window/window.h"

namespace engine {

struct PlatformSystems {
  Window* window = nullptr;  // null headless
  InputSystem* input = nullptr;
  RenderSystem* renderer = nullptr;
};

/// Window, its mouse/touch/keyboard source and the OpenGL ES renderer. On failure (no display,
/// no GL) nothing is added, `error` says why, and the result has no window.
PlatformSystems AddWindowedSystems(Engine& engine, const WindowConfig& config, std::string* error);
/// An input system with no sources (add a ScriptedInput to it) and the null renderer.
PlatformSystems AddHeadlessSystems(Engine& engine);

}  // namespace engine
