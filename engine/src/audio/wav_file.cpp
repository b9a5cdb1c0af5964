/*
 * Decodes 16-bit PCM WAV files into memory and writes them, either in one call or as a stream. The
 * reader loads the whole file and walks its chunks until it has met the format and then the
 * samples. The writer needs the order Open, Write, Close: Open puts down a header with zero sizes,
 * Write appends samples and counts them, and Close goes back to fill in the sizes.
 */
#include "engine/audio/wav_file.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// The top byte is made unsigned before the shift, since shifting it as an int could run into the
// sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void PutU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

constexpr size_t kHeaderSize = 44;

// The canonical 44-byte header of a 16-bit PCM file holding `dataBytes` of samples.
void MakeHeader(unsigned char* h, int rate, int channels, uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file, so it is the other 36 header bytes
  // plus the samples.
  PutU32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutU32(h + 16, 16);
  PutU16(h + 20, 1);
  PutU16(h + 22, static_cast<uint16_t>(channels));
  PutU32(h + 24, static_cast<uint32_t>(rate));
  // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
  PutU32(h + 28, static_cast<uint32_t>(rate * channels * 2));
  PutU16(h + 32, static_cast<uint16_t>(channels * 2));
  PutU16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  PutU32(h + 40, dataBytes);
}

}  // namespace

// Rounds half away from zero, as the cast alone would cut towards zero: 0.5 becomes 16383.5 and
// then 16384. A NaN ends up as 32767, because fmin returns its other operand.
int16_t ToPcm16(float value) {
  float v = std::fmax(-1.0f, std::fmin(1.0f, value)) * 32767.0f;
  return static_cast<int16_t>(v >= 0.0f ? v + 0.5f : v - 0.5f);
}

Result<WavData> ReadWavFile(const std::string& path) {
  // Opening at the end lets tellg report the file's size before the read starts from the front.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return Failure{path + ": cannot be read"};
  std::vector<unsigned char> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) return Failure{path + ": cannot be read"};
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return Failure{path + ": not a RIFF/WAVE file"};
  WavData out;
  bool haveFormat = false, haveData = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const unsigned char* chunk = bytes.data() + at;
    uint32_t size = U32(chunk + 4);
    // The loop condition guarantees that this subtraction cannot wrap, whereas adding an untested
    // size to `at` could where size_t has 32 bits.
    if (size > bytes.size() - at - 8) return Failure{path + ": chunk \"" + std::string(chunk, chunk + 4) + "\" runs past the end"};
    const unsigned char* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return Failure{path + ": format chunk too short"};
      if (U16(body) != 1) return Failure{path + ": not PCM (format " + std::to_string(U16(body)) + ")"};
      out.channels = U16(body + 2);
      out.sampleRate = static_cast<int>(U32(body + 4));
      if (U16(body + 14) != 16) return Failure{path + ": " + std::to_string(U16(body + 14)) + "-bit samples (16-bit expected)"};
      if (out.channels < 1 || out.channels > 2) return Failure{path + ": " + std::to_string(out.channels) + " channels (1 or 2 expected)"};
      // A stored rate above the int range turns negative in the cast and fails the lower bound.
      if (out.sampleRate < 4000 || out.sampleRate > 192000) return Failure{path + ": sample rate " + std::to_string(out.sampleRate) + " out of range"};
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The channel count from the format chunk is needed below to cut the samples into whole
      // frames.
      if (!haveFormat) return Failure{path + ": data chunk before the format chunk"};
      out.samples.resize(size / 2);
      for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<int16_t>(U16(body + 2 * i));
      // Drops an incomplete last frame: 7 samples in stereo become 6.
      out.samples.resize(out.samples.size() - out.samples.size() % out.channels);
      haveData = true;
      break;
    }
    // Chunks are padded to an even length, so one of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  if (!haveFormat) return Failure{path + ": no format chunk"};
  if (!haveData) return Failure{path + ": no data chunk"};
  return out;
}

bool WriteWavFile(const std::string& path, const WavData& data, std::string* error) {
  WavWriter writer;
  if (!writer.Open(path, data.sampleRate, data.channels, error)) return false;
  writer.Write(data.samples);
  writer.Close();
  return true;
}

bool WavWriter::Open(const std::string& path, int sampleRate, int channels, std::string* error) {
  // Finishes a file still open from an earlier Open, so that one writer can serve several files in
  // turn.
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    if (error) *error = path + ": cannot be written";
    return false;
  }
  channels_ = channels;
  samplesWritten_ = 0;
  unsigned char header[kHeaderSize];
  MakeHeader(header, sampleRate, channels, 0);
  std::fwrite(header, 1, kHeaderSize, file_);
  // The rate is kept in the header written now; Close rewrites only the sizes.
  return true;
}

void WavWriter::Write(std::span<const int16_t> samples) {
  if (!file_ || samples.empty()) return;
  // WAV is little-endian, as is every platform this game ships on.
  std::fwrite(samples.data(), sizeof(int16_t), samples.size(), file_);
  samplesWritten_ += samples.size();
}

void WavWriter::Close() {
  // Makes a repeated Close do nothing, since the first one leaves file_ null.
  if (!file_) return;
  uint64_t bytes = samplesWritten_ * 2;
  uint32_t dataBytes = bytes > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<uint32_t>(bytes);
  unsigned char sizes[4];
  PutU32(sizes, 36 + dataBytes);
  // Offsets 4 and 40 are the two size fields that MakeHeader laid out; they depend on that layout.
  std::fseek(file_, 4, SEEK_SET);
  std::fwrite(sizes, 1, 4, file_);
  PutU32(sizes, dataBytes);
  std::fseek(file_, 40, SEEK_SET);
  std::fwrite(sizes, 1, 4, file_);
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace engine
