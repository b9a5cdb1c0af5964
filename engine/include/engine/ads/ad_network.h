#pragma once
// One ad network as the game sees it: started with its app id or SDK key, it creates advert
// slots of each kind. Desktop, headless runs and tests use the simulated network
// (simulated_ad_network.h); a phone build installs adapters over the real SDKs with the same
// interface (docs/ads.md), so game code never changes.

#include <memory>
#include <string>
#include <string_view>

#include "engine/ads/banner_ad.h"
#include "engine/ads/interstitial_ad.h"
#include "engine/ads/rewarded_ad.h"

namespace engine {

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  /// The name slots report in their events ("AdMob", "AppLovin", "FAN").
  virtual const std::string& Name() const = 0;
  /// Starts the SDK with the app id or SDK key. Slots may be created before; a network started
  /// with an empty key fails every load.
  virtual void Initialise(std::string_view key) = 0;

  /// A banner of `height` points for the ad unit `unitId`.
  virtual std::unique_ptr<BannerAd> CreateBanner(std::string unitId, int height) = 0;
  virtual std::unique_ptr<InterstitialAd> CreateInterstitial(std::string unitId) = 0;
  virtual std::unique_ptr<RewardedAd> CreateRewarded(std::string unitId) = 0;
};

}  // namespace engine
