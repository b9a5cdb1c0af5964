/*
 * Ties each sound to its manifest name by position: an enumerator's value is its index in
 * kSoundEffectNames, so the enum, the count and the names must change together and keep the same
 * order.
 */
#pragma once
// The game's sounds by name: the effects and the music loop. Names are the manifest's
// (content/audio/sounds.json).

#include <array>
#include <optional>
#include <string_view>

enum class SoundEffect {
  Footstep,
  Jump,
  Hit,
  Splash,
  Countdown,
  CountdownGo,
  Finish,
  Click,
  Coin,
  Music,
};

inline constexpr int kSoundEffectCount = 10;

inline constexpr std::array<std::string_view, kSoundEffectCount> kSoundEffectNames = {
    "footstep", "jump", "hit", "splash", "countdown", "countdownGo", "finish", "click", "coin", "music"};

inline std::string_view SoundEffectName(SoundEffect effect) { return kSoundEffectNames[static_cast<size_t>(effect)]; }

// Matches exactly, case included: "hit" is at index 2 and gives Hit, while "Hit" gives nullopt.
inline std::optional<SoundEffect> SoundEffectFromName(std::string_view name) {
  for (size_t i = 0; i < kSoundEffectNames.size(); ++i)
    if (kSoundEffectNames[i] == name) return static_cast<SoundEffect>(i);
  return std::nullopt;
}
