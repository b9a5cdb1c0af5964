#pragma once
// The few facts of the running race that racers ask about, read from the race manager and the
// level builder. Without them (a racer on its own, as in tests) the race counts as started on a
// normal level with the default respawn time.

class GamePlayManager;

namespace RaceState {

/// The race is running; true when there is no race manager at all.
bool IsGameStarted();
/// The level that is built is the bonus level.
bool IsBonusLevel();
/// Seconds before a knocked-down racer respawns.
float ActorRespawnTime();
GamePlayManager* Race();

}  // namespace RaceState
