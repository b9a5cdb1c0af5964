/*
 * Plays bank sounds on the engine's mixer and keeps the volume, mute and vibration settings for
 * one live instance. Awake claims that instance, takes the bank and pushes the settings to the
 * mixer; Start then begins the music. Effects and music both go through Play, which combines the
 * bank entry with the caller's options. The sound and music setters change a field and call
 * ApplySettings, which hands the values to the mixer's buses.
 */
#include "audio/game_sounds.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/audio/vibration.h"
#include "engine/scene/scene.h"
#include "util/single_instance.h"

namespace {

// The bank is decoded once per process: a scene that is built again (a test, a reload) reuses it.
const SoundBank& SharedBank() {
  static const SoundBank bank = SoundBank::Load(SoundBank::DefaultManifestPath());
  return bank;
}

}  // namespace

void GameSounds::Awake() {
  // A component that loses the claim stops here, with no bank loaded; Start and OnDestroy check
  // Instance for the same reason.
  if (!ToolScripts::ClaimSingleInstance(Instance, *this)) return;
  GetScene().DontDestroyOnLoad(Owner());
  bank_ = SharedBank();
  ApplySettings();
}

void GameSounds::Start() {
  if (Instance.Get() == this) StartMusic();
}

void GameSounds::OnDestroy() {
  // Without this check, destroying a duplicate would release the claim of the live player.
  if (Instance.Get() != this) return;
  StopMusic();
  ToolScripts::ReleaseSingleInstance(Instance, *this);
}

void GameSounds::PlayEffect(SoundEffect effect, const SoundOptions& options) {
  if (GameSounds* sounds = Instance.Get()) sounds->Play(effect, options);
}

engine::VoiceId GameSounds::Play(SoundEffect effect, const SoundOptions& options) {
  engine::AudioMixer* mixer = engine::Audio::Mixer();
  const SoundEntry& entry = bank_.Get(effect);
  if (!mixer || !entry.sound) return {};
  engine::PlayParams params;
  // Volumes multiply: an entry at 0.8 played with an option of 0.5 starts at 0.4.
  params.volume = entry.volume * options.volume;
  params.pan = options.pan;
  params.pitch = options.pitch;
  params.loop = entry.loop;
  params.bus = entry.bus;
  return mixer->Play(entry.sound, params);
}

void GameSounds::PlayCountdown(int stepsLeft) { Play(stepsLeft > 0 ? SoundEffect::Countdown : SoundEffect::CountdownGo); }

void GameSounds::StartMusic() {
  // Keeps a second call from laying another loop over the one that plays, whose id would be lost.
  if (MusicPlaying()) return;
  music_ = Play(SoundEffect::Music);
}

void GameSounds::StopMusic() {
  if (engine::AudioMixer* mixer = engine::Audio::Mixer()) mixer->Stop(music_);
  music_ = {};
}

bool GameSounds::MusicPlaying() const {
  engine::AudioMixer* mixer = engine::Audio::Mixer();
  return mixer && mixer->IsPlaying(music_);
}

void GameSounds::Vibrate(int milliseconds) {
  // Requests dropped here raise no event, so listeners hear only of buzzes passed on to the
  // vibrator.
  if (!vibrationEnabled_ || milliseconds <= 0) return;
  engine::Vibration::Vibrate(milliseconds);
  OnVibrated.Invoke(milliseconds);
}

void GameSounds::SetSoundVolume(float volume) {
  soundVolume_ = std::clamp(volume, 0.0f, 1.0f);
  ApplySettings();
}

void GameSounds::SetMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  ApplySettings();
}

void GameSounds::SetSoundEnabled(bool enabled) {
  soundEnabled_ = enabled;
  ApplySettings();
}

void GameSounds::SetMusicEnabled(bool enabled) {
  musicEnabled_ = enabled;
  ApplySettings();
}

// Volume and mute are set separately, so switching sound back on restores the chosen volume.
void GameSounds::ApplySettings() const {
  engine::AudioMixer* mixer = engine::Audio::Mixer();
  if (!mixer) return;
  mixer->SetBusVolume(engine::AudioBus::Effects, soundVolume_);
  mixer->SetBusMuted(engine::AudioBus::Effects, !soundEnabled_);
  mixer->SetBusVolume(engine::AudioBus::Music, musicVolume_);
  // A muted bus keeps its loop running, so the music comes back where it would have been.
  mixer->SetBusMuted(engine::AudioBus::Music, !musicEnabled_);
}
