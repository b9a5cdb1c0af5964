/*
 * Turns racer JSON into a RacerSceneDefinition. Loading a path reads the file, hands its text to
 * the parser and then resolves the characters folder; the parser fills the scene through one
 * RecordReader, which gathers failures until Finish returns either the scene or the errors. Bad
 * speeds and absent animations only warn, while other broken rules reject the file. The OrDefault
 * loader turns such a rejection into a warning and the built-in scene.
 */
#include "race/racer_scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"

using engine::json::Presence;
using engine::json::RecordReader;

namespace {

std::initializer_list<std::pair<std::string_view, MoveType>> MoveTypeNames() {
  // Static because an initializer_list only points at its array: the copy returned here would
  // dangle if the array ended with the call.
  static const std::initializer_list<std::pair<std::string_view, MoveType>> names = {
      {"run", MoveType::run},       {"unbalancedRun", MoveType::unbalancedRun},
      {"climbForward", MoveType::climbForward}, {"climbUp", MoveType::climbUp},
      {"dance", MoveType::dance},   {"rope", MoveType::rope},
      {"swing", MoveType::swing},   {"ramp", MoveType::ramp},
      {"zipline", MoveType::zipline}, {"ladder", MoveType::ladder}};
  return names;
}

void ReadAnim(RecordReader& r, MoveAnimDefinition& a) {
  r.Enum("moveType", a.moveType, MoveTypeNames());
  // Must sit between the two reads: the default layer needs the move type just read, and a
  // layerIndex in the file then overrides it.
  a.layerIndex = static_cast<int>(a.moveType);
  r.Optional("layerIndex", a.layerIndex);
  r.Optional("startDuration", a.startDuration);
  r.Optional("endDuration", a.endDuration);
  r.Optional("runAnimSmoothness", a.runAnimSmoothness);
  if (a.layerIndex < 0 || a.layerIndex >= kMoveTypeCount) r.Fail("layerIndex", "must be 0 ... 9");
  if (a.startDuration < 0) r.Fail("startDuration", "must not be negative");
  if (a.endDuration < 0) r.Fail("endDuration", "must not be negative");
  if (a.runAnimSmoothness <= 0 || a.runAnimSmoothness > 1) r.Fail("runAnimSmoothness", "must be above 0 and at most 1");
}

// A racer's speed: each opponent slot may run a little faster or slower than the player. A bad
// speed costs the racer its own speed, not the file: it warns and runs at the default. (A racer
// that cannot move forward would never finish, and the race would wait for it.)
void ReadActorSpeed(RecordReader& r, size_t index, RacerDefinition& racer) {
  const nlohmann::json* value = r.Find("actorSpeed");
  // A missing speed keeps the default without a warning.
  if (!value) return;
  // The range is tested as a double, before narrowing: 1e39 is a valid double but exceeds the
  // float maximum of about 3.4e38, so it falls through to the default.
  if (value->is_number() && value->get<double>() > 0.0 && value->get<double>() <= std::numeric_limits<float>::max()) {
    racer.actorSpeed = value->get<float>();
    return;
  }
  racer.actorSpeed = RacerDefinition{}.actorSpeed;
  engine::Log::Warning("{}: field \"racers[{}].actorSpeed\": expected a number above 0, got {}; using {}", r.File(),
                       index, value->dump(), racer.actorSpeed);
}

void ReadRacer(RecordReader& r, size_t index, RacerDefinition& racer) {
  r.Required("name", racer.name);
  r.Optional("player", racer.player);
  ReadActorSpeed(r, index, racer);
  r.Optional("finishAnimationId", racer.finishAnimationId);
  r.Array("characters", [&](RecordReader& c, size_t) {
    CharacterModelDefinition model;
    c.Required("characterId", model.characterId);
    c.Optional("color", model.color);
    c.Optional("positionOffset", model.positionOffset);
    racer.characters.push_back(model);
  });
  // Asked only while nothing has failed, so a characters array that could not be read is not
  // reported a second time as empty.
  if (racer.characters.empty() && r.Ok()) r.Fail("characters", "needs at least one model");
}

// Completes the animation list: the run first, one entry per move type, a built-in one for each
// type the file leaves out.
void CompleteAnims(RacerSceneDefinition& scene, std::string_view source, RecordReader& r) {
  // Walking the defaults fixes the result's order: entries come out by move type number, however
  // the file sorts them.
  std::vector<MoveAnimDefinition> defaults = DefaultMoveAnims();
  std::vector<MoveAnimDefinition> complete;
  for (const MoveAnimDefinition& d : defaults) {
    auto it = std::find_if(scene.anims.begin(), scene.anims.end(),
                           [&](const MoveAnimDefinition& a) { return a.moveType == d.moveType; });
    if (it == scene.anims.end()) {
      engine::Log::Warning("{}: field \"anims\": no animation for move type \"{}\"; using the built-in one", source,
                           MoveTypeName(d.moveType));
      complete.push_back(d);
    } else {
      complete.push_back(*it);
    }
  }
  // Looks at the list as read, before it is replaced below, because the completed list holds one
  // entry per type and would hide repeats. For run, rope, run the third entry matches the first
  // and anims[2].moveType fails.
  for (size_t i = 0; i < scene.anims.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (scene.anims[i].moveType == scene.anims[j].moveType)
        r.Fail("anims[" + std::to_string(i) + "].moveType", "repeats an earlier move type");
  scene.anims = std::move(complete);
}

}  // namespace

std::string RacerContentDir() { return engine::Assets::Root(); }
std::string DefaultRacerScenePath() { return RacerContentDir() + "/racers/racers.json"; }

engine::Result<RacerSceneDefinition> ParseRacerScene(std::string_view json, std::string_view source) {
  auto document = engine::json::Parse(json, source);
  if (!document) return document.AsFailure();
  RecordReader r(*document, std::string(source));
  RacerSceneDefinition scene;
  r.Optional("animator", scene.animator);
  r.Optional("characters", scene.charactersDir);
  r.Array(
      "anims",
      [&](RecordReader& a, size_t) {
        MoveAnimDefinition anim;
        ReadAnim(a, anim);
        scene.anims.push_back(anim);
      },
      Presence::Optional);
  r.Array("racers", [&](RecordReader& racer, size_t index) {
    RacerDefinition def;
    ReadRacer(racer, index, def);
    scene.racers.push_back(std::move(def));
  });
  int players = 0;
  for (const RacerDefinition& racer : scene.racers) players += racer.player ? 1 : 0;
  // Both none and two or more are refused, but only if the racers themselves were read without
  // failures.
  if (r.Ok() && players != 1) r.Fail("racers", "needs exactly one racer with \"player\": true");
  // Has to come before Finish, since a repeated move type found there must still reject the file.
  CompleteAnims(scene, source, r);
  return r.Finish(std::move(scene));
}

engine::Result<RacerSceneDefinition> LoadRacerScene(const std::string& path) {
  auto document = engine::json::ReadFile(path);
  if (!document) return document.AsFailure();
  // Goes back through text so that files and in-memory strings share one set of checks; the path
  // serves as the source named in messages.
  auto scene = ParseRacerScene(document->dump(), path);
  // Folders in the file are relative to the content folder, the parent of racers/.
  if (scene && !scene->charactersDir.empty()) {
    // For content/racers/racers.json the first parent is content/racers and the second content, so
    // "characters" becomes content/characters. The animator path is left relative.
    std::filesystem::path content = std::filesystem::path(path).parent_path().parent_path();
    scene->charactersDir = (content / scene->charactersDir).string();
  }
  return scene;
}

RacerSceneDefinition LoadRacerSceneOrDefault(const std::string& path) {
  auto loaded = LoadRacerScene(path);
  if (loaded) return std::move(loaded).Value();
  engine::Log::Warning("{}; using the built-in racers", loaded.Error());
  return DefaultRacerScene();
}
