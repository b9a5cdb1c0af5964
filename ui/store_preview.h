#pragma once
// The store's 3D preview: a stand, a display racer with every character the store sells, and a
// camera that draws them on the store's backdrop. Built far below the race scene, beyond the
// race camera's reach, and inactive until the store shows.

namespace engine {
class Scene;
}

namespace GameUI {

class StoreModelScript;
struct StoreCatalog;

StoreModelScript& BuildStorePreview(engine::Scene& scene, const StoreCatalog& catalog);

}  // namespace GameUI
