#pragma once
// Writes one JSON line per notable game event to a sink, so that a headless run can be checked
// from outside. The lines are listed in docs/trace.md.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "levels/level_data.h"
#include "engine/scene/component.h"

class GameTrace : public engine::Component {
 public:
  using Sink = std::function<void(std::string_view)>;

  explicit GameTrace(Sink sink) : sink_(std::move(sink)) {}

  /// Reports which level-generation asset start-up loaded, or why it did not.
  void LevelAssetLoaded(const std::string& path, const LevelData* data);

  void Awake() override;
  void LateUpdate() override;

 private:
  void Emit(std::string_view event, std::string fields);

  Sink sink_;
  // Start-up ends with the gold count, after its own event: the summary waits for the end of the
  // frame, when every part of start-up has run.
  bool initializedPending_ = false;
  engine::Subscription initialized_, gold_, stage_, seasonCompleted_, seasonFailed_, finishProcessed_;
  engine::Subscription finished_, knockedDown_, aiDecision_, bonusSection_, bonusResult_, vibrated_;
};
