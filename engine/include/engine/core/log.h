#pragma once
// The engine's log: plain text lines with a severity, filtered, written to stderr by default.

#include <fmt/core.h>

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  /// Lines below `minimum` are dropped. The default lets everything through.
  static void SetFilter(LogLevel minimum);
  static LogLevel Filter();
  /// Replaces the output (stderr by default); an empty sink restores stderr. Returns the old sink.
  static Sink SetSink(Sink sink);

  static void Write(LogLevel level, std::string_view message);

  template <typename... Args>
  static void Info(fmt::format_string<Args...> f, Args&&... args) {
    if (Enabled(LogLevel::Info)) Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warning(fmt::format_string<Args...> f, Args&&... args) {
    if (Enabled(LogLevel::Warning)) Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Error(fmt::format_string<Args...> f, Args&&... args) {
    if (Enabled(LogLevel::Error)) Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
  }
  static bool Enabled(LogLevel level) { return static_cast<int>(level) >= static_cast<int>(Filter()); }
};

}  // namespace engine
