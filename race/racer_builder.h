#pragma once
// Turns racer definitions into scene objects. A racer is
//   root (PlayerController, AIController or a plain ActorControllerBase; tag "Player" for the
//   │     player)
//   └ model per character (Animator, the character's CharacterModel and CharacterPose when the
//     │   library knows its id, one movement animation per move type, CharacterBase,
//     │   AnimController); all models start active, the first one selected
//     └ inner body (CapsuleCollider, Rigidbody without gravity, frozen): at (offset, 0, 0)
//       ├ the character's rig and parts (library models)
//       └ pelvis body (kinematic Rigidbody, SphereCollider): the ragdoll's root, goes limp on a
//         │ knock-down
//         └ body mesh (MeshRenderer; models the library does not know)
// The hierarchy is assembled inactive and switched on at the end, so every component wakes with
// its references in place.

#include <memory>
#include <vector>

#include "engine/animator/animator_controller.h"
#include "race/racer_definition.h"

namespace engine {
class Scene;
class Transform;
}  // namespace engine
class ActorControllerBase;
class CharacterLibrary;

/// Builds one racer under `parent`. Without a controller the models use the minimal one. Models
/// whose characterId the library knows get that character's body; others a plain capsule.
ActorControllerBase& BuildRacer(engine::Scene& scene, const RacerDefinition& racer,
                                const std::vector<MoveAnimDefinition>& anims,
                                std::shared_ptr<const engine::AnimatorController> controller,
                                engine::Transform* parent = nullptr, CharacterLibrary* library = nullptr);

/// Builds every racer of the scene definition, in order. Without a library the one in the
/// definition's charactersDir is read (none: plain capsules).
std::vector<ActorControllerBase*> BuildRacers(engine::Scene& scene, const RacerSceneDefinition& definition,
                                              std::shared_ptr<const engine::AnimatorController> controller,
                                              CharacterLibrary* library = nullptr);
