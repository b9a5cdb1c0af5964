#include "engine/json/json_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine::json {
namespace {

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 1,
// column 5: "; the position is written by us, so only the part after it is kept.
std::string Description(const std::string& what) {
  std::string text = what;
  if (text.rfind("[json.exception.", 0) == 0) {
    size_t end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  size_t column = text.find("column ");
  size_t colon = column == std::string::npos ? std::string::npos : text.find(": ", column);
  if (colon != std::string::npos) text.erase(0, colon + 2);
  return text;
}

// `byte` counts from 1 and points at the last character read when the parse failed.
std::string Position(std::string_view text, size_t byte) {
  size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
  size_t line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// Where the nesting first goes past kMaxDepth (npos if it never does). Brackets inside strings
// do not count; the parser judges everything else.
size_t TooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

std::string TooLarge(std::string_view source) {
  return std::string(source) + ": larger than " + std::to_string(kMaxBytes >> 20) + " MiB; not read";
}

}  // namespace

Result<Value> Parse(std::string_view text, std::string_view source) {
  if (text.size() > kMaxBytes) return Failure{TooLarge(source)};
  if (size_t at = TooDeepAt(text); at != std::string_view::npos)
    return Failure{std::string(source) + ": " + Position(text, at + 1) + ": nested deeper than " +
                   std::to_string(kMaxDepth) + " levels"};
  try {
    return Value::parse(text.begin(), text.end());
  } catch (const Value::parse_error& e) {
    return Failure{std::string(source) + ": " + Position(text, e.byte) + ": " + Description(e.what())};
  } catch (const Value::exception& e) {  // e.g. a number too large for a double
    return Failure{std::string(source) + ": " + Description(e.what())};
  }
}

Result<Value> ReadFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return Failure{path + ": is a folder, not a file"};
  if (auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxBytes) return Failure{TooLarge(path)};
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure{path + ": cannot open file (" + std::strerror(errno) + ")"};
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return Failure{path + ": cannot read file"};
  return Parse(text, path);
}

}  // namespace engine::json
