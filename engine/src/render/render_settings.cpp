/*
 * Keeps the scene-wide sky, ambient and fog settings in one process-wide object that the static
 * accessors read and write. There is no locking around it.
 */
#include "engine/render/render_settings.h"

namespace engine {
namespace {
struct Settings {
  std::shared_ptr<Material> sky;
  Color ambientSky{0.75f, 0.8f, 0.9f, 1};
  Color ambientGround{0.45f, 0.42f, 0.4f, 1};
  bool fog = false;
  Color fogColor{0.8f, 0.85f, 0.9f, 1};
  float fogStart = 50, fogEnd = 300;
};
// Built on first use, so it is ready even for a call made during static initialization.
Settings& S() {
  static Settings s;
  return s;
}
}  // namespace

const std::shared_ptr<Material>& RenderSettings::Skybox() { return S().sky; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> sky) { S().sky = std::move(sky); }
Color RenderSettings::AmbientSkyColor() { return S().ambientSky; }
Color RenderSettings::AmbientGroundColor() { return S().ambientGround; }
void RenderSettings::SetAmbient(Color sky, Color ground) {
  S().ambientSky = sky;
  S().ambientGround = ground;
}
bool RenderSettings::FogEnabled() { return S().fog; }
Color RenderSettings::FogColor() { return S().fogColor; }
float RenderSettings::FogStart() { return S().fogStart; }
float RenderSettings::FogEnd() { return S().fogEnd; }
void RenderSettings::SetFog(bool enabled, Color color, float start, float end) {
  S().fog = enabled;
  S().fogColor = color;
  S().fogStart = start;
  // Keeps the end beyond the start: a start of 50 with an end of 20 is stored as 50 and 51.
  S().fogEnd = end > start ? end : start + 1;
}
// Assigns into the same object, so a reference obtained from Skybox() stays valid but then refers
// to a null pointer.
void RenderSettings::Reset() { S() = Settings{}; }

}  // namespace engine
