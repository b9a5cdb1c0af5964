/*
 * Copies a theme's colours into the shared sky and water materials and can read them back as a new
 * theme. Start binds the materials first, because the built-in theme is read from them and the
 * first ChangeTheme writes to them. Each applied theme advances themeIndex; writes to a missing
 * material are skipped.
 */
#include "ui/theme_manager.h"

#include "core/firebase_controller.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "race/race_environment.h"
#include "util/single_instance.h"

namespace {

// The reverse of Apply. "_CloudsShadowColor" is not read, since Apply fills it from skyBoxTop and
// a theme has no separate field for it.
ThemeColorSet Capture(const engine::Material* sky, const engine::Material* water) {
  ThemeColorSet set{};
  const engine::Color none{0, 0, 0, 1};
  set.skyBoxTop = sky ? sky->GetColor("_SkyColor") : none;
  set.skyBoxMid = sky ? sky->GetColor("_EquatorColor") : none;
  set.skyBoxBottom = sky ? sky->GetColor("_GroundColor") : none;
  set.CloudTop = sky ? sky->GetColor("_CloudsLightColor") : none;
  set.waterFar = water ? water->GetColor("_Color") : none;
  set.waterMain = water ? water->GetColor("_DeepColor") : none;
  return set;
}

}  // namespace

void ThemeManager::Awake() { ToolScripts::ClaimSingleInstance(Instance, *this); }

void ThemeManager::OnDestroy() { ToolScripts::ReleaseSingleInstance(Instance, *this); }

void ThemeManager::Start() {
  if (RaceEnvironment* env = RaceEnvironment::Instance.Get()) {
    if (!skyBoxMaterial) skyBoxMaterial = env->SkyMaterial();
    if (!waterMaterial) waterMaterial = env->WaterMaterial();
  }
  // Must follow the binding above, or an unset live material would be taken as null. The pointer
  // is shared, so UpdateColors sees live edits.
  if (!testSkyMaterial) testSkyMaterial = skyBoxMaterial;
  if (!testWaterMaterial) testWaterMaterial = waterMaterial;
  // The built-in theme is the look the race environment gives its materials, so those colours
  // have one home; without materials there is nothing to recolour anyway.
  if (themes.empty()) {
    engine::Log::Warning("Themes: no usable theme; the built-in sky and water colours are used");
    // The colours have to be read before ChangeTheme writes to the materials.
    themes.push_back({"built-in", LiveColors()});
  }
  // The draw matters only with DynamicThemeOn; otherwise ChangeTheme takes entry 0.
  themeIndex = engine::Random::Range(0, static_cast<int>(themes.size()));
  ChangeTheme();
}

void ThemeManager::ChangeTheme() {
  if (themes.empty()) {
    engine::Log::Warning("ThemeManager: the theme list is empty; nothing is applied");
    return;
  }
  // At least 1 after the check above, so the remainder is defined. It is signed because a C++
  // remainder keeps the dividend's sign: with 3 themes, 7 picks entry 1, while -1 gives -1, then 2
  // after adding the count.
  const int count = static_cast<int>(themes.size());
  // The counter only grows, but stays non-negative modulo the count even if set from outside.
  const int index = FirebaseController::DynamicThemeOn ? ((themeIndex % count) + count) % count : 0;
  engine::Log::Info("Theme {} ({}) applied", index, themes[static_cast<size_t>(index)].name);
  Apply(themes[static_cast<size_t>(index)].themeColorSet);
  // Counts on even while entry 0 is held, so switching DynamicThemeOn on later continues from the
  // advanced value.
  ++themeIndex;
}

void ThemeManager::Apply(const ThemeColorSet& set) {
  SetSky("_SkyColor", set.skyBoxTop);
  SetSky("_EquatorColor", set.skyBoxMid);
  SetSky("_GroundColor", set.skyBoxBottom);
  SetSky("_CloudsLightColor", set.CloudTop);
  SetSky("_CloudsShadowColor", set.skyBoxTop);
  SetWater("_Color", set.waterFar);
  SetWater("_DeepColor", set.waterMain);
}

// Sets the cloud shadow too, as Apply does, so a live edit looks the same once captured and
// applied.
void ThemeManager::UpdateSkyBoxTopColor(engine::Color color) {
  SetSky("_SkyColor", color);
  SetSky("_CloudsShadowColor", color);
}
void ThemeManager::UpdateSkyBoxMidColor(engine::Color color) { SetSky("_EquatorColor", color); }
void ThemeManager::UpdateSkyBoxBottompColor(engine::Color color) { SetSky("_GroundColor", color); }
void ThemeManager::UpdateCloudTopColor(engine::Color color) { SetSky("_CloudsLightColor", color); }
void ThemeManager::UpdateWaterFarColor(engine::Color color) { SetWater("_Color", color); }
void ThemeManager::UpdateWaterMainColor(engine::Color color) { SetWater("_DeepColor", color); }

void ThemeManager::UpdateColors() {
  // A longer list also shifts the remainder: at themeIndex 4, three themes give entry 1 next, four
  // give entry 0.
  themes.push_back({"captured", Capture(testSkyMaterial.get(), testWaterMaterial.get())});
}

ThemeColorSet ThemeManager::LiveColors() const { return Capture(skyBoxMaterial.get(), waterMaterial.get()); }

void ThemeManager::SetSky(const char* property, engine::Color color) {
  if (skyBoxMaterial) skyBoxMaterial->SetColor(property, color);
}

void ThemeManager::SetWater(const char* property, engine::Color color) {
  if (waterMaterial) waterMaterial->SetColor(property, color);
}
