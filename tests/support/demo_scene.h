#pragma once
// A small showcase scene built from procedural shapes: a track of stages over water under a
// cloudy gradient sky, with boxes, a wedge, a ramp, rope pieces, a see-through obstacle, sprites
// and a particle fountain, lit by one sun. The renderer's visual test and benchmark use it.

#include <memory>

#include "engine/render/material.h"
#include "engine/scene/scene.h"

namespace engine {
class Camera;
}

namespace testsupport {

struct DemoSceneOptions {
  int stages = 1;
  /// Camera moves along the track, to see every stage in turn.
  bool moveCamera = false;
};

struct DemoScene {
  std::shared_ptr<engine::Material> sky;
  std::shared_ptr<engine::Material> water;
  engine::Camera* camera = nullptr;
  /// Metres of track from the start to the end of the last stage.
  float trackLength = 0;
  int renderers = 0;
};

DemoScene BuildDemoScene(engine::Scene& scene, const DemoSceneOptions& options = {});

}  // namespace testsupport
