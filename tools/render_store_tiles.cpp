// Draws the store's tile pictures from the real character models: every shirt worn by the default
// character, every dance danced by it (a moment from the middle of the dance) and every character
// in the default shirt. Each picture is 256 x 256 with a transparent background, written to
// content/store/tiles/<shirt|dance|character>_<itemId>.png, the names content/store/items.json
// gives as each item's "picture".
//
//   SDL_VIDEODRIVER=offscreen render_store_tiles [--out DIR]

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/animator_vocabulary.h"
#include "characters/character_library.h"
#include "engine/animator/animator.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/app/engine.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/light.h"
#include "engine/render/platform.h"
#include "engine/render/render_settings.h"
#include "engine/render/screen_capture.h"
#include "engine/ui/sprite_file.h"
#include "race/actor_controller_base.h"
#include "race/character_base.h"
#include "race/racer_builder.h"
#include "race/racer_definition.h"
#include "ui/store_catalog.h"
#include "ui/store_model_script.h"

namespace {

using GameUI::StoreCatalog;
using GameUI::StoreItemDefinition;
using GameUI::StoreItemType;

constexpr int kSize = 256;
// The backdrop is keyed out: no model part has this colour.
constexpr engine::Color kKey{1.0f, 0.0f, 1.0f, 1.0f};
// Frames a dance plays before its picture is taken (about a second: the pose is well into it).
constexpr int kDanceFrames = 55;

bool IsKey(const uint8_t* rgb) { return rgb[0] > 200 && rgb[1] < 90 && rgb[2] > 200; }

/// The captured frame (RGB, top row first) as an RGBA picture without the backdrop.
std::vector<uint8_t> KeyedOut(const engine::Image& shot) {
  const int w = shot.Width(), h = shot.Height();
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* src = &shot.Bytes()[static_cast<size_t>((y * w + x) * 3)];
      uint8_t* dst = &rgba[static_cast<size_t>((y * w + x) * 4)];
      const bool key = IsKey(src);
      for (int k = 0; k < 3; ++k) dst[k] = key ? 0 : src[k];
      dst[3] = key ? 0 : 255;
    }
  return rgba;
}

struct Stand {
  engine::Engine* engine = nullptr;
  ActorControllerBase* racer = nullptr;

  void Pose(int characterId, const std::shared_ptr<engine::Texture>& shirt, int dance) {
    racer->SetCharacterType(characterId);
    racer->SetCharacterTexture(shirt);
    racer->SetVisible(true);
    engine::Animator* animator = racer->SelectedCharacter()->GetAnimator();
    GameUI::StoreModelScript::UpdateLayer(*animator, dance >= 0 ? GameUI::StoreModelScript::kDanceLayer : 0);
    animator->SetFloat(AnimatorVocabulary::DanceId, static_cast<float>(dance));
    if (dance < 0) animator->SetTrigger(AnimatorVocabulary::Finish);
  }

  void Wait(int frames) {
    for (int i = 0; i < frames; ++i) engine->RunFrame();
  }

  bool Shoot(const std::string& path, int frames) {
    Wait(frames);
    bool written = false;
    engine::ScreenCapture::Request([&](const engine::Image& shot) {
      written = shot.Width() > 0 && engine::ui::WriteRgbaPng(path, shot.Width(), shot.Height(), KeyedOut(shot));
    });
    engine->RunFrame();
    std::printf("render_store_tiles: %s %s\n", written ? "wrote" : "could NOT write", path.c_str());
    return written;
  }
};

void Light(engine::Scene& scene) {
  engine::RenderSettings::SetAmbient(engine::Color::FromBytes(200, 220, 255), engine::Color::FromBytes(120, 140, 170));
  engine::GameObject& sun = scene.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({40, 160, 0});  // from above, over the camera's shoulder
  sun.AddComponent<engine::Light>().intensity = 1.0f;
}

void Camera(engine::Scene& scene) {
  engine::GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0.0f, 0.95f, 3.3f});
  cam.GetTransform().LookAt({0.0f, 0.8f, 0.0f});
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.clear = engine::CameraClear::SolidColor;
  camera.backgroundColor = kKey;
  camera.fieldOfView = 34.0f;
  camera.nearClip = 0.1f;
  camera.farClip = 20.0f;
}

const StoreItemDefinition& DefaultOf(const StoreCatalog& catalog, StoreItemType type) {
  const auto& items = catalog.Of(type);
  for (const StoreItemDefinition& item : items)
    if (item.defaultItem) return item;
  return items.front();
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = engine::Assets::Path("store/tiles");
  for (int i = 1; i + 1 < argc; i += 2)
    if (std::string(argv[i]) == "--out") out = argv[i + 1];
  std::filesystem::create_directories(out);

  engine::Log::SetFilter(engine::LogLevel::Warning);
  engine::EngineConfig config;
  config.headless = true;  // fixed frame times, so the same dance moment every run
  engine::Engine engine(config);
  engine::WindowConfig window;
  window.title = "Store tiles";
  window.logicalWidth = kSize;
  window.logicalHeight = kSize;
  window.scale = 1.0f;
  std::string error;
  if (!engine::AddWindowedSystems(engine, window, &error).window) {
    std::fprintf(stderr, "render_store_tiles: needs a display or SDL_VIDEODRIVER=offscreen (%s)\n", error.c_str());
    return 1;
  }
  engine::Scene& scene = engine.GetScene();
  Light(scene);
  Camera(scene);

  StoreCatalog catalog = StoreCatalog::Load(StoreCatalog::DefaultPath());
  RacerDefinition def;
  def.name = "TileModel";
  def.plain = true;
  for (const StoreItemDefinition& item : catalog.Of(StoreItemType::Character))
    def.characters.push_back({item.characterPrefabId, engine::Color::White(), 0.0f});
  CharacterLibrary library = CharacterLibrary::Load();
  auto controller = engine::LoadAnimatorController(CharacterLibrary::DefaultAnimatorPath()).controller;
  engine::GameObject& turn = scene.CreateObject("Turn");
  turn.GetTransform().SetEulerAngles({0.0f, -25.0f, 0.0f});  // a three-quarter view
  Stand stand{&engine, &BuildRacer(scene, def, DefaultMoveAnims(), controller, &turn.GetTransform(), &library)};

  const int character = DefaultOf(catalog, StoreItemType::Character).characterPrefabId;
  const auto& shirt = DefaultOf(catalog, StoreItemType::Shirt).shirtTexture;
  int failures = 0;
  for (const StoreItemDefinition& item : catalog.Of(StoreItemType::Shirt)) {
    stand.Pose(character, item.shirtTexture, -1);
    failures += !stand.Shoot(out + "/shirt_" + std::to_string(item.itemId) + ".png", 8);
  }
  for (const StoreItemDefinition& item : catalog.Of(StoreItemType::Character)) {
    stand.Pose(item.characterPrefabId, shirt, -1);
    failures += !stand.Shoot(out + "/character_" + std::to_string(item.itemId) + ".png", 8);
  }
  for (const StoreItemDefinition& item : catalog.Of(StoreItemType::Animation)) {
    stand.Pose(character, shirt, -1);
    stand.Wait(20);  // back to standing between dances
    stand.Pose(character, shirt, item.animationClipId);
    failures += !stand.Shoot(out + "/dance_" + std::to_string(item.itemId) + ".png", kDanceFrames);
  }
  return failures == 0 ? 0 : 1;
}
