// Renders the stage set for a look: the test level (every obstacle stage) or one level of the
// asset, under the game's sky over water, from a race camera placed on a chosen stage.
//
//   SDL_VIDEODRIVER=offscreen stage_preview --out FILE.png [--stage N] [--distance D] [--back B]
//
// --stage picks the placed stage (0 = start), --distance how far into it the camera's racer
// stands (default 2), --back how far behind and above it the camera sits (default 6).

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/platform.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/screen_capture.h"
#include "levels/level_manager.h"
#include "levels/stage_library.h"

namespace {

// Only the start of the text has to be a number: "2.5m" gives 2.5, while "abc", an empty text or a
// value out of a float's range gives `fallback`. std::from_chars takes neither leading spaces nor
// a plus sign, so "+3" falls back too.
float ParseFloat(const char* text, float fallback) {
  std::string s = text;
  float v = fallback;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() ? v : fallback;
}

// Sets the global sky, ambient light and fog, then adds the water and the sun to `scene`. None of
// it depends on the level, so it can run before the stages are placed.
void BuildSurroundings(engine::Scene& scene) {
  using engine::Color;
  auto sky = engine::Material::Create(engine::ShaderKind::Sky, Color::White(), "sky");
  sky->SetColor("_SkyColor", Color::FromBytes(92, 170, 245));
  sky->SetColor("_EquatorColor", Color::FromBytes(200, 230, 255));
  sky->SetColor("_GroundColor", Color::FromBytes(170, 200, 230));
  sky->SetColor("_CloudsLightColor", Color::FromBytes(255, 255, 255));
  sky->SetColor("_CloudsShadowColor", Color::FromBytes(92, 170, 245));
  sky->SetFloat("_CloudCover", 0.45f);
  engine::RenderSettings::SetSkybox(sky);
  engine::RenderSettings::SetAmbient(Color::FromBytes(200, 220, 255), Color::FromBytes(120, 140, 170));
  // The fog has the same colour as the sky's equator, so distant stages and water fade into the
  // horizon instead of standing out against it.
  engine::RenderSettings::SetFog(true, Color::FromBytes(200, 230, 255), 80, 500);
  auto water = engine::Material::Create(engine::ShaderKind::Water, Color::FromBytes(90, 215, 235), "water");
  water->SetColor("_DeepColor", Color::FromBytes(20, 130, 200));
  engine::GameObject& sea = scene.CreateObject("Water");
  sea.GetTransform().SetPosition({0, -2.5f, 100});
  sea.GetTransform().SetLocalScale({80, 1, 80});
  sea.AddComponent<engine::MeshRenderer>(engine::Primitives::Plane(8), water);
  engine::GameObject& sun = scene.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<engine::Light>().intensity = 1.0f;
}

}  // namespace

// Reads the options, opens the window, builds the surroundings and the test level, places the
// camera by the chosen stage's spline and runs three frames to get one picture. The exit code is 0
// only when the PNG was written, so a script can rely on it.
int main(int argc, char** argv) {
  std::string out = "stage_preview.png";
  int stageIndex = 1;
  float distance = 2.0f, back = 6.0f;
  // Options are read in pairs of name and value. An unknown name is skipped together with its
  // value, and a last name without a value is ignored: "--stage 3 --back" picks stage 3 and leaves
  // `back` at 6.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--out") out = argv[i + 1];
    else if (arg == "--stage") stageIndex = static_cast<int>(ParseFloat(argv[i + 1], 1));
    else if (arg == "--distance") distance = ParseFloat(argv[i + 1], distance);
    else if (arg == "--back") back = ParseFloat(argv[i + 1], back);
  }
  engine::Log::SetFilter(engine::LogLevel::Warning);
  engine::EngineConfig config;
  config.headless = false;
  engine::Engine engine(config);
  std::string error;
  engine::WindowConfig window;
  window.title = "Stage preview";
  if (!engine::AddWindowedSystems(engine, window, &error).window) {
    std::fprintf(stderr, "stage_preview: needs a display or SDL_VIDEODRIVER=offscreen (%s)\n", error.c_str());
    return 1;
  }
  engine::Scene& scene = engine.GetScene();
  BuildSurroundings(scene);
  StageTemplateSet set = StageLibrary::Load(scene, StageLibrary::DefaultContentRoot());
  LevelManager& levels = scene.CreateObject("Level").AddComponent<LevelManager>();
  levels.templates = set;
  levels.CreateLevel(nullptr, false);  // the test level: every obstacle stage in a row

  StageScript* stage = levels.GetStage(stageIndex);
  engine::SplineSample at = stage->GetSplineResultForDistance(distance);
  // The height is dropped from the track's direction so that a slope at this point doesn't tip the
  // camera's offsets up or down.
  engine::Vec3 forward = engine::Vec3(at.direction.x, 0, at.direction.z).Normalized();
  engine::GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  // Both offsets and the aim point scale with `back`, so the view angle stays the same at any
  // distance. With 6 the camera sits 6 behind and 3.6 above the racer's point and looks 7.2 ahead
  // of it, about 15 degrees downwards.
  cam.GetTransform().SetPosition(at.position - forward * back + engine::Vec3::Up() * (back * 0.6f));
  cam.GetTransform().LookAt(at.position + forward * (back * 1.2f));
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.fieldOfView = stage->cameraData.fov;
  camera.farClip = 600;

  bool written = false;
  for (int frame = 0; frame < 3; ++frame) {
    // The picture is asked for just before the third frame, so the new objects have had two frames
    // to start up. The callback writes to `written` and reads `out` by reference, so both must
    // outlive the loop; `written` stays false if the callback doesn't run or the PNG can't be
    // saved.
    if (frame == 2)
      engine::ScreenCapture::Request([&](const engine::Image& image) { written = image.WritePng(out); });
    engine.RunFrame();
  }
  std::printf("stage_preview: stage %d (%s) %s %s\n", stageIndex, stage->Owner().Name().c_str(),
              written ? "written to" : "NOT written to", out.c_str());
  return written ? 0 : 1;
}
