#pragma once
// Mixes the playing sounds into one stereo stream. A fixed pool of voices is set up once, so
// starting, stopping and mixing sounds never allocates. Two buses (effects and music) each have a
// volume and a mute; a limiter at the end keeps the mix below full scale, so it never clips however
// many sounds overlap.
//
// Everything runs on the main thread: the audio system calls Mix once per frame for the frame's
// share of samples and hands them to the device.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/audio/sound.h"

namespace engine {

enum class AudioBus : uint8_t { Effects = 0, Music = 1 };

/// A playing voice: its slot and the slot's generation, so a stale id (the voice ended and was
/// reused) does nothing.
struct VoiceId {
  uint16_t index = 0;
  uint16_t generation = 0;  // 0: no voice
  bool Valid() const { return generation != 0; }
};

struct PlayParams {
  float volume = 1.0f;
  /// -1 left … +1 right.
  float pan = 0.0f;
  /// Playback speed; 1 = as recorded.
  float pitch = 1.0f;
  bool loop = false;
  AudioBus bus = AudioBus::Effects;
};

class AudioMixer {
 public:
  static constexpr int kVoices = 24;
  /// Peak level the limiter holds the mix under.
  static constexpr float kCeiling = 0.89f;

  AudioMixer() = default;

  /// Starts `sound` on a free voice. With every voice busy, the effect voice nearest its end
  /// makes room (music is never cut for an effect); an invalid id when nothing can play.
  VoiceId Play(std::shared_ptr<const Sound> sound, const PlayParams& params = {});
  /// Fades the voice out over a few milliseconds (no click).
  void Stop(VoiceId voice);
  void StopAll();
  bool IsPlaying(VoiceId voice) const;
  void SetVoiceVolume(VoiceId voice, float volume);
  int ActiveVoices() const;

  void SetBusVolume(AudioBus bus, float volume);
  float BusVolume(AudioBus bus) const { return buses_[Index(bus)].volume; }
  void SetBusMuted(AudioBus bus, bool muted);
  bool BusMuted(AudioBus bus) const { return buses_[Index(bus)].muted; }
  void SetMasterVolume(float volume);
  float MasterVolume() const { return master_; }

  /// Writes `frames` stereo frames (interleaved left, right) into `out`, replacing what was there.
  void Mix(float* out, int frames);
  /// Moves every voice on by `frames` as Mix would, without mixing (nothing listens: a headless
  /// run that records nothing). Voices end, loop and fade exactly as when mixed.
  void Skip(int frames);

 private:
  struct Voice {
    std::shared_ptr<const Sound> sound;
    double position = 0;
    PlayParams params;
    uint16_t generation = 0;
    bool active = false;
    /// Frames left of a stop's fade-out; -1 while not stopping.
    int fadeLeft = -1;
  };
  struct Bus {
    float volume = 1.0f;
    bool muted = false;
  };
  static constexpr int kFadeFrames = 256;
  static size_t Index(AudioBus bus) { return static_cast<size_t>(bus); }
  Voice* Find(VoiceId voice);
  const Voice* Find(VoiceId voice) const;
  int PickVoice() const;
  /// Adds one voice into `out`; false when it ended.
  bool MixVoice(Voice& voice, float* out, int frames);
  static bool SkipVoice(Voice& voice, int frames);

  std::array<Voice, kVoices> voices_{};
  std::array<Bus, 2> buses_{};
  float master_ = 1.0f;
  float limiterGain_ = 1.0f;
};

}  // namespace engine
