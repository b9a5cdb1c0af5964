/*
 * Assembles the start-up scene: tracing, tuning values, level data, ads, online play, race, sound,
 * themes and interface. Two helpers settle where the remote values and online settings come from,
 * letting an explicit path win over the default one. Missing level data or online settings cost a
 * warning, and BuildGameScene carries on without them.
 */
#include "core/game_scene.h"

#include <filesystem>
#include <memory>

#include "ads/ads_scene.h"
#include "audio/game_sounds.h"
#include "audio/race_sounds.h"
#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/game_trace.h"
#include "core/remote_config.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "levels/level_data_file.h"
#include "online/backend_manager.h"
#include "online/online_settings.h"
#include "race/game_play_manager.h"
#include "ui/theme_file.h"
#include "ui/theme_manager.h"
#include "ui/user_interface.h"
#include "util/basic_coroutine_handler.h"

namespace {

constexpr const char* kRemoteConfigFileName = "remote_config.json";

std::shared_ptr<RemoteConfig> MakeRemoteSource(const GameStartOptions& options) {
  auto source = std::make_shared<RemoteConfig>();
  std::string path = options.remoteConfigPath;
  if (path.empty()) {
    const std::string& store = engine::Prefs::Get().Path();
    // An in-memory store has no folder to look in, so only an explicit path or the tunes can
    // supply values then.
    if (store != engine::KeyValueStore::kInMemory) {
      std::filesystem::path beside = std::filesystem::path(store).parent_path() / kRemoteConfigFileName;
      // The error_code overload keeps a file system error from throwing; a failed lookup counts as
      // no file.
      std::error_code ec;
      if (std::filesystem::exists(beside, ec)) path = beside.string();
    }
  }
  if (!path.empty()) source->LoadFile(path);
  for (const std::string& tune : options.tunes) source->AddTune(tune);
  return source;
}

OnlineSettings LoadOnline(const GameStartOptions& options) {
  std::string path = options.onlineSettingsPath.empty() ? DefaultOnlineSettingsPath(engine::Prefs::Get().Path())
                                                        : options.onlineSettingsPath;
  engine::Result<OnlineSettings> settings = LoadOnlineSettings(path);
  if (settings) return *settings;
  engine::Log::Warning("Online settings {}; the game plays offline", settings.Error());
  return {};
}

}  // namespace

std::string DefaultLevelDataPath() { return engine::Assets::Path("levels/level_data.json"); }

void BuildGameScene(engine::Scene& scene, const GameStartOptions& options) {
  // Stays null when there is no sink, as no GameTrace is created then; later uses have to check
  // it.
  GameTrace* trace = nullptr;
  if (options.trace) trace = &scene.CreateObject("GameTrace").AddComponent<GameTrace>(options.trace);

  scene.CreateObject("BasicCoroutineHandler").AddComponent<ToolScripts::BasicCoroutineHandler>();

  engine::GameObject& managers = scene.CreateObject("GameManager");
  // Both components share one object, which GameManager::Awake keeps across scene loads, so the
  // tuning component stays with it. The source is handed over here because Start delivers it.
  managers.AddComponent<FirebaseController>().SetRemoteSource(MakeRemoteSource(options));
  GameManager& game = managers.AddComponent<GameManager>();

  std::string path = options.levelDataPath.empty() ? DefaultLevelDataPath() : options.levelDataPath;
  LevelDataLoadResult loaded = LevelDataFile::Load(path);
  // A failed load leaves levelData null, and InitGame then builds the catalogue from tuned levels
  // alone.
  if (loaded.data) {
    game.levelData = loaded.data;
  } else {
    engine::Log::Warning("Level data {}; the level catalogue starts without generated levels", loaded.error);
  }
  if (trace) trace->LevelAssetLoaded(path, loaded.data.get());

  PublisherConfig publisher = PublisherConfig::Load(PublisherConfig::DefaultPath());
  // Replaces the service and the probe together, so both point to the same host. The address has
  // to come without a trailing slash, because the probe path is appended as it stands.
  if (!options.publisherAddress.empty()) {
    publisher.serviceAddress = options.publisherAddress;
    publisher.probeAddress = options.publisherAddress + "/generate_204";
  }
  AddAdObjects(scene, std::move(publisher), options.trace);

  scene.CreateObject("BackendManager").AddComponent<BackendManager>().SetSettings(LoadOnline(options));
  scene.CreateObject("GamePlayManager").AddComponent<GamePlayManager>();
  engine::GameObject& sounds = scene.CreateObject("GameSounds");
  sounds.AddComponent<GameSounds>();
  // The race HUD's countdown plays its own beeps.
  sounds.AddComponent<RaceSounds>().beepWhileSearching = false;
  scene.CreateObject("ThemeManager").AddComponent<ThemeManager>().themes =
      theme_file::LoadThemes(engine::Assets::Path("themes"));
  GameUI::BuildUserInterface(scene);
}
