/*
 * Puts together the engine's systems for a windowed or a headless run and returns pointers to
 * them. Both variants add input, UI, renderer and physics in the same order.
 */
#include "engine/render/platform.h"

namespace engine {

PlatformSystems AddWindowedSystems(Engine& engine, const WindowConfig& config, std::string* error) {
  PlatformSystems out;
  std::unique_ptr<Window> window = Window::Create(config, error);
  if (!window) return out;
  // Window and renderer are both created before anything is added, so if either fails the engine
  // gets none of these systems.
  std::unique_ptr<RenderSystem> renderer = CreateGlRenderer(*window, error);
  if (!renderer) return out;
  auto input = std::make_unique<InputSystem>();
  // Has to happen before the window pointer is moved away below.
  input->AddSource(window->CreateInputSource());
  out.window = &engine.AddSystem(std::move(window));
  out.input = &engine.AddSystem(std::move(input));
  out.ui = &engine.AddSystem(std::make_unique<ui::UiSystem>());
  out.renderer = &engine.AddSystem(std::move(renderer));
  out.physics = &engine.AddSystem(std::make_unique<PhysicsWorld>());
  return out;
}

PlatformSystems AddHeadlessSystems(Engine& engine) {
  PlatformSystems out;
  out.input = &engine.AddSystem(std::make_unique<InputSystem>());
  out.ui = &engine.AddSystem(std::make_unique<ui::UiSystem>());
  out.renderer = &engine.AddSystem(CreateNullRenderer());
  out.physics = &engine.AddSystem(std::make_unique<PhysicsWorld>());
  return out;
}

}  // namespace engine
