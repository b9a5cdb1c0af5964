#pragma once
// The zipline of a zipline stage: its two anchors and the glide speed. The stage holds it as its
// ziplineData; the zipline ride glides from wherever the racer stands by the anchor-to-anchor
// vector at `speed`.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

class ZiplineData : public engine::Component {
 public:
  engine::Ref<engine::GameObject> startPosition;
  engine::Ref<engine::GameObject> finishPosition;
  /// Units per second; above 0 (the loader refuses anything else).
  float speed = 4.0f;

  /// World position of the finish anchor minus that of the start anchor; zero without both.
  engine::Vec3 GetZiplineDirection() const {
    const engine::GameObject* a = startPosition.Get();
    const engine::GameObject* b = finishPosition.Get();
    if (!a || !b) return {};
    return b->GetTransform().Position() - a->GetTransform().Position();
  }
  float GetZiplineSpeed() const { return speed; }

  void OnCloned(const engine::CloneMap& map) override {
    startPosition = map.Map(startPosition);
    finishPosition = map.Map(finishPosition);
  }
};
