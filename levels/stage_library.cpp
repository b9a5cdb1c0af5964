#include "levels/stage_library.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "levels/stage_builder.h"
#include "levels/stage_template_loader.h"

namespace {

// Every level starts and ends on these when the authored start or finish stage is missing or
// broken: without a finish no race could ever end. A plain deck, run straight across.
constexpr const char* kStandInStage = R"json({
  "stageId": %ID%, "name": "%NAME% (stand-in)", "kind": "%KIND%",
  "track": {"interpolation": "linear", "points": [[0, 0, 0], [0, 0, 10]]},
  "movement": [{"range": [0, 1], "moveType": "run", "speedFactor": 1.0}],
  "meshes": [{"name": "Deck", "tag": "Ground", "position": [0, -0.3, 5], "scale": [6, 0.6, 10],
              "mesh": {"shape": "box", "color": [0.6, 0.62, 0.66]}, "collider": {"shape": "box"}}]
})json";

StageTemplate StandIn(int id, const std::string& name, const std::string& kind) {
  std::string text = kStandInStage;
  for (auto [from, to] : {std::pair<std::string, std::string>{"%ID%", std::to_string(id)}, {"%NAME%", name},
                          {"%KIND%", kind}})
    text.replace(text.find(from), from.size(), to);
  return StageTemplateLoader::Parse(text, "built-in " + kind + " stage").Value();
}

// First come, first kept: as Build goes through the templates in id order, the lowest id takes the
// slot. A refused stage has already been built and stays under the root, but the set does not
// refer to it.
void SetOnce(engine::Ref<StageScript>& slot, StageScript& stage, const StageTemplate& t, const char* what) {
  if (slot) {
    engine::Log::Warning("Stage template skipped: {}: field \"kind\": a second {} stage", t.file, what);
    return;
  }
  slot = stage;
}
}  // namespace

std::string StageLibrary::DefaultContentRoot() { return engine::Assets::Root(); }

StageTemplateSet StageLibrary::Load(engine::Scene& scene, const std::string& contentRoot) {
  return Build(scene, StageTemplateLoader::LoadFolder(contentRoot + "/stages"), contentRoot);
}

StageTemplateSet StageLibrary::Build(engine::Scene& scene, const std::vector<StageTemplate>& loaded,
                                     const std::string& contentRoot) {
  std::vector<const StageTemplate*> stages;
  for (const StageTemplate& t : loaded) stages.push_back(&t);
  // Sorts pointers because the loaded list is const. Stable, so templates with equal ids keep
  // their loaded order.
  std::stable_sort(stages.begin(), stages.end(),
                   [](const StageTemplate* a, const StageTemplate* b) { return a->stageId < b->stageId; });

  // Asked for start and finish only; without a bonus finish, bonusFinalStage stays unset.
  auto has = [&](StageKind kind) {
    return std::any_of(stages.begin(), stages.end(), [kind](const StageTemplate* t) { return t->kind == kind; });
  };
  std::vector<StageTemplate> standIns;
  standIns.reserve(2);
  if (!has(StageKind::Start)) {
    engine::Log::Warning("Stage templates: no start stage in the content; levels start on a plain stand-in");
    standIns.push_back(StandIn(0, "Start", "start"));
  }
  if (!has(StageKind::Finish)) {
    engine::Log::Warning("Stage templates: no finish stage in the content; levels end on a plain stand-in");
    standIns.push_back(StandIn(1, "Finish", "finish"));
  }
  for (const StageTemplate& t : standIns) stages.push_back(&t);

  engine::GameObject& root = scene.CreateObject("Stage Templates");
  // Switched off before any template is added, so none is ever placed under an active root.
  root.SetActive(false);
  StageTemplateSet set;
  for (const StageTemplate* t : stages) {
    StageScript& stage = StageBuilder::Build(scene, *t, contentRoot, &root.GetTransform());
    switch (t->kind) {
      case StageKind::Start: SetOnce(set.startStage, stage, *t, "start"); break;
      case StageKind::Finish: SetOnce(set.finishStage, stage, *t, "finish"); break;
      case StageKind::BonusFinish: SetOnce(set.bonusFinalStage, stage, *t, "bonus finish"); break;
      case StageKind::Obstacle: set.stages.emplace_back(stage); break;
      case StageKind::Fun: set.funStages.emplace_back(stage); break;
      case StageKind::Bonus: set.bonusStages.emplace_back(stage); break;
    }
  }
  return set;
}
