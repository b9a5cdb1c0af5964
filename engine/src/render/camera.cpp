/*
 * Builds the camera's view and projection matrices and converts points between world, viewport and
 * screen space. Viewport x and y run from 0 to 1 across the view, and z carries the view depth,
 * which the way back needs. The screen functions only scale by the pixel size around the viewport
 * ones.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/window/screen.h"

namespace engine {
namespace {
// The cotangent of half the angle: 90 degrees gives 1, 60 gives about 1.73. The clamp keeps the
// tangent away from zero and from its pole at 90.
float FocalLength(float fovDeg) { return 1.0f / std::tan(Clamp(fovDeg, 0.01f, 179.0f) * 0.5f * kDeg2Rad); }
}  // namespace

float Camera::Aspect() const { return Screen::Aspect(); }

// The rows are the camera's axes and the last column is the negated position along them, which
// inverts a rotation and translation directly. The transform's scale plays no part.
Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  Vec3 p = t.Position();
  Quat q = t.Rotation();
  Vec3 axes[3] = {q * Vec3::Right(), q * Vec3::Up(), q * Vec3::Forward()};
  Mat4 m;
  for (int r = 0; r < 3; ++r) {
    m.At(r, 0) = axes[r].x;
    m.At(r, 1) = axes[r].y;
    m.At(r, 2) = axes[r].z;
    m.At(r, 3) = -Dot(axes[r], p);
  }
  return m;
}

Mat4 Camera::ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }

// View space is left-handed with z forward, like GL's clip space, so no axis is mirrored: depth
// grows with z and w = z for perspective.
Mat4 Camera::ProjectionMatrix(float aspect) const {
  // Far is kept beyond near, so the divisions by f - n below stay finite.
  const float n = std::max(nearClip, 1e-4f), f = std::max(farClip, n + 1e-3f);
  aspect = std::max(aspect, 1e-4f);
  Mat4 m;
  if (projection == CameraProjection::Perspective) {
    float fl = FocalLength(fieldOfView);
    m.At(0, 0) = fl / aspect;
    m.At(1, 1) = fl;
    // Together with the next term this maps z = n to -1 and z = f to 1 after the division by w.
    m.At(2, 2) = (f + n) / (f - n);
    m.At(2, 3) = -2.0f * f * n / (f - n);
    m.At(3, 2) = 1;
    m.At(3, 3) = 0;
  } else {
    float size = std::max(orthographicSize, 1e-4f);
    m.At(0, 0) = 1.0f / (size * aspect);
    m.At(1, 1) = 1.0f / size;
    m.At(2, 2) = 2.0f / (f - n);
    m.At(2, 3) = -(f + n) / (f - n);
  }
  return m;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 v = ViewMatrix().MultiplyPoint(world);
  float aspect = Aspect();
  float nx, ny;
  if (projection == CameraProjection::Perspective) {
    float fl = FocalLength(fieldOfView);
    // Points in the camera's plane would divide by zero. Points behind it give mirrored x and y,
    // so callers must look at the returned z.
    float z = std::fabs(v.z) < 1e-6f ? 1e-6f : v.z;
    nx = v.x * fl / aspect / z;
    ny = v.y * fl / z;
  } else {
    float size = std::max(orthographicSize, 1e-4f);
    nx = v.x / (size * aspect);
    ny = v.y / size;
  }
  return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 vp) const {
  float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1, z = vp.z, aspect = Aspect();
  float vx, vy;
  if (projection == CameraProjection::Perspective) {
    float fl = FocalLength(fieldOfView);
    vx = nx * aspect * z / fl;
    vy = ny * z / fl;
  } else {
    float size = std::max(orthographicSize, 1e-4f);
    vx = nx * size * aspect;
    vy = ny * size;
  }
  const Transform& t = GetTransform();
  Quat q = t.Rotation();
  return t.Position() + q * Vec3{vx, vy, z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 vp = WorldToViewportPoint(world);
  return {vp.x * static_cast<float>(Screen::Width()), vp.y * static_cast<float>(Screen::Height()), vp.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  return ViewportToWorldPoint({s.x / static_cast<float>(Screen::Width()), s.y / static_cast<float>(Screen::Height()), s.z});
}

}  // namespace engine
