#pragma once
// The audio backend plugged into the frame loop. At the end of every frame it mixes the frame's
// share of samples on the main thread and hands them to the sound device (SDL's queue) or, with no
// device (headless, or none found), to nothing. Either way the mix can also be recorded to a WAV
// file. Headless frames are a fixed length, so a seeded run records the same file every time.
//
// Game code reaches the mixer through the static Audio; with no audio system it gets null and
// stays silent.

#include <memory>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/wav_file.h"

namespace engine {

struct AudioConfig {
  /// Open the platform's sound device; false = the null backend (headless runs).
  bool device = false;
  /// When set, every mixed sample is also written to this WAV file (16-bit stereo).
  std::string recordPath;
  /// How far ahead of the device the mix is kept (seconds): more survives slower frames.
  float latency = 0.08f;
};

class AudioSystem : public EngineSystem {
 public:
  /// Never fails: without a device the system plays into nothing (a warning says why).
  static std::unique_ptr<AudioSystem> Create(const AudioConfig& config);
  ~AudioSystem() override;

  AudioMixer& Mixer() { return mixer_; }
  bool HasDevice() const { return device_ != 0; }
  /// Sample frames the mix has advanced by (mixed, or skipped when nothing listens).
  uint64_t FramesMixed() const { return framesMixed_; }

  void EndFrame() override;
  /// Finishes the recording (also done on destruction).
  void CloseRecording() { recorder_.Close(); }

 private:
  explicit AudioSystem(const AudioConfig& config);
  int FramesForThisFrame();

  AudioConfig config_;
  AudioMixer mixer_;
  WavWriter recorder_;
  uint32_t device_ = 0;
  double pending_ = 0;  // fractional frames owed by the null backend
  uint64_t framesMixed_ = 0;
  std::vector<float> mix_;
  std::vector<int16_t> pcm_;
};

/// Adds an audio system to `engine`; it becomes the one Audio answers with.
AudioSystem& AddAudioSystem(Engine& engine, const AudioConfig& config);

class Audio {
 public:
  /// The running audio system's mixer, or null with none (silence).
  static AudioMixer* Mixer();
  /// The system's side: the live system registers itself here.
  static void SetCurrent(AudioSystem* system);
};

}  // namespace engine
