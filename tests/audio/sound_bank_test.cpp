/*
 * Loads sound manifests into a SoundBank and checks both the bank and the warnings it collects.
 * The default manifest must fill each effect's entry without a warning. The fixture then writes
 * its own manifests beside one good and one unreadable wave file, so that single entries, or the
 * whole text, can be wrong on purpose. In those tests a bad entry has to cost its own sound and a
 * warning naming the field, while the good entries still load.
 */
#include "audio/sound_bank.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/wav_file.h"

namespace {

namespace fs = std::filesystem;

TEST(SoundBank, TheAuthoredManifestLoadsEverySoundWithoutAWarning) {
  std::vector<std::string> warnings;
  SoundBank bank = SoundBank::Load(SoundBank::DefaultManifestPath(), &warnings);
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(bank.LoadedCount(), kSoundEffectCount);
  const SoundEntry& music = bank.Get(SoundEffect::Music);
  EXPECT_TRUE(music.loop);
  EXPECT_EQ(music.bus, engine::AudioBus::Music);
  EXPECT_EQ(bank.Get(SoundEffect::Footstep).bus, engine::AudioBus::Effects);
  for (int i = 0; i < kSoundEffectCount; ++i) {
    SCOPED_TRACE(kSoundEffectNames[i]);
    const SoundEntry& e = bank.Get(static_cast<SoundEffect>(i));
    // ASSERT rather than EXPECT, because the next lines dereference the sound.
    ASSERT_TRUE(e.sound);
    EXPECT_GT(e.sound->Seconds(), 0.02f);
    EXPECT_LT(e.sound->Seconds(), i == static_cast<int>(SoundEffect::Music) ? 30.0f : 2.5f) << "effects stay short";
  }
}

class BrokenManifest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder; SetUp
    // empties it first in case an earlier process had the same id.
    dir_ = fs::temp_directory_path() / ("sound_bank_test_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // 2205 mono samples at 22050 Hz make a tone of 0.1 seconds.
    engine::WavData beep{22050, 1, std::vector<int16_t>(2205, 8000)};
    ASSERT_TRUE(engine::WriteWavFile((dir_ / "beep.wav").string(), beep, nullptr));
    std::ofstream(dir_ / "broken.wav") << "not a sound";
  }
  std::string Write(const std::string& text) {
    std::string path = (dir_ / "sounds.json").string();
    std::ofstream(path) << text;
    return path;
  }
  fs::path dir_;
};

// Both parts have to occur in the same line; a path in one warning and a reason in another do not
// count.
bool AnyContains(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "") {
  for (const std::string& l : lines)
    if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
  return false;
}

TEST_F(BrokenManifest, EachBadEntryIsNamedAndStaysSilentWhileTheOthersPlay) {
  std::string path = Write(R"({"sounds": [
      {"name": "jump", "file": "beep.wav"},
      {"name": "whistle", "file": "beep.wav"},
      {"name": "hit", "file": "beep.wav", "volume": 3},
      {"name": "coin", "file": "beep.wav", "bus": "voice"},
      {"name": "splash", "file": "missing.wav"},
      {"name": "click", "file": "broken.wav"},
      {"name": "jump", "file": "beep.wav", "volume": 0.1},
      {"name": "finish"},
      {"name": "music", "file": "beep.wav", "bus": "music", "loop": true, "volume": 0.5}
  ]})");
  std::vector<std::string> warnings;
  SoundBank bank = SoundBank::Load(path, &warnings);
  struct Expect {
    const char* field;
    const char* what;
  };
  const Expect expected[] = {
      {"sounds[1].name", "unknown sound \"whistle\""},
      {"sounds[2].volume", "within 0"},
      {"sounds[3].bus", "expected one of"},
      {"sounds[4].file", "missing.wav: cannot be read"},
      {"sounds[5].file", "not a RIFF/WAVE file"},
      {"sounds[6].name", "named twice"},
      {"sounds[7].file", ""},
      {"", "no sound \"footstep\""},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.field);
    // With a field, the text looked for is the manifest path followed by, say, : field
    // "sounds[2].volume, so the entry's index is checked too. The row without a field looks for
    // the path alone.
    EXPECT_TRUE(AnyContains(warnings, path + (e.field[0] ? std::string(": field \"") + e.field : std::string()), e.what))
        << ::testing::PrintToString(warnings);
  }
  EXPECT_TRUE(bank.Get(SoundEffect::Jump).sound);
  // The first jump entry gives no volume and gets 1.0; the later one asks for 0.1 and must not
  // replace it.
  EXPECT_FLOAT_EQ(bank.Get(SoundEffect::Jump).volume, 1.0f) << "the first entry of a name counts";
  EXPECT_TRUE(bank.Get(SoundEffect::Music).sound);
  EXPECT_TRUE(bank.Get(SoundEffect::Music).loop);
  for (SoundEffect silent : {SoundEffect::Hit, SoundEffect::Coin, SoundEffect::Splash, SoundEffect::Click,
                             SoundEffect::Finish, SoundEffect::Footstep})
    EXPECT_FALSE(bank.Get(silent).sound) << SoundEffectName(silent);
}

TEST_F(BrokenManifest, AManifestThatIsNotJsonLeavesTheGameSilent) {
  std::vector<std::string> warnings;
  SoundBank bank = SoundBank::Load(Write("{\"sounds\": [ oops"), &warnings);
  EXPECT_EQ(bank.LoadedCount(), 0);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings[0].find("sounds.json"), std::string::npos);
  EXPECT_NE(warnings[0].find("without sound"), std::string::npos);
  EXPECT_EQ(SoundBank::Load((dir_ / "none.json").string()).LoadedCount(), 0);
}

}  // namespace
