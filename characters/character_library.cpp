/*
 * Loads the character definitions of a directory, finds them by id and builds scene models that
 * share one palette.
 */
#include "characters/character_library.h"

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "characters/character_loader.h"


std::string CharacterLibrary::DefaultDirectory() { return engine::Assets::Path("characters"); }
std::string CharacterLibrary::DefaultAnimatorPath() { return engine::Assets::Path("animators/character.json"); }

CharacterLibrary CharacterLibrary::Load(const std::string& directory) {
  CharacterDefinitionsLoad load = LoadCharacterDefinitions(directory);
  if (load.definitions.empty())
    engine::Log::Warning("{}: no character model could be read; the built-in racer stands in", directory);
  return CharacterLibrary(std::move(load.definitions));
}

CharacterLibrary::CharacterLibrary(std::vector<CharacterDefinition> definitions)
    : definitions_(std::move(definitions)) {
  // A default-constructed definition fills an empty list, so Definitions() has a first entry.
  if (definitions_.empty()) definitions_.emplace_back();
}

const CharacterDefinition* CharacterLibrary::Find(int characterId) const {
  // The pointer leads into definitions_, so it must not be used after the library is gone.
  for (const CharacterDefinition& d : definitions_)
    if (d.characterId == characterId) return &d;
  return nullptr;
}

CharacterModel& CharacterLibrary::Build(engine::Scene& scene, const CharacterDefinition& definition,
                                        engine::Transform* parent,
                                        std::shared_ptr<const engine::AnimatorController> controller) {
  // The palette is only lent for the call; parts keep shared pointers to the meshes and materials
  // they take from it.
  return BuildCharacterModel(scene, definition, parent, std::move(controller), palette_.get());
}
