#pragma once
// The directional light (the sun): it shines along its object's forward. The renderer uses the
// first enabled one; without any, a soft light from above and behind the camera is assumed.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Light : public Component {
 public:
  Light() = default;
  Light(const Light& other);
  ~Light() override;

  Color color = {1.0f, 0.97f, 0.92f, 1};
  float intensity = 1.0f;

  /// The first enabled light, or null.
  static Light* Main();
  Vec3 Direction() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  int worldIndex_ = -1;
};

}  // namespace engine
