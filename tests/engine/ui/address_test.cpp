// The one way out to the browser: which addresses pass, and that the opener gets the address as
// one argument with no shell in between.
#include "engine/app/open_address.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

// Covers three steps on the way out, each on its own: the address check, the opener that applies
// it, and the start of a program. The check answers with an empty result when it accepts. The
// opener is given a recording launcher, so no real program starts, while the last test does start
// one, a script in a temporary folder put first on PATH. That test changes the process environment
// and puts the old PATH back before it reads the record.
TEST(AddressTest, AcceptsOnlyPlainWebAndMailAddresses) {
  struct Case {
    std::string address;
    bool ok;
  } cases[] = {
      {"https://play.google.com/store/apps/details?id=com.example.race", true},
      {"HTTP://example.com/privacy", true},
      {"mailto:support@example.com", true},
      {"https://example.com/a?x=1&y=2", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://example.com/\nrm -rf ~", false},
      {"https://example.com/;rm -rf ~", false},
      {"https://example.com/;reboot", false},
      {"https://example.com/$(reboot)", false},
      {"https://example.com/`id`", false},
      {"https://example.com/ a", false},
      {"https:///nohost", false},
      {"mailto:", false},
      {"", false},
      {"-x https://example.com", false},
      {"ftp://example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::CheckAddress(c.address).empty(), c.ok) << c.address;
}

TEST(AddressTest, RefusedAddressesNeverReachTheLauncher) {
  int launches = 0;
  std::vector<std::string> last;
  // The launcher reports success, so a false from OpenAddress below comes from the check and not
  // from a failed start.
  engine::ProgramLauncher launcher = [&](const std::vector<std::string>& argv) {
    ++launches;
    last = argv;
    return true;
  };
  EXPECT_FALSE(engine::OpenAddress("file:///etc/passwd", launcher));
  EXPECT_FALSE(engine::OpenAddress("https://x.org/;touch /tmp/owned", launcher));
  EXPECT_EQ(launches, 0);
  EXPECT_TRUE(engine::OpenAddress("https://x.org/privacy?id=7", launcher));
  EXPECT_EQ(last, (std::vector<std::string>{"xdg-open", "https://x.org/privacy?id=7"}));
}

// A stand-in xdg-open on PATH records the arguments it was started with. An address that a shell
// would split or act on ('&' ends a command there) arrives as one untouched argument.
TEST(AddressTest, TheOpenerIsSpawnedWithTheAddressAsOneArgument) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("open_address_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path record = dir / "args.txt";
  {
    std::ofstream script(dir / "xdg-open");
    // The quoted "$@" keeps each argument whole and printf ends each with a newline, so the line
    // count equals the argument count.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record.string() << "'; done\n";
  }
  // The script must be executable to be found on PATH, and the block above has closed it, since a
  // file still open for writing may refuse to run.
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
  const std::string address = "https://x.org/a?b=1&touch=" + (dir / "owned").string();
  EXPECT_TRUE(engine::SpawnProgram({"xdg-open", address}));
  // The script runs on its own, so its record is polled for up to 200 times 10 ms, or 2 s; the
  // further 50 ms let it finish writing.
  for (int i = 0; i < 200 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  setenv("PATH", oldPath.c_str(), 1);
  std::ifstream in(record);
  std::string line, all;
  int lines = 0;
  while (std::getline(in, line)) {
    all = line;
    ++lines;
  }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(all, address);
  EXPECT_FALSE(fs::exists(dir / "owned"));
  fs::remove_all(dir);
}
