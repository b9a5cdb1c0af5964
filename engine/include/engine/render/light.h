#pragma once
// A directional light: it shines along its object's forward. A key light is the sun: the renderer
// uses the first enabled one, and without any assumes a soft light from above and behind the
// camera. A fill light is a second, softer direction without glints (the first enabled one counts),
// typically carried by the camera so that the sides a viewer sees are never left to the ambient
// alone when the sun is behind them.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class LightRole { Key, Fill };

class Light : public Component {
 public:
  Light() = default;
  Light(const Light& other);
  ~Light() override;

  Color color = {1.0f, 0.97f, 0.92f, 1};
  float intensity = 1.0f;
  LightRole role = LightRole::Key;

  /// The first enabled key light, or null.
  static Light* Main();
  /// The first enabled fill light, or null.
  static Light* Fill();
  Vec3 Direction() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  int worldIndex_ = -1;
};

}  // namespace engine
