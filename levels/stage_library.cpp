#include "levels/stage_library.h"

#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "levels/stage_builder.h"
#include "levels/stage_template_loader.h"

namespace {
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
  std::stable_sort(stages.begin(), stages.end(),
                   [](const StageTemplate* a, const StageTemplate* b) { return a->stageId < b->stageId; });

  engine::GameObject& root = scene.CreateObject("Stage Templates");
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
