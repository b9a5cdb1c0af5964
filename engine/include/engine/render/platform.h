#pragma once
// Plugs the platform backends into an engine in the right order: window (events), input
// (sampled once per frame), the UI (it takes the touches that land on it before game code runs),
// renderer (it draws what the frame produced, the screen canvases last), and the physics world
// that scene colliders and bodies register with when they are enabled.

#include <memory>
#include <string>

#include "engine/app/engine.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "engine/window/window.h"

namespace engine {

struct PlatformSystems {
  Window* window = nullptr;  // null headless
  InputSystem* input = nullptr;
  RenderSystem* renderer = nullptr;
  PhysicsWorld* physics = nullptr;
  ui::UiSystem* ui = nullptr;
};

/// Window, its mouse/touch/keyboard source, the OpenGL ES renderer and a physics world. On failure (no display,
/// no GL) nothing is added, `error` says why, and the result has no window.
PlatformSystems AddWindowedSystems(Engine& engine, const WindowConfig& config, std::string* error);
/// An input system with no sources (add a ScriptedInput to it), the null renderer and a physics
/// world.
PlatformSystems AddHeadlessSystems(Engine& engine);

}  // namespace engine
