/*
 * Gives the panels their shared visibility switch and element lookup, and builds layouts so that a
 * failed file still yields an element to work with.
 */
#include "ui/ui_panel_base.h"

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/ui/layout_file.h"

namespace GameUI {

void UiPanelBase::Show(bool value) {
  if (!root) return;
  root->Group().SetVisible(value);
  root->GroupChanged();
}

engine::ui::Element& UiPanelBase::Part(std::string_view path) {
  // The static orphan belongs to no layout and is shared by all panels without a root, so what one
  // caller sets on it stays there for the next.
  if (!root) {
    engine::Log::Warning("{}: panel {} has no layout", layoutFile, Owner().Name());
    static engine::ui::Element orphan(nullptr, nullptr, "orphan");
    return orphan;
  }
  if (engine::ui::Element* e = root->Find(path)) return *e;
  engine::Log::Warning("{}: element \"{}\" is missing; the panel goes on without it", layoutFile, path);
  // Built from the path's last name, directly under the root, and kept out of sight.
  engine::ui::Element& stand = root->AddChild(std::string(path));
  stand.SetSizeDelta({0, 0});
  return stand;
}

engine::ui::Element& LoadPanelLayout(engine::ui::Element& parent, const std::string& fileName,
                                     const std::string& fallbackName) {
  const std::string path = engine::Assets::Path("ui/" + fileName);
  auto doc = engine::ui::ReadLayout(path);
  if (!doc) {
    engine::Log::Warning("UI layout skipped: {}", doc.Error());
    engine::ui::Element& e = parent.AddChild(fallbackName);
    e.SetTransform(engine::ui::RectTransform::Stretch());
    return e;
  }
  return engine::ui::Instantiate(doc->root, parent);
}

}  // namespace GameUI
