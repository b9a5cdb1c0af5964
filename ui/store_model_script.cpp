/*
 * Passes the chosen character, shirt and dance on to the display racer and turns the turntable
 * each frame. The animator is looked up again on every call, since the model shown may have
 * changed; without a racer, model or animator the call does nothing.
 */
#include "ui/store_model_script.h"

#include "characters/animator_vocabulary.h"
#include "engine/animator/animator.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "race/actor_controller_base.h"
#include "race/character_base.h"

namespace GameUI {

namespace AV = AnimatorVocabulary;

engine::Animator* StoreModelScript::CurrentAnimator() const {
  ActorControllerBase* racer = character.Get();
  CharacterBase* model = racer ? racer->SelectedCharacter() : nullptr;
  return model ? model->GetAnimator() : nullptr;
}

void StoreModelScript::SetActiveCharacter(int charId) {
  ActorControllerBase* racer = character.Get();
  if (!racer) return;
  racer->SetCharacterType(charId);
  racer->SetVisible(true);
}

void StoreModelScript::SetCharacterTexture(std::shared_ptr<engine::Texture> texture) {
  if (ActorControllerBase* racer = character.Get()) racer->SetCharacterTexture(std::move(texture));
}

void StoreModelScript::PlayAnimation(int id) {
  engine::Animator* animator = CurrentAnimator();
  if (!animator) return;
  UpdateLayer(*animator, kDanceLayer);
  animator->SetFloat(AV::DanceId, static_cast<float>(id));
}

void StoreModelScript::StopAnimation() {
  engine::Animator* animator = CurrentAnimator();
  if (!animator) return;
  animator->SetTrigger(AV::Finish);
  // Replaces the last dance's id; the layer weights stay as PlayAnimation left them.
  animator->SetFloat(AV::DanceId, -1.0f);
}

void StoreModelScript::UpdateLayer(engine::Animator& animator, int activeLayerIndex) {
  // Every layer the animator has, not only the first Layer ones: a layer left on from an earlier
  // move would blend into the dance.
  for (int i = 0; i < animator.LayerCount(); ++i) animator.SetLayerWeight(i, 0.0f);
  // Comes after the loop, which has zeroed this layer too: for index 4 of seven layers, 0 to 3, 5
  // and 6 end at 0.
  animator.SetLayerWeight(activeLayerIndex, 1.0f);
}

// Scaling by the frame time keeps the speed independent of the frame rate: at 40 degrees per
// second a 0.05 s frame turns 2 degrees.
void StoreModelScript::Update() {
  if (engine::GameObject* t = turntable.Get())
    t->GetTransform().Rotate({0.0f, turnSpeed * engine::Time::DeltaTime(), 0.0f});
}

}  // namespace GameUI
