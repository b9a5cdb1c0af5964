#pragma once
// A theme: the six colours of the race scene's sky and water, written into the shared sky and
// water materials by ThemeManager. Field names follow the authored theme files.

#include <string>

#include "engine/core/math.h"

struct ThemeColorSet {
  engine::Color skyBoxTop;     // sky "_SkyColor" and "_CloudsShadowColor"
  engine::Color skyBoxMid;     // sky "_EquatorColor"
  engine::Color skyBoxBottom;  // sky "_GroundColor"
  engine::Color CloudTop;      // sky "_CloudsLightColor"
  engine::Color waterFar;      // water "_Color"
  engine::Color waterMain;     // water "_DeepColor"
};

struct Theme {
  /// Where the theme came from (its file's name, "built-in", "captured"); for logs only.
  std::string name;
  ThemeColorSet themeColorSet;
};
