// The best run of a level: only a faster finished run replaces it, and a broken file gives way to
// the next best run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "replay/best_runs.h"

namespace {

namespace fs = std::filesystem;
using replay::BestRuns;
using replay::ReplayFile;

// A recording whose last race is a run of `level` finished in `frames` (0: not finished).
ReplayFile Recording(int level, uint64_t frames) {
  ReplayFile f;
  replay::PlayerRun run;
  run.levelId = level;
  run.finishFrames = frames;
  run.poses.resize(3);
  run.poses[0].x = static_cast<float>(frames);  // tells the kept runs apart
  f.runs = {run};
  return f;
}

class BestRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("best_runs_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(BestRunsTest, OnlyAFasterFinishedRunReplacesTheKeptOne) {
  BestRuns runs(dir_.string());
  EXPECT_FALSE(runs.Load(3)) << "no run kept yet";
  struct Offer {
    int level;
    uint64_t frames;
    bool kept;
    uint64_t bestAfter;
  };
  const Offer offers[] = {
      {3, 0, false, 0},       // not finished: never a best run
      {3, 900, true, 900},    // the first finished run
      {3, 950, false, 900},   // slower
      {3, 900, false, 900},   // as fast: the earlier one stays
      {3, 880, true, 880},    // faster
      {4, 2000, true, 2000},  // another level has its own
  };
  for (const Offer& o : offers) {
    SCOPED_TRACE(::testing::Message() << "level " << o.level << ", " << o.frames << " frames");
    EXPECT_EQ(runs.Offer(Recording(o.level, o.frames)), o.kept);
    std::optional<replay::PlayerRun> best = runs.Load(o.level);
    if (o.bestAfter == 0) {
      EXPECT_FALSE(best);
      continue;
    }
    ASSERT_TRUE(best);
    EXPECT_EQ(best->finishFrames, o.bestAfter);
    EXPECT_EQ(best->poses[0].x, static_cast<float>(o.bestAfter));
  }
  ASSERT_TRUE(runs.Load(3));
  EXPECT_EQ(runs.Load(3)->finishFrames, 880u) << "level 4's run left level 3's alone";
}

TEST_F(BestRunsTest, ABrokenFileShowsNoGhostAndTheNextFinishedRunReplacesIt) {
  BestRuns runs(dir_.string());
  fs::create_directories(dir_);
  std::ofstream(runs.PathFor(5)) << "{\"format\": \"obstacle-race replay\", \"version\": 1";
  EXPECT_FALSE(runs.Load(5));
  EXPECT_TRUE(runs.Offer(Recording(5, 4000)));
  ASSERT_TRUE(runs.Load(5));
  EXPECT_EQ(runs.Load(5)->finishFrames, 4000u);
}

}  // namespace
