/*
 * Keeps one shared ScreenInfo behind static accessors; SetInfo replaces it whole and raises width
 * and height to at least 1, while Reset restores the struct's defaults unclamped.
 */
#include "engine/window/screen.h"

#include <algorithm>

namespace engine {
namespace {
ScreenInfo g_info;
}

int Screen::Width() { return g_info.width; }
int Screen::Height() { return g_info.height; }
float Screen::Dpi() { return g_info.dpi; }
ScreenRect Screen::SafeArea() { return g_info.safeArea; }
const ScreenInfo& Screen::Info() { return g_info; }
void Screen::SetInfo(const ScreenInfo& info) {
  g_info = info;
  g_info.width = std::max(1, g_info.width);
  g_info.height = std::max(1, g_info.height);
}
void Screen::Reset() { g_info = ScreenInfo{}; }

}  // namespace engine
