#pragma once
// 16-bit PCM WAV files: reading whole files (sounds), writing whole files (the synthesis tool) and
// streaming a recording of the mix to disk (WavWriter), whose header is completed on Close.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine/json/result.h"

namespace engine {

struct WavData {
  int sampleRate = 44100;
  int channels = 1;
  /// Interleaved frames.
  std::vector<int16_t> samples;
};

/// Reads a RIFF/WAVE file holding 16-bit PCM; errors name the file.
Result<WavData> ReadWavFile(const std::string& path);
/// Writes `data` as a 16-bit PCM WAV file; false with `error` set when the file cannot be written.
bool WriteWavFile(const std::string& path, const WavData& data, std::string* error);
/// `value` in [-1, 1] as a 16-bit sample (clamped, rounded to nearest).
int16_t ToPcm16(float value);

/// Streams 16-bit PCM frames into a WAV file. The stdio buffer is the only memory it uses, so
/// writing a frame's samples allocates nothing.
class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() { Close(); }
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  /// Creates (or truncates) `path`; false with `error` set when it cannot.
  bool Open(const std::string& path, int sampleRate, int channels, std::string* error);
  /// Appends interleaved samples (a whole number of frames).
  void Write(std::span<const int16_t> samples);
  /// Fills in the header's sizes and closes the file; safe to call twice.
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  uint64_t FramesWritten() const { return channels_ > 0 ? samplesWritten_ / channels_ : 0; }

 private:
  std::FILE* file_ = nullptr;
  int channels_ = 0;
  uint64_t samplesWritten_ = 0;
};

}  // namespace engine
