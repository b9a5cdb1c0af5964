#pragma once
// Shared pieces of the fuzz targets: the engine's log kept quiet (a fuzzer feeds millions of
// broken inputs, each of which warns), and the input as text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace fuzz {

/// Silences the log once per process: warnings are the expected answer to broken input.
inline void QuietLog() {
  static const bool quiet = [] {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
