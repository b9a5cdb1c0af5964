/*
 * Turns PCM samples into shared, read-only mono sounds at the engine's fixed rate kRate. LoadWav
 * decodes a file, averages its channels into one and passes the result on to FromSamples, which
 * resamples when the rates differ. A file that cannot be read or holds no samples comes back as a
 * Failure instead of a sound.
 */
#include "engine/audio/sound.h"

#include <cmath>

#include "engine/audio/wav_file.h"

namespace engine {

Sound::Sound(std::string name, std::vector<float> samples) : name_(std::move(name)), samples_(std::move(samples)) {}

std::shared_ptr<const Sound> Sound::FromSamples(std::string name, std::span<const float> samples, int rate) {
  // Empty input has to leave here, because `samples.size() - 1` below would wrap round for a size
  // of zero.
  if (rate == kRate || samples.empty() || rate <= 0)
    return std::make_shared<const Sound>(std::move(name), std::vector<float>(samples.begin(), samples.end()));
  // Linear resampling: the game's sounds are short, synthesised and band-limited well below the
  // source's Nyquist rate, so nothing finer is needed.
  double step = static_cast<double>(rate) / kRate;
  // Keeps the last read position within the input: 5 samples at step 2 give floor(4 / 2) + 1 = 3
  // outputs, read at 0, 2 and 4.
  size_t count = static_cast<size_t>(std::floor((samples.size() - 1) / step)) + 1;
  std::vector<float> out(count);
  for (size_t i = 0; i < count; ++i) {
    double at = i * step;
    size_t k = static_cast<size_t>(at);
    float frac = static_cast<float>(at - k);
    float a = samples[k];
    float b = k + 1 < samples.size() ? samples[k + 1] : a;
    out[i] = a + (b - a) * frac;
  }
  return std::make_shared<const Sound>(std::move(name), std::move(out));
}

Result<std::shared_ptr<const Sound>> Sound::LoadWav(const std::string& path) {
  Result<WavData> wav = ReadWavFile(path);
  if (!wav) return wav.AsFailure();
  const WavData& data = *wav;
  if (data.samples.empty()) return Failure{path + ": holds no samples"};
  std::vector<float> mono(data.samples.size() / data.channels);
  for (size_t i = 0; i < mono.size(); ++i) {
    float sum = 0;
    for (int c = 0; c < data.channels; ++c) sum += data.samples[i * data.channels + c];
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
    mono[i] = sum / (32768.0f * data.channels);
  }
  std::string name = path.substr(path.find_last_of('/') + 1);
  return FromSamples(std::move(name), mono, data.sampleRate);
}

}  // namespace engine
