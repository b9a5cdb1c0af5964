/*
 * Builds paths to content files under a root folder, read on first use from the RACE_CONTENT_DIR
 * environment variable or, if that is unset or empty, from the compiled-in default.
 */
#include "engine/core/assets.h"

#include <cstdlib>

#ifndef RACE_CONTENT_DIR
#define RACE_CONTENT_DIR "content"
#endif

namespace engine {
namespace {

// A lone "/" is kept, as stripping it would leave an empty root.
std::string StripSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string& RootStorage() {
  static std::string root = [] {
    const char* env = std::getenv("RACE_CONTENT_DIR");
    return StripSlash(env && *env ? env : RACE_CONTENT_DIR);
  }();
  return root;
}

}  // namespace

const std::string& Assets::Root() { return RootStorage(); }
void Assets::SetRoot(std::string root) { RootStorage() = StripSlash(std::move(root)); }
std::string Assets::Path(std::string_view relative) {
  std::string p = RootStorage();
  p += '/';
  p += relative;
  return p;
}

}  // namespace engine
