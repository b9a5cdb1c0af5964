#pragma once
// An AI racer. It holds its virtual finger down every frame, running the track as the player
// does, except at decision points in front of timed obstacles: there it stops, watches the
// obstacle's time and goes again when it judges the time safe. How well it judges follows the
// race's AI power and a mistake rate derived from it; each knock-down on a stage halves the rate
// until the stage is done. It also draws its own look: model, shirt and finish dance.

#include <memory>
#include <vector>

#include "engine/routine/routine.h"
#include "race/actor_controller_base.h"

namespace engine {
class Material;
class Texture;
class MeshRenderer;
}  // namespace engine

namespace AI {

class AiDecisionPoint;

class AIController : public ActorControllerBase {
 public:
  static inline float DefaultAiMistakeRate = 0.1f;
  static inline float MinAiMistakeRate = 0.1f;
  /// Shirts currently worn by any AI racer.
  static inline std::vector<std::shared_ptr<engine::Texture>> TexturesInUse;

  // Scene set-up.
  std::vector<std::shared_ptr<engine::Texture>> colors;
  std::vector<std::shared_ptr<engine::Texture>> skins;
  std::shared_ptr<engine::Material> defaultMaterial;
  std::shared_ptr<engine::Material> transparentMaterial;

  void Awake() override;
  void Start() override;
  void Update() override;

  void HandleDecisionPoint(AiDecisionPoint& decisionPoint);
  /// True while the time at the current point is not yet proper ("not yet").
  bool CheckDecisionPoint(bool instantly) const;
  engine::Routine WaitObstacle();
  /// The chance that an AI of `power` takes a pass of the swing through its moment to jump or let
  /// go (it waits for the next pass otherwise).
  static float SwingPassChance(int power);
  engine::Routine WaitObstacleFormerMethod();
  void Respawn() override;
  void SetOpacity(float value) override;

  void GenerateRandomSkin();
  void GenerateRandomCharType();
  void GenerateRandomAnimation();
  static bool IsTextureAvailableToUse(const std::shared_ptr<engine::Texture>& texture);
  /// Percentage of special looks for the current season.
  static int GetRandomize();

  float MistakeRate() const { return _aiMistakeRate; }
  float FormerMistakeRate() const { return _formerAiMistakeRate; }
  bool IsWaitingObstacle() const { return _waitingObstacle; }
  AiDecisionPoint* CurrentDecisionPoint() const;
  const std::shared_ptr<engine::Texture>& CurrentSkin() const { return _currentSkin; }

 private:
  void ComputeMistakeRates();
  /// Makes defaultMaterial the selected model's worn material (and the see-through one its copy).
  void FollowWornMaterial(engine::MeshRenderer& renderer);
  /// Tells RaceEvents that the AI stopped at its current point to watch (false) or went on (true).
  void ReportDecision(bool go) const;
  void CompleteDecisionPoint();
  bool IsDown() const { return !IsActive; }
  bool IsSwingHere() const;
  bool SwingReady() const;
  float AnimForwardOfModel() const;
  void CopyTextureToTransparent();

  bool _waitingObstacle = false;
  engine::Ref<AiDecisionPoint> _currentDecisionPoint;
  std::vector<engine::Ref<AiDecisionPoint>> _completedDecisionPoints;
  bool _aiWillMakeMistake = false;
  float _aiMistakeRate = 0.0f;
  float _formerAiMistakeRate = 0.0f;
  /// Moved in the race now running; cleared once it has been stopped at the race's end.
  bool _runningInRace = false;
  static constexpr float kSeeThroughAlpha = 0.5f;
  std::shared_ptr<engine::Texture> _currentSkin;
  engine::RoutineHandle _waitRoutine;
  engine::Subscription _triggerSub, _levelSub, _failSub, _stageSub;
};

}  // namespace AI
