#include "obstacles/obstacle_assembly.h"

#include <vector>

#include "levels/stage_animation.h"
#include "levels/stage_script.h"
#include "obstacles/animation_script.h"

namespace {

AnimationData TrackFrom(const StageAnimationTrackDef& def, engine::GameObject* target) {
  AnimationData track;
  track.transform = target;
  track.animationType = static_cast<AnimationType>(def.animationType);
  track.startValue = def.startValue;
  track.destValue = def.destValue;
  track.timeOffset = def.timeOffset;
  track.delayOnStart = def.delayOnStart;
  track.delayOnFinish = def.delayOnFinish;
  track.incremental = def.incremental;
  track.useDestValueAsDelta = def.useDestValueAsDelta;
  track.localSpace = def.localSpace;
  track.constraints = {def.doNotAnimateX, def.doNotAnimateY, def.doNotAnimateZ};
  return track;
}

void AttachAnimation(const StageAnimation& authored) {
  engine::GameObject& o = authored.Owner();
  if (o.GetComponent<AnimationScript>()) return;
  const StageAnimationDef& def = authored.definition;
  auto& script = o.AddComponent<AnimationScript>();
  script.loopType = static_cast<LoopType>(def.loopType);
  script.speedFactor = def.speedFactor;
  script.animatePhysics = def.animatePhysics;
  script.autoStart = def.autoStart;
  if (!def.curve.empty()) script.animationCurve = engine::AnimationCurve(std::span<const engine::Keyframe>(def.curve));
  for (size_t i = 0; i < def.tracks.size(); ++i)
    script.animations.push_back(TrackFrom(def.tracks[i], i < authored.targets.size() ? authored.targets[i].Get() : nullptr));
}

void AttachStage(const engine::Ref<StageScript>& stage) {
  if (StageScript* s = stage.Get()) ObstacleAssembly::Attach(s->Owner());
}

}  // namespace

namespace ObstacleAssembly {

void Attach(engine::GameObject& stageRoot) {
  std::vector<StageAnimation*> animations;
  stageRoot.GetComponentsInChildren<StageAnimation>(animations, true);
  for (StageAnimation* animation : animations) AttachAnimation(*animation);
}

void AttachAll(const StageTemplateSet& templates) {
  AttachStage(templates.startStage);
  AttachStage(templates.finishStage);
  AttachStage(templates.bonusFinalStage);
  for (const auto& stage : templates.stages) AttachStage(stage);
  for (const auto& stage : templates.funStages) AttachStage(stage);
  for (const auto& stage : templates.bonusStages) AttachStage(stage);
}

}  // namespace ObstacleAssembly
