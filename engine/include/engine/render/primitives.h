#pragma once
// Procedural meshes for the track, obstacles and effects. Shapes without parameters are built once
// and shared. Sizes follow the usual unit shapes: a 1 m cube, a sphere of diameter 1, a capsule and
// a cylinder 2 m tall and 1 m wide, all centred on the origin, along y where they have an axis.

#include <memory>

#include "engine/render/mesh.h"

namespace engine {

class Primitives {
 public:
  static std::shared_ptr<Mesh> Box();
  static std::shared_ptr<Mesh> Sphere();
  static std::shared_ptr<Mesh> Capsule();
  static std::shared_ptr<Mesh> Cylinder();
  /// A new sphere or capsule of the same size with `rings` bands from equator to pole and `sides`
  /// faces round: coarser ones for shapes drawn many times at a small size.
  static std::shared_ptr<Mesh> Sphere(int rings, int sides);
  static std::shared_ptr<Mesh> Capsule(int rings, int sides);
  /// A new cylinder of the same size with `sides` faces round (3 to 64): fewer for many small ones.
  static std::shared_ptr<Mesh> Cylinder(int sides);
  /// 10 x 10 m on the xz plane facing up, split into `divisions` squares a side.
  static std::shared_ptr<Mesh> Plane(int divisions = 10);
  /// 1 x 1 m in the xy plane facing -z (towards a camera looking along +z), for sprites.
  static std::shared_ptr<Mesh> Quad();
  /// A 1 m cube cut along its diagonal: the bottom is full, the top edge runs along the back
  /// (z = +0.5), the slope faces forward-up.
  static std::shared_ptr<Mesh> Wedge();
  /// A curved ramp `width` wide along x, `length` long along +z and `height` tall: flat at the
  /// start, bending up to the lip like a ski jump. The bottom sits on y = 0, the start at z = 0.
  static std::shared_ptr<Mesh> Ramp(float width, float length, float height, int segments = 12);
  /// A rope piece hanging from the origin down to y = -length, `radius` thick.
  static std::shared_ptr<Mesh> RopeSegment(float length = 1.0f, float radius = 0.05f, int sides = 8);
};

}  // namespace engine
