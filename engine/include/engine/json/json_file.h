#pragma once
// JSON text into values, with errors that say where. This header brings in nlohmann/json: include
// it from content loaders only, never from a header that many files include.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "engine/json/result.h"

namespace engine::json {

using Value = nlohmann::json;

/// Deepest nesting of arrays and objects a text may have. Authored content nests about ten deep;
/// a text nested thousands deep is broken or hostile, and code that walks it would run out of stack.
inline constexpr int kMaxDepth = 64;
/// Largest text read (16 MiB; content files are tens of kilobytes).
inline constexpr size_t kMaxBytes = 16u << 20;

/// Parses `text`. An error reads "<source>: line L, column C: <what is wrong>". Texts nested
/// deeper than kMaxDepth or longer than kMaxBytes are errors, so no value handed out is deeper.
Result<Value> Parse(std::string_view text, std::string_view source);

/// Reads and parses the file at `path`. An error names the file, and the line and column when the
/// text is not valid JSON.
Result<Value> ReadFile(const std::string& path);

}  // namespace engine::json
