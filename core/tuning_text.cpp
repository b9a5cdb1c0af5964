/*
 * Turns comma- and dot-separated text into numbers and level records, and joins ids back into
 * text. The list parsers cut with Split and pass each piece to ParseInt, which trims it and gives
 * an empty optional unless the whole piece is a number. A bad piece is skipped, so the rest of the
 * list survives. Split and Trim return views into the caller's text, which must outlive them.
 */
#include "core/tuning_text.h"

#include <charconv>
#include <cmath>

#include "engine/core/log.h"

namespace tuning_text {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  while (true) {
    size_t end = text.find(separator, begin);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(begin));
      return parts;
    }
    // A trailing separator leaves `begin` at the text's length, where substr is still valid: "a,"
    // gives "a" and "".
    parts.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  size_t first = text.find_first_not_of(kBlanks);
  // Blank text must leave here, as substr would throw on npos.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::optional<int32_t> ParseInt(std::string_view token) {
  token = Trim(token);
  // from_chars accepts a leading minus but no plus.
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  // from_chars stops at the first character it can't use, so "12x" is caught by `end`, and
  // 2147483648 by `ec`.
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseNumber(std::string_view token) {
  token = Trim(token);
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  // from_chars also reads "inf" and "nan", hence the finite check.
  if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<int32_t> ParseIntList(std::string_view text, std::string_view warningPrefix) {
  std::vector<int32_t> values;
  for (std::string_view token : Split(text, ',')) {
    if (std::optional<int32_t> v = ParseInt(token))
      values.push_back(*v);
    else
      engine::Log::Warning("{}{}", warningPrefix, token);
  }
  return values;
}

FirebaseLevels ParseLevelInfo(std::string_view text) {
  FirebaseLevels parsed;
  for (std::string_view entry : Split(text, ',')) {
    auto level = std::make_shared<Level>();
    std::vector<std::string_view> fields = Split(entry, '.');
    // A single field is not read as an id: such an entry yields a level without id or stages.
    if (fields.size() >= 2) {
      // "7.3.x.4" gives id 7 and stages 3 and 4, without a warning; an unreadable id keeps the
      // Level's default.
      if (std::optional<int32_t> id = ParseInt(fields[0])) level->levelId = *id;
      for (size_t i = 1; i < fields.size(); ++i)
        if (std::optional<int32_t> stage = ParseInt(fields[i])) level->obstacleIds.push_back(*stage);
    }
    parsed.levels.push_back(std::move(level));
  }
  return parsed;
}

std::string JoinIds(const std::vector<int32_t>& ids) {
  std::string text;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(ids[i]);
  }
  return text;
}

}  // namespace tuning_text
