/*
 * Exercises the key-value store through its public calls, and reads the file behind it with a raw
 * SQLite connection where the stored form matters. The parameterised tests run once in memory and
 * once on a file; those that write call Reopen() before reading back, so one set of expectations
 * covers both. The file-only tests set up a situation on disk, such as odd rows, a held write lock
 * or a directory at the path, then check the values returned and the warnings recorded. The last
 * tests cover the default path taken from the environment and the process-wide store behind Prefs.
 */
#include "engine/store/key_value_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store_test_support.h"

namespace {

using engine::KeyValueStore;
using storetest::LogRecorder;
using storetest::RawDb;
using storetest::TempDir;

// The same behaviour is asked of the in-memory store and of the file store; for the file store
// Reopen() also proves that every change reached the disk.
class StoreBehaviour : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    path_ = GetParam() ? dir_.File("prefs.sqlite") : std::string(KeyValueStore::kInMemory);
    store_ = KeyValueStore::Open(path_);
  }
  void Reopen() {
    if (!GetParam()) return;
    // Close the old store before opening the new one. A plain assignment would open the second
    // connection while the first was still alive, and the read-back would not prove that closing
    // left everything on disk.
    store_.reset();
    store_ = KeyValueStore::Open(path_);
  }
  KeyValueStore& Store() { return *store_; }

  TempDir dir_;
  LogRecorder log_;
  std::string path_;
  // Declared last so that it is destroyed first: the store closes while its folder and the log
  // recorder still exist.
  std::unique_ptr<KeyValueStore> store_;
};

INSTANTIATE_TEST_SUITE_P(Stores, StoreBehaviour, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnDisk" : "InMemory"; });

TEST_P(StoreBehaviour, IntsAndStringsRoundTrip) {
  const std::vector<std::pair<std::string, int>> ints = {
      {"GoldCount", 50}, {"Zero", 0}, {"Negative", -1}, {"Min", INT_MIN}, {"Max", INT_MAX}};
  for (const auto& [key, value] : ints) Store().SetInt(key, value);
  Store().SetString("Nickname", "Runner");
  Store().SetString("Empty", "");
  Store().SetString("NoText", std::string_view{});  // views with no data pointer at all
  // A key view without data is the same key as "", which is how it is read back below.
  Store().SetInt(std::string_view{}, 4);
  Store().SetInt("GoldCount", 75);  // overwrite
  Reopen();
  EXPECT_EQ(Store().GetInt("GoldCount"), 75);
  // Starts at 1 because GoldCount was overwritten with 75. The default 7 equals none of the
  // expected values, so a lost key cannot pass as a stored one.
  for (size_t i = 1; i < ints.size(); ++i) EXPECT_EQ(Store().GetInt(ints[i].first, 7), ints[i].second) << ints[i].first;
  EXPECT_EQ(Store().GetString("Nickname"), "Runner");
  EXPECT_TRUE(Store().HasKey("Empty"));
  // The non-empty default tells a stored empty string from an absent key.
  EXPECT_EQ(Store().GetString("Empty", "default"), "");
  EXPECT_EQ(Store().GetString("NoText", "default"), "");
  EXPECT_EQ(Store().GetInt("", -1), 4);
  EXPECT_EQ(Store().Path(), path_);
  EXPECT_TRUE(log_.warnings.empty());
}

TEST_P(StoreBehaviour, AbsentKeysGiveTheCallersDefault) {
  EXPECT_FALSE(Store().HasKey("GoldCount"));
  EXPECT_EQ(Store().GetInt("GoldCount", 50), 50);
  EXPECT_EQ(Store().GetInt("GoldCount"), 0);
  EXPECT_EQ(Store().GetString("Nickname", "Player1"), "Player1");
  EXPECT_EQ(Store().GetString("Nickname"), "");
}

TEST_P(StoreBehaviour, AKeyHoldsOneTypeAtATime) {
  Store().SetInt("AsInt", 12);
  Store().SetString("AsText", "12");
  Store().SetInt("Changed", 3);
  Store().SetString("Changed", "three");
  Reopen();
  EXPECT_EQ(Store().GetString("AsInt", "none"), "none");
  EXPECT_EQ(Store().GetInt("AsText", -5), -5);  // a text of digits is not an integer
  EXPECT_EQ(Store().GetString("AsText"), "12");
  EXPECT_EQ(Store().GetInt("Changed", -1), -1);
  EXPECT_EQ(Store().GetString("Changed"), "three");
}

// Keys and values that would break a statement built by pasting text into SQL.
TEST_P(StoreBehaviour, OddKeysAndValuesAreStoredAsGiven) {
  const std::vector<std::string> odd = {
      "",
      "it's",
      "say \"hi\"",
      "a;b;c",
      "x'); DELETE FROM prefs; --",
      "'; DROP TABLE prefs; --",
      "?1 ?2 :name @p $v %s %%",
      "back\\slash\nnew line\ttab\r",
      "Grüße, 中文, emoji \xF0\x9F\x8F\x83, U+2019 \xE2\x80\x99",
      std::string(100000, 'x'),
  };
  // Would disappear if the DELETE or DROP text among the odd strings were ever run as SQL.
  Store().SetInt("Sentinel", 1);
  for (size_t i = 0; i < odd.size(); ++i) {
    Store().SetString(odd[i], odd[i]);
    // The prefix makes a second, distinct key; under the same key the integer would replace the
    // text just stored.
    Store().SetInt("int " + odd[i], static_cast<int>(i));
  }
  Reopen();
  EXPECT_EQ(Store().GetInt("Sentinel"), 1);
  for (size_t i = 0; i < odd.size(); ++i) {
    // Cuts the 100000-character entry down to something readable in a failure message.
    SCOPED_TRACE(odd[i].substr(0, 40));
    EXPECT_EQ(Store().GetString(odd[i], "missing"), odd[i]);
    EXPECT_EQ(Store().GetInt("int " + odd[i], -1), static_cast<int>(i));
  }
  if (GetParam()) {
    store_.reset();
    // Ten odd strings give ten text rows and ten integer rows, plus the sentinel: 21. A lower
    // count would mean that two keys were merged, a higher one that an overwrite added a row.
    EXPECT_EQ(RawDb(path_).Query("SELECT count(*) FROM prefs"),
              std::vector<std::string>{std::to_string(2 * odd.size() + 1)});
  }
}

TEST_P(StoreBehaviour, DeletesAreKept) {
  Store().SetInt("Keep", 1);
  Store().SetInt("Drop", 2);
  Store().DeleteKey("Drop");
  Store().DeleteKey("NeverThere");
  Reopen();
  EXPECT_TRUE(Store().HasKey("Keep"));
  EXPECT_FALSE(Store().HasKey("Drop"));
  EXPECT_EQ(Store().GetInt("Drop", 9), 9);
  Store().DeleteAll();
  // Written after DeleteAll to show that the emptied store still accepts and keeps values.
  Store().SetString("After", "yes");
  Reopen();
  EXPECT_FALSE(Store().HasKey("Keep"));
  EXPECT_EQ(Store().GetString("After"), "yes");
}

class StoreFileTest : public ::testing::Test {
 protected:
  TempDir dir_;
  LogRecorder log_;
};

TEST_F(StoreFileTest, IsAWalDatabaseWithTypedRowsInFoldersItCreates) {
  std::string path = dir_.File("a/b/c/prefs.sqlite");
  {
    // The inner scope closes the store before the raw connection looks at the file.
    auto store = KeyValueStore::Open(path);
    store->SetInt("GoldCount", 50);
    store->SetString("Nickname", "Player1");
    EXPECT_EQ(store->Path(), path);
  }
  RawDb db(path);
  // WAL mode is recorded in the database file itself, so a separate connection reports it too.
  EXPECT_EQ(db.Query("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(db.Query("SELECT key || '=' || typeof(value) FROM prefs ORDER BY key"),
            (std::vector<std::string>{"GoldCount=integer", "Nickname=text"}));
  EXPECT_TRUE(log_.warnings.empty());
}

TEST_F(StoreFileTest, ValuesAStoreNeverWritesReadAsAbsent) {
  std::string path = dir_.File("prefs.sqlite");
  // The temporary store closes at the end of this statement, before the raw insert.
  KeyValueStore::Open(path)->SetInt("Good", 1);
  // Huge is 2^40 and Low is INT_MIN - 1: both fit SQLite's 64-bit integers but not an int. Cut to
  // 32 bits they would read as 0 and INT_MAX, so the default -7 shows that the range is checked.
  RawDb(path).Query(
      "INSERT INTO prefs VALUES ('Real', 2.5), ('Blob', x'00ff'), ('Huge', 1099511627776), ('Low', -2147483649)");
  auto store = KeyValueStore::Open(path);
  EXPECT_EQ(store->Path(), path);  // the file is kept, not moved aside
  EXPECT_EQ(store->GetInt("Good"), 1);
  for (const char* key : {"Real", "Blob", "Huge", "Low"}) {
    EXPECT_EQ(store->GetInt(key, -7), -7) << key;
    EXPECT_EQ(store->GetString(key, "d"), "d") << key;
  }
  // Eight reads of four bad keys, yet four warnings: one for each key, not one for each read.
  ASSERT_EQ(log_.warnings.size(), 4u);
  EXPECT_NE(log_.warnings[0].find(path), std::string::npos);
  store->SetInt("Huge", 3);  // the key is usable again
  EXPECT_EQ(KeyValueStore::Open(path)->GetInt("Huge"), 3);
}

// Another program holding the write lock makes a write fail: the run keeps the value, and the
// next write that works also writes it.
TEST_F(StoreFileTest, AFailedWriteIsKeptAndWrittenLater) {
  std::string path = dir_.File("prefs.sqlite");
  auto store = KeyValueStore::Open(path);
  {
    RawDb other(path);
    // IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first write.
    // The statement returns no rows, hence the empty list.
    ASSERT_EQ(other.Query("BEGIN IMMEDIATE"), std::vector<std::string>{});
    store->SetInt("GoldCount", 120);  // fails at once
    EXPECT_EQ(store->GetInt("GoldCount"), 120);
    ASSERT_EQ(log_.warnings.size(), 1u);
    EXPECT_NE(log_.warnings[0].find("GoldCount"), std::string::npos);
    other.Query("ROLLBACK");
  }
  store->SetInt("CurrentStage", 2);
  // Drops the copy held by the run, so the values below can only come from the file.
  store.reset();
  auto reopened = KeyValueStore::Open(path);
  EXPECT_EQ(reopened->GetInt("GoldCount"), 120);
  EXPECT_EQ(reopened->GetInt("CurrentStage"), 2);
}

TEST_F(StoreFileTest, APathThatCannotBeOpenedRunsInMemoryAndIsLeftAlone) {
  std::string folder = dir_.File("taken");
  std::filesystem::create_directory(folder);
  auto store = KeyValueStore::Open(folder);
  EXPECT_EQ(store->Path(), KeyValueStore::kInMemory);
  store->SetInt("GoldCount", 5);
  EXPECT_EQ(store->GetInt("GoldCount"), 5);
  ASSERT_EQ(log_.warnings.size(), 1u);
  EXPECT_NE(log_.warnings[0].find(folder), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // Exactly one entry means that no renamed copy or database file was left beside the folder.
  EXPECT_EQ(storetest::FilesStartingWith(dir_.Path(), "taken").size(), 1u);
}

// SQLite reads "file:" names as URIs whose query can change how the file is opened.
TEST_F(StoreFileTest, AFileColonNameIsAPlainFileName) {
  auto cwd = std::filesystem::current_path();
  // The name has to begin with "file:", so it must be relative, and the working directory decides
  // where the file lands. It is process-wide state, put back below.
  std::filesystem::current_path(dir_.Path());
  const std::string name = "file:prefs.sqlite?mode=ro&immutable=1";
  KeyValueStore::Open(name)->SetInt("GoldCount", 8);
  EXPECT_EQ(KeyValueStore::Open(name)->GetInt("GoldCount"), 8);
  // The file must carry the whole text as its name, query part included. Read as a URI, mode=ro
  // would also have refused the write.
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / name));
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(log_.warnings.empty());
}

// Sets an environment variable for the length of a scope, or unsets it when given nullopt, then
// restores what was there. An unset variable and an empty one are kept apart.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1); else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1); else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(KeyValueStoreDefaultPath, FollowsXdgDataHome) {
  struct Case {
    std::optional<std::string> xdg;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/data/xdg", "/data/xdg/obstacle-race/prefs.sqlite"},
      {std::nullopt, "/home/racer/.local/share/obstacle-race/prefs.sqlite"},
      {"", "/home/racer/.local/share/obstacle-race/prefs.sqlite"},
      {"relative/dir", "/home/racer/.local/share/obstacle-race/prefs.sqlite"},  // ignored, as XDG says
  };
  // Fixes the fallback folder, so the expected paths do not depend on who runs the test.
  ScopedEnv home("HOME", "/home/racer");
  for (const Case& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(KeyValueStore::DefaultPath(), c.expected) << c.xdg.value_or("(unset)");
  }
}

TEST(Prefs, ReachesTheInstalledStore) {
  engine::Prefs::SetInt("Early", 1);  // before any install: an in-memory store
  EXPECT_EQ(engine::Prefs::GetInt("Early"), 1);
  EXPECT_EQ(engine::Prefs::Get().Path(), KeyValueStore::kInMemory);

  TempDir dir;
  std::string path = dir.File("prefs.sqlite");
  KeyValueStore& installed = engine::Prefs::Install(KeyValueStore::Open(path));
  EXPECT_EQ(&engine::Prefs::Get(), &installed);
  engine::Prefs::SetString("Nickname", "Racer");
  engine::Prefs::SetInt("GoldCount", 60);
  // Install switches to another store and does not carry over values from the earlier one.
  EXPECT_FALSE(engine::Prefs::HasKey("Early"));
  engine::Prefs::Install(nullptr);  // closes the file; an empty install falls back to memory
  EXPECT_EQ(engine::Prefs::Get().Path(), KeyValueStore::kInMemory);

  auto reopened = KeyValueStore::Open(path);
  EXPECT_EQ(reopened->GetString("Nickname"), "Racer");
  EXPECT_EQ(reopened->GetInt("GoldCount"), 60);
}

}  // namespace
