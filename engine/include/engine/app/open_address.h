#pragma once
// Opens a web or mail address with the desktop's opener (the browser, the mail program). Only
// https:, http: and mailto: addresses are accepted, and only plain ones: no spaces, control
// characters or shell metacharacters. The opener is started directly with the address as its one
// argument (posix_spawn of xdg-open), never through a shell. Headless runs only log the address.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Empty when `address` may be opened, otherwise why not.
std::string CheckAddress(std::string_view address);

/// Starts a program with an argument vector (argv[0] is the program, looked up on PATH); returns
/// whether it started.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;
/// posix_spawnp with the arguments as given; the child is reaped by a detached waiter.
bool SpawnProgram(const std::vector<std::string>& argv);

/// Checks the address and opens it; refused addresses are logged as warnings and return false.
/// Without a launcher: headless runs log, windowed ones use SpawnProgram.
bool OpenAddress(std::string_view address, const ProgramLauncher& launcher = {});

}  // namespace engine
