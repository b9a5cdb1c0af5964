#pragma once
// Builds the game's user interface into a scene: the screen canvas with the seven panels and the
// panel manager, the store, the terms overlay and the loading overlay above them. Every layout
// comes from content/ui/.

namespace engine {
class Scene;
}

namespace GameUI {

void BuildUserInterface(engine::Scene& scene);

}  // namespace GameUI
