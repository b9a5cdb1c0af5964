/*
 * Assembles the bonus level from a crowd definition: the driver, the crowd's controller, one racer
 * per entry and the camera. The loop gives each racer to both the controller, which dresses it,
 * and the driver, which moves it, together with its formation slot. Nobody is placed here: the
 * driver does that when the race manager announces a bonus level.
 */
#include "bonus/bonus_level_scene.h"

#include "bonus/actor_collision.h"
#include "bonus/bonus_level_actor.h"
#include "bonus/bonus_level_characters_controller.h"
#include "bonus/position_finder.h"
#include "characters/character_library.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "race/game_play_manager.h"
#include "race/racer_builder.h"

std::string BonusCrowdPath(const std::string& contentRoot) { return contentRoot + "/bonus/crowd.json"; }

BonusLevelCharactersController& BuildBonusLevel(engine::Scene& scene, const BonusCrowdDefinition& crowd,
                                                const RacerSceneDefinition& racers,
                                                std::shared_ptr<const engine::AnimatorController> controller,
                                                CharacterLibrary* library) {
  // Owns a library read here, which is gone when this function returns; one passed in stays the
  // caller's. With neither a library nor a folder, BuildRacer gets null.
  std::unique_ptr<CharacterLibrary> own;
  if (!library && !racers.charactersDir.empty()) {
    own = std::make_unique<CharacterLibrary>(CharacterLibrary::Load(racers.charactersDir));
    library = own.get();
  }
  auto& finder = scene.CreateObject("PositionFinder").AddComponent<PositionFinder>();
  engine::GameObject& level = scene.CreateObject("BonusLevel");
  auto& characters = level.AddComponent<BonusLevelCharactersController>();
  engine::GameObject& crowdObject = scene.CreateObject("BonusActors", &level.GetTransform());
  finder.bonusActors = &crowdObject;
  characters.characterId = crowd.characterId;

  for (const BonusCrowdRacer& member : crowd.racers) {
    RacerDefinition def;
    def.name = member.name;
    def.plain = true;
    def.makeController = [](engine::GameObject& root) -> ActorControllerBase& {
      return root.AddComponent<BonusLevelActor>();
    };
    def.characters.push_back(CharacterModelDefinition{crowd.characterId, member.color, 0.0f});
    ActorControllerBase& racer = BuildRacer(scene, def, racers.anims, controller, &crowdObject.GetTransform(), library);
    // Must come before the driver's record below: BonucActor looks up its ActorCollision once, in
    // its constructor.
    racer.Owner().AddComponent<ActorCollision>();
    characters.allActors.emplace_back(&racer);
    // Slot and racer are added in the same pass, so entry i of `points` belongs to entry i of
    // `players`, as the driver's start expects.
    finder.points.emplace_back(member.slot);
    finder.players.emplace_back(racer.Owner());
  }

  // The camera follows the stage the crowd crosses (the race manager moves its rig).
  engine::GameObject& rig = scene.CreateObject("Bonus Camera Rig", &level.GetTransform());
  engine::GameObject& cameraObject = scene.CreateObject("Bonus Camera", &rig.GetTransform());
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  characters.bonusCamera = &camera;
  if (GamePlayManager* race = GamePlayManager::Instance.Get()) {
    race->bonusLevelCamera = &camera;
    race->bonusLevelCharactersController = &characters;
  }
  return characters;
}
