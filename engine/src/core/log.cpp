/*
 * Drops messages that the level filter does not enable and hands the others to the sink, or to
 * stderr when none is set.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {

LogLevel g_filter = LogLevel::Info;
Log::Sink g_sink;

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

}  // namespace

void Log::SetFilter(LogLevel minimum) { g_filter = minimum; }
LogLevel Log::Filter() { return g_filter; }

// The previous sink is returned so that a caller can restore it; an empty one brings back stderr.
Log::Sink Log::SetSink(Sink sink) {
  Sink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

void Log::Write(LogLevel level, std::string_view message) {
  if (!Enabled(level)) return;
  if (g_sink) {
    g_sink(level, message);
    return;
  }
  // A string_view need not end in a null character, so its length goes along as the precision.
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

}  // namespace engine
