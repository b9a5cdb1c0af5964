/*
 * Opens an SDL window with an OpenGL ES 3.0 context and turns SDL events into engine input. Create
 * sets up the video subsystem, window and context in that order, then UpdateLayout fits the
 * logical screen into the drawable and publishes it through Screen. BeginFrame drains SDL's events
 * into Handle, which maps positions with ToScreen and appends to a shared WindowEventQueue. The
 * input source empties that queue in Poll, so BeginFrame has to run before Poll for a frame to see
 * its newest events.
 */
#include "engine/window/window.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "window/window_impl.h"

namespace engine {
namespace {

// Shares ownership of the queue, so a source that outlives its window still polls valid memory and
// merely finds nothing new.
class WindowInputSource : public InputSource {
 public:
  explicit WindowInputSource(std::shared_ptr<WindowEventQueue> queue) : queue_(std::move(queue)) {}
  void Poll(InputEvents& out) override {
    InputEvents& in = queue_->events;
    // Appends instead of assigning, which keeps whatever the caller has already gathered in `out`.
    // The queue is cleared afterwards so that no event is delivered twice; two sources made from
    // one window would therefore take events from each other.
    out.pointers.insert(out.pointers.end(), in.pointers.begin(), in.pointers.end());
    out.keys.insert(out.keys.end(), in.keys.begin(), in.keys.end());
    out.text += in.text;
    in.Clear();
  }
  void SetTextInput(bool on) override {
    if (on)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }

 private:
  std::shared_ptr<WindowEventQueue> queue_;
};

bool IsOffscreen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") == 0;
}

// A positive configured scale is used as it is, without the clamp below. Otherwise the tighter
// axis decides: a 1000x2000 logical screen on a usable area of 1900x1000 gives min(1.805, 0.45) =
// 0.45, hence a 450x900 window. The upper limit of 1 means an automatic scale never enlarges the
// logical size.
float FitScale(const WindowConfig& c) {
  if (c.scale > 0) return c.scale;
  if (IsOffscreen()) return 1.0f;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0.5f;
  // Leave room for the title bar and borders.
  float s = std::min(usable.w * 0.95f / static_cast<float>(c.logicalWidth),
                     usable.h * 0.9f / static_cast<float>(c.logicalHeight));
  return std::clamp(s, 0.1f, 1.0f);
}

}  // namespace

std::unique_ptr<Window> Window::Create(const WindowConfig& config, std::string* error) {
  auto fail = [&](const char* what) -> std::unique_ptr<Window> {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  // Touches stay touches and the mouse stays the mouse; the input system makes the mouse a touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display (SDL video could not start)");
  // SDL falls back to its offscreen driver when no display answers. A window nobody can see is
  // only wanted when asked for by name (screenshots and tests).
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  // The search accepts "offscreen" anywhere in the variable, so it may be one of several listed
  // drivers. No Impl exists yet to undo the initialisation, which is why this branch shuts video
  // down itself.
  if (IsOffscreen() && !(asked && std::strstr(asked, "offscreen"))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = "DISPLAY and WAYLAND_DISPLAY are unset or unreachable";
    return nullptr;
  }

  auto impl = std::make_unique<Impl>();
  impl->config = config;
  // Both sizes are divisors in FitScale, UpdateLayout and the dpi calculation, so zero or negative
  // values are raised to 1 before any of them runs.
  impl->config.logicalWidth = std::max(1, config.logicalWidth);
  impl->config.logicalHeight = std::max(1, config.logicalHeight);
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both calls.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  float scale = FitScale(impl->config);
  int w = std::max(1, static_cast<int>(impl->config.logicalWidth * scale + 0.5f));
  int h = std::max(1, static_cast<int>(impl->config.logicalHeight * scale + 0.5f));
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!impl->window) {
    // ~Impl quits the video subsystem only when it holds a window, so this path has to balance the
    // SDL_InitSubSystem call itself. The context failure below needs no such call, because the
    // window exists by then and ~Impl does the work.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail("could not open a window");
  }
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) return fail("no OpenGL ES 3.0 context");
  SDL_GL_MakeCurrent(impl->window, impl->context);
  // Waiting for the display's refresh serves nothing when no one sees the window, so Present runs
  // unthrottled for offscreen and hidden windows.
  SDL_GL_SetSwapInterval(IsOffscreen() || config.hidden ? 0 : 1);
  float ddpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0) impl->displayDpi = ddpi;
  // Runs before Create returns, so Screen and the viewport already describe the real window when
  // the caller first asks.
  impl->UpdateLayout();
  // SDL starts desktop windows with text entry on; it is on only while a text field is edited.
  SDL_StopTextInput();
  Log::Info("Window {}x{} ({} driver) for a {}x{} screen", impl->windowWidth, impl->windowHeight,
            SDL_GetCurrentVideoDriver(), impl->config.logicalWidth, impl->config.logicalHeight);
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

Window::Impl::~Impl() {
  // The context goes before its window, and both go before the video subsystem that they depend
  // on.
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  if (window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  Screen::Reset();
}

std::unique_ptr<InputSource> Window::CreateInputSource() { return std::make_unique<WindowInputSource>(impl_->queue); }

void Window::BeginFrame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) impl_->Handle(e);
}

Viewport Window::GetViewport() const { return impl_->viewport; }
int Window::DrawableWidth() const { return impl_->drawableWidth; }
int Window::DrawableHeight() const { return impl_->drawableHeight; }
const WindowConfig& Window::Config() const { return impl_->config; }
std::string Window::VideoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}
void Window::Present() { SDL_GL_SwapWindow(impl_->window); }

// The logical screen keeps its aspect: it is centred in the drawable with bars on two sides.
void Window::Impl::UpdateLayout() {
  // With high-DPI enabled the drawable may have more pixels than the window has points. Both sizes
  // are kept because SDL reports the mouse in points while the viewport is in pixels.
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  drawableWidth = std::max(1, drawableWidth);
  drawableHeight = std::max(1, drawableHeight);
  const float lw = static_cast<float>(config.logicalWidth), lh = static_cast<float>(config.logicalHeight);
  // The smaller ratio makes the whole logical screen fit. For a 900x1600 screen in a 1600x900
  // drawable it is 0.5625, giving a 506x900 viewport at x = 547 with bars left and right.
  float s = std::min(static_cast<float>(drawableWidth) / lw, static_cast<float>(drawableHeight) / lh);
  viewport.width = std::max(1, static_cast<int>(lw * s + 0.5f));
  viewport.height = std::max(1, static_cast<int>(lh * s + 0.5f));
  viewport.x = (drawableWidth - viewport.width) / 2;
  viewport.y = (drawableHeight - viewport.height) / 2;

  ScreenInfo info;
  info.width = config.logicalWidth;
  info.height = config.logicalHeight;
  // Game pixels are larger than the desktop's by the window's scale, so fewer fit in an inch.
  float pointsPerPixel = static_cast<float>(viewport.width) / lw * static_cast<float>(windowWidth) /
                         static_cast<float>(drawableWidth);
  info.dpi = displayDpi > 0 ? displayDpi * pointsPerPixel : 160.0f;
  info.safeArea = {0, 0, lw, lh};
  Screen::SetInfo(info);
}

// Goes from points to drawable pixels, flips y, then removes the viewport offset and scale. With a
// 1000x1000 window and drawable and a 500x1000 logical screen, the viewport starts at x = 250, so
// wx = 500 becomes 250 and wy = 0 becomes 1000, the top edge. Positions over the bars are not
// clamped: wx = 0 becomes -250.
Vec2 Window::Impl::ToScreen(float wx, float wy) const {
  float px = wx * static_cast<float>(drawableWidth) / static_cast<float>(std::max(1, windowWidth));
  float py = wy * static_cast<float>(drawableHeight) / static_cast<float>(std::max(1, windowHeight));
  float fromBottom = static_cast<float>(drawableHeight) - py;
  return {(px - static_cast<float>(viewport.x)) * static_cast<float>(config.logicalWidth) / static_cast<float>(viewport.width),
          (fromBottom - static_cast<float>(viewport.y)) * static_cast<float>(config.logicalHeight) /
              static_cast<float>(viewport.height)};
}

// Gives each finger a small index that stays the same while it is down. Released slots hold -1 and
// are reused before the list grows: with fingers 0 and 1 down, lifting the first lets the next
// touch take index 0. Only a press adds a finger; for others an unknown id yields -1.
int64_t Window::Impl::FingerIndex(SDL_FingerID id, bool add) {
  for (size_t i = 0; i < fingers.size(); ++i)
    if (fingers[i] == id) return static_cast<int64_t>(i);
  if (!add) return -1;
  for (size_t i = 0; i < fingers.size(); ++i)
    if (fingers[i] == -1) {
      fingers[i] = id;
      return static_cast<int64_t>(i);
    }
  fingers.push_back(id);
  return static_cast<int64_t>(fingers.size() - 1);
}

void Window::Impl::Handle(const SDL_Event& e) {
  InputEvents& q = queue->events;
  using Type = PointerEvent::Type;
  // Buttons other than left, right and middle map to -1, and the press and release case drops
  // them.
  auto button = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; };
  switch (e.type) {
    case SDL_QUIT:
      // Only asks the running engine to stop; the window itself lives until its owner destroys it.
      // Without a current engine the request is ignored.
      if (Engine* engine = Engine::Current()) engine->RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (Engine* engine = Engine::Current()) engine->RequestQuit();
      } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        UpdateLayout();
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || button(e.button.button) < 0) break;
      Type t = e.type == SDL_MOUSEBUTTONDOWN ? Type::Down : Type::Up;
      q.pointers.push_back({t, PointerKind::Mouse, button(e.button.button),
                            ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      q.pointers.push_back({Type::Move, PointerKind::Mouse, 0,
                            ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window, so they are scaled to points first
      // to suit ToScreen.
      Vec2 p = ToScreen(e.tfinger.x * static_cast<float>(windowWidth), e.tfinger.y * static_cast<float>(windowHeight));
      int64_t index = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (index < 0) break;
      Type t = e.type == SDL_FINGERDOWN ? Type::Down : e.type == SDL_FINGERUP ? Type::Up : Type::Move;
      q.pointers.push_back({t, PointerKind::Touch, index, p});
      // Freed only after the Up event has been queued with this index; a later press may then take
      // the slot.
      if (t == Type::Up) fingers[static_cast<size_t>(index)] = -1;
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped here, so a held key yields one press and one release; repeated
      // characters still arrive as SDL_TEXTINPUT.
      if (e.key.repeat) break;
      q.keys.push_back({KeyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN});
      break;
    case SDL_TEXTINPUT:
      q.text += e.text.text;
      break;
    default:
      break;
  }
}

}  // namespace engine
