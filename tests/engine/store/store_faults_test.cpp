// What a full disk, a lock, a read-only file and an interrupted group of writes cost the player:
// never what the file already holds, and never more than the changes the disk refused, which are
// kept, written as soon as the file takes them, and reported when the store closes without them.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"
#include "fault_vfs.h"
#include "store_test_support.h"

namespace {

using engine::KeyValueStore;
using storetest::FaultVfs;
using storetest::LogRecorder;
using storetest::RawDb;
using storetest::TempDir;

bool AnyWarningHas(const LogRecorder& log, const std::string& text) {
  for (const std::string& line : log.warnings)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// A progress file as a player leaves it: season 3 and 110 gold.
void WriteProgress(const std::string& path) {
  auto store = KeyValueStore::Open(path);
  store->SetInt("CurrentSeason", 3);
  store->SetInt("GoldCount", 110);
}

TEST(StoreBatch, WritesReachTheFileTogetherAtTheOutermostCommit) {
  TempDir dir;
  const std::string path = dir.File("prefs.sqlite");
  auto store = KeyValueStore::Open(path);
  RawDb raw(path);
  store->BeginBatch();
  store->SetInt("CurrentSeason", 2);
  store->BeginBatch();
  store->SetInt("GoldCount", 80);
  store->CommitBatch();  // inner: nothing yet
  EXPECT_EQ(store->GetInt("GoldCount"), 80);  // reads see the batch at once
  EXPECT_EQ(raw.Query("SELECT count(*) FROM prefs"), std::vector<std::string>{"0"});
  EXPECT_EQ(store->UnsavedCount(), 2u);
  store->CommitBatch();
  EXPECT_EQ(raw.Query("SELECT key || '=' || value FROM prefs ORDER BY key"),
            (std::vector<std::string>{"CurrentSeason=2", "GoldCount=80"}));
  EXPECT_EQ(store->UnsavedCount(), 0u);
}

// Another program holding the write lock: the write neither waits nor fails the run. The value
// is kept and reaches the file once the lock is gone.
TEST(StoreFaults, ALockedFileNeitherStallsAWriteNorLosesIt) {
  TempDir dir;
  LogRecorder log;
  const std::string path = dir.File("prefs.sqlite");
  auto store = KeyValueStore::Open(path);
  RawDb other(path);
  ASSERT_EQ(other.Query("BEGIN IMMEDIATE"), std::vector<std::string>{});
  auto start = std::chrono::steady_clock::now();
  for (int gold = 1; gold <= 5; ++gold) store->SetInt("GoldCount", gold);
  // Waiting out SQLite's busy timeout took 2 s per write; not waiting at all takes microseconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(store->GetInt("GoldCount"), 5);
  EXPECT_EQ(store->UnsavedCount(), 1u);
  EXPECT_EQ(log.warnings.size(), 1u);  // one warning, not one per write
  other.Query("ROLLBACK");
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(other.Query("SELECT value FROM prefs WHERE key = 'GoldCount'"), std::vector<std::string>{"5"});
  EXPECT_TRUE(AnyWarningHas(log, "saves again"));
}

// A small disk filled by the write-ahead log: folding the log into the file frees the room (the
// store's pages have their place in the file from the start, so folding needs no room of its
// own), and every result keeps reaching the file whole, never a mix of two races.
TEST(StoreFaults, AFullDiskKeepsSavingWholeResults) {
  TempDir dir;
  LogRecorder log;
  const std::string path = dir.File("prefs.sqlite");
  {
    FaultVfs disk;
    auto store = KeyValueStore::Open(path);  // a new store: its table is born in the log
    disk.quota = disk.Used() + 40 * 1024;    // room for ten pages of log
    for (int race = 1; race <= 400; ++race) {
      store->BeginBatch();
      store->SetInt("CurrentSeason", race);
      store->SetInt("CurrentStage", race % 2);
      store->SetInt("GoldCount", race * 10);
      store->CommitBatch();
      ASSERT_EQ(store->UnsavedCount(), 0u) << "race " << race;
      ASSERT_LE(disk.Used(), disk.quota);
    }
  }
  auto reopened = KeyValueStore::Open(path);
  EXPECT_EQ(reopened->GetInt("CurrentSeason"), 400);
  EXPECT_EQ(reopened->GetInt("CurrentStage"), 0);
  EXPECT_EQ(reopened->GetInt("GoldCount"), 4000);
  EXPECT_EQ(RawDb(path).Query("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_TRUE(log.warnings.empty());
}

// A file that cannot be written when the game starts still holds the player's progress: the run
// shows it, keeps its own changes, says at the end what it could not save, and saves them as soon
// as the file can be written again.
struct Unwritable {
  const char* name;
  std::function<std::function<void()>(const std::string& path, FaultVfs& disk)> make;  // returns the cure
};

class UnwritableStore : public ::testing::TestWithParam<Unwritable> {};

INSTANTIATE_TEST_SUITE_P(
    Files, UnwritableStore,
    ::testing::Values(
        Unwritable{"ReadOnlyFile",
                   [](const std::string& path, FaultVfs& disk) -> std::function<void()> {
                     disk.readOnly.insert(path);
                     return [&disk] { disk.readOnly.clear(); };
                   }},
        Unwritable{"FullDiskAtOpen",
                   [](const std::string&, FaultVfs& disk) -> std::function<void()> {
                     disk.quota = 0;
                     return [&disk] { disk.quota = -1; };
                   }},
        Unwritable{"AnotherProgramsExclusiveLock",
                   [](const std::string& path, FaultVfs&) -> std::function<void()> {
                     auto other = std::make_shared<RawDb>(path);
                     other->Query("PRAGMA locking_mode = EXCLUSIVE");
                     other->Query("BEGIN EXCLUSIVE");
                     return [other]() mutable { other->Query("COMMIT"); other.reset(); };
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(UnwritableStore, ShowsTheSavedProgressKeepsTryingAndReportsWhatItCouldNotSave) {
  TempDir dir;
  LogRecorder log;
  const std::string path = dir.File("prefs.sqlite");
  WriteProgress(path);
  {
    FaultVfs disk;
    std::function<void()> cure = GetParam().make(path, disk);
    {
      auto store = KeyValueStore::Open(path);
      EXPECT_EQ(store->Path(), path);
      EXPECT_EQ(store->GetInt("CurrentSeason"), 3);  // not season 1 of an empty store
      EXPECT_EQ(store->GetInt("GoldCount"), 110);
      store->SetInt("GoldCount", 140);
      EXPECT_EQ(store->GetInt("GoldCount"), 140);
      EXPECT_EQ(store->UnsavedCount(), 1u);
      EXPECT_FALSE(store->Flush());
    }
    EXPECT_TRUE(AnyWarningHas(log, "closes with 1 changes it could not save (\"GoldCount\")"));
    EXPECT_EQ(KeyValueStore::Open(path)->GetInt("GoldCount"), 110);  // the file is as it was

    auto store = KeyValueStore::Open(path);
    store->SetInt("CurrentStage", 1);
    cure();
    store->SetInt("GoldCount", 150);  // the file takes writes again: everything kept goes in
    EXPECT_EQ(store->UnsavedCount(), 0u);
  }
  auto reopened = KeyValueStore::Open(path);
  EXPECT_EQ(reopened->GetInt("CurrentSeason"), 3);
  EXPECT_EQ(reopened->GetInt("CurrentStage"), 1);
  EXPECT_EQ(reopened->GetInt("GoldCount"), 150);
  EXPECT_TRUE(AnyWarningHas(log, path));
}

// The in-memory store has nothing to save and nothing to report.
TEST(StoreFaults, AnInMemoryStoreHasNothingUnsaved) {
  LogRecorder log;
  auto store = KeyValueStore::Open(std::string(KeyValueStore::kInMemory));
  store->SetInt("GoldCount", 1);
  EXPECT_EQ(store->UnsavedCount(), 0u);
  EXPECT_TRUE(store->Flush());
  store.reset();
  EXPECT_TRUE(log.warnings.empty());
}

}  // namespace
