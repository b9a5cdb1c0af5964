/*
 * Exercises WAV reading and writing through real files in the temporary folder: a round trip,
 * hand-built broken files, decoding into a mono sound, and float to 16-bit conversion. Tests get
 * their paths from TempPath, which notes them in a shared list, and a global test environment
 * deletes the files on that list after the last test.
 */
#include "engine/audio/wav_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/sound.h"

namespace engine {
namespace {

// The files the tests write, removed when the test program ends.
std::vector<std::string>& Written() {
  static std::vector<std::string> paths;
  return paths;
}

class RemoveWrittenFiles : public ::testing::Environment {
 public:
  void TearDown() override {
    // This overload reports failure through the code and not by throwing, so one file that can't
    // be removed doesn't keep the rest from being tried.
    std::error_code ignored;
    for (const std::string& path : Written()) std::filesystem::remove(path, ignored);
  }
};
// Registered during static initialisation, before the tests run; the test framework takes
// ownership of the object.
[[maybe_unused]] ::testing::Environment* const kRemoveWrittenFiles =
    ::testing::AddGlobalTestEnvironment(new RemoveWrittenFiles);

std::string TempPath(const std::string& name) {
  // Per process: other checkouts run these tests at the same time.
  std::string path =
      (std::filesystem::temp_directory_path() / ("engine_audio_" + std::to_string(getpid()) + "_" + name)).string();
  Written().push_back(path);
  return path;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the caller reads the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the 44 bytes ahead of the samples, numbers low byte first. The 36 counts what follows the
// size field apart from the samples: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's
// header. dataBytes is merely claimed, which lets a case promise 1000 bytes and supply 2.
std::string Header(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes) {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  return "RIFF" + u32(36 + dataBytes) + "WAVEfmt " + u32(16) + u16(format) + u16(channels) + u32(rate) +
         u32(rate * channels * bits / 8) + u16(static_cast<uint16_t>(channels * bits / 8)) + u16(bits) + "data" +
         u32(dataBytes);
}

TEST(WavFile, WrittenSamplesReadBackExactly) {
  WavData data{22050, 2, {0, 1, -1, 32767, -32768, 1234}};
  std::string path = TempPath("roundtrip.wav");
  std::string error;
  ASSERT_TRUE(WriteWavFile(path, data, &error)) << error;
  Result<WavData> back = ReadWavFile(path);
  ASSERT_TRUE(back) << back.Error();
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->samples, data.samples);
}

TEST(WavFile, BrokenFilesAreRefusedNamingTheFileAndTheFault) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"text", "hello, this is not a sound", "not a RIFF/WAVE file"},
      {"float samples", Header(3, 1, 22050, 32, 0), "not PCM"},
      {"8-bit samples", Header(1, 1, 22050, 8, 0), "8-bit samples"},
      {"six channels", Header(1, 6, 22050, 16, 0), "6 channels"},
      {"data runs past the end", Header(1, 1, 22050, 16, 1000) + "ab", "runs past the end"},
      {"no data chunk", Header(1, 1, 22050, 16, 0).substr(0, 36), "no data chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath("broken.wav");
    WriteBytes(path, c.bytes);
    Result<WavData> r = ReadWavFile(path);
    ASSERT_FALSE(r);
    EXPECT_NE(r.Error().find(path), std::string::npos) << r.Error();
    EXPECT_NE(r.Error().find(c.message), std::string::npos) << r.Error();
  }
  EXPECT_NE(ReadWavFile(TempPath("missing.wav")).Error().find("cannot be read"), std::string::npos);
}

TEST(WavFile, ASoundIsDecodedToMonoAtTheMixRate) {
  // A stereo file at half the mix rate: left a constant, right its negative half.
  WavData data{Sound::kRate / 2, 2, {}};
  for (int i = 0; i < 1000; ++i) data.samples.insert(data.samples.end(), {16384, -8192});
  std::string path = TempPath("stereo.wav");
  ASSERT_TRUE(WriteWavFile(path, data, nullptr));
  Result<std::shared_ptr<const Sound>> sound = Sound::LoadWav(path);
  ASSERT_TRUE(sound) << sound.Error();
  EXPECT_NEAR((*sound)->Seconds(), 1000.0f / (Sound::kRate / 2), 1e-3f);
  // Mono is the mean of both channels: (16384 - 8192) / 2 = 4096, which is 0.125 of full scale.
  EXPECT_NEAR((*sound)->Samples()[500], (16384 - 8192) / 2 / 32768.0f, 1e-4f);
  EXPECT_EQ((*sound)->Name(), "engine_audio_" + std::to_string(getpid()) + "_stereo.wav");
}

TEST(WavFile, SamplesAreRoundedAndClampedToSixteenBits) {
  EXPECT_EQ(ToPcm16(0.0f), 0);
  EXPECT_EQ(ToPcm16(1.0f), 32767);
  EXPECT_EQ(ToPcm16(3.0f), 32767);
  EXPECT_EQ(ToPcm16(-3.0f), -32767);
  // Slightly over half a step: scaled by 32767 it is about 0.53, which rounds to 1 where
  // truncation would give 0.
  EXPECT_EQ(ToPcm16(0.5f / 32767.0f + 1e-6f), 1);
}

}  // namespace
}  // namespace engine
