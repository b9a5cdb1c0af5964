#pragma once
// The desktop window that stands in for the phone's screen: a portrait logical screen (1080 x 1920
// by default) scaled to fit the desktop and letterboxed inside the window when it is resized. The
// game always sees the logical screen (Screen, Input); the window maps mouse and touch positions
// into it. BeginFrame pumps the window's events: input goes to the window's input source, a close
// request quits the engine.
//
// Add the window before the input system so that a frame's events are in when input is sampled.

#include <memory>
#include <string>

#include "engine/app/engine.h"
#include "engine/input/input_source.h"
#include "engine/window/screen.h"

namespace engine {

struct WindowConfig {
  std::string title = "Race";
  int logicalWidth = 1080;
  int logicalHeight = 1920;
  bool resizable = true;
  bool hidden = false;
  /// Window size as a fraction of the logical size; 0 fits the desktop's usable area (the
  /// offscreen video driver, which has no desktop, gets the full logical size).
  float scale = 0.0f;
};

/// The pixel rectangle of the drawable that shows the logical screen (origin bottom-left).
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
};

class Window : public EngineSystem {
 public:
  /// Opens the window with an OpenGL ES 3.0 context. Without a display it returns null and puts
  /// the reason in `error`.
  static std::unique_ptr<Window> Create(const WindowConfig& config, std::string* error);
  ~Window() override;
  Window(const Window&) = delete;

  /// The mouse, touch and keyboard events of this window, for InputSystem::AddSource.
  std::unique_ptr<InputSource> CreateInputSource();

  void BeginFrame() override;

  Viewport GetViewport() const;
  int DrawableWidth() const;
  int DrawableHeight() const;
  const WindowConfig& Config() const;
  /// The SDL video driver in use ("x11", "wayland", "offscreen", ...).
  std::string VideoDriver() const;

  /// Shows the frame just drawn.
  void Present();

  struct Impl;
  Impl& GetImpl() { return *impl_; }

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
