#include "race/racer_definition.h"

std::vector<MoveAnimDefinition> DefaultMoveAnims() {
  // Start and end times: the run and the unbalanced run take over in a tenth of a second, the
  // dance at once, the other moves after their entry (a fifth of a second) and hand over after
  // their exit (a tenth).
  std::vector<MoveAnimDefinition> anims;
  for (int i = 0; i < kMoveTypeCount; ++i) {
    MoveAnimDefinition a;
    a.moveType = static_cast<MoveType>(i);
    a.layerIndex = i;
    switch (a.moveType) {
      case MoveType::run:
      case MoveType::unbalancedRun: a.startDuration = 0.1f; break;
      case MoveType::dance: break;
      default:
        a.startDuration = 0.2f;
        a.endDuration = 0.1f;
        break;
    }
    anims.push_back(a);
  }
  return anims;
}

RacerSceneDefinition DefaultRacerScene() {
  RacerSceneDefinition scene;
  scene.anims = DefaultMoveAnims();
  const engine::Color palette[] = {{0.95f, 0.55f, 0.15f, 1}, {0.2f, 0.55f, 0.95f, 1}, {0.35f, 0.8f, 0.35f, 1}};
  const char* names[] = {"Player", "AI 1", "AI 2", "AI 3"};
  // The opponent slots run a little off the player's speed, as in content/racers/racers.json.
  const float speeds[] = {2.0f, 1.97f, 2.03f, 1.99f};
  for (int r = 0; r < 4; ++r) {
    RacerDefinition racer;
    racer.name = names[r];
    racer.player = r == 0;
    racer.actorSpeed = speeds[r];
    for (int c = 0; c < 3; ++c) racer.characters.push_back({c, palette[(r + c) % 3], 0.0f});
    scene.racers.push_back(racer);
  }
  return scene;
}
