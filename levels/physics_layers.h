#pragma once
// The object layers the game puts its colliders on, and which of them meet. Racers react only to
// obstacles and trigger zones, so their upright bodies never meet the stage geometry (the physics
// world then spends nothing on the many racer-against-deck pairs) nor each other; a knocked-down
// racer's ragdoll lands on the geometry, and its bones never meet each other.
//
//   layer      what                                        meets
//   Default    trigger zones, anything not listed below    everything
//   Racer      a racer's upright bodies (capsule, pelvis)  Default, Obstacle
//   Scenery    solid stage geometry (decks, rails, walls)  everything but Racer
//   Obstacle   a stage's obstacle and what is under it     everything
//   Ragdoll    a knocked-down racer's limp body (the       everything but Racer and Ragdoll
//              character's bones); a racer's own body in
//              a swing's flight
//   Rope       a rope stage's rope segments                everything but Racer, Ragdoll and Rope

#include "engine/physics/physics_world.h"

struct PhysicsLayers {
  static constexpr int Default = 0;
  static constexpr int Racer = 8;
  static constexpr int Scenery = 9;
  static constexpr int Obstacle = 10;
  static constexpr int Ragdoll = 11;
  static constexpr int Rope = 12;

  /// Writes the table above into the world's layer matrix (a no-op when it is already there).
  static void Apply(engine::PhysicsWorld& world) {
    world.IgnoreLayerCollision(Racer, Racer);
    world.IgnoreLayerCollision(Racer, Scenery);
    world.IgnoreLayerCollision(Racer, Ragdoll);
    world.IgnoreLayerCollision(Ragdoll, Ragdoll);
    world.IgnoreLayerCollision(Rope, Racer);
    world.IgnoreLayerCollision(Rope, Ragdoll);
    world.IgnoreLayerCollision(Rope, Rope);
  }
};
