#pragma once
// The base of the seven full-screen panels. A panel is hidden by the canvas group of its root
// element (alpha 0, not interactable, not blocking), never by deactivating it, so its routines and
// references stay alive while another panel shows.

#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/ui/element.h"

namespace GameUI {

class UiPanelBase : public engine::Component {
 public:
  /// The panel's root element, built from its layout file.
  engine::ui::Element* root = nullptr;
  /// The layout file the panel was built from (warnings name it).
  std::string layoutFile;

  /// Shows (alpha 1, interactable, blocking) or hides the panel.
  virtual void Show(bool value);
  /// Called once, when the game has been initialized.
  virtual void Init() {}

 protected:
  /// The element at `path` under the root. A layout without it gets a warning naming the file and
  /// the path, and an empty element in its place, so that the panel still runs.
  engine::ui::Element& Part(std::string_view path);
};

/// Builds the layout file `content/ui/<fileName>` under `parent`; a missing or broken file gets a
/// warning naming every error and an empty full-screen element named `fallbackName`.
engine::ui::Element& LoadPanelLayout(engine::ui::Element& parent, const std::string& fileName,
                                     const std::string& fallbackName);

}  // namespace GameUI
