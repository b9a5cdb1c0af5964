/*
 * Queues callbacks that want a picture of the screen and hands each of them the image given to
 * Deliver. A request is served once and then forgotten.
 */
#include "engine/render/screen_capture.h"

#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {
std::vector<ScreenCapture::Callback>& Pending() {
  static std::vector<ScreenCapture::Callback> pending;
  return pending;
}
}  // namespace

void ScreenCapture::Request(Callback done) {
  // Empty callbacks are dropped, because calling one in Deliver would throw.
  if (done) Pending().push_back(std::move(done));
}

void ScreenCapture::CaptureScreenshot(const std::string& path) {
  Request([path](const Image& image) {
    if (image.WritePng(path)) Log::Info("Screenshot written to {}", path);
  });
}

bool ScreenCapture::HasPending() { return !Pending().empty(); }

void ScreenCapture::Deliver(const Image& image) {
  // Callbacks may request again; those wait for the next frame.
  std::vector<Callback> now;
  // Swapping empties the queue first, so a new request can't grow the list being walked.
  now.swap(Pending());
  for (auto& cb : now) cb(image);
}

}  // namespace engine
