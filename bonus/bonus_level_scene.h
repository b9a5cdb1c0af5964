#pragma once
// Builds the bonus level's objects into the game scene: the driver ("PositionFinder"), and the
// crowd of content/bonus/crowd.json under the bonus racers controller ("BonusLevel") with the
// bonus camera, and hands the controller and the camera to the race manager.
//
//   PositionFinder (PositionFinder)
//   BonusLevel (BonusLevelCharactersController)
//   ├ BonusActors: one racer per crowd entry (BonusLevelActor, ActorCollision), one model each
//   └ Bonus Camera Rig └ Bonus Camera

#include <memory>
#include <string>

#include "bonus/bonus_crowd_file.h"
#include "engine/animator/animator_controller.h"
#include "race/racer_definition.h"

namespace engine {
class Scene;
}
class BonusLevelCharactersController;
class CharacterLibrary;

/// The crowd file of a content folder.
std::string BonusCrowdPath(const std::string& contentRoot);

/// Builds the bonus level's objects for `crowd`, each racer with the movement animations of
/// `racers`. Without a library the one in the racers' charactersDir is read.
BonusLevelCharactersController& BuildBonusLevel(engine::Scene& scene, const BonusCrowdDefinition& crowd,
                                                const RacerSceneDefinition& racers,
                                                std::shared_ptr<const engine::AnimatorController> controller,
                                                CharacterLibrary* library = nullptr);
