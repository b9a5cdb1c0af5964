/*
 * Copies the race's leader bar data onto three sliders and their faces. LateUpdate fetches the
 * data every frame, and Show compares its two counters with the last ones seen, so colours and
 * marks are redone only for a new set-up and sliders only for a new update.
 */
#include "ui/leader_bar_manager.h"

#include <algorithm>

#include "engine/ui/element.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "race/game_play_manager.h"
#include "race/leader_bar.h"
#include "ui/colour_marks.h"

namespace GameUI {
namespace {

void SetSlider(engine::ui::Slider* slider, float value) {
  if (slider) slider->SetValue(std::clamp(value, 0.0f, 1.0f), false);
}

void Tint(engine::ui::Image* face, engine::Color color) {
  if (face) face->SetColor(color);
}

// The colour-blind mark sits on the face's lower right corner.
void MarkFace(engine::ui::Image* face, engine::Color color) {
  // The mark is a child of the face, so it moves along with it.
  if (face) ShowColourMark(face->Owner(), color, engine::ui::RectTransform::Fixed({1, 0}, {-4, 4}, {44, 44}));
}

}  // namespace

void LeaderBarManager::Awake() { Instance = this; }

void LeaderBarManager::OnDestroy() {
  // Only the registered manager clears the reference; one that has already been replaced leaves
  // its successor in place.
  if (Instance.Get() == this) Instance = nullptr;
}

// A sample before the first race, so the bar never shows empty in a preview.
void LeaderBarManager::Start() { UpdatePlayersProgres(0.78f, 0.45f, 0.33f); }

void LeaderBarManager::SetSlidersForStart(bool isThreePlaer, engine::Color playerColor, engine::Color aiColor1,
                                          engine::Color aiColor2) {
  // A race of two hides the third slider, though its colour and value are still set.
  if (aiSlider2) aiSlider2->Owner().SetActive(isThreePlaer);
  Tint(playerFaceImage, playerColor);
  Tint(aiFaceImage1, aiColor1);
  Tint(aiFaceImage2, aiColor2);
  MarkFace(playerFaceImage, playerColor);
  MarkFace(aiFaceImage1, aiColor1);
  MarkFace(aiFaceImage2, aiColor2);
  for (engine::ui::Slider* s : {playerSlider, aiSlider1, aiSlider2}) SetSlider(s, 0.0f);
}

void LeaderBarManager::UpdatePlayersProgres(float playerProgres, float aiProgres1, float aiProgres2) {
  SetSlider(playerSlider, playerProgres);
  SetSlider(aiSlider1, aiProgres1);
  SetSlider(aiSlider2, aiProgres2);
}

void LeaderBarManager::Show(const LeaderBar& feed) {
  // The set-up comes before the progress because it puts all sliders back to 0. When both counters
  // change in one frame, the fresh progress must be written last or it would be lost.
  if (feed.setUps != shownSetUp_) {
    shownSetUp_ = feed.setUps;
    SetSlidersForStart(feed.threePlayerMode, feed.colors[0], feed.colors[1], feed.colors[2]);
  }
  if (feed.updates == shownUpdate_) return;
  shownUpdate_ = feed.updates;
  UpdatePlayersProgres(feed.progress[0], feed.progress[1], feed.progress[2]);
}

void LeaderBarManager::LateUpdate() {
  if (GamePlayManager* race = GamePlayManager::Instance.Get()) Show(race->GetLeaderBar());
}

}  // namespace GameUI
