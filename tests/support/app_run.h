#pragma once
// Runs a built executable of the project as a user would, and keeps what it printed and its exit
// status, for the tests that play the game end to end.

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct AppRun {
  std::string output;
  int status = -1;
};

/// Runs `command` through the shell (the tests build it from their own constant paths and
/// arguments) and reads its standard output to the end.
inline AppRun RunCommand(const std::string& command) {
  AppRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) run.output.append(buffer.data(), n);
  run.status = pclose(pipe.release());
  return run;
}

/// The lines of `output` that are JSON objects (the game's trace), in order.
inline std::vector<std::string> JsonLines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? output.size() : end + 1;
    if (!line.empty() && line[0] == '{') lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace testsupport
