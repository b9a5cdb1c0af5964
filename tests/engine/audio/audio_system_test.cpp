/*
 * Runs the audio system inside a headless engine and compares the recorded WAV file with the time
 * the engine ran, then checks that an unusable recording path does not stop the mixing. The
 * vibration test needs no engine.
 */
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/app/engine.h"
#include "engine/audio/vibration.h"

namespace engine {
namespace {

TEST(AudioSystem, HeadlessRunsRecordExactlyTheirLengthOfTheMix) {
  std::string path = (std::filesystem::temp_directory_path() / ("engine_audio_run_" + std::to_string(getpid()) + ".wav")).string();
  {
    // The inner block destroys the engine before the global mixer is checked and the recording is
    // read.
    Engine engine;  // headless: fixed 1/60 s frames
    AudioSystem& audio = AddAudioSystem(engine, AudioConfig{.device = false, .recordPath = path});
    ASSERT_EQ(Audio::Mixer(), &audio.Mixer());
    EXPECT_FALSE(audio.HasDevice());
    std::vector<float> beep(4410, 0.5f);
    Audio::Mixer()->Play(std::make_shared<const Sound>("beep", beep));
    engine.RunFrames(120);
    // 120 frames of 1/60 s are 2 s, hence twice the sample rate.
    EXPECT_EQ(audio.FramesMixed(), 2u * Sound::kRate);
  }
  EXPECT_EQ(Audio::Mixer(), nullptr) << "the system unregisters with the engine";
  Result<WavData> wav = ReadWavFile(path);
  ASSERT_TRUE(wav) << wav.Error();
  EXPECT_EQ(wav->channels, 2);
  EXPECT_EQ(wav->samples.size(), 2u * 2u * Sound::kRate);
  // Stereo frame n starts at 2 * n: frame 100 lies within the 4410-sample beep, frame 5000 past
  // it.
  EXPECT_EQ(wav->samples[2 * 100], ToPcm16(0.5f)) << "the beep at the start";
  EXPECT_EQ(wav->samples[2 * 5000], 0) << "silence after it";
  std::filesystem::remove(path);
}

TEST(AudioSystem, ARecordingThatCannotBeWrittenLeavesTheSoundRunning) {
  Engine engine;
  AudioSystem& audio = AddAudioSystem(engine, AudioConfig{.recordPath = "/no/such/folder/out.wav"});
  engine.RunFrames(3);
  EXPECT_GT(audio.FramesMixed(), 0u);
}

TEST(Vibration, GoesToTheInstalledHandler) {
  std::vector<int> buzzes;
  Vibration::SetHandler([&](int ms) { buzzes.push_back(ms); });
  Vibration::Vibrate(40);
  // A length of zero must not reach the handler.
  Vibration::Vibrate(0);
  // The handler refers to a local vector, so it must be gone before the test returns.
  Vibration::SetHandler({});
  Vibration::Vibrate(10);  // the desktop default: a log line
  EXPECT_EQ(buzzes, std::vector<int>{40});
}

}  // namespace
}  // namespace engine
