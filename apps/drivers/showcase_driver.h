#pragma once
// Loads a named showcase scene in place of the game's scene.

#include <string>

namespace engine {
class Scene;
}

/// Registers and loads the showcase `name` ("characters": the character stand). False, and nothing
/// loaded, for a name it does not know.
bool LoadShowcase(engine::Scene& scene, const std::string& name);
