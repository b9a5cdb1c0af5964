// A store file that cannot be read as a store is kept aside, byte for byte, and a fresh store
// takes its place.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"
#include "store_test_support.h"

namespace {

using engine::KeyValueStore;
using storetest::FilesStartingWith;
using storetest::LogRecorder;
using storetest::RawDb;
using storetest::ReadBytes;
using storetest::TempDir;
using storetest::WriteBytes;

// Each case puts an unusable file at the store's path, opens a store there and checks what the
// folder, the log and a second open show. The test reads the bad bytes before the open, because
// the open moves them away, and compares them with the single aside file afterwards. Random
// content comes from a seeded generator, so each run works on the same bytes. A second test
// repeats the move three times in one folder to check the names and the logs that travel along.
std::string RandomBytes(size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(rng());
  return bytes;
}

// A real store whose table pages were overwritten after the first page: the header still says
// "SQLite format 3", the content is damaged.
void WriteDamagedStore(const std::string& path) {
  {
    // The inner block closes the connection before the bytes are read, so SQLite has finished with
    // the file when it is overwritten below.
    RawDb db(path);
    db.Query("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID");
    // 2000 values of 100 characters come to about 200,000 bytes, well past the 32,768 the size
    // check asks for.
    db.Query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
             "INSERT INTO prefs SELECT 'key' || i, printf('%0100d', i) FROM n");
  }
  std::string bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 8u * 4096u);
  // Starting at 4096 leaves the header alone, and the step of 997 puts at least four changed bytes
  // in each full 4096-byte stretch after it.
  for (size_t i = 4096; i < bytes.size(); i += 997) bytes[i] = static_cast<char>(0xA5);
  WriteBytes(path, bytes);
}

struct BadFile {
  const char* name;
  std::function<void(const std::string& path)> make;
};

class CorruptStore : public ::testing::TestWithParam<BadFile> {
 protected:
  TempDir dir_;
  LogRecorder log_;
};

// The last argument turns each case's name into the test's suffix, where GoogleTest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, CorruptStore,
    ::testing::Values(
        BadFile{"GarbageBytes", [](const std::string& p) { WriteBytes(p, RandomBytes(8192, 7)); }},
        BadFile{"Text", [](const std::string& p) { WriteBytes(p, "GoldCount=50\nNickname=Player1\n"); }},
        BadFile{"TruncatedHeader", [](const std::string& p) { WriteBytes(p, "SQLite format 3"); }},
        BadFile{"OtherTables", [](const std::string& p) { RawDb(p).Query("CREATE TABLE scores (name, points)"); }},
        BadFile{"OtherLayout",
                [](const std::string& p) { RawDb(p).Query("CREATE TABLE prefs (name TEXT, number INT, text TEXT)"); }},
        BadFile{"DamagedPages", WriteDamagedStore}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(CorruptStore, IsMovedAsideIntactAndAFreshStoreStarts) {
  const std::string path = dir_.File("prefs.sqlite");
  GetParam().make(path);
  const std::string original = ReadBytes(path);

  auto store = KeyValueStore::Open(path);
  EXPECT_EQ(store->Path(), path);
  EXPECT_FALSE(store->HasKey("GoldCount"));
  store->SetInt("GoldCount", 50);

  // An ASSERT, because the next lines index the first warning.
  ASSERT_EQ(log_.warnings.size(), 1u);
  EXPECT_NE(log_.warnings[0].find(path), std::string::npos) << log_.warnings[0];
  std::vector<std::string> aside = FilesStartingWith(dir_.Path(), "prefs.sqlite.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(log_.warnings[0].find(aside[0]), std::string::npos) << log_.warnings[0];
  EXPECT_EQ(ReadBytes(dir_.File(aside[0])), original);

  // Closing the first store before the second open shows that the 50 outlived the object that
  // wrote it.
  store.reset();
  auto reopened = KeyValueStore::Open(path);
  EXPECT_EQ(reopened->GetInt("GoldCount"), 50);
  EXPECT_EQ(log_.warnings.size(), 1u);  // the fresh store opens cleanly
}

TEST(CorruptStoreAside, NeverReplacesAnEarlierAsideFileAndTakesTheLogAlong) {
  TempDir dir;
  LogRecorder log;
  const std::string path = dir.File("prefs.sqlite");
  std::vector<std::string> originals;
  for (unsigned round = 0; round < 3; ++round) {
    originals.push_back(RandomBytes(4096, round + 1));
    WriteBytes(path, originals.back());
    // SQLite keeps a database's write-ahead log beside it under this suffix. The text is only a
    // marker to recognise later.
    WriteBytes(path + "-wal", "log " + std::to_string(round));
    auto store = KeyValueStore::Open(path);
    store->SetInt("Round", static_cast<int>(round));
  }
  // Three bad files within the same second: three distinct names, each with its own log.
  std::vector<std::string> aside;
  for (const std::string& name : FilesStartingWith(dir.Path(), "prefs.sqlite.corrupt-")) {
    std::string tail = name.substr(name.size() - 4);
    if (tail != "-wal" && tail != "-shm") aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 3u) << ::testing::PrintToString(aside);
  std::vector<std::string> found;
  for (const std::string& name : aside) {
    found.push_back(ReadBytes(dir.File(name)));
    EXPECT_EQ(ReadBytes(dir.File(name + "-wal")).substr(0, 4), "log ") << name;
  }
  // Directory iteration has no fixed order, so both lists are sorted before they are compared.
  std::sort(found.begin(), found.end());
  std::sort(originals.begin(), originals.end());
  EXPECT_EQ(found, originals);
  // The default of -1 tells a missing key from a stored round; 2 is what the last round wrote.
  EXPECT_EQ(KeyValueStore::Open(path)->GetInt("Round", -1), 2);
}

}  // namespace
