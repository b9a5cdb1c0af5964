#pragma once
// The game's sounds, read once from the manifest (content/audio/sounds.json) and decoded at load.
// Every problem is one warning naming the file and the field; a sound that is missing or broken
// stays silent, and the game goes on.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_effect.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/sound.h"

struct SoundEntry {
  std::shared_ptr<const engine::Sound> sound;  // null: silent
  /// The sound's level within its bus, 0 … 1.
  float volume = 1.0f;
  engine::AudioBus bus = engine::AudioBus::Effects;
  bool loop = false;
};

class SoundBank {
 public:
  /// content/audio/sounds.json of the content root.
  static std::string DefaultManifestPath();
  /// Reads the manifest and the files it names (relative to its folder). `warnings` gets one line
  /// per problem (each is also logged).
  static SoundBank Load(const std::string& manifestPath, std::vector<std::string>* warnings = nullptr);

  const SoundEntry& Get(SoundEffect effect) const { return entries_[static_cast<size_t>(effect)]; }
  /// Sounds that loaded.
  int LoadedCount() const;

 private:
  std::array<SoundEntry, kSoundEffectCount> entries_{};
};
