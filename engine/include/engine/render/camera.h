#pragma once
// A camera looking along its object's forward (+z), with y up. Perspective cameras have a vertical
// field of view in degrees; orthographic ones show orthographicSize metres above and below the
// centre (interface cameras). Cameras draw in order of depth, each clearing as its clear mode
// says, and each draws the objects whose layer is in its cullingMask.
//
// Screen points are pixels of the game screen (origin bottom-left) with z the distance in metres
// in front of the camera.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class CameraProjection : uint8_t { Perspective, Orthographic };
enum class CameraClear : uint8_t { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
 public:
  Camera() = default;
  Camera(const Camera& other);
  ~Camera() override;

  CameraProjection projection = CameraProjection::Perspective;
  float fieldOfView = 60.0f;
  float orthographicSize = 5.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  CameraClear clear = CameraClear::Skybox;
  Color backgroundColor = {0.19f, 0.3f, 0.47f, 1};
  float depth = 0;
  uint32_t cullingMask = 0xffffffffu;

  /// The enabled camera tagged "MainCamera", else the enabled camera of lowest depth; or null.
  static Camera* Main();

  float Aspect() const;
  Mat4 ViewMatrix() const;
  /// Maps the camera's view space (left-handed, z forward) to GL clip space.
  Mat4 ProjectionMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  /// Viewport points run from (0, 0) bottom-left to (1, 1) top-right.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  int worldIndex_ = -1;
};

}  // namespace engine
