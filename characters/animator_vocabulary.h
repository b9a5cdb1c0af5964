#pragma once
// The animator names every character animator provides and every racer script uses. Ids are
// computed at compile time so per-frame code never hashes a string.

#include <array>
#include <memory>

#include "engine/animator/animator_controller.h"
#include "engine/animator/animator_hash.h"

namespace AnimatorVocabulary {

inline constexpr int Forward = engine::AnimatorHash("Forward");
inline constexpr int Turn = engine::AnimatorHash("Turn");
inline constexpr int DanceId = engine::AnimatorHash("DanceId");
inline constexpr int Finish = engine::AnimatorHash("Finish");
inline constexpr int IsForwardClimb = engine::AnimatorHash("IsForwardClimb");
inline constexpr int IsUpClimb = engine::AnimatorHash("IsUpClimb");
inline constexpr int OnLadder = engine::AnimatorHash("OnLadder");
inline constexpr int OnRope = engine::AnimatorHash("OnRope");
inline constexpr int OnRamp = engine::AnimatorHash("OnRamp");
inline constexpr int OnZipline = engine::AnimatorHash("OnZipline");
inline constexpr int IsFalling = engine::AnimatorHash("IsFalling");
inline constexpr int StartSwing = engine::AnimatorHash("StartSwing");
inline constexpr int OnSwing = engine::AnimatorHash("OnSwing");

inline constexpr int IdleState = engine::AnimatorHash("Idle");
inline constexpr int SwingLoopState = engine::AnimatorHash("Swing Loop");
inline constexpr int MotionTag = engine::AnimatorHash("Motion");

/// The nine bool parameters, cleared together on a reset.
inline constexpr std::array<int, 9> BoolParameters = {IsForwardClimb, IsUpClimb, OnLadder, OnRope,   OnRamp,
                                                      OnZipline,      IsFalling, StartSwing, OnSwing};

/// Animator layers of a character; each movement animation owns one.
inline constexpr int LayerCount = 10;

/// A controller with every parameter and layer above: layer 0 (at full weight) holds
/// "Locomotion" and "Idle", the others one still state each. Racers fall back to it when the authored character animator cannot be read,
/// so they still run, turn and dance by the numbers; tests use it for the same reason.
std::shared_ptr<const engine::AnimatorController> BuildMinimalController();

}  // namespace AnimatorVocabulary
