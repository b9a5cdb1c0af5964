// The racer scene file, its loader and the collider bridge of built racers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/render/mesh_renderer.h"
#include "race/collider_bridge.h"
#include "characters/character_model.h"
#include "race/collider_listener.h"
#include "race/racer_scene_loader.h"
#include "race_fixture.h"

namespace racetest {
namespace {

// Collects log lines of level Warning and above for as long as it lives, in place of the sink that
// was set before. Captures must end in the reverse order of their creation, which block scope
// ensures, or an older sink would be put back too early. The installed sink holds this object's
// address, so the object must stay where it was built.
class LogCapture {
 public:
  LogCapture()
      : previous_(engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
          // The text is copied into a string because the view need not outlive the call.
          if (level >= engine::LogLevel::Warning) lines.emplace_back(text);
        })) {}
  // The former sink returns before the members are destroyed, so no message can reach a vector
  // that is gone.
  ~LogCapture() { engine::Log::SetSink(previous_); }
  bool Has(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  // Declared after lines on purpose: members are built in this order, so the vector exists by the
  // time the new sink is installed and can receive text.
  engine::Log::Sink previous_;
};

TEST(RacerSceneFile, TheShippedFileHasThePlayerAndAtLeastThreeAiRacersWithSeveralModels) {
  LogCapture log;
  auto scene = LoadRacerScene(DefaultRacerScenePath());
  ASSERT_TRUE(scene.Ok()) << scene.Error();
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  int players = 0, ai = 0;
  for (const RacerDefinition& r : scene->racers) {
    (r.player ? players : ai)++;
    EXPECT_GE(r.characters.size(), 2u) << r.name;
  }
  EXPECT_EQ(players, 1);
  EXPECT_GE(ai, 3);
  ASSERT_EQ(scene->anims.size(), 10u);
  EXPECT_EQ(scene->anims[0].moveType, MoveType::run);
  // Position and move type must agree, because code such as SwitcherFixture::Def indexes the list
  // by the enum value.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(scene->anims[static_cast<size_t>(i)].moveType, static_cast<MoveType>(i));
}

// Each text is refused for one defect, and the error has to lead the reader to it: a wrong type
// deep inside is named with its indices, a repeated move type is blamed on the second entry,
// anims[1], and text that breaks off is reported by line.
TEST(RacerSceneFile, ProblemsNameTheFileAndTheField) {
  struct Case {
    const char* json;
    const char* field;
  };
  // A valid racer, shared by the animation cases so that the animation is the one thing wrong in
  // them.
  const char* okRacer = R"({"name": "P", "player": true, "characters": [{"characterId": 0}]})";
  std::string withBadAnim = std::string(R"({"anims": [{"moveType": "run", "runAnimSmoothness": 0}], "racers": [)") +
                            okRacer + "]}";
  std::string withUnknownMove =
      std::string(R"({"anims": [{"moveType": "fly"}], "racers": [)") + okRacer + "]}";
  std::string twice = std::string(R"({"anims": [{"moveType": "run"}, {"moveType": "run"}], "racers": [)") + okRacer +
                      "]}";
  // 100,000 nested brackets ran the game out of stack.
  std::string deep = R"({"racers": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // The cases hold bare pointers into the strings built above, so those strings must live until
  // the loop ends.
  for (Case c : {Case{R"({"racers": [{"name": 3, "player": true, "characters": [{"characterId": 0}]}]})", "racers[0].name"},
                 Case{R"({"racers": [{"name": "P", "player": true, "characters": [{"characterId": "x"}]}]})",
                      "racers[0].characters[0].characterId"},
                 Case{R"({"racers": [{"name": "P", "player": true, "characters": []}]})", "racers[0].characters"},
                 Case{R"({"racers": [{"name": "A", "characters": [{"characterId": 0}]}]})", "racers"},
                 Case{withBadAnim.c_str(), "anims[0].runAnimSmoothness"},
                 Case{withUnknownMove.c_str(), "anims[0].moveType"}, Case{twice.c_str(), "anims[1].moveType"},
                 Case{R"({"racers": )", "line"}, Case{deep.c_str(), "nested deeper than 64 levels"}}) {
    SCOPED_TRACE(c.json);
    LogCapture log;
    auto scene = ParseRacerScene(c.json, "content/racers/test.json");
    // Stops the test here if the text was accepted, since the checks below read an error that
    // would not exist.
    ASSERT_FALSE(scene.Ok());
    EXPECT_NE(scene.Error().find("content/racers/test.json"), std::string::npos) << scene.Error();
    EXPECT_NE(scene.Error().find(c.field), std::string::npos) << scene.Error();
  }
}

// A racer that never moves forward never finishes, and the race waits for it: a bad speed gives
// that racer the default speed with a warning, and the file's other racers keep theirs.
TEST(RacerSceneFile, ABadSpeedFallsBackToTheDefaultWithAWarning) {
  // The values are pasted into the JSON unquoted, so "fast" brings its own quotes while null and
  // true stay literals. 1e300 is a valid JSON number but far beyond the float range, which ends
  // near 3.4e38.
  for (const char* speed : {"0", "-2", "\"fast\"", "null", "true", "1e300"}) {
    SCOPED_TRACE(speed);
    // The bad speed sits at index 1, between a player that gives no speed and a racer with 1.9, so
    // the checks below show that the fallback to 2.0 touches one racer and that the warning names
    // the right index.
    std::string json = std::string(R"({"racers": [{"name": "P", "player": true, "characters": [{"characterId": 0}]},)") +
                       R"({"name": "A", "actorSpeed": )" + speed + R"(, "characters": [{"characterId": 0}]},)" +
                       R"({"name": "B", "actorSpeed": 1.9, "characters": [{"characterId": 0}]}]})";
    LogCapture log;
    auto scene = ParseRacerScene(json, "content/racers/test.json");
    ASSERT_TRUE(scene.Ok()) << scene.Error();
    EXPECT_EQ(scene->racers[1].actorSpeed, 2.0f);
    EXPECT_EQ(scene->racers[2].actorSpeed, 1.9f);
    EXPECT_TRUE(log.Has("content/racers/test.json: field \"racers[1].actorSpeed\"")) << log.lines.size();
  }
}

// Opponents who all ran at the player's speed crossed the line together on every level without a
// timed obstacle. Each slot runs a little off the player's speed, never far; the first opponent,
// alone with the player in a season's last race, is not the faster one, or a level without
// obstacles could not be won.
TEST(RacerSceneFile, TheShippedOpponentsEachRunTheirOwnSpeedCloseToThePlayers) {
  auto scene = LoadRacerScene(DefaultRacerScenePath());
  ASSERT_TRUE(scene.Ok()) << scene.Error();
  // Both the shipped file and the built-in racers must keep these rules, as the built-in ones race
  // when the file cannot be read. The pointers gathered below refer into def, which lives for the
  // whole pass.
  for (const RacerSceneDefinition& def : {*scene, DefaultRacerScene()}) {
    const RacerDefinition* player = nullptr;
    std::vector<const RacerDefinition*> opponents;
    for (const RacerDefinition& r : def.racers) {
      if (r.player) {
        player = &r;
      } else {
        opponents.push_back(&r);
      }
    }
    ASSERT_TRUE(player);
    ASSERT_GE(opponents.size(), 2u);
    // Together with the inequality check in the loop this makes the first opponent strictly slower
    // than the player.
    EXPECT_LE(opponents[0]->actorSpeed, player->actorSpeed) << opponents[0]->name;
    for (size_t i = 0; i < opponents.size(); ++i) {
      // The band is 5 percent of the player's speed: for a player at 2.0, opponents may run from
      // 1.9 to 2.1.
      EXPECT_NEAR(opponents[i]->actorSpeed, player->actorSpeed, 0.05f * player->actorSpeed) << opponents[i]->name;
      EXPECT_NE(opponents[i]->actorSpeed, player->actorSpeed) << opponents[i]->name;
      // Comparing with the earlier opponents alone covers each pair once.
      for (size_t j = 0; j < i; ++j) EXPECT_NE(opponents[i]->actorSpeed, opponents[j]->actorSpeed) << opponents[i]->name;
    }
  }
}

// The file names the ladder alone. It still ends up at index 9 with its own start time of 0.5,
// while the other nine places are filled and the run takes index 0.
TEST(RacerSceneFile, MissingAnimationsAreFilledInWithAWarning) {
  LogCapture log;
  auto scene = ParseRacerScene(
      R"({"anims": [{"moveType": "ladder", "startDuration": 0.5}],
          "racers": [{"name": "P", "player": true, "characters": [{"characterId": 0}]}]})",
      "racers.json");
  ASSERT_TRUE(scene.Ok()) << scene.Error();
  ASSERT_EQ(scene->anims.size(), 10u);
  EXPECT_EQ(scene->anims[0].moveType, MoveType::run) << "the run stays the start animation";
  EXPECT_EQ(scene->anims[9].startDuration, 0.5f);
  // The file gives no layer, so the entry takes the one that matches its place in the full list.
  EXPECT_EQ(scene->anims[9].layerIndex, 9);
  EXPECT_TRUE(log.Has("no animation for move type \"rope\""));
}

TEST(RacerSceneFile, AnUnreadableFileFallsBackToTheBuiltInRacers) {
  LogCapture log;
  // This loader returns a definition instead of a result, so the warning is the only sign that the
  // file was not used.
  RacerSceneDefinition scene = LoadRacerSceneOrDefault("/nonexistent/racers.json");
  EXPECT_TRUE(log.Has("/nonexistent/racers.json"));
  EXPECT_EQ(scene.racers.size(), 4u);
  EXPECT_TRUE(scene.racers[0].player);
  EXPECT_EQ(scene.anims.size(), 10u);
}

class BuiltRacerTest : public RaceFixture {};

TEST_F(BuiltRacerTest, EveryModelHasTheFullAnimationListAndTheFirstIsShown) {
  RacerSceneDefinition def = LoadRacerSceneOrDefault(DefaultRacerScenePath());
  std::vector<ActorControllerBase*> racers = BuildRacers(Scene(), def, nullptr);
  ASSERT_EQ(racers.size(), def.racers.size());
  EXPECT_TRUE(racers[0]->IsPlayer());
  for (ActorControllerBase* racer : racers) {
    for (auto& model : racer->characters) {
      AnimController& sw = *model->animController;
      for (int t = 0; t < 10; ++t) EXPECT_NE(sw.FindAnim(static_cast<MoveType>(t)), nullptr);
      // Exactly the selected model's object is active; the others exist with their full animation
      // lists but are switched off.
      EXPECT_EQ(model->Owner().ActiveSelf(), model.Get() == racer->SelectedCharacter());
    }
    EXPECT_EQ(racer->SelectedCharacter(), racer->characters[0].Get());
  }
}

TEST_F(BuiltRacerTest, KnownCharacterIdsGetTheirCharacterBodyAndHideWhole) {
  RacerSceneDefinition def = LoadRacerSceneOrDefault(DefaultRacerScenePath());
  ASSERT_FALSE(def.charactersDir.empty());
  // Id 99 stands for a character without a body of its own. It has to join the definition before
  // BuildRacers reads it.
  def.racers[0].characters.push_back({99, engine::Color::White(), 0.0f});
  // The vector of racers is a temporary, but the racer it points to belongs to the scene and
  // outlives it.
  ActorControllerBase& player = *BuildRacers(Scene(), def, AV::BuildMinimalController())[0];
  for (auto& model : player.characters) {
    SCOPED_TRACE(model->characterId);
    auto* body = model->GetComponent<CharacterModel>();
    EXPECT_EQ(body != nullptr, model->characterId != 99) << "an unknown id gets a plain capsule";
    EXPECT_NE(model->meshRenderer.Get(), nullptr);
    EXPECT_EQ(model->InnerBody(), &model->GetTransform().GetChild(0)->Owner());
  }
  auto* body = player.SelectedCharacter()->GetComponent<CharacterModel>();
  ASSERT_NE(body, nullptr);
  // Shown first, so that the hidden parts checked below are the work of ResetActor and not a state
  // left by the build.
  player.SetVisible(true);
  player.ResetActor();
  // Every renderer of the body is checked, since a body has several parts and one left enabled
  // would float on the track alone.
  for (engine::MeshRenderer* part : body->Renderers()) EXPECT_FALSE(part->Enabled());
  player.SetVisible(true);
  for (engine::MeshRenderer* part : body->Renderers()) EXPECT_TRUE(part->Enabled());
  StepSeconds(0.3f);
  EXPECT_TRUE(Switcher(player).currentAnim->isReady);
}

// Contacts are handed to the bridges by direct calls, without stepping the physics, so each call
// must raise the count by exactly one: inner body 1, holder 2, the racer's own object 3.
TEST_F(BuiltRacerTest, ContactsOfChildCollidersReachTheRacerOnce) {
  ActorControllerBase& racer = Racer();
  // A second collider on the inner body, and one on the racer's own object.
  engine::GameObject& inner = *racer.SelectedCharacter()->InnerBody();
  inner.AddComponent<engine::BoxCollider>();
  racer.Owner().AddComponent<engine::BoxCollider>();
  engine::GameObject& holder = Create("other racer part");
  holder.GetTransform().SetParent(&racer.GetTransform());
  holder.AddComponent<engine::BoxCollider>();
  // A fresh listener gathers what is there now.
  auto& listener = racer.Owner().AddComponent<ToolScripts::ColliderListener>();
  int contacts = 0;
  auto sub = listener.onCollisionEnter.Subscribe([&](const engine::Collision&) { ++contacts; });
  EXPECT_EQ(racer.Owner().GetComponent<ToolScripts::ColliderBridge>(), nullptr)
      << "the listener hears its own object directly";
  auto* bridge = inner.GetComponent<ToolScripts::ColliderBridge>();
  ASSERT_NE(bridge, nullptr);

  engine::Collision c;
  bridge->OnCollisionEnter(c);
  EXPECT_EQ(contacts, 1) << "two colliders on one object share one registration";
  holder.GetComponent<ToolScripts::ColliderBridge>()->OnCollisionEnter(c);
  EXPECT_EQ(contacts, 2);
  listener.OnCollisionEnter(c);
  EXPECT_EQ(contacts, 3);
  // A model that was switched off when the listener woke is heard as well.
  EXPECT_NE(racer.characters[0]->Owner().GetComponentInChildren<ToolScripts::ColliderBridge>(true), nullptr);
}

}  // namespace
}  // namespace racetest
