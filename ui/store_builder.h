#pragma once
// Builds the store: its layout (content/ui/store.json) inside the menu's store element, one tile
// (content/ui/store_tile.json) per item of the catalogue in each tab's grid, the 3D preview, and
// the StoreManager that ties them together.

namespace engine {
class Scene;
class Transform;
}  // namespace engine
namespace engine::ui {
class Element;
}

namespace GameUI {

class StoreManager;
struct StoreCatalog;

/// The store under `owner`, its screen inside `overlay` (the element its canvas group shows and
/// hides). `catalog` is usually StoreCatalog::Load(StoreCatalog::DefaultPath()).
StoreManager& BuildStore(engine::Scene& scene, engine::Transform& owner, engine::ui::Element& overlay,
                         StoreCatalog catalog);

}  // namespace GameUI
