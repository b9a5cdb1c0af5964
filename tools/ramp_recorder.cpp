// Records the slide of every ramp stage: builds the stage on the physics engine, drops a test body
// from the stage's recording point and samples it once per physics step (SliderSimulation), then
// writes the recording that the ramp ride replays.
//
//   ramp_recorder [--content DIR] [--stage ID]
//
// Without --stage every template with a "ramp" block is recorded. Recordings are written to
// DIR/<the template's ramp.recording>. A template whose body never lands on the ground is reported
// and the tool exits 1, but its recording is still written (120 points).

#include <charconv>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene.h"
#include "levels/physics_simulation.h"
#include "levels/stage_builder.h"
#include "levels/stage_library.h"
#include "levels/stage_template_loader.h"

namespace {

constexpr const char* kUsage =
    "usage: ramp_recorder [--content DIR] [--stage ID]\n"
    "  --content DIR  content folder holding stages/ (default: the source tree's content/)\n"
    "  --stage ID     record only the template with this stage id\n";

// The test body: a ball about a racer's foot size, on the layer the ground probes skip. Its
// position is its lowest point, as a racer's is its feet, so the ground probe (0.1 above the
// position, reaching 0.2 down) finds the ground once the body stands on it; rotation is frozen so
// the offset stays below.
constexpr float kBodyRadius = 0.25f;

bool Record(engine::Engine& engine, const StageTemplate& stage, const std::string& content) {
  engine::Scene& scene = engine.GetScene();
  StageScript& templ = StageBuilder::Build(scene, stage, content);
  engine::GameObject& copy = scene.Instantiate(templ.Owner());
  copy.SetActive(true);
  PhysicsSimulation* sim = copy.GetComponentInChildren<PhysicsSimulation>();
  if (!sim) {
    std::fprintf(stderr, "ramp_recorder: %s has no recording point\n", stage.file.c_str());
    return false;
  }
  engine::GameObject& body = scene.CreateObject("Test Player");
  body.SetLayer(engine::kIgnoreRaycastLayer);
  body.GetTransform().SetPosition(sim->GetTransform().Position());
  auto& ball = body.AddComponent<engine::SphereCollider>();
  ball.SetRadius(kBodyRadius);
  ball.SetCenter({0, kBodyRadius, 0});
  auto& rigid = body.AddComponent<engine::Rigidbody>();
  rigid.SetConstraints(engine::kFreezeRotation);
  rigid.SetContinuousCollision(true);  // fast on the slide: must not sink into the kicker's seam
  sim->testPlayer = rigid;
  sim->SliderSimulation();

  const auto& points = sim->GetRampData().movePoints;
  std::string path = content + "/" + stage.ramp.recording;
  std::ofstream out(path);
  out << sim->GetRampData().ToJson();
  bool landed = !points.empty() && points.back().state == PointState::finished;
  std::printf("ramp_recorder: stage %d: %zu points, %s, written to %s\n", stage.stageId, points.size(),
              landed ? "landed" : "never landed", path.c_str());
  scene.Destroy(copy);
  scene.Destroy(templ.Owner());
  scene.Destroy(body);
  engine.RunFrame();  // frees them before the next stage
  return landed && out.good();
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = StageLibrary::DefaultContentRoot();
  int only = -1;
  bool filter = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--content" && i + 1 < argc) {
      content = argv[++i];
    } else if (arg == "--stage" && i + 1 < argc) {
      std::string v = argv[++i];
      if (std::from_chars(v.data(), v.data() + v.size(), only).ec != std::errc()) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      filter = true;
    } else {
      std::fputs(kUsage, arg == "--help" ? stdout : stderr);
      return arg == "--help" ? 0 : 2;
    }
  }
  engine::Log::SetFilter(engine::LogLevel::Warning);
  engine::Engine engine;
  engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
  bool ok = true;
  int recorded = 0;
  for (const StageTemplate& stage : StageTemplateLoader::LoadFolder(content + "/stages")) {
    if (!stage.ramp.present || (filter && stage.stageId != only)) continue;
    ok = Record(engine, stage, content) && ok;
    ++recorded;
  }
  if (recorded == 0) {
    std::fprintf(stderr, "ramp_recorder: no ramp stage to record in %s/stages\n", content.c_str());
    return 1;
  }
  return ok ? 0 : 1;
}
