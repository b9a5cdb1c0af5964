#pragma once
// Where authored content is read from. On desktop the root is the source tree's content/ folder
// (baked in at build time), overridable with the RACE_CONTENT_DIR environment variable or by the
// app; an Android build points it at its unpacked assets.

#include <string>
#include <string_view>

namespace engine {

class Assets {
 public:
  /// The content root, without a trailing slash.
  static const std::string& Root();
  static void SetRoot(std::string root);
  /// Root() + "/" + relative.
  static std::string Path(std::string_view relative);
};

}  // namespace engine
