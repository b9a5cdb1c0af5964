#pragma once
// The world around the track: the gradient sky, the water under the level and the sun. The sky
// and water materials are shared by everything that draws sky and water, so a colour written to
// them (by a theme, or the settings panel) shows on the next frame.

#include <memory>

#include "engine/render/material.h"
#include "engine/scene/component.h"

class RaceEnvironment : public engine::Component {
 public:
  /// Height of the water surface; levels are lifted so that every track point stays above 0.
  static constexpr float kWaterHeight = -2.0f;

  static engine::Ref<RaceEnvironment> Instance;

  void Awake() override;
  void OnDestroy() override;
  /// Keeps the water centred under the main camera, so it reaches the horizon wherever the race is.
  void LateUpdate() override;

  const std::shared_ptr<engine::Material>& SkyMaterial() const { return sky_; }
  const std::shared_ptr<engine::Material>& WaterMaterial() const { return water_; }

 private:
  std::shared_ptr<engine::Material> sky_;
  std::shared_ptr<engine::Material> water_;
  engine::Transform* waterPlane_ = nullptr;
};
