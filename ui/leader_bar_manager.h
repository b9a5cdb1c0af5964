#pragma once
// The leader bar of the race HUD: the progress of the player and of the first two opponents as
// three sliders, each marked by a face in that racer's shirt colour. The race manager keeps the
// feed (race/leader_bar.h); this display takes it over once per frame, after the racers have moved.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

struct LeaderBar;

namespace engine::ui {
class Image;
class Slider;
}  // namespace engine::ui

namespace GameUI {

class LeaderBarManager : public engine::Component {
 public:
  /// The last leader bar created.
  static inline engine::Ref<LeaderBarManager> Instance;

  engine::ui::Slider* playerSlider = nullptr;
  engine::ui::Slider* aiSlider1 = nullptr;
  engine::ui::Slider* aiSlider2 = nullptr;
  engine::ui::Image* playerFaceImage = nullptr;
  engine::ui::Image* aiFaceImage1 = nullptr;
  engine::ui::Image* aiFaceImage2 = nullptr;

  /// The third slider shows only with more than two racers; the faces take the three colours
  /// (white for a racer who is not there) and every slider goes back to 0.
  void SetSlidersForStart(bool isThreePlaer, engine::Color playerColor, engine::Color aiColor1, engine::Color aiColor2);
  /// Completed-path ratios, clamped to 0..1.
  void UpdatePlayersProgres(float playerProgres, float aiProgres1, float aiProgres2);
  /// Takes over the race's feed: a new set-up when the race has set one up since, then the ratios.
  void Show(const LeaderBar& feed);

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  uint32_t shownSetUp_ = 0, shownUpdate_ = 0;
};

}  // namespace GameUI
