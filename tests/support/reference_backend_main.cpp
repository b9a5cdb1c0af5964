// The reference backend as a program, to try the game against by hand:
//   reference_backend_server --key KEY [--port 7350] [--db FILE] [--leaderboard ID]
// then point the game at it with an online settings file (docs/online.md):
//   {"address": "http://127.0.0.1:7350", "serverKey": "KEY", "titleId": "RACE1"}
// Each statistic the backend takes is printed as it arrives. Stop with Ctrl-C.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "support/reference_backend.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
}

int main(int argc, char** argv) {
  testsupport::ReferenceBackend::Options options;
  options.port = 7350;
  options.serverKey.clear();
  std::string leaderboard;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--key") options.serverKey = value;
    else if (flag == "--port") options.port = std::stoi(value);
    else if (flag == "--db") options.databasePath = value;
    else if (flag == "--leaderboard") leaderboard = value;
  }
  if (options.serverKey.empty()) {
    std::fputs("usage: reference_backend_server --key KEY [--port P] [--db FILE] [--leaderboard ID]\n", stderr);
    return 2;
  }
  testsupport::ReferenceBackend backend(options);
  if (!leaderboard.empty()) backend.CreateLeaderboard(leaderboard);
  if (!backend.Start()) {
    std::fprintf(stderr, "reference_backend_server: cannot listen on port %d\n", options.port);
    return 1;
  }
  std::printf("reference_backend_server: listening on %s\n", backend.Address().c_str());
  std::fflush(stdout);
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  size_t shown = 0;
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto writes = backend.StatisticWrites();
    for (; shown < writes.size(); ++shown)
      std::printf("statistic %s = %lld (device %s)\n", writes[shown].name.c_str(),
                  static_cast<long long>(writes[shown].value), writes[shown].deviceId.c_str());
    std::fflush(stdout);
  }
  return 0;
}
