/*
 * Answers whether the obstacle's current animation time lets an AI racer go. A point takes its
 * time intervals and flags from a marker on its object and its clock from the parent stage. The
 * query methods read that clock, pick the interval nearest to it and pass both to static judging
 * functions, which take the interval and time as arguments. Two judging schemes stand side by
 * side: an attention roll with a window, and a per-frame chance.
 */
#include "race/ai_decision_point.h"

#include <cmath>

#include "core/firebase_controller.h"
#include "engine/core/random.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "levels/stage_marker.h"
#include "levels/stage_script.h"
#include "levels/stage_tags.h"
#include "race/game_play_manager.h"

namespace AI {

namespace {

// Seconds by which an interval moves later per unit of the character's forward value.
constexpr float kForwardShift = 0.04f;

struct Window {
  float d;  // distance of t from the interval's centre
  float h;  // half-width
};

// Both ends shift equally, so the width stays: 1.0 to 1.4 with f = 1 becomes 1.04 to 1.44, centre
// 1.24, half-width 0.2.
Window Measure(engine::Vec2 interval, float t, float f) {
  float a = interval.x + kForwardShift * f;
  float b = interval.y + kForwardShift * f;
  return {std::fabs(t - (a + b) * 0.5f), (b - a) * 0.5f};
}

}  // namespace

void AiDecisionPoint::Awake() {
  _stage = GetComponentInParent<StageScript>();
  // World depth of the box; AIController divides it by the racer's speed to bound its random
  // stopping delay.
  if (auto* box = GetComponent<engine::BoxCollider>()) Length = box->Size().z * GetTransform().LossyScale().z;
  ApplyMarker();
}

bool AiDecisionPoint::ApplyMarker() {
  if (_markerRead) return true;
  StageMarker* marker = FindMarker(Owner(), Tags::AiDecisionPoint);
  // The read flag stays unset here, so a later call can still pick up a marker.
  if (!marker) return false;
  _markerRead = true;
  if (const std::vector<float>* flat = marker->Find("properTimeIntervalToMove")) {
    properTimeIntervalToMove.clear();
    // The flat list holds start and end pairs; an odd last number is dropped.
    for (size_t i = 0; i + 1 < flat->size(); i += 2) properTimeIntervalToMove.push_back({(*flat)[i], (*flat)[i + 1]});
  }
  // Keys the marker lacks leave the field at its default.
  if (marker->Find("actorCanWaitHere")) actorCanWaitHere = marker->Flag("actorCanWaitHere");
  if (marker->Find("actorCanMakeComboHere")) actorCanMakeComboHere = marker->Flag("actorCanMakeComboHere");
  return true;
}

// Reuses an existing component, so repeated calls don't stack points on one object; null when
// there is neither component nor marker.
AiDecisionPoint* AiDecisionPoint::For(engine::GameObject& object) {
  if (auto* point = object.GetComponent<AiDecisionPoint>()) return point;
  if (!FindMarker(object, Tags::AiDecisionPoint)) return nullptr;
  return &object.AddComponent<AiDecisionPoint>();
}

void AiDecisionPoint::AttachAll(const StageScript& stage) {
  for (const engine::Ref<engine::GameObject>& box : stage.GetAiDecisionPoints())
    if (engine::GameObject* object = box.Get()) For(*object);
}

float AiDecisionPoint::CurrentTime() const { return _stage ? _stage->GetCurrentAnimTime() : kNoAnimation; }

int AiDecisionPoint::GetClosestTimeIntervalIndex() const {
  return ClosestIntervalIndex(properTimeIntervalToMove, CurrentTime());
}

// An interval containing t wins at once; otherwise the nearest edge does, and a tie keeps the
// earlier one. With 0 to 1 and 3 to 4, t = 2 gives index 0. An empty list gives -1.
int AiDecisionPoint::ClosestIntervalIndex(const std::vector<engine::Vec2>& intervals, float t) {
  int best = -1;
  float bestDistance = 10000.0f;
  for (size_t i = 0; i < intervals.size(); ++i) {
    float x = intervals[i].x, y = intervals[i].y;
    if (x <= t && t <= y) return static_cast<int>(i);
    float distance = t < x ? x - t : t - y;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// A stage without an obstacle animation reports no time at all; there is nothing to wait for,
// so the point lets the racer go rather than keep it standing for good.
bool AiDecisionPoint::IsCurrentTimeProper(float characterForwardSpeed, bool makeMistake, bool instantly) const {
  float t = CurrentTime();
  int index = ClosestIntervalIndex(properTimeIntervalToMove, t);
  if (t == kNoAnimation || index < 0) return true;
  return IsTimeProper(properTimeIntervalToMove[static_cast<size_t>(index)], t, characterForwardSpeed, makeMistake,
                      instantly, GamePlayManager::AiPower(), FirebaseController::MathpowerOfAiPower);
}

// Overload chosen by the float last argument; here the second argument is instantly, not
// makeMistake.
bool AiDecisionPoint::IsCurrentTimeProper(float characterForwardSpeed, bool instantly, float mistakeRate) const {
  float t = CurrentTime();
  int index = ClosestIntervalIndex(properTimeIntervalToMove, t);
  if (t == kNoAnimation || index < 0) return true;
  return IsTimeProperFormer(properTimeIntervalToMove[static_cast<size_t>(index)], t, characterForwardSpeed, instantly,
                            mistakeRate, engine::Time::DeltaTime());
}

// Involves no attention roll, so the swing wait can detect the moment the window is entered.
bool AiDecisionPoint::IsCurrentTimeInWindow(float characterForwardSpeed, bool makeMistake) const {
  float t = CurrentTime();
  int index = ClosestIntervalIndex(properTimeIntervalToMove, t);
  if (t == kNoAnimation || index < 0) return true;
  return InTimeWindow(properTimeIntervalToMove[static_cast<size_t>(index)], t, characterForwardSpeed, makeMistake,
                      GamePlayManager::AiPower());
}

bool AiDecisionPoint::IsTimeProper(engine::Vec2 interval, float t, float f, bool makeMistake, bool instantly,
                                   int power, float mathPower) {
  if (instantly) {
    Window w = Measure(interval, t, f);
    return w.d < w.h;
  }
  float p = static_cast<float>(power);
  float full = std::pow(100.0f, mathPower);
  // Chance per call is 0.02 + (power / 100)^mathPower: 52% for power 50 and exponent 1.
  bool attentive = engine::Random::Range(0.0f, full) < full / 50.0f + std::pow(p, mathPower);
  if (!attentive) return false;
  return InTimeWindow(interval, t, f, makeMistake, power);
}

bool AiDecisionPoint::InTimeWindow(engine::Vec2 interval, float t, float f, bool makeMistake, int power) {
  Window w = Measure(interval, t, f);
  float p = static_cast<float>(power);
  if (!makeMistake) return w.d < w.h * (0.9f + 0.1f * p / 100.0f);
  // A mistake goes just outside the safe window, too early or too late.
  float g = 0.1f + 0.35f * (1.0f - p / 100.0f);
  // For power 50, g is 0.275, so a half-width of 0.2 accepts distances between 0.2825 and 0.475.
  return w.h + 0.3f * g < w.d && w.d < w.h + g;
}

bool AiDecisionPoint::IsTimeProperFormer(engine::Vec2 interval, float t, float f, bool instantly, float mistakeRate,
                                         float dt) {
  Window w = Measure(interval, t, f);
  if (instantly) return w.d < w.h;
  float m = (mistakeRate + 1.0f) * w.h;
  if (!(m > 0.0f)) return false;
  // Scaling by dt makes this a rate per second, highest at the centre and zero or below from m
  // outwards. With m = 0.22, d = 0.11 and dt = 0.02 the chance is about 4.5%.
  return engine::Random::Value() < (1.0f - w.d / m) * dt / m;
}

}  // namespace AI
