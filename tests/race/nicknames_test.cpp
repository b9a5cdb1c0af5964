// The nickname table as authored and as loaded from broken files, and the draws from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "race/fake_nicknames.h"

namespace {

using DataScripts::FakeNicknames;

class NicknamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Random::InitState(21);
    oldSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      if (level >= engine::LogLevel::Warning) warnings.emplace_back(text);
    });
  }
  void TearDown() override {
    engine::Log::SetSink(oldSink_);
    FakeNicknames::SetNames(FakeNicknames::Load(FakeNicknames::DefaultPath()));
  }
  std::string Write(const std::string& text) {
    std::string path = ::testing::TempDir() + "nicknames_" + std::to_string(counter_++) + ".json";
    std::ofstream(path) << text;
    return path;
  }
  std::vector<std::string> warnings;
  engine::Log::Sink oldSink_;
  int counter_ = 0;
};

TEST_F(NicknamesTest, TheAuthoredTableHasItsEntries) {
  std::vector<std::string> names = FakeNicknames::Load(FakeNicknames::DefaultPath());
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  ASSERT_EQ(names.size(), FakeNicknames::kAuthoredCount);
  EXPECT_EQ(std::count(names.begin(), names.end(), "bradford"), 2);
  EXPECT_EQ(std::count(names.begin(), names.end(), "carole"), 2);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), FakeNicknames::kAuthoredCount - 2);
  EXPECT_NE(std::find(names.begin(), names.end(), "don\u2019t push me"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "come onnnnnnn\u2026"), names.end());
  // The groups are read in file order: handles first, the given names last.
  EXPECT_EQ(names.front(), "Lol12");
  EXPECT_EQ(names.back(), "viv");
}

TEST_F(NicknamesTest, BrokenFilesGiveWarningsNamingTheFieldAndUsableNames) {
  struct Case {
    std::string text;
    std::string warning;  // a part of the first warning
    size_t names;
  };
  const Case cases[] = {
      {"{\"groups\":[{\"names\":[\"a\",7,\"\",\"b\"]}]}", "groups[0].names[1]", 2},
      {"{\"groups\":[{\"names\":\"a\"},{\"names\":[\"c\"]}]}", "groups[0].names", 1},
      {"{\"groups\":{}}", "\"groups\"", 12},  // nothing usable: the stand-in list
      {"{\"groups\":[", "line", 12},          // not JSON at all
  };
  for (const Case& c : cases) {
    warnings.clear();
    std::string path = Write(c.text);
    std::vector<std::string> names = FakeNicknames::Load(path);
    EXPECT_EQ(names.size(), c.names) << c.text;
    ASSERT_FALSE(warnings.empty()) << c.text;
    EXPECT_NE(warnings.front().find(path), std::string::npos) << warnings.front();
    EXPECT_NE(warnings.front().find(c.warning), std::string::npos) << warnings.front();
  }
  warnings.clear();
  EXPECT_EQ(FakeNicknames::Load("/no/such/nicknames.json").size(), 12u);
  EXPECT_NE(warnings.front().find("/no/such/nicknames.json"), std::string::npos);
}

TEST_F(NicknamesTest, NamesAreFreshWhileTenDrawsFindOne) {
  FakeNicknames::SetNames(FakeNicknames::Load(FakeNicknames::DefaultPath()));
  std::set<std::string> seen;
  int repeats = 0;
  for (int i = 0; i < 100; ++i) repeats += !seen.insert(FakeNicknames::GetRandomName()).second;
  // 100 of 288 indexes: ten draws always find a free one; only the two doubled names can repeat.
  EXPECT_LE(repeats, 2);
}

TEST_F(NicknamesTest, AFullTableStillAnswersWithARepeat) {
  FakeNicknames::SetNames({"only", "two"});
  std::set<std::string> first = {FakeNicknames::GetRandomName(), FakeNicknames::GetRandomName()};
  // Ten draws out of two indexes find the free one but for a 1 in 1024 chance; the seed fixes it.
  EXPECT_EQ(first, (std::set<std::string>{"only", "two"}));
  for (int i = 0; i < 20; ++i) {
    std::string name = FakeNicknames::GetRandomName();
    EXPECT_TRUE(name == "only" || name == "two");
  }
}

}  // namespace
