#pragma once
// The colour themes of the race scene. A theme's six colours go into the two shared materials
// that draw the sky and the water, so everything that draws them changes on the next frame. With
// the tuning value DynamicThemeOn each change takes the next theme of the list (the launch starts
// from a random one); without it the first theme is always used. The settings panel edits single
// colours live and can keep the edited set as a new theme (UpdateColors).

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "ui/theme.h"

namespace engine {
class Material;
}

class ThemeManager : public engine::Component {
 public:
  static inline engine::Ref<ThemeManager> Instance;

  /// Authored; nothing reads it.
  int themeID = 0;
  /// The live materials. Left unset, Start takes the race environment's.
  std::shared_ptr<engine::Material> waterMaterial;
  std::shared_ptr<engine::Material> skyBoxMaterial;
  /// The rotation, in order. Left empty, Start adds one built-in theme (see Start).
  std::vector<Theme> themes;
  /// Where UpdateColors captures a theme from. Left unset, Start takes the live materials, so a
  /// captured theme is the set the player has just edited.
  std::shared_ptr<engine::Material> testSkyMaterial;
  std::shared_ptr<engine::Material> testWaterMaterial;
  /// The running theme counter.
  int themeIndex = 0;

  /// Applies themes[themeIndex % count] (themes[0] without DynamicThemeOn), then counts on.
  void ChangeTheme();
  void UpdateSkyBoxTopColor(engine::Color color);
  void UpdateSkyBoxMidColor(engine::Color color);
  void UpdateSkyBoxBottompColor(engine::Color color);
  void UpdateCloudTopColor(engine::Color color);
  void UpdateWaterFarColor(engine::Color color);
  void UpdateWaterMainColor(engine::Color color);
  /// Appends a theme read from the test materials; it joins the rotation as the last entry.
  void UpdateColors();

  /// The set of colours the live materials hold now (black where a material is missing).
  ThemeColorSet LiveColors() const;
  /// Writes a whole set into the live materials, in the order ChangeTheme does.
  void Apply(const ThemeColorSet& set);

  void Awake() override;
  /// Binds the materials, adds the built-in theme to an empty list, draws the random start and
  /// applies the first theme.
  void Start() override;
  void OnDestroy() override;

 private:
  void SetSky(const char* property, engine::Color color);
  void SetWater(const char* property, engine::Color color);
};
