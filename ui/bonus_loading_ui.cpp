#include "ui/bonus_loading_ui.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "engine/ui/element.h"
#include "obstacles/animation_script.h"

namespace GameUI {

BonusLoadingUi::BonusLoadingUi() {
  bonusAnimCurve = engine::AnimationCurve({{0.0f, 0.0f}, {0.7f, 1.2f}, {1.0f, 1.0f}});
}

void BonusLoadingUi::Bind() {
  // The full size is taken here because the filling overwrites sizeDelta; Bind must therefore run
  // while the bar still has its layout size.
  loadingBar = &Part("bar/fill");
  _fullWidth = loadingBar->Transform().sizeDelta.x;
  _height = loadingBar->Transform().sizeDelta.y;
  bonusLetters.clear();
  engine::ui::Element& letters = Part("letters");
  for (size_t i = 0; i < letters.ChildCount(); ++i) bonusLetters.push_back(&letters.Child(i));
  levelText = &Part("level");
  levelTextHome_ = levelText->Transform().anchoredPosition;
}

void BonusLoadingUi::Show(bool value) {
  UiPanelBase::Show(value);
  // Stopping the old routine means that hiding the panel early raises no event, and that showing
  // it twice doesn't raise two.
  StopRoutine(loading_);
  showing_ = value;
  if (!value) return;
  if (loadingBar) loadingBar->SetSizeDelta({0, _height});
  loading_ = StartRoutine(LoadingBarFilling());
  ClearAnimations();
  CreateAnimationForBonusText();
  CreateAnimationForLevelText();
  LateUpdate();  // the first frame already shows the letters at their start
}

engine::Routine BonusLoadingUi::LoadingBarFilling() {
  for (float remaining = LoadingTime;;) {
    remaining -= engine::Time::DeltaTime();
    // The elapsed time serves directly as the filled share. With 1.4 s remaining, 0.6 s have
    // passed and the bar is 60% full; from 1 s on, the clamp holds it at full width until the two
    // seconds are over.
    if (loadingBar) loadingBar->SetSizeDelta({_fullWidth * std::clamp(LoadingTime - remaining, 0.0f, 1.0f), _height});
    if (remaining <= 0) break;
    co_await engine::NextFrame();
  }
  onBonusLevelLoaded.Invoke();
}

// A showing replaces the animations of the one before (they have long finished).
void BonusLoadingUi::ClearAnimations() {
  // The references may already be empty if the scene has destroyed an object, so each is checked
  // before it is destroyed.
  for (auto& ref : letterDrivers_)
    if (engine::GameObject* go = ref.Get()) GetScene().Destroy(*go);
  letterDrivers_.clear();
  if (engine::GameObject* go = levelDriver_.Get()) GetScene().Destroy(*go);
  levelDriver_ = nullptr;
}

void BonusLoadingUi::CreateAnimationForBonusText() {
  engine::GameObject& holder = GetScene().CreateObject("BonusLetters", &GetTransform());
  auto& script = holder.AddComponent<AnimationScript>();
  script.animationCurve = bonusAnimCurve;
  script.loopType = LoopType::Once;
  script.speedFactor = animationSpeed;
  script.animatePhysics = false;
  for (size_t i = 0; i < bonusLetters.size(); ++i) {
    engine::GameObject& letter = GetScene().CreateObject("BonusLetter", &holder.GetTransform());
    letter.GetTransform().SetLocalScale({0, 0, 0});
    AnimationData track;
    track.transform = &letter;
    track.animationType = AnimationType::Scale;
    track.localSpace = true;
    track.startValue = {0, 0, 0};
    track.destValue = {1, 1, 1};
    // The letters start one after another, with delays of 0.2, 0.7, 1.2 and so on.
    track.delayOnStart = 0.5f * static_cast<float>(i) + 0.2f;
    script.animations.push_back(track);
    letterDrivers_.push_back(&letter);
  }
  // The holder must come last: LateUpdate pairs letterDrivers_[i] with bonusLetters[i], and an
  // earlier place would shift the letters.
  letterDrivers_.push_back(&holder);  // destroyed with the letters' stand-ins
  script.StartAnimation();
}

void BonusLoadingUi::CreateAnimationForLevelText() {
  engine::GameObject& stand = GetScene().CreateObject("BonusLevelText", &GetTransform());
  stand.GetTransform().SetLocalPosition({0, -kLevelTextDrop, 0});
  auto& script = stand.AddComponent<AnimationScript>();
  script.animationCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  script.loopType = LoopType::Once;
  script.speedFactor = animationSpeed * 1.5f;
  script.animatePhysics = false;
  AnimationData track;
  track.transform = &stand;
  track.animationType = AnimationType::Move;
  track.localSpace = true;
  track.startValue = {0, -kLevelTextDrop, 0};
  track.destValue = {0, 0, 0};
  track.delayOnStart = 4.0f;
  script.animations.push_back(track);
  script.StartAnimation();
  levelDriver_ = &stand;
}

void BonusLoadingUi::LateUpdate() {
  if (!showing_) return;
  // After a showing there is one driver more than letters, the holder, and the smaller count
  // leaves it out.
  size_t n = std::min(bonusLetters.size(), letterDrivers_.size());
  for (size_t i = 0; i < n; ++i)
    if (engine::GameObject* letter = letterDrivers_[i].Get())
      bonusLetters[i]->SetScale(letter->GetTransform().LocalScale().x);
  if (engine::GameObject* stand = levelDriver_.Get(); stand && levelText)
    levelText->SetAnchoredPosition({levelTextHome_.x, levelTextHome_.y + stand->GetTransform().LocalPosition().y});
}

}  // namespace GameUI
