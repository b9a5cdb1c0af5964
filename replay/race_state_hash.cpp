/*
 * Folds the generator's state and then each racer's state into one running 64-bit hash, by way of
 * Mixer. Since each value is hashed on top of the previous result, the order of the Add calls and
 * of the race's actors is part of the outcome.
 */
#include "replay/race_state_hash.h"

#include "engine/animator/animator.h"
#include "engine/core/random.h"
#include "engine/scene/game_object.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "replay/content_fingerprint.h"

namespace replay {

namespace {

struct Mixer {
  uint64_t h = 14695981039346656037ull;
  template <typename T>
  void Add(const T& value) {
    // Hashes the raw bytes, so floats must match bit for bit; 0.0 and -0.0 count as different.
    h = ContentFingerprint::Hash(&value, sizeof value, h);
  }
};

void AddRacer(Mixer& m, ActorControllerBase& racer) {
  const engine::Transform& t = racer.GetTransform();
  engine::Vec3 p = t.Position();
  engine::Quat q = t.Rotation();
  m.Add(racer.Owner().ActiveInHierarchy());
  m.Add(p.x), m.Add(p.y), m.Add(p.z);
  m.Add(q.x), m.Add(q.y), m.Add(q.z), m.Add(q.w);
  m.Add(racer.CurrentStageIndex);
  m.Add(racer.CurrentDistanceInStage());
  m.Add(racer.IsActive);
  m.Add(racer.IsLevelCompleted);
  if (engine::Animator* anim = racer.GetAnim()) {
    // Each layer counts with its progress through the current state, so a replay that drifts in
    // animation alone is noticed too.
    for (int layer = 0; layer < anim->LayerCount(); ++layer) {
      engine::AnimatorStateInfo info = anim->GetCurrentStateInfo(layer);
      m.Add(info.nameHash);
      m.Add(info.normalizedTime);
      m.Add(anim->IsInTransition(layer));
    }
  }
}

}  // namespace

uint64_t RaceStateHash::Compute() {
  Mixer m;
  engine::Random::State s = engine::Random::GetState();
  m.Add(s);
  if (GamePlayManager* race = GamePlayManager::Instance.Get()) {
    m.Add(race->isGameStarted);
    for (const auto& ref : race->actors)
      if (ActorControllerBase* racer = ref.Get()) AddRacer(m, *racer);
  }
  return m.h;
}

}  // namespace replay
