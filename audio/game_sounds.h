#pragma once
// The game's sound player: plays the named effects and the music loop of the sound bank on the
// engine's mixer, and buzzes the phone. It holds the player's sound settings while the game runs
// (the settings screen calls the setters; nothing is stored here). With no audio system, every
// call is silent.

#include "audio/sound_bank.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"

struct SoundOptions {
  /// Multiplies the manifest's volume.
  float volume = 1.0f;
  float pan = 0.0f;
  float pitch = 1.0f;
};

class GameSounds : public engine::Component {
 public:
  static inline engine::Ref<GameSounds> Instance;
  /// Each buzz that went to the vibrator, in milliseconds (the trace shows them: a desktop has no
  /// vibrator, and the game's log keeps only warnings).
  static inline engine::Event<int> OnVibrated;

  /// Plays `effect` on the live sound player, if there is one (the UI's button clicks and the
  /// race HUD's countdown steps call this).
  static void PlayEffect(SoundEffect effect, const SoundOptions& options = {});

  /// Starts `effect`; an invalid id when it is silent (no sound, no mixer, no free voice).
  engine::VoiceId Play(SoundEffect effect, const SoundOptions& options = {});
  /// One countdown step: a beep for 3, 2, 1 and the start sound for 0.
  void PlayCountdown(int stepsLeft);
  void StartMusic();
  void StopMusic();
  bool MusicPlaying() const;
  /// Buzzes for `milliseconds` unless vibration is switched off.
  void Vibrate(int milliseconds);

  // Settings: effects, music and vibration. Volumes are clamped to 0 … 1.
  void SetSoundVolume(float volume);
  void SetMusicVolume(float volume);
  void SetSoundEnabled(bool enabled);
  void SetMusicEnabled(bool enabled);
  void SetVibrationEnabled(bool enabled) { vibrationEnabled_ = enabled; }
  float SoundVolume() const { return soundVolume_; }
  float MusicVolume() const { return musicVolume_; }
  bool SoundEnabled() const { return soundEnabled_; }
  bool MusicEnabled() const { return musicEnabled_; }
  bool VibrationEnabled() const { return vibrationEnabled_; }

  const SoundBank& Bank() const { return bank_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ApplySettings() const;

  SoundBank bank_;
  engine::VoiceId music_;
  float soundVolume_ = 1.0f, musicVolume_ = 1.0f;
  bool soundEnabled_ = true, musicEnabled_ = true, vibrationEnabled_ = true;
};
