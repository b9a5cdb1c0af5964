#pragma once
// Race-wide notices for observers outside the race (the trace, tools): finishes, knock-downs, the
// AI's decisions at decision points and the bonus level's sections and gold. Raised synchronously
// where they happen; nothing in the race depends on who listens.

#include <string_view>

#include "engine/core/event.h"
#include "engine/core/math.h"

class ActorControllerBase;
class StageScript;

struct KnockDown {
  const ActorControllerBase* racer = nullptr;
  const StageScript* stage = nullptr;
  int stageIndex = 0;
  /// Distance into the stage when the racer went down.
  float distance = 0.0f;
  /// The object that knocked it down ("Head", "Ball 1", "Road Part 3"), or "fall".
  std::string_view obstacle;
  /// Where it was hit (world space), and the push it took.
  engine::Vec3 point;
  engine::Vec3 force;
};

struct AiDecision {
  const ActorControllerBase* racer = nullptr;
  const StageScript* stage = nullptr;
  int stageIndex = 0;
  std::string_view point;
  /// false: the AI stopped to watch the obstacle; true: it went on.
  bool go = false;
  /// The stage's obstacle time at that moment (-2: the stage has none).
  float obstacleTime = 0.0f;
  /// The AI had drawn a mistake at this point.
  bool mistake = false;
};

/// The bonus level's gold, paid after its delay.
struct BonusResult {
  /// Racers that reached the last gathering point.
  int survivors = 0;
  int goldBefore = 0;
  int goldAfter = 0;
};

/// A bonus level's start and the end of each of its sections.
struct BonusSection {
  /// 0 when the level starts; then the section just completed, from 1.
  int section = 0;
  /// Racers not knocked out.
  int survivors = 0;
  int racers = 0;
};

struct RaceEvents {
  /// A racer crossed the end of the level's last stage (the player's finish included). In a normal
  /// race the racers that crossed in one frame are announced at the frame's late update, in their
  /// finishing order.
  static inline engine::Event<const ActorControllerBase&> OnFinished;
  static inline engine::Event<const KnockDown&> OnKnockedDown;
  static inline engine::Event<const AiDecision&> OnAiDecision;
  static inline engine::Event<const BonusSection&> OnBonusSection;
  static inline engine::Event<const BonusResult&> OnBonusResult;
};
