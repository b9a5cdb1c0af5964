// A process killed in the middle of its writes loses at most the write in flight.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"
#include "store_test_support.h"

namespace {

using engine::KeyValueStore;

// Writes 1, 2, 3, … under "Counter", reporting each value on `out` once SetInt has returned.
[[noreturn]] void WriteCounterForever(const std::string& path, int out) {
  auto store = KeyValueStore::Open(path);
  for (int i = 1;; ++i) {
    store->SetInt("Counter", i);
    store->SetString("Padding", std::string(static_cast<size_t>(i % 500), 'p'));
    // An int is far below the size up to which pipe writes are atomic, so the parent never reads
    // half a value. _exit skips the exit handlers and static destructors inherited from the test
    // process.
    if (write(out, &i, sizeof i) != sizeof i) _exit(1);
  }
}

TEST(StoreDurability, AKilledWriterLosesAtMostTheWriteInFlight) {
  storetest::TempDir dir;
  storetest::LogRecorder log;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::string path = dir.File("prefs-" + std::to_string(trial) + ".sqlite");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      WriteCounterForever(path, pipeFds[1]);
    }
    // The parent must drop its copy of the write end, or the draining loop below would never see
    // end of file and would hang.
    close(pipeFds[1]);

    int reported = 0;
    // Blocks until one value is committed, so the kill cannot land before the store is open.
    bool started = read(pipeFds[0], &reported, sizeof reported) == sizeof reported;
    usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(rng));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Values sent before the kill are still in the pipe; the last one is what the writer is known
    // to have finished.
    for (int value; read(pipeFds[0], &value, sizeof value) == sizeof value;) reported = value;
    close(pipeFds[0]);
    ASSERT_TRUE(started) << "the writer never reported a value";
    // Shows that the kill ended the writer, not its own _exit(1).
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(storetest::RawDb(path).Query("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    auto store = KeyValueStore::Open(path);
    ASSERT_EQ(store->Path(), path);
    int stored = store->GetInt("Counter", -1);
    // If 41 was the last value reported, 41 or 42 may be stored, but 40 would be a lost write.
    EXPECT_GE(stored, reported);
    EXPECT_LE(stored, reported + 1);  // committed, but killed before it could report
  }
  EXPECT_TRUE(log.warnings.empty());
}

}  // namespace
