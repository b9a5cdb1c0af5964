/*
 * Walks a content folder, hashes each file that bears on a race, and compares two such lists by
 * name and hash. Compute yields the list; Differences turns a recorded one and a current one into
 * a readable line, shortened by Listed. Hash can also chain several values when the last result is
 * passed as the next seed.
 */
#include "replay/content_fingerprint.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace replay {

namespace {

bool Relevant(const std::string& relative) {
  // Searching from position 0 backwards matches a prefix alone, so a path such as "levels/audio/x"
  // stays relevant.
  return relative.rfind("audio/", 0) != 0 && relative.rfind("ui/pictures/", 0) != 0;
}

std::string Listed(const std::vector<std::string>& names) {
  constexpr size_t kShown = 5;
  std::string out;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > kShown) out += " and " + std::to_string(names.size() - kShown) + " more";
  return out;
}

}  // namespace

uint64_t ContentFingerprint::Hash(const void* data, size_t size, uint64_t seed) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  uint64_t h = seed;
  for (size_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  return h;
}

ContentFingerprint::Files ContentFingerprint::Compute(const std::string& root) {
  namespace fs = std::filesystem;
  Files files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // Forward slashes on every platform keep names comparable between recordings and let the
    // prefixes in Relevant match.
    std::string relative = fs::relative(it->path(), root, ec).generic_string();
    if (ec || !Relevant(relative)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    files.emplace_back(relative, Hash(bytes.data(), bytes.size()));
  }
  // Directory order is unspecified; sorting makes the list repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::string ContentFingerprint::Differences(const Files& recorded, const Files& now) {
  std::map<std::string, uint64_t> before(recorded.begin(), recorded.end());
  std::vector<std::string> changed, added, removed;
  for (const auto& [file, hash] : now) {
    auto it = before.find(file);
    if (it == before.end())
      added.push_back(file);
    else if (it->second != hash)
      changed.push_back(file);
    // Names found in both lists leave the map, so what remains after the loop was recorded but is
    // gone now.
    if (it != before.end()) before.erase(it);
  }
  for (const auto& [file, hash] : before) removed.push_back(file);
  std::string out;
  auto part = [&out](const char* what, const std::vector<std::string>& names) {
    if (names.empty()) return;
    out += (out.empty() ? "" : "; ") + std::string(what) + ": " + Listed(names);
  };
  part("changed", changed);
  part("added", added);
  part("removed", removed);
  return out;
}

}  // namespace replay
