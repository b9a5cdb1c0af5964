#pragma once
// A sound decoded once, at load: mono float samples at the mixer's rate, so that playing it costs
// the mixer a read and nothing else. Sounds are shared (the mixer's voices hold a reference while
// they play).

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/json/result.h"

namespace engine {

class Sound {
 public:
  /// Samples per second of every decoded sound (and of the mix).
  static constexpr int kRate = 44100;

  Sound(std::string name, std::vector<float> samples);

  /// Reads a 16-bit PCM WAV file (mono or stereo, any rate), mixes it down to mono and resamples it
  /// to kRate. An error names the file and what is wrong with it.
  static Result<std::shared_ptr<const Sound>> LoadWav(const std::string& path);
  /// `samples` (mono, in [-1, 1]) recorded at `rate`, resampled to kRate.
  static std::shared_ptr<const Sound> FromSamples(std::string name, std::span<const float> samples, int rate);

  const std::string& Name() const { return name_; }
  const std::vector<float>& Samples() const { return samples_; }
  float Seconds() const { return static_cast<float>(samples_.size()) / kRate; }

 private:
  std::string name_;
  std::vector<float> samples_;
};

}  // namespace engine
