#pragma once
// The game's screen: its size in pixels, its density and the part not covered by notches or
// rounded corners. Positions use the input's convention: pixels, origin bottom-left, y up.
// The window keeps this current; headless runs see a 1080 x 1920 portrait phone at 160 dpi
// (one density-independent pixel per pixel) with the whole screen safe.

namespace engine {

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const ScreenRect&) const = default;
};

struct ScreenInfo {
  int width = 1080;
  int height = 1920;
  float dpi = 160.0f;
  ScreenRect safeArea{0, 0, 1080, 1920};
};

class Screen {
 public:
  static int Width();
  static int Height();
  /// Dots per inch of the game's pixels.
  static float Dpi();
  static ScreenRect SafeArea();
  static float Aspect() { return static_cast<float>(Width()) / static_cast<float>(Height()); }

  static const ScreenInfo& Info();
  /// Set by the window; tests set it to try other screens. Sizes below 1 are raised to 1.
  static void SetInfo(const ScreenInfo& info);
  static void Reset();
};

}  // namespace engine
