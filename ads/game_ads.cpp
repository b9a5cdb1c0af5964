/*
 * Decides which network shows an advert and reports how a rewarded video ended. Start requests the
 * settings; once they are stored, InitGameAds reads the orders and loads adverts on each network.
 * A show request takes the code at the current index of its order list, tries that network, falls
 * back if needed, traces the result and moves the index on. Outcomes from all three networks meet
 * in RequestUIThread for a reward and OnCloseVideo for a close. MainAds_ShowInterstitial puts a
 * connectivity probe and several checks before ShowInterstital, which makes none of them itself.
 */
#include "ads/game_ads.h"

#include "ads/ad_manager.h"
#include "ads/ad_trace.h"
#include "core/persisted_keys.h"
#include "core/season_manager.h"
#include "core/tuning_text.h"
#include "engine/ads/ad_services.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "util/single_instance.h"

namespace {

constexpr const char* kObjectName = "GameAds";
constexpr const char* kFanNetwork = "FAN";
constexpr int kFanBannerHeight = 50;
constexpr float kProbeConnectTimeout = 3.0f;
constexpr float kProbeTotalTimeout = 5.0f;
constexpr size_t kProbeMaxBody = 64 * 1024;

// Rewarded order codes.
constexpr int kRewardedAdmob = 1;
// The two code sets differ: 3 is FAN here but AdMob for interstitials, so a code has meaning only
// with its own list.
constexpr int kRewardedApplovin = 2;
constexpr int kRewardedFan = 3;
// Interstitial order codes (2 names no network and shows nothing).
constexpr int kInterApplovin = 1;
constexpr int kInterAdmob = 3;
constexpr int kInterFan = 4;

// Steps to the next entry and wraps at the end: with size 3, index 1 becomes 2 and index 2 becomes
// 0.
void Advance(int& index, size_t size) {
  ++index;
  if (static_cast<size_t>(index) >= size) index = 0;
}

/// Reads a band "a,b"; false when the text has no two numbers (the band then never applies).
bool ReadBand(const persisted::StringKey& key, int& from, int& to) {
  std::vector<int32_t> band = tuning_text::ParseIntList(key.Read(), std::string(key.key) + " parse error: ");
  if (band.size() < 2) {
    engine::Log::Warning("{}: expected two numbers \"a,b\", got \"{}\"; the band is skipped", key.key, key.Read());
    return false;
  }
  // Numbers after the second are ignored, so "3,8,9" gives the band 3 to 8.
  from = band[0];
  to = band[1];
  return true;
}

}  // namespace

void GameAds::Awake() {
  // When the claim fails, the object takes neither the name nor the protection from scene loads.
  if (!ToolScripts::ClaimSingleInstance(Instance, *this)) return;
  Owner().SetName(kObjectName);
  GetScene().DontDestroyOnLoad(Owner());
}

void GameAds::Start() {
  SeedOrCountLaunch();
  StartSettingsDownload();
}

void GameAds::OnDestroy() {
  // The token goes first: callbacks hold a weak copy of it and use it to tell that this object is
  // gone before they touch it.
  alive_.reset();
  if (engine::HttpClient* http = engine::HttpClient::Current()) {
    http->Cancel(settingsRequest_);
    http->Cancel(probeRequest_);
  }
  if (adView) adView->Dispose();
  if (interstitialAd) interstitialAd->Dispose();
  engine::Log::Info("AdViewTest was destroyed!");
  ToolScripts::ReleaseSingleInstance(Instance, *this);
}

// ---- Start-up of the networks --------------------------------------------------------------

void GameAds::InitGameAds() {
  // The lookup must come before SetSdkKey, which needs the network it finds. The receiver is set
  // before the two loads so that their events are not dropped.
  appLovin_.InitializeSdk();
  InitValueConfig();

  std::string key = persisted::ApplovinId.Read();
  engine::Log::Info("sdk applovin-->{}", key);
  appLovin_.SetSdkKey(key);
  appLovin_.SetUnityAdListener(kObjectName, [this](std::string_view ev) { onAppLovinEventReceived(ev); });
  appLovin_.LoadRewardedInterstitial();
  appLovin_.PreloadInterstitial();

  // The Audience Network starts without a key: its placement ids name the app.
  if (engine::AdNetwork* fan = ads::FindNetwork(kFanNetwork)) fan->Initialise(kFanNetwork);
  // The FAN adverts are created after Initialise, and each one starts loading as soon as it is
  // created.
  CreateFanInterstitial();
  CreateFanRewarded();

  _adsGoogleAdmobController = std::make_unique<AdsGoogleAdmobController>(this);
  _adsGoogleAdmobController->OnRequestAdRewardedGoogleAdmob();
  _adsGoogleAdmobController->OnRequestAdInterstitialGoogleAdmob();

  networksStarted_ = true;
  // RemoveAds holds back the banner here and interstitials in OnProbeAnswer. Rewarded videos are
  // loaded either way, since the player asks for those.
  if (persisted::RemoveAds.Read() != 1) LoadBanner();
}

void GameAds::InitValueConfig() {
  _sortInterstitial = tuning_text::ParseIntList(persisted::InterstitialSort.Read(), "InterstitialSort_String parse error: ");
  _sortRewared = tuning_text::ParseIntList(persisted::RewardedSort.Read(), "RewardedSort_String parse error: ");
  // An empty list is only logged here; both show methods test for it before they index into the
  // list.
  if (_sortInterstitial.empty()) engine::Log::Warning("InterstitialSort_String names no network; no interstitial is shown");
  if (_sortRewared.empty()) engine::Log::Warning("RewardedSort_String names no network; no rewarded video is shown");
}

void GameAds::CreateFanInterstitial() {
  engine::AdNetwork* fan = ads::FindNetwork(kFanNetwork);
  if (!fan) return;
  // This method also runs from the listener after a close or a failed show, so the used advert is
  // disposed before its replacement is made.
  if (interstitialAd) interstitialAd->Dispose();
  // The flag belongs to the old advert. It stays false until the new one reports Loaded, and until
  // then a FAN turn falls back to AdMob.
  isLoaded = false;
  interstitialAd = fan->CreateInterstitial(persisted::FanInterstitialId.Read());
  interstitialAd->SetListener(ads::OnMainThread(alive_, [this](const engine::AdEvent& e) {
    switch (e.type) {
      case engine::AdEventType::Loaded:
        engine::Log::Info("Interstitial ad loaded.");
        isLoaded = true;
        break;
      case engine::AdEventType::FailedToLoad:
        engine::Log::Info("Interstitial ad failed to load with error: {}", e.message);
        break;
      case engine::AdEventType::Shown: engine::Log::Info("Interstitial ad logged impression."); break;
      case engine::AdEventType::Clicked: engine::Log::Info("Interstitial ad clicked."); break;
      case engine::AdEventType::Closed:
      // Each interstitial object serves one show; replacing it here also starts the load for the
      // next FAN turn.
      case engine::AdEventType::FailedToShow: CreateFanInterstitial(); break;
      default: break;
    }
  }));
  interstitialAd->Load();
}

void GameAds::CreateFanRewarded() {
  engine::AdNetwork* fan = ads::FindNetwork(kFanNetwork);
  if (!fan) return;
  if (rewardedVideoAd) rewardedVideoAd->Dispose();
  isLoaderFANRewarded = false;
  fanRewardEarned_ = false;
  // LoadSettingSuccess stores each entry under its name plus "_String", so a downloaded entry
  // named FAN_RewardedId ends up here.
  rewardedVideoAd = fan->CreateRewarded(engine::Prefs::GetString("FAN_RewardedId_String"));
  rewardedVideoAd->SetListener(ads::OnMainThread(alive_, [this](const engine::AdEvent& e) {
    switch (e.type) {
      case engine::AdEventType::Loaded:
        engine::Log::Info("RewardedVideo ad loaded.");
        isLoaderFANRewarded = true;
        break;
      case engine::AdEventType::FailedToLoad:
        engine::Log::Info("RewardedVideo ad failed to load with error: {}", e.message);
        break;
      case engine::AdEventType::Shown: engine::Log::Info("RewardedVideo ad logged impression."); break;
      case engine::AdEventType::Clicked: engine::Log::Info("RewardedVideo ad clicked."); break;
      // The reward event is only remembered; the game hears the outcome once the video has closed.
      case engine::AdEventType::Rewarded: fanRewardEarned_ = true; break;
      case engine::AdEventType::Closed:
      case engine::AdEventType::FailedToShow: {
        engine::Log::Info("Rewarded video ad did close.");
        // Only a video watched to the end earns the reward; one closed early is a close.
        bool earned = fanRewardEarned_;
        // This call clears fanRewardEarned_, so the result has to be copied out before it.
        CreateFanRewarded();
        if (earned) {
          RequestUIThread();
        } else {
          OnCloseVideo();
        }
        break;
      }
      default: break;
    }
  }));
  rewardedVideoAd->Load();
}

void GameAds::LoadBanner() {
  // The number comes from the "_Int" half of a downloaded entry. With 0, the default, or any value
  // outside 1 to 3, no banner is loaded.
  int category = engine::Prefs::GetInt("BannerCategory_Int", 0);
  engine::Log::Info("Banner Cate :---->{}", category);
  switch (category) {
    case 1: LoadFanBanner(); break;
    case 2: ShowAdmobBanner(); break;
    case 3:
      // Category 3 splits launches about evenly: a roll of 0 to 49 takes FAN, anything higher
      // takes AdMob.
      if (engine::Random::Range(0, 100) < 50) {
        LoadFanBanner();
      } else {
        ShowAdmobBanner();
      }
      break;
    default: break;
  }
}

void GameAds::ShowAdmobBanner() {
  // A non-zero position asks for the bottom of the screen, where the FAN banner is placed too.
  if (_adsGoogleAdmobController) _adsGoogleAdmobController->OnLoadedBannerGoogleAdmob(1);
}

void GameAds::LoadFanBanner() {
  engine::AdNetwork* fan = ads::FindNetwork(kFanNetwork);
  if (!fan) return;
  if (adView) adView->Dispose();
  adView = fan->CreateBanner(persisted::FanBannerId.Read(), kFanBannerHeight);
  adView->SetListener(ads::OnMainThread(alive_, [this](const engine::AdEvent& e) {
    switch (e.type) {
      case engine::AdEventType::Loaded:
        engine::Log::Info("Ad view loaded.");
        // DestroyAllAds may have reset the view between the load and this callback, hence the
        // test.
        if (adView) adView->Show(engine::BannerPosition::Bottom);
        OnBannerShow.Invoke();
        break;
      case engine::AdEventType::FailedToLoad:
        engine::Log::Info("Ad view failed to load with error: {}", e.message);
        OnBannerHide.Invoke();
        break;
      case engine::AdEventType::Shown: engine::Log::Info("Ad view logged impression."); break;
      case engine::AdEventType::Clicked: engine::Log::Info("Ad view clicked."); break;
      default: break;
    }
  }));
  adView->Load();
}

// Takes down banners only. Interstitials and rewarded videos that are already loaded stay ready to
// show.
void GameAds::DestroyAllAds() {
  if (_adsGoogleAdmobController) _adsGoogleAdmobController->DestroyBanner();
  if (adView) {
    adView->Dispose();
    adView.reset();
  }
}

// ---- Rewarded videos -----------------------------------------------------------------------

void GameAds::Show_RewardedVideo(int type) {
  // The type is set before the request because ShowRewardedVideo can fail at once, and
  // OnCloseVideo then resets it. It must be non-zero for an AppLovin video to report its outcome.
  _type = type;
  ShowRewardedVideo();
}

// Shows the video whose turn it is. With the order {2, 3, 1} and sortAd 2, the code is 1: it has
// no branch of its own and goes to the fallback, which tries AdMob first. The index then wraps to
// 0. An unknown code shows nothing, still uses up its turn and ends in a close.
void GameAds::ShowRewardedVideo() {
  if (_sortRewared.empty()) {
    // No order (the networks never started, or the setting names none): nothing can be shown,
    // and the caller hears a close so that it lets go of its handlers.
    AdTrace::Requested(engine::AdKind::Rewarded, 0, "");
    OnCloseVideo();
    return;
  }
  // The cast turns a negative index into a huge one, so this test resets both negative and too
  // large values.
  if (static_cast<size_t>(sortAd) >= _sortRewared.size()) sortAd = 0;
  int code = _sortRewared[static_cast<size_t>(sortAd)];
  engine::Log::Info("ShowRewardedVideo--------------->{}", code);
  std::string shown;
  if (code == kRewardedApplovin && appLovin_.IsIncentInterstitialReady()) {
    appLovin_.ShowRewardedInterstitial();
    shown = AppLovinAdapter::kNetworkName;
  } else if (code == kRewardedFan && isLoaderFANRewarded && rewardedVideoAd) {
    // A loaded video serves one show. The flag stays false until CreateFanRewarded has loaded the
    // next one after the close.
    isLoaderFANRewarded = false;
    fanRewardEarned_ = false;
    rewardedVideoAd->Show();
    shown = kFanNetwork;
  } else if (code == kRewardedAdmob || code == kRewardedApplovin || code == kRewardedFan) {
    shown = ShowRewardedFallback();
  }
  AdTrace::Requested(engine::AdKind::Rewarded, code, shown);
  Advance(sortAd, _sortRewared.size());
  // Nothing was started, so no network will report an end; the close is raised here to keep the
  // caller from waiting.
  if (shown.empty()) OnCloseVideo();
}

// FAN is not tried here, so an AdMob turn with only a FAN video loaded returns an empty name.
std::string GameAds::ShowRewardedFallback() {
  if (_rewardLoadedAdmob && _adsGoogleAdmobController) {
    _adsGoogleAdmobController->OnShowAdRewardedGoogleAdmob();
    _rewardLoadedAdmob = false;
    return AdsGoogleAdmobController::kNetworkName;
  }
  if (appLovin_.IsIncentInterstitialReady()) {
    appLovin_.ShowRewardedInterstitial();
    return AppLovinAdapter::kNetworkName;
  }
  return {};
}

void GameAds::RequestUIThread() {
  // The grant may run later from the dispatcher, so it holds a reference it can test instead of a
  // bare pointer.
  engine::Ref<GameAds> self(this);
  auto grant = [self] {
    GameAds* ads = self.Get();
    if (!ads) return;
    // The reference is passed as a parameter because a coroutine keeps its parameters in its own
    // frame, while lambda captures would be lost with the temporary lambda.
    ads->StartRoutine([](engine::Ref<GameAds> me) -> engine::Routine {
      // The type is cleared before the event, so a handler that asks for another video keeps the
      // type it sets.
      if (GameAds* a = me.Get()) a->_type = 0;
      OnWatchVideoGiftEvent.Invoke();
      // This await is what makes the lambda a coroutine that can return a Routine.
      co_await engine::NextFrame();
    }(self));
  };
  if (engine::AdServices* services = engine::AdServices::Current()) {
    services->Dispatcher().Post(std::move(grant));
  } else {
    // Without advert services there is no dispatcher, so the grant runs at once on the calling
    // thread.
    grant();
  }
}

void GameAds::OnCloseVideo() {
  // Handlers run before the type is cleared and can still read which request was closed.
  OnWatchVideoGiftCloseEvent.Invoke();
  _type = 0;
}

// AdMob's reports join the shared reward and close paths directly, without the _type test that
// AppLovin's events go through.
void GameAds::OnWatchEndRewardedAds() { RequestUIThread(); }
void GameAds::OnRewardedAdsLoaded() { _rewardLoadedAdmob = true; }
void GameAds::HandleRewardBasedVideoClosed() { OnCloseVideo(); }
void GameAds::OnGoogleAdmodBannerLoad() { OnBannerShow.Invoke(); }
void GameAds::OnGoogleAdmodBannerLoadFail() { OnBannerHide.Invoke(); }

// Matches by substring, so the order of tests matters: REWARDAPPROVEDINFO contains REWARDAPPROVED
// and must be tested first. A watched video sends REWARDAPPROVEDINFO and then HIDDENREWARDED; the
// first sets the approval and the second grants the reward. A video closed early sends
// USERCLOSEDEARLY, which is only logged, and then HIDDENREWARDED, which raises the close.
void GameAds::onAppLovinEventReceived(std::string_view ev) {
  auto has = [ev](std::string_view s) { return ev.find(s) != std::string_view::npos; };
  if (has("REWARDAPPROVEDINFO")) {
    engine::Log::Info("REWARDAPPROVEDINFO-------->");
    _rewardedLoadedApplovin = false;
    applovinRewardApproved_ = true;
  } else if (has("LOADEDREWARDED")) {
    _rewardedLoadedApplovin = true;
  } else if (has("LOADREWARDEDFAILED")) {
    engine::Log::Info("LOADREWARDEDFAILED------->");
  } else if (has("HIDDENINTER")) {
    appLovin_.PreloadInterstitial();
  } else if (has("REWARDAPPROVED")) {
    engine::Log::Info("REWARDAPPROVED-------->2");
  } else if (has("CLICKED")) {
  } else if (has("HIDDENREWARDED")) {
    // The video is used up whether or not it was approved.
    _rewardedLoadedApplovin = false;
    appLovin_.LoadRewardedInterstitial();
    engine::Log::Info("HIDDENREWARDED-------->");
    // Reading and clearing in one step makes an approval count for a single video.
    bool approved = std::exchange(applovinRewardApproved_, false);
    // Type 0 means nobody asked for a reward, as when a rewarded video stood in for an
    // interstitial; then neither event is raised.
    if (_type != 0) {
      if (approved) {
        RequestUIThread();
      } else {
        OnCloseVideo();
      }
    }
  } else if (has("REWARDREJECTED")) {
    engine::Log::Info("REWARDREJECTED-------->2");
    _rewardedLoadedApplovin = false;
  } else if (has("USERCLOSEDEARLY")) {
    engine::Log::Info("USERCLOSEDEARLY-------->2");
  } else if (has("REWARDTIMEOUT")) {
    engine::Log::Info("REWARDTIMEOUT-------->2");
  }
}

// ---- Interstitials -------------------------------------------------------------------------

void GameAds::ShowInterstital() {
  justShowInterstitial = true;
  if (_sortInterstitial.empty()) return;
  if (static_cast<size_t>(_sortAdInter) >= _sortInterstitial.size()) _sortAdInter = 0;
  int code = _sortInterstitial[static_cast<size_t>(_sortAdInter)];
  std::string shown;
  auto admob = [this, &shown] {
    // Readiness is read before the show call, since showing may use the advert up. If nothing is
    // loaded, shown stays empty and the trace names no network.
    if (_adsGoogleAdmobController && _adsGoogleAdmobController->InterstitialLoaded()) shown = AdsGoogleAdmobController::kNetworkName;
    if (_adsGoogleAdmobController) _adsGoogleAdmobController->OnShowAdInterstitialGoogleAdmob();
  };
  if (code == kInterApplovin) {
    if (appLovin_.HasPreloadedInterstitial()) {
      appLovin_.ShowInterstitial();
      shown = AppLovinAdapter::kNetworkName;
    } else if (appLovin_.IsIncentInterstitialReady()) {
      appLovin_.ShowRewardedInterstitial();
      shown = AppLovinAdapter::kNetworkName;
    } else {
      admob();
    }
  } else if (code == kInterAdmob) {
    admob();
  } else if (code == kInterFan) {
    if (isLoaded && interstitialAd) {
      isLoaded = false;
      interstitialAd->Show();
      shown = kFanNetwork;
    } else {
      admob();
    }
  }
  AdTrace::Requested(engine::AdKind::Interstitial, code, shown);
  Advance(_sortAdInter, _sortInterstitial.size());
}

// Bands include their lower end and exclude their upper one: "1,5" covers seasons 1 to 4. The low
// band wins where the two overlap, and a season in neither, or with both bands unreadable, gets
// the high chance.
int GameAds::InterstitialChance(int season) {
  int a = 0, b = 0, c = 0, d = 0;
  if (ReadBand(persisted::ShowAdsLow, a, b) && a <= season && season < b) return persisted::ShowAdsLowChance.Read();
  if (ReadBand(persisted::ShowAdsMedium, c, d) && c <= season && season < d) return persisted::ShowAdsMediumChance.Read();
  return persisted::ShowAdsHighChance.Read();
}

void GameAds::MainAds_ShowInterstitial() {
  engine::Log::Info("MainAds_ShowInterstitial-------------->");
  if (!networksStarted_) {
    // Without the settings no network runs: there is nothing to show and nothing to probe for.
    AdTrace::Skipped("no networks");
    return;
  }
  engine::HttpClient* http = engine::HttpClient::Current();
  if (!http || config_.probeAddress.empty()) {
    // With no client or no address to probe, the request is treated as offline.
    OnProbeAnswer(false);
    return;
  }
  engine::HttpRequest probe;
  probe.url = config_.probeAddress;
  probe.connectTimeout = kProbeConnectTimeout;
  probe.totalTimeout = kProbeTotalTimeout;
  // The callback looks only at the error and the status, so a small limit on the body is enough.
  probe.maxBodyBytes = kProbeMaxBody;
  std::weak_ptr<int> alive = alive_;
  probeRequest_ = http->Send(std::move(probe), [this, alive](const engine::HttpResponse& r) {
    if (alive.expired()) return;
    // Any status from 1 to 399 counts as connected, so a 204 or a 302 passes while a 404 is
    // treated as offline.
    OnProbeAnswer(r.error == engine::HttpError::None && r.status > 0 && r.status < 400);
  });
}

// Runs the checks in a fixed order: connection, RemoveAds, cooldown, chance. The first one that
// fails ends the request and puts its own reason in the trace.
void GameAds::OnProbeAnswer(bool connected) {
  if (!connected) {
    AdTrace::Skipped("offline");
    return;
  }
  if (persisted::RemoveAds.Read() == 1) {
    AdTrace::Skipped("RemoveAds");
    return;
  }
  AdManager* manager = AdManager::instance.Get();
  // Without an AdManager the cooldown is not applied.
  if (manager && !manager->InterstitialCooldownPassed()) {
    AdTrace::Skipped("cooldown");
    return;
  }
  int season = SeasonManager::CurrentSeason();
  engine::Log::Info("PlayTime----->{}", season);
  // With a chance of 30, rolls 0 to 29 show an advert; a chance of 0 shows none, because no roll
  // is below it.
  if (engine::Random::Range(0, 100) < InterstitialChance(season)) {
    if (GameAds* ads = Instance.Get()) ads->ShowInterstital();
  } else {
    AdTrace::Skipped("chance");
  }
}
