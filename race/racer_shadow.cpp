/*
 * Draws each shadow as a child disc that is moved every seen frame. Start creates the disc with
 * the shared material; LateUpdate casts a ray down from the followed object, then hides the disc
 * or places and sizes it at the hit. Obstacles get theirs through separate holder objects under
 * the stage, whose settings are filled in before they are used.
 */
#include "race/racer_shadow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/app/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "levels/physics_layers.h"
#include "levels/stage_tags.h"

namespace {

// Dark in the middle, fading smoothly to nothing at the rim: one shared texture of 64 x 64.
std::shared_ptr<engine::Texture> ShadowTexture() {
  constexpr int kSize = 64;
  // All channels start at 255, leaving the colour to the material; the loop writes only alpha, the
  // fourth byte of each pixel.
  std::vector<uint8_t> pixels(kSize * kSize * 4, 255);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Pixel centres map to -1 ... 1 symmetrically: column 0 gives -0.984 and column 63 gives
      // 0.984. Corners lie beyond radius 1 and clamp to clear.
      float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = std::clamp(1.0f - r, 0.0f, 1.0f);
      a = a * a * (3 - 2 * a);  // smoothstep: no visible edge
      pixels[(y * kSize + x) * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  return std::make_shared<engine::Texture>("racer shadow", kSize, kSize, std::move(pixels));
}

const std::shared_ptr<engine::Material>& ShadowMaterial() {
  // Built once on first use and shared, so a change to it would show on every shadow.
  static const std::shared_ptr<engine::Material> material = [] {
    auto m = engine::Material::Create(engine::ShaderKind::Unlit, engine::Color{0.05f, 0.07f, 0.18f, 0.55f}, "racer shadow");
    m->SetTexture("_MainTex", ShadowTexture());
    m->SetTransparent(true);
    return m;
  }();
  return material;
}

// The ground only: not the racers' own capsules and limbs, nor ropes and triggers.
constexpr uint32_t kGroundLayers = engine::kDefaultRaycastLayers & ~(1u << PhysicsLayers::Racer) &
                                   ~(1u << PhysicsLayers::Ragdoll) & ~(1u << PhysicsLayers::Rope);

}  // namespace

void RacerShadow::AddToObstacles(engine::GameObject& stage, engine::GameObject& obstacle) {
  std::vector<engine::MeshRenderer*> parts;
  obstacle.GetComponentsInChildren(parts, true);
  for (engine::MeshRenderer* part : parts) {
    engine::GameObject& body = part->Owner();
    if (!body.CompareTag(Tags::Obstacle)) continue;
    engine::GameObject& holder = stage.GetScene().CreateObject("Obstacle Shadow", &stage.GetTransform());
    auto& shadow = holder.AddComponent<RacerShadow>();
    engine::Vec3 size = body.GetTransform().LossyScale();
    // The wider horizontal side sets the radius: 1 m gives 0.6, while 0.1 m is raised to 0.25 and
    // 3 m is held at 1.5.
    shadow.radius = std::clamp(0.6f * std::max(size.x, size.z), 0.25f, 1.5f);
    shadow.follow = body;
    shadow.reach = 8.0f;  // hammers swing high above the deck
    shadow.overObstacles = false;  // the ray starts in the part itself
  }
}

void RacerShadow::OnCloned(const engine::CloneMap& map) { follow = map.Map(follow); }

void RacerShadow::Start() {
  engine::GameObject& disc = GetScene().CreateObject("Shadow", &GetTransform());
  renderer_ = &disc.AddComponent<engine::MeshRenderer>(engine::Primitives::Quad(), ShadowMaterial());
  disc_ = disc;
}

void RacerShadow::LateUpdate() {
  // The disc's ray is the costliest part of a headless frame, and only the picture needs it.
  if (const engine::Engine* e = engine::Engine::Current(); e && !e->FrameSeen()) return;
  engine::GameObject* disc = disc_.Get();
  engine::MeshRenderer* renderer = renderer_.Get();
  engine::GameObject* followed = follow.Get();
  engine::Transform* body = followed ? &followed->GetTransform() : nullptr;
  engine::PhysicsWorld* world = engine::PhysicsWorld::Current();
  if (!disc || !renderer) return;
  engine::RaycastHit hit;
  // With no followed object or no physics world this is false too, so the disc is hidden instead
  // of staying at its last spot.
  bool ground = body && world &&
                world->Raycast(body->Position(), {0, -1, 0}, hit, reach,
                                overObstacles ? kGroundLayers : kGroundLayers & ~(1u << PhysicsLayers::Obstacle),
                                engine::QueryTriggers::Ignore);
  if (renderer->Enabled() != ground) renderer->SetEnabled(ground);
  if (!ground) return;
  // Measured from the followed object's origin, as a share of reach. With the default sizes, 1 m
  // up gives 0.2, and the next line makes 0.84 * 0.89, about 0.75 m across.
  float height = std::clamp((body->Position().y - hit.point.y) / reach, 0.0f, 1.0f);
  float size = 2 * radius * (1.0f + (farScale - 1.0f) * height);
  engine::Transform& t = disc->GetTransform();
  t.SetPosition(hit.point + engine::Vec3{0, kLift, 0});
  // Set in world space each time, so a turning parent cannot tilt the disc.
  t.SetRotation(engine::Quat::Euler(90, 0, 0));  // the quad faces -z; this lays it face up
  engine::Vec3 parent = GetTransform().LossyScale();
  // Dividing cancels the parent's scale: under an even scale of 2, a size of 0.84 becomes 0.42
  // locally. The 0.001 floor prevents division by zero.
  t.SetLocalScale({size / std::max(parent.x, 1e-3f), size / std::max(parent.y, 1e-3f), 1});
}
