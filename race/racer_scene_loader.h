#pragma once
// Reads racer scene files (content/racers/*.json; format in docs/racers.md). A file is checked
// once; every problem is reported with the file and the field, and a rejected file leaves the
// caller with the built-in racers. A model without an animation for some move type gets the
// built-in one, with a warning, so that every stage can be crossed.

#include <string>
#include <string_view>

#include "engine/json/result.h"
#include "race/racer_definition.h"

/// content/racers/racers.json of the source tree the game was built from.
std::string DefaultRacerScenePath();
/// The content folder of that tree (the animator path of a racer scene is relative to it).
std::string RacerContentDir();

engine::Result<RacerSceneDefinition> ParseRacerScene(std::string_view json, std::string_view source);
engine::Result<RacerSceneDefinition> LoadRacerScene(const std::string& path);
/// The file's racers, or the built-in ones with a warning naming the file and the problem.
RacerSceneDefinition LoadRacerSceneOrDefault(const std::string& path);
