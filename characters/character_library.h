#pragma once
// The character models the game knows: every file of content/characters/, read once, with the
// materials their parts share. With no readable file at all, one built-in racer (id 0) stands
// in, so a racer always has a body to show.

#include <memory>
#include <string>
#include <vector>

#include "engine/animator/animator_controller.h"
#include "characters/character_definition.h"
#include "characters/character_model.h"

namespace engine {
class Scene;
class Transform;
}  // namespace engine

class CharacterLibrary {
 public:
  /// The content folder of the models.
  static std::string DefaultDirectory();
  /// The racers' animator controller file.
  static std::string DefaultAnimatorPath();
  /// Reads every model of `directory` (see LoadCharacterDefinitions); problems go to the log.
  static CharacterLibrary Load(const std::string& directory = DefaultDirectory());

  explicit CharacterLibrary(std::vector<CharacterDefinition> definitions);

  /// In file-name order; never empty.
  const std::vector<CharacterDefinition>& Definitions() const { return definitions_; }
  /// The model with that id, or null.
  const CharacterDefinition* Find(int characterId) const;

  /// BuildCharacterModel with this library's shared part materials.
  CharacterModel& Build(engine::Scene& scene, const CharacterDefinition& definition, engine::Transform* parent,
                        std::shared_ptr<const engine::AnimatorController> controller);

 private:
  std::vector<CharacterDefinition> definitions_;
  std::shared_ptr<CharacterPalette> palette_ = std::make_shared<CharacterPalette>();
};
