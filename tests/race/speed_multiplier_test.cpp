// The tuned speed multiplier in the game as the executable assembles it: the player's held run
// crosses the level's obstacle-free stages (start and finish) in half the time at a multiplier of 2.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/firebase_controller.h"
#include "core/game_scene.h"
#include "drivers/hold_run.h"
#include "engine/app/engine.h"
#include "engine/core/random.h"
#include "engine/render/platform.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "race/race_scene.h"

namespace {

struct HeldRun {
  double started = -1;
  std::vector<double> stageDone;  // game time at each completed stage, in track order
  bool completed = false;
};

HeldRun RunHeld(const std::string& multiplier) {
  engine::Random::InitState(1);
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  FirebaseController::RestoreInitialValues();
  engine::Engine engine{engine::EngineConfig{}};
  engine::AddHeadlessSystems(engine);
  engine::ScriptedInput& finger = InstallHeldFinger(engine);
  HeldRun run;
  HoldRunOptions hold;
  hold.finger = &finger;
  hold.trace = [&run](std::string_view line) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j["event"] == "hold_started") run.started = j["time"].get<double>();
    if (j["event"] == "player_stage_completed") run.stageDone.push_back(j["time"].get<double>());
  };
  hold.onFinished = [&run, &engine](bool completed, const std::string&) {
    run.completed = completed;
    engine.RequestQuit();
  };
  GameStartOptions options;
  options.tunes = {"GlobalSpeedMultiplier=" + multiplier};
  LoadGameScene(engine.GetScene(), options,
                [hold](engine::Scene& scene) { scene.CreateObject("HoldRun").AddComponent<HoldRun>(hold); });
  for (int i = 0; i < 600 * 60 && !engine.QuitRequested(); ++i) engine.RunFrame();
  return run;
}

TEST(SpeedMultiplier, TwiceTheMultiplierCrossesTheStagesWithoutObstaclesInHalfTheTime) {
  HeldRun normal = RunHeld("1");
  HeldRun fast = RunHeld("2");
  ASSERT_TRUE(normal.completed);
  ASSERT_TRUE(fast.completed);
  ASSERT_EQ(normal.stageDone.size(), fast.stageDone.size());
  ASSERT_GE(normal.stageDone.size(), 2u);
  // The start stage (the first) and the finish stage (the last) hold no obstacle, so nothing but
  // the speed decides how long they take.
  double startNormal = normal.stageDone.front() - normal.started, startFast = fast.stageDone.front() - fast.started;
  size_t last = normal.stageDone.size() - 1;
  double finishNormal = normal.stageDone[last] - normal.stageDone[last - 1];
  double finishFast = fast.stageDone[last] - fast.stageDone[last - 1];
  EXPECT_NEAR(startFast / startNormal, 0.5, 0.05) << startFast << " s vs " << startNormal << " s";
  EXPECT_NEAR(finishFast / finishNormal, 0.5, 0.05) << finishFast << " s vs " << finishNormal << " s";
  // The whole run is faster too, although not by half: a held run meets the obstacles at other
  // phases at another speed, so its knock-downs differ, and their respawn time does not scale.
  double whole = (fast.stageDone.back() - fast.started) / (normal.stageDone.back() - normal.started);
  EXPECT_LT(whole, 1.0);
}

}  // namespace
