// The committed sounds are what the synthesis tool writes: nobody edited a file by hand or forgot
// to run the tool after changing it.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/wav_file.h"
#include "engine/core/assets.h"
#include "sound_synth.h"

namespace {

TEST(SynthesisedSounds, TheCommittedFilesMatchAFreshSynthesis) {
  for (const sound_synth::SynthesisedSound& s : sound_synth::SynthesiseAll()) {
    SCOPED_TRACE(s.file);
    engine::Result<engine::WavData> file = engine::ReadWavFile(engine::Assets::Path("audio/" + s.file));
    ASSERT_TRUE(file) << file.Error() << " (run tools/synth_sounds)";
    EXPECT_EQ(file->sampleRate, sound_synth::kRate);
    EXPECT_EQ(file->channels, 1);
    ASSERT_EQ(file->samples.size(), s.samples.size());
    // One step of rounding either way is allowed: builds may round a float differently.
    int worst = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) worst = std::max(worst, std::abs(file->samples[i] - s.samples[i]));
    EXPECT_LE(worst, 2);
  }
}

TEST(SynthesisedSounds, EverySoundIsAudibleAndBelowFullScale) {
  for (const sound_synth::SynthesisedSound& s : sound_synth::SynthesiseAll()) {
    SCOPED_TRACE(s.file);
    int peak = 0;
    for (int16_t x : s.samples) peak = std::max(peak, std::abs(static_cast<int>(x)));
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767);
  }
}

}  // namespace
