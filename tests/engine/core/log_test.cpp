/*
 * Checks that messages below the filter level never reach the sink; sink and filter are static, so
 * the test sets the filter to Info and restores the old sink.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Log;
using engine::LogLevel;

TEST(Log, FilterDropsLinesBelowTheMinimum) {
  std::vector<std::string> lines;
  Log::Sink old = Log::SetSink([&](LogLevel, std::string_view m) { lines.emplace_back(m); });
  Log::SetFilter(LogLevel::Warning);
  Log::Info("hidden {}", 1);
  Log::Warning("There is no levels");
  Log::Error("bad {}", "thing");
  Log::SetFilter(LogLevel::Info);
  Log::SetSink(std::move(old));
  EXPECT_EQ(lines, (std::vector<std::string>{"There is no levels", "bad thing"}));
}
