/*
 * Launches balls when the cannon's animation reaches the firing phase, then watches their height
 * to place fading crack marks. Awake measures the ball radius and Start records each ball's place
 * and body, then subscribes Fire to the animation. After that the physics step presses fired balls
 * down, while the frame update fades cracks and looks for landings. Ball, body, flag, height and
 * crack lists are parallel: index i, which is also the animation track's index, means the same
 * ball in each of them.
 */
#include "obstacles/cannon_script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "obstacles/animation_script.h"

using engine::Vec3;

namespace {
constexpr float kLaunchSpeed = 3.0f;
constexpr float kDownForce = 9800.0f;
constexpr float kCrackFadeRate = 0.75f;
// A landing this close to the middle of the track (local x) leaves a crack.
constexpr float kMiddleHalfWidth = 0.3f;
}  // namespace

void CannonScript::Awake() {
  // The steps are sized once here and later index crackSprites directly, so that list must keep
  // its length after Awake.
  _crackSpritesAnimSteps.assign(crackSprites.size(), -1.0f);
  engine::GameObject* first = balls.empty() ? nullptr : balls[0].Get();
  auto* sphere = first ? first->GetComponent<engine::SphereCollider>() : nullptr;
  if (!sphere) {
    engine::Log::Warning("CannonScript on \"{}\": ball 0 has no sphere collider; the cannon stands idle", Owner().Name());
    return;
  }
  // The radius as the ball meets the track: the collider's, scaled like the physics scales it.
  Vec3 s = first->GetTransform().LossyScale();
  // The largest axis counts, so the shape stays a sphere: radius 0.5 under scale (1, 2, 1) gives
  // 1.0.
  _ballRadius = sphere->Radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

void CannonScript::Start() {
  // A missing ball still gets an entry in every list; skipping it would shift the indices of the
  // balls after it.
  for (auto& ref : balls) {
    engine::GameObject* ball = ref.Get();
    _ballsDefaultPositions.push_back(ball ? ball->GetTransform().Position() : Vec3{});
    _ballsPreviousYPosition.push_back(ball ? ball->GetTransform().LocalPosition().y : 0.0f);
    _ballsRigidbodies.emplace_back(ball ? ball->GetComponent<engine::Rigidbody>() : nullptr);
    _ballFired.push_back(false);
  }
  if (crackSprites.size() < balls.size())
    engine::Log::Warning("CannonScript on \"{}\": {} balls but {} crack sprites; the others leave no crack",
                         Owner().Name(), balls.size(), crackSprites.size());
  if (AnimationScript* animation = cannonAnimation.Get())
    _fire = animation->OnAnimationStep(kFirePhase, [this](int track) { Fire(track); });
}

void CannonScript::Fire(int index) {
  if (index < 0 || index >= static_cast<int>(balls.size())) return;
  auto i = static_cast<size_t>(index);
  engine::GameObject* ball = balls[i].Get();
  if (!ball) return;
  _ballFired[i] = true;
  Vec3 velocity = Vec3::Up() * kLaunchSpeed + ball->GetTransform().Forward() * kLaunchSpeed;
  ball->GetTransform().SetPosition(_ballsDefaultPositions[i]);
  if (engine::Rigidbody* body = _ballsRigidbodies[i].Get()) body->SetVelocity(velocity);
}

void CannonScript::FixedUpdate() {
  // Nothing lowers a fired flag again, so the push goes on in every physics step after a ball's
  // first shot.
  for (size_t i = 0; i < _ballFired.size(); ++i)
    if (_ballFired[i])
      if (engine::Rigidbody* body = _ballsRigidbodies[i].Get()) body->AddForce(Vec3::Down() * kDownForce);
}

void CannonScript::Update() {
  // Fading runs before the landing check, so a crack started in this frame keeps step 0 until the
  // next one.
  AdvanceCracks(engine::Time::DeltaTime());
  WatchLandings();
}

void CannonScript::WatchLandings() {
  for (size_t i = 0; i < balls.size() && i < _ballsPreviousYPosition.size(); ++i) {
    engine::GameObject* ball = balls[i].Get();
    if (!ball) continue;
    Vec3 local = ball->GetTransform().LocalPosition();
    float h = local.y;
    // A landing is the frame in which the centre's local height passes below the radius: with
    // radius 0.5, going from 0.62 to 0.48 counts, and staying at 0.48 does not count again.
    if (h < _ballRadius && _ballsPreviousYPosition[i] > _ballRadius && std::abs(local.x) < kMiddleHalfWidth &&
        i < crackSprites.size())
      if (engine::SpriteRenderer* crack = crackSprites[i].Get()) {
        Vec3 at = ball->GetTransform().Position();
        crack->GetTransform().SetPosition({at.x, crack->GetTransform().Position().y, at.z});
        _crackSpritesAnimSteps[i] = 0.0f;
      }
    _ballsPreviousYPosition[i] = h;
  }
}

void CannonScript::AdvanceCracks(float dt) {
  for (size_t k = 0; k < _crackSpritesAnimSteps.size(); ++k) {
    float& s = _crackSpritesAnimSteps[k];
    if (s < 0.0f || s >= 1.0f) continue;
    // The clamp makes the last step exactly 1, where alpha is 0 and the check above then leaves
    // the crack alone. At 0.25 alpha is 1.5, at 0.75 it is 0.5.
    s = engine::Clamp01(s + kCrackFadeRate * dt);
    // Above 1 for the first half: the crack shows fully, then fades.
    if (engine::SpriteRenderer* crack = crackSprites[k].Get()) crack->SetColor({1, 1, 1, 2.0f - 2.0f * s});
  }
}

void CannonScript::OnCloned(const engine::CloneMap& map) {
  cannonAnimation = map.Map(cannonAnimation);
  for (auto& ball : balls) ball = map.Map(ball);
  for (auto& crack : crackSprites) crack = map.Map(crack);
}
