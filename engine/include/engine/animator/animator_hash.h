#pragma once
// Ids of animator names (parameters, states, tags). Hashing happens once, where an id is
// computed; per-frame code keeps the id (often as a constexpr) and never hashes strings.

#include <cstdint>
#include <string_view>

namespace engine {

/// 32-bit FNV-1a of the name. The controller rejects two names of one kind with the same id.
constexpr int AnimatorHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

}  // namespace engine
