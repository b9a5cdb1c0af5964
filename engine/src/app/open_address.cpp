#include "engine/app/open_address.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "engine/app/engine.h"
#include "engine/core/log.h"

extern char** environ;

namespace engine {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Characters a shell would act on ('&' stays: query strings need it). None is needed by the game's addresses, and refusing them
// keeps an address crafted for a shell from reaching any program that might pass it on to one.
constexpr std::string_view kRefused = ";|`$<>\"'\\{}^";

}  // namespace

std::string CheckAddress(std::string_view a) {
  if (a.empty()) return "the address is empty";
  for (char c : a) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x21 || u == 0x7F) return "the address holds a space or a control character";
    if (kRefused.find(c) != std::string_view::npos)
      return std::string("the address holds the character '") + c + "'";
  }
  if (StartsWithNoCase(a, "https://") || StartsWithNoCase(a, "http://")) {
    std::string_view rest = a.substr(a.find("//") + 2);
    if (rest.empty() || rest[0] == '/') return "the address names no host";
    return {};
  }
  if (StartsWithNoCase(a, "mailto:")) {
    if (a.size() == 7) return "the mail address is empty";
    return {};
  }
  return "only https:, http: and mailto: addresses are opened";
}

bool SpawnProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& s : argv) args.push_back(const_cast<char*>(s.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) return false;
  // The opener returns at once; reap it off the main thread so no zombie is left.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool OpenAddress(std::string_view address, const ProgramLauncher& launcher) {
  std::string why = CheckAddress(address);
  if (!why.empty()) {
    // The address is not echoed raw: it may hold control characters.
    std::string shown;
    for (char c : address.substr(0, 200)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    Log::Warning("Not opening \"{}\": {}", shown, why);
    return false;
  }
  const std::vector<std::string> argv{"xdg-open", std::string(address)};
  if (launcher) return launcher(argv);
  Engine* engine = Engine::Current();
  if (!engine || engine->Config().headless) {
    Log::Info("Would open {} (headless)", address);
    return true;
  }
  if (!SpawnProgram(argv)) {
    Log::Warning("Could not start xdg-open for {}", address);
    return false;
  }
  return true;
}

}  // namespace engine
