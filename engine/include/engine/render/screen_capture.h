#pragma once
// Captures the whole game screen at the end of the frame in which it is requested, after all
// drawing. Headless runs have no pixels: the callback gets an empty image and a warning is
// logged.

#include <functional>
#include <string>

#include "engine/render/image.h"

namespace engine {

class ScreenCapture {
 public:
  using Callback = std::function<void(const Image&)>;
  /// `done` runs at the end of this frame with the captured RGB image.
  static void Request(Callback done);
  /// Writes the end of this frame's screen to a PNG file.
  static void CaptureScreenshot(const std::string& path);

  /// The renderer's side: hands out the pending requests, or false when there are none.
  static bool HasPending();
  static void Deliver(const Image& image);
};

}  // namespace engine
