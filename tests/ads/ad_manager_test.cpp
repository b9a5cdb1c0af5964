// The mediation sink: single instance, availability flags, the stored reward action, the
// interstitial close callback and cooldown, the banner height.

#include "ads/ad_manager.h"

#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "engine/window/screen.h"

namespace {

class AdManagerTest : public adstest::AdsTest {
 protected:
  // The step comes before the read of the static instance, which is dereferenced here and so must
  // be set by then.
  AdManager& Create() {
    Scene().CreateObject("AdManager").AddComponent<AdManager>();
    Step();
    return *AdManager::instance.Get();
  }
};

TEST_F(AdManagerTest, ASecondManagerDestroysItselfAndTheFirstStays) {
  AdManager& first = Create();
  engine::GameObject& second = Scene().CreateObject("AdManager 2");
  second.AddComponent<AdManager>();
  // The duplicate is looked up after a full frame, by which time it has to be gone from the scene.
  Step();
  EXPECT_EQ(AdManager::instance.Get(), &first);
  EXPECT_EQ(Scene().Find("AdManager 2"), nullptr);
}

TEST_F(AdManagerTest, ShowRewardedWithNothingLoadedNeverRunsTheActionNotEvenLater) {
  AdManager& ads = Create();
  int runs = 0;
  EXPECT_FALSE(ads.isRewardedReady());
  ads.showRewarded([&] { ++runs; });
  EXPECT_FALSE(AdManager::rewardedOpened);
  // Load, reward and close is the sequence that would run a stored action, so a count of zero
  // shows that the refused call kept none.
  ads.OnRewardedVideoLoadedEvent("unit");
  ads.OnRewardedVideoReceivedRewardEvent("unit", "coins", 1);
  ads.OnRewardedVideoClosedEvent("unit");
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(Logged(infos, "************ REWARDED NOT LOADED*************"));
}

TEST_F(AdManagerTest, ARewardThenACloseRunsTheStoredActionOnce) {
  AdManager& ads = Create();
  int ready = 0, runs = 0;
  auto sub = AdManager::OnRewardedReady.Subscribe([&] { ++ready; });
  ads.OnRewardedVideoLoadedEvent("unit");
  EXPECT_TRUE(ads.isRewardedReady());
  EXPECT_EQ(ready, 1);
  ads.showRewarded([&] { ++runs; });
  EXPECT_TRUE(AdManager::rewardedOpened);
  ads.OnRewardedVideoShownEvent("unit");
  // Showing the advert uses up the loaded one, so readiness drops before any reward is reported.
  EXPECT_FALSE(ads.isRewardedReady());
  ads.OnRewardedVideoReceivedRewardEvent("unit", "coins", 1);
  EXPECT_TRUE(ads.isRewardedGet);
  ads.OnRewardedVideoReceivedRewardEvent("unit", "coins", 1);  // a second report of the same reward
  ads.OnRewardedVideoClosedEvent("unit");
  // Two reward reports and one close give one run: the reward is a flag, not a count, and the
  // close clears it.
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(AdManager::rewardedOpened);
  EXPECT_FALSE(ads.isRewardedGet);
}

TEST_F(AdManagerTest, ADismissedInterstitialCallsItsCallbackOnceAndStartsTheCooldown) {
  // Set before the manager exists, because the fixture's constructor puts the cooldown at 0, which
  // would leave nothing to wait for.
  AdManager::interstitialCooldown = 30.0f;
  AdManager& ads = Create();
  EXPECT_FALSE(ads.InterstitialCooldownPassed());  // counted from the start
  StepSeconds(31.0f);
  EXPECT_TRUE(ads.InterstitialCooldownPassed());
  ads.OnInterstitialLoadedEvent("unit");
  EXPECT_TRUE(ads.interstitialAvailable());
  int closed = 0;
  ads.interstitialCloseCallback = [&] { ++closed; };
  ads.OnInterstitialDismissedEvent("unit");
  // The repeated dismissal finds the callback already spent, so the count stays at 1.
  ads.OnInterstitialDismissedEvent("unit");
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ads.interstitialAvailable());
  EXPECT_FALSE(ads.InterstitialCooldownPassed());
  // The dismissal restarted the count, so the earlier 31 seconds no longer matter: 29 is still
  // under 30, and the further 1.5 makes 30.5.
  StepSeconds(29.0f);
  EXPECT_FALSE(ads.InterstitialCooldownPassed());
  StepSeconds(1.5f);
  EXPECT_TRUE(ads.InterstitialCooldownPassed());
}

TEST_F(AdManagerTest, BannerHeightsFollowTheScreenDensity) {
  engine::ScreenInfo phone;
  phone.dpi = 480.0f;
  phone.safeArea = {0, 60, 1080, 1800};
  engine::Screen::SetInfo(phone);
  // 480 dpi is three times Android's 160 dpi baseline, so 50 units become 150 pixels.
  EXPECT_EQ(AdManager::CalculateBannerHeight(50.0f), 150);
  // The panel also covers the 60 pixels above the safe area: 60 + 150 = 210, with a scale of 1 at
  // this height.
  EXPECT_FLOAT_EQ(AdManager::BannerPanelHeight(50.0f), (60.0f + 150.0f) * 1920.0f / 1920.0f);
  // Puts the default screen back, so the phone's values do not reach later tests; without them the
  // height stays at 50.
  engine::Screen::Reset();
  EXPECT_EQ(AdManager::CalculateBannerHeight(50.0f), 50);
}

TEST_F(AdManagerTest, TheBannerBackingPanelFollowsTheFirstBannerUnitOnly) {
  AdManager& ads = Create();
  engine::GameObject& panel = Scene().CreateObject("banner background");
  // Starts hidden, so that the check after the first event shows that a foreign unit left it
  // alone.
  panel.SetActive(false);
  ads.bannerBackgroundGo = &panel;
  ads.OnAdLoadedEvent("another unit", 50);
  EXPECT_FALSE(panel.ActiveSelf());
  // The unit's name is taken from the manager's own list, so the test does not depend on its text.
  ads.OnAdLoadedEvent(ads._bannerAdUnits.front(), 50);
  EXPECT_TRUE(panel.ActiveSelf());
  ads.OnAdCollapsedEvent(ads._bannerAdUnits.front());
  EXPECT_FALSE(panel.ActiveSelf());
}

}  // namespace
