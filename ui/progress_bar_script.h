#pragma once
// The season progress bar: one part per stage of the current season, filled from the left for the
// stages won, with the current and the next season number beside it. A won stage fills its part
// along a curve; the level-completed panel waits for that animation before it offers its buttons.
//
// Two rows overlap: empty parts under emptyBarParent, filled ones under filledBarParent, both laid
// out by horizontal layout groups with the same padding and spacing, so a filled part covers the
// empty part of the same stage.

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/curve/animation_curve.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/ui/sprite.h"

namespace engine::ui {
class Element;
class Image;
class LayoutGroup;
class Text;
}  // namespace engine::ui

namespace GameUI {

class ProgressBarScript : public engine::Component {
 public:
  /// Filled and empty part colours (8-bit 253, 152, 39 and 161, 191, 208).
  static constexpr engine::Color kFilledColor{253 / 255.0f, 152 / 255.0f, 39 / 255.0f, 1.0f};
  static constexpr engine::Color kEmptyColor{161 / 255.0f, 191 / 255.0f, 208 / 255.0f, 1.0f};

  // Authored parts, set before the component wakes.
  engine::ui::Element* emptyBarParent = nullptr;
  engine::ui::Element* filledBarParent = nullptr;
  engine::ui::Element* progressBarBg = nullptr;
  engine::ui::SpritePtr progressBarPartSprite;
  engine::ui::Text* currentLevelText = nullptr;
  engine::ui::Text* nextLevelText = nullptr;
  engine::AnimationCurve fillBarAnimationCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  /// The fill animation lasts 1 / barFillSpeed seconds.
  float barFillSpeed = 1.0f;
  /// Raised at the end of every fill animation.
  engine::Event<> onFillAnimCompleted;

  bool FillAnimRunning() const { return fillAnimRunning_; }
  int StageCountInSeason() const { return _stageCountInSeason; }
  float BarWidth() const { return _barWidth; }
  float GapBetweenBars() const { return _gapBetweenBars; }
  int FilledPartCount() const { return static_cast<int>(_activeBars.size()); }
  const std::vector<engine::ui::Image*>& FilledParts() const { return _activeBars; }

  /// Lays the row out for `value` parts (nothing when unchanged), keeping the filled parts.
  void SetStageCountInSeason(int value);
  /// Rebuilds the row with `value` full parts; stops a running fill animation.
  void SetCompletedLevelCount(int value);
  /// A stage was just won: the parts before it appear full, the new one fills along the curve.
  void IncreaseCompletedStageCount();
  /// Empties the row (every part empty), stopping a running fill animation.
  void ClearAllBars();
  void UpdateSeasonTexts();
  void CheckForStageAndSeasonData();
  /// Appends a part to the filled or the empty row and returns its image.
  engine::ui::Image& CreateNewBarPart(bool filledBar);
  /// The point just right of the last filled part (the left end of the row when none is filled),
  /// in canvas units.
  engine::Vec2 GetCurrentBarPosition();

  void OnGameLoaded();
  void OnSeasonCompleted(int season);
  void OnStageCompleted(int stage);
  void OnSeasonFailed(int season);

  /// Set, the end of a fill animation rebuilds the bar from the saved progress.
  bool _checkForStageAndSeasonAfterAnim = false;

  void Awake() override;
  void Start() override;

 private:
  engine::Routine FillAnimation(engine::ui::Image* part);
  void ApplyPadding();

  int _stageCountInSeason = 0;
  int _completedLevelCount = 0;
  float _totalBarWidth = 0, _barWidth = 0, _gapBetweenBars = 0;
  bool fillAnimRunning_ = false;
  engine::ui::LayoutGroup* _filledProgressBarLayout = nullptr;
  engine::ui::LayoutGroup* _emptyProgressBarLayout = nullptr;
  std::vector<engine::ui::Image*> _activeBars, _activeEmptyBars;
  engine::RoutineHandle fillRoutine_;
  std::unique_ptr<engine::ui::Element> detached_;
  engine::Subscription loaded_, seasonCompleted_, stageCompleted_, seasonFailed_;
};

}  // namespace GameUI
