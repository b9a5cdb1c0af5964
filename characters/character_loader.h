#pragma once
// Reads character model files (schema: docs/characters.md). A file is validated once; every
// problem is reported with the file and the field, e.g.
//   content/characters/bunny.json: field "legs.length": must be above 0
// Errors reject the file; unknown fields only warn (they are usually typos) and are ignored.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/result.h"
#include "characters/character_definition.h"

/// The model described by `json`; `source` names it in messages. Warnings are appended to
/// `warnings` when given.
engine::Result<CharacterDefinition> ParseCharacterDefinition(std::string_view json, const std::string& source,
                                                             std::vector<std::string>* warnings = nullptr);

/// The same, read from the file at `path`.
engine::Result<CharacterDefinition> LoadCharacterDefinition(const std::string& path,
                                                            std::vector<std::string>* warnings = nullptr);

struct CharacterDefinitionsLoad {
  /// In file-name order, one per characterId.
  std::vector<CharacterDefinition> definitions;
  /// Every rejected file and every warning, one line each (also written to the log).
  std::vector<std::string> problems;
};

/// Reads every *.json file of `directory`. A broken file, or one repeating an id already
/// read, is skipped with a warning; the others still load.
CharacterDefinitionsLoad LoadCharacterDefinitions(const std::string& directory);
