#pragma once
// The SDL side of Window, shared with the renderer (which draws into its GL context).

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/window/window.h"

namespace engine {

/// Events the window has translated and its input source has not yet handed out.
struct WindowEventQueue {
  InputEvents events;
};

struct Window::Impl {
  WindowConfig config;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::shared_ptr<WindowEventQueue> queue = std::make_shared<WindowEventQueue>();
  std::vector<SDL_FingerID> fingers;  // SDL finger ids; the index is the id handed to input
  Viewport viewport;
  int drawableWidth = 0, drawableHeight = 0;
  int windowWidth = 0, windowHeight = 0;
  float displayDpi = 0;

  ~Impl();
  void UpdateLayout();
  void Handle(const SDL_Event& e);
  /// Window coordinates (points, origin top-left) to logical screen pixels (origin bottom-left).
  Vec2 ToScreen(float wx, float wy) const;
  int64_t FingerIndex(SDL_FingerID id, bool add);
};

KeyCode KeyFromSdl(SDL_Keycode key);

}  // namespace engine
