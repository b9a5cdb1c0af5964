#pragma once
// Scene-wide look: the sky material drawn behind everything by cameras that clear to the sky,
// the ambient light (a sky colour from above, a ground colour from below), and distance fog.

#include <memory>

#include "engine/core/math.h"
#include "engine/render/material.h"

namespace engine {

class RenderSettings {
 public:
  static const std::shared_ptr<Material>& Skybox();
  static void SetSkybox(std::shared_ptr<Material> sky);

  static Color AmbientSkyColor();
  static Color AmbientGroundColor();
  static void SetAmbient(Color sky, Color ground);

  /// Fog fades objects into `color` between `start` and `end` metres; off by default.
  static bool FogEnabled();
  static Color FogColor();
  static float FogStart();
  static float FogEnd();
  static void SetFog(bool enabled, Color color = {}, float start = 50, float end = 300);

  /// Back to the defaults (no sky, soft white ambient, no fog).
  static void Reset();
};

}  // namespace engine
