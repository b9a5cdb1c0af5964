/*
 * Logs the device in through a NakamaClient and forwards statistics to it. Awake claims the
 * single-instance slot, Start creates the client and sends the login, and a successful answer sets
 * _isLogin, which gates SavePlayerData. The login callbacks hold a plain this, so OnDestroy drops
 * the client, whose destructor cancels its open requests.
 */
#include "online/backend_manager.h"

#include <string>

#include "core/persisted_keys.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "engine/scene/scene.h"
#include "online/device_identity.h"
#include "util/single_instance.h"

void BackendManager::Awake() {
  // A copy that fails the claim is not kept across scene loads, and Start turns it away before it
  // can log in a second time.
  if (!ToolScripts::ClaimSingleInstance(instance, *this)) return;
  GetScene().DontDestroyOnLoad(Owner());
}

void BackendManager::OnDestroy() {
  client_.reset();  // answers still in flight find no one
  ToolScripts::ReleaseSingleInstance(instance, *this);
}

void BackendManager::Start() {
  if (instance.Get() != this) return;  // a second copy on its way out
  if (!settings_.Configured()) {
    engine::Log::Info("Backend login skipped: the online settings name no backend");
    return;
  }
  // The title identifier goes with the client; every login carries it.
  client_ = std::make_unique<NakamaClient>(settings_, engine::HttpClient::Current());
  client_->AuthenticateDevice(
      MakeDeviceLogin(), [this](bool created) { OnLoginSuccess(created); },
      [this](const BackendError& error) { OnLoginFailure(error); });
}

void BackendManager::OnLoginSuccess(bool created) {
  // Set before the call to SavePlayerData, which would otherwise drop this first report of the
  // stored play time.
  _isLogin = true;
  engine::Log::Info("Backend login successful ({} player)", created ? "new" : "known");
  SavePlayerData("PlayTime", persisted::PlayTime.Read());
}

void BackendManager::OnLoginFailure(const BackendError& error) {
  // Stays logged out for the run: later reports are dropped.
  engine::Log::Info("Backend login failed: {}", error.Report());
}

void BackendManager::SavePlayerData(std::string_view statisticName, int value) {
  if (!_isLogin) {
    engine::Log::Info("Statistic \"{}\" dropped: not logged in", statisticName);
    return;
  }
  client_->UpdateStatistics(
      {{std::string(statisticName), value}}, [] { engine::Log::Info("User statistics updated"); },
      [](const BackendError& error) { engine::Log::Error("User statistics update failed: {}", error.Report()); });
}

void BackendManager::SavePlayerLevel(int level) { SavePlayerData("Level", level); }
