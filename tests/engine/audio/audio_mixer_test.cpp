/*
 * Plays synthetic sounds through a mixer and judges it by the stereo samples it returns and by
 * which voice ids still play. A flat sound turns an output sample into a direct reading of the
 * gain, so levels, fades and loops can be checked straight from the buffer. Each test builds its
 * own mixer, so no voice carries over from one test to the next.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

std::shared_ptr<const Sound> Constant(float value, size_t frames) {
  return std::make_shared<const Sound>("constant", std::vector<float>(frames, value));
}

// Copies started together stay in phase, so their peaks add up.
std::shared_ptr<const Sound> Tone(float amplitude, size_t frames) {
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = amplitude * std::sin(0.05f * static_cast<float>(i));
  return std::make_shared<const Sound>("tone", std::move(s));
}

// Returns interleaved stereo: frame i has its left sample at 2 * i and its right at 2 * i + 1.
std::vector<float> MixFrames(AudioMixer& mixer, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  mixer.Mix(out.data(), frames);
  return out;
}

struct LevelCase {
  const char* name;
  PlayParams params;
  float busVolume;
  bool busMuted;
  float left, right;
};

TEST(AudioMixer, VolumePanAndBusesSetEachChannelsLevel) {
  const LevelCase cases[] = {
      {"centre", {}, 1.0f, false, 0.5f, 0.5f},
      {"half volume", {.volume = 0.5f}, 1.0f, false, 0.25f, 0.25f},
      {"hard left", {.pan = -1.0f}, 1.0f, false, 0.5f, 0.0f},
      {"half right", {.pan = 0.5f}, 1.0f, false, 0.25f, 0.5f},
      {"bus at a quarter", {}, 0.25f, false, 0.125f, 0.125f},
      {"muted bus", {}, 1.0f, true, 0.0f, 0.0f},
      {"music bus untouched by the effects bus", {.bus = AudioBus::Music}, 0.0f, true, 0.5f, 0.5f},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    AudioMixer mixer;
    mixer.SetBusVolume(AudioBus::Effects, c.busVolume);
    mixer.SetBusMuted(AudioBus::Effects, c.busMuted);
    mixer.Play(Constant(0.5f, 100), c.params);
    std::vector<float> out = MixFrames(mixer, 10);
    EXPECT_NEAR(out[10], c.left, 1e-6f);
    EXPECT_NEAR(out[11], c.right, 1e-6f);
  }
}

TEST(AudioMixer, VoicesEndLoopAndFollowTheirPitchWhetherMixedOrSkipped) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "mixed");
    AudioMixer mixer;
    auto advance = [&](int frames) {
      if (skip) mixer.Skip(frames); else MixFrames(mixer, frames);
    };
    VoiceId once = mixer.Play(Constant(0.1f, 100));
    VoiceId fast = mixer.Play(Constant(0.1f, 100), {.pitch = 2.0f});
    VoiceId looped = mixer.Play(Constant(0.1f, 100), {.loop = true});
    VoiceId stopped = mixer.Play(Constant(0.1f, 100000));
    advance(60);
    EXPECT_TRUE(mixer.IsPlaying(once));
    EXPECT_FALSE(mixer.IsPlaying(fast)) << "twice the speed: 100 samples are done in 50 frames";
    mixer.Stop(stopped);
    // Now 120 frames in: the plain 100-sample sound has run out, while the looped one is 20
    // samples into its second pass.
    advance(60);
    EXPECT_FALSE(mixer.IsPlaying(once));
    EXPECT_TRUE(mixer.IsPlaying(looped));
    advance(300);
    EXPECT_FALSE(mixer.IsPlaying(stopped)) << "its fade-out is over";
    // The looped voice is the last one left, so the left sample of frame 9 must be its bare 0.1.
    std::vector<float> out = MixFrames(mixer, 10);
    EXPECT_NEAR(out[18], 0.1f, 1e-6f) << "a loop keeps playing across its end";
  }
}

TEST(AudioMixer, AStaleVoiceIdDoesNothingToTheVoiceThatReusedItsSlot) {
  AudioMixer mixer;
  VoiceId first = mixer.Play(Constant(0.1f, 10));
  MixFrames(mixer, 20);
  VoiceId second = mixer.Play(Constant(0.1f, 100));
  // Without a shared slot the test would prove nothing: the stale id must be told apart by more
  // than its index.
  ASSERT_EQ(first.index, second.index);
  mixer.Stop(first);
  mixer.SetVoiceVolume(first, 0.0f);
  std::vector<float> out = MixFrames(mixer, 10);
  EXPECT_TRUE(mixer.IsPlaying(second));
  EXPECT_NEAR(out[18], 0.1f, 1e-6f);
}

TEST(AudioMixer, AFullPoolGivesUpTheEffectNearestItsEndButNeverTheMusic) {
  AudioMixer mixer;
  VoiceId music = mixer.Play(Constant(0.01f, 10), {.bus = AudioBus::Music});  // ends soonest of all
  std::vector<VoiceId> effects;
  // Lengths start at 1010 samples and grow by 10, so the front voice is nearest its end; together
  // with the music they fill the pool exactly.
  for (int i = 1; i < AudioMixer::kVoices; ++i) effects.push_back(mixer.Play(Constant(0.01f, 1000 + 10 * i)));
  ASSERT_EQ(mixer.ActiveVoices(), AudioMixer::kVoices);
  VoiceId extra = mixer.Play(Constant(0.01f, 50));
  EXPECT_TRUE(extra.Valid());
  EXPECT_TRUE(mixer.IsPlaying(music));
  EXPECT_FALSE(mixer.IsPlaying(effects.front())) << "the shortest effect made room";
  EXPECT_TRUE(mixer.IsPlaying(effects.back()));
}

TEST(AudioMixer, StoppingFadesOutInsteadOfClicking) {
  AudioMixer mixer;
  VoiceId v = mixer.Play(Constant(0.8f, 10000));
  MixFrames(mixer, 10);
  mixer.Stop(v);
  std::vector<float> out = MixFrames(mixer, 400);
  // The drop from the steady 0.8 to the first faded sample lies across two buffers, where the loop
  // below can't see it.
  float biggestJump = 0.8f - out[0];
  for (size_t i = 2; i < out.size(); i += 2) biggestJump = std::max(biggestJump, std::fabs(out[i] - out[i - 2]));
  EXPECT_LT(biggestJump, 0.01f);
  EXPECT_FLOAT_EQ(out.back(), 0.0f);
  EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST(AudioMixer, TheLimiterKeepsAnyPileOfLoudSoundsUnderFullScale) {
  AudioMixer mixer;
  for (int i = 0; i < AudioMixer::kVoices; ++i) mixer.Play(Tone(1.0f, 20000), {.pan = i % 2 ? 0.3f : -0.3f});
  // The tones last exactly these 20000 frames, so they have ended before the quiet sound starts.
  std::vector<float> out = MixFrames(mixer, 20000);
  float peak = 0;
  for (float x : out) peak = std::max(peak, std::fabs(x));
  EXPECT_LE(peak, AudioMixer::kCeiling + 1e-6f);
  EXPECT_GT(peak, 0.5f) << "limited, not silenced";
  // A quiet sound after the burst comes back to its own level once the limiter has let go.
  mixer.Play(Constant(0.2f, 40000));
  out = MixFrames(mixer, 40000);
  EXPECT_NEAR(out[out.size() - 2], 0.2f, 1e-3f);
}

// A null sound, one without samples and a pitch of zero, which would never advance, each give an
// invalid id and take up no voice.
TEST(AudioMixer, NothingToPlayIsRefused) {
  AudioMixer mixer;
  EXPECT_FALSE(mixer.Play(nullptr).Valid());
  EXPECT_FALSE(mixer.Play(Constant(0.1f, 0)).Valid());
  EXPECT_FALSE(mixer.Play(Constant(0.1f, 10), {.pitch = 0.0f}).Valid());
  EXPECT_EQ(mixer.ActiveVoices(), 0);
}

}  // namespace
}  // namespace engine
