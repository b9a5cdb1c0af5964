#pragma once
// JSON text into values, with errors that say where. This header brings in nlohmann/json: include
// it from content loaders only, never from a header that many files include.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "engine/json/result.h"

namespace engine::json {

using Value = nlohmann::json;

/// Parses `text`. An error reads "<source>: line L, column C: <what is wrong>".
Result<Value> Parse(std::string_view text, std::string_view source);

/// Reads and parses the file at `path`. An error names the file, and the line and column when the
/// text is not valid JSON.
Result<Value> ReadFile(const std::string& path);

}  // namespace engine::json
