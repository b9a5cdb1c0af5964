#pragma once
// List helpers over random-access containers (std::vector, std::array, std::deque), drawing from
// the engine's global random generator.

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace ToolScripts::Extentions {

class ListExtentions {
 public:
  /// The element at a uniformly drawn index. Callers pass non-empty lists; an empty one is logged
  /// as an error and gives a default-constructed value instead of reading past the end.
  template <typename List>
  static typename List::value_type RandomItem(const List& list) {
    if (list.empty()) return Empty<List>("RandomItem");
    return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
  }

  /// The last element; an empty list is handled as in RandomItem.
  template <typename List>
  static typename List::value_type LastItem(const List& list) {
    if (list.empty()) return Empty<List>("LastItem");
    return list[list.size() - 1];
  }

  /// Shuffles `list` in place (Fisher-Yates, from the back). Returns the permutation: entry p holds
  /// the former index of the element that is now at p.
  template <typename List>
  static std::vector<int> Shuffle(List& list) {
    int count = static_cast<int>(list.size());
    std::vector<int> indices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) indices[static_cast<std::size_t>(i)] = i;
    for (int k = count; k >= 2; --k) {
      auto j = static_cast<std::size_t>(engine::Random::Range(0, k));
      auto last = static_cast<std::size_t>(k - 1);
      using std::swap;
      swap(list[j], list[last]);
      swap(indices[j], indices[last]);
    }
    return indices;
  }

 private:
  template <typename List>
  static typename List::value_type Empty(const char* operation) {
    engine::Log::Error("ListExtentions::{}: the list is empty", operation);
    return typename List::value_type{};
  }
};

}  // namespace ToolScripts::Extentions
