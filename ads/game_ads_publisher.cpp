// GameAds' publisher side: the first-launch settings, the launch counter, the settings download
// and the publisher actions (rate, share, contact).

#include <filesystem>

#include "ads/game_ads.h"
#include "ads/open_address.h"
#include "core/persisted_keys.h"
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/screen_capture.h"
#include "engine/share/share_sheet.h"

namespace {

// Joined to the service address as it stands, so this leading slash is the separator between the
// two.
constexpr const char* kSettingsPath = "/api/config/trovikandroid";
constexpr const char* kShareText = "Download and Enjoy This Amazing Game \n";
constexpr const char* kScreenshotName = "screenshot.png";

/// `body` for the log: at most `cap` characters, with the full length when cut.
std::string LoggedBody(const std::string& body, size_t cap) {
  // With a cap of 10, a body of 25 bytes is logged as its first 10 followed by "... (25 bytes)".
  if (body.size() <= cap) return body;
  return body.substr(0, cap) + fmt::format("... ({} bytes)", body.size());
}

}  // namespace

void GameAds::SeedOrCountLaunch() {
  using namespace persisted;
  // FirstOpen at 1 means the defaults are already stored. Later launches leave them alone, so
  // downloaded values survive, and only count: PlayTime is 0 on the first launch and 1 on the
  // second.
  if (FirstOpen.Read() == 1) {
    PlayTime.Write(PlayTime.Read() + 1);
    return;
  }
  FirstOpen.Write(1);
  PlayTime.Write(0);
  RunningAds.Write(0);
  RemoveAds.Write(0);
  for (const StringKey* key : {&AdmobBannerId, &AdmobInterstitialId, &AdmobRewardedId, &AdmobAppId})
    key->Write(key->absent);
  // Unlike its neighbours, this key is seeded from the build's configuration; InitGameAds reads it
  // back to start AppLovin.
  ApplovinId.Write(config_.applovinSdkKey);
  for (const StringKey* key : {&FanBannerId, &FanInterstitialId, &BannerCategory, &InterstitialSort, &RewardedSort,
                               &ShowAdsLow})
    key->Write(key->absent);
  ShowAdsLowChance.Write(ShowAdsLowChance.absent);
  ShowAdsMedium.Write(ShowAdsMedium.absent);
  ShowAdsMediumChance.Write(ShowAdsMediumChance.absent);
  ShowAdsHigh.Write(ShowAdsHigh.absent);
  ShowAdsHighChance.Write(ShowAdsHighChance.absent);
  RatingUrl.Write(RatingUrl.absent);
}

void GameAds::StartSettingsDownload() {
  engine::HttpClient* http = engine::HttpClient::Current();
  // Returning here leaves the networks unstarted: rewarded requests then end in a close and
  // interstitial requests are skipped.
  if (config_.serviceAddress.empty() || !http) {
    engine::Log::Info("Publisher settings: {}; no adverts this launch",
                      http ? "no service address" : "no network client");
    return;
  }
  engine::HttpRequest request;
  request.url = config_.serviceAddress + kSettingsPath;
  request.headers.push_back({"H-Offer-version", "1.0"});
  request.connectTimeout = config_.connectTimeout;
  request.totalTimeout = config_.totalTimeout;
  request.maxBodyBytes = config_.maxBodyBytes;
  // The callback tests this weak copy before it uses the object, which may be destroyed before the
  // answer comes.
  std::weak_ptr<int> alive = alive_;
  settingsRequest_ = http->Send(std::move(request), [this, alive](const engine::HttpResponse& r) {
    if (!alive.expired()) OnSettingsResponse(r);
  });
}

void GameAds::OnSettingsResponse(const engine::HttpResponse& response) {
  // The request is finished, so OnDestroy must not find its old id.
  settingsRequest_ = 0;
  if (response.error != engine::HttpError::None) {
    engine::Log::Info("Publisher settings: {} ({}); no adverts this launch", engine::ToString(response.error),
                      response.errorText);
    return;
  }
  // Logged before the status check, so that the body of a refused request can be read as well.
  engine::Log::Info("Received: {}", LoggedBody(response.body, config_.maxLoggedBody));
  // Only 200 is accepted; any other status, even another success code, stores nothing and starts
  // no network.
  if (response.status != 200) {
    engine::Log::Info("Publisher settings: the service answered {}; no adverts this launch", response.status);
    return;
  }
  std::string source = "publisher settings " + std::string(kSettingsPath);
  auto parsed = DataScripts::ParseSettingBody(response.body, source);
  if (!parsed) {
    engine::Log::Warning("{}; nothing stored, no adverts this launch", parsed.Error());
    return;
  }
  // Skipped entries are only warned about; the rest are still stored.
  for (const std::string& skipped : parsed->skipped) engine::Log::Warning("{}", skipped);
  LoadSettingSuccess(parsed->api.config);
}

void GameAds::LoadSettingSuccess(const std::vector<DataScripts::Config>& configs) {
  for (const DataScripts::Config& c : configs) {
    // Each entry is stored under two names: BannerCategory becomes BannerCategory_String and
    // BannerCategory_Int, and each reader picks the form it needs. A repeated name keeps its last
    // value.
    engine::Prefs::SetString(c.key_name + "_String", c.string_value);
    engine::Prefs::SetInt(c.key_name + "_Int", c.int_value);
  }
  // Must follow the loop, because the start-up reads its ids and orders from the stored values. An
  // empty list still starts the networks with what was stored before.
  InitGameAds();
}

void GameAds::Rate() {
  std::string page = engine::Prefs::GetString("Rate_String");
  // Until a download has named the store page, the build's own store page stands in.
  ads::OpenAddress(page.empty() ? config_.storePage : page);
}

void GameAds::Contact() {
  if (config_.contactAddress.empty()) {
    engine::Log::Warning("Contact: no contact address in the publisher settings");
    return;
  }
  ads::OpenAddress("mailto:" + config_.contactAddress);
}

void GameAds::ShareFriend() {
  // The capture runs at the end of this frame, after everything is drawn; it needs nothing of
  // this object then.
  engine::ShareRequest request;
  request.title = config_.productTitle;
  request.subject = config_.productTitle;
  // With no stored page the shared text is just the fixed line.
  request.text = kShareText + engine::Prefs::GetString("Rate_String");
  // The request is captured by value, and the lambda is mutable so that it can add the picture's
  // path to its own copy.
  engine::ScreenCapture::Request([request](const engine::Image& screen) mutable {
    if (!screen.Empty()) {
      std::string path = (std::filesystem::path(engine::DataFolder()) / kScreenshotName).string();
      // The path is set only after a successful write; with an empty capture or a failed write the
      // sheet still opens, with text alone.
      if (screen.WritePng(path)) request.filePath = path;
    }
    engine::ShareSheet::Open(request);
  });
}
