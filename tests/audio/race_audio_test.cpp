// The game's sound as the race executable assembles it (start-up, race scene, autoplay), recorded
// by the headless audio backend over a whole race: the countdown and the finish are heard, the
// player's footsteps run in between, nothing clips, and the phone buzzes at the finish.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "audio/game_sounds.h"
#include "core/firebase_controller.h"
#include "core/game_scene.h"
#include "drivers/autoplay.h"
#include "engine/app/engine.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/vibration.h"
#include "engine/core/random.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/race_rules.h"
#include "race/race_scene.h"

namespace {

struct Recording {
  std::vector<int16_t> samples;  // stereo
  double Rms(double from, double to) const {
    size_t a = static_cast<size_t>(std::max(0.0, from) * engine::Sound::kRate) * 2;
    size_t b = std::min(samples.size(), static_cast<size_t>(to * engine::Sound::kRate) * 2);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
  }
};

class RecordedRace : public ::testing::Test {
 protected:
  void RunRace(bool music) {
    engine::Random::InitState(2);
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    FirebaseController::RestoreInitialValues();
    // One file per test and process: ctest runs tests side by side, other checkouts' too.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("race_audio_" + std::to_string(getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
                           .string();
    std::vector<int> buzzes;
    engine::Vibration::SetHandler([&](int ms) { buzzes.push_back(ms); });
    {
      engine::Engine engine{engine::EngineConfig{}};
      engine::AddHeadlessSystems(engine);
      engine::AudioSystem& audio = engine::AddAudioSystem(engine, engine::AudioConfig{.recordPath = path});
      GameStartOptions options;
      options.tunes = {"BonusLevelOn=0"};
      AutoplayOptions autoplay;
      autoplay.seasons = 1;
      autoplay.maxRaces = 1;  // one race, one finish, whatever the seed's first result
      bool done = false;
      autoplay.onFinished = [&done](bool, const std::string&) { done = true; };
      LoadGameScene(engine.GetScene(), options, [autoplay](engine::Scene& scene) {
        scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplay);
      });
      engine.RunFrame();
      ASSERT_NE(GameSounds::Instance.Get(), nullptr);
      GameSounds::Instance->SetMusicEnabled(music);
      bool wasCompleted = false;
      for (int i = 0; i < 200 * 60 && !done; ++i) {
        engine.RunFrame();
        GamePlayManager* race = GamePlayManager::Instance.Get();
        ActorControllerBase* player = race && !race->actors.empty() ? race->actors.front().Get() : nullptr;
        double now = engine::Time::UnscaledTime();
        if (race && race->isGameStarted && start_ < 0) start_ = now;
        bool completed = player && player->IsLevelCompleted;
        if (completed && !wasCompleted) {
          // A player among the finishers crossed the line; the last one left on the track did not,
          // and one who ends last of the field gets no fanfare.
          auto finished = race->GetFinishedPlayers();
          int rank = race_rules::RankOf(finished, engine::Ref<ActorControllerBase>(player));
          bool crossed = race_rules::FinishIsCelebrated(rank, race->GetActivePlayerCount());
          if (crossed) ++crossings_;
          if (crossed && finish_ < 0) finish_ = now;
        }
        wasCompleted = completed;
      }
      ASSERT_TRUE(done) << "the autoplay did not end";
      audio.CloseRecording();
      engine.GetScene().Clear();
    }
    engine::Vibration::SetHandler({});
    finishBuzzes_ = static_cast<int>(std::count(buzzes.begin(), buzzes.end(), 120));
    engine::Result<engine::WavData> wav = engine::ReadWavFile(path);
    std::filesystem::remove(path);  // 20 MB a run: a temp folder must not fill up with them
    ASSERT_TRUE(wav) << wav.Error();
    ASSERT_EQ(wav->channels, 2);
    recording_.samples = std::move(wav->samples);
  }

  Recording recording_;
  double start_ = -1, finish_ = -1;
  int finishBuzzes_ = 0;
  int crossings_ = 0;
};

TEST_F(RecordedRace, TheCountdownFootstepsAndFinishAreHeardAndNothingClips) {
  RunRace(/*music=*/false);
  ASSERT_GT(start_, 1.0);
  ASSERT_GT(finish_, start_ + 5.0);
  const Recording& r = recording_;
  int peak = 0;
  size_t fullScale = 0;
  for (int16_t x : r.samples) {
    peak = std::max(peak, std::abs(static_cast<int>(x)));
    fullScale += std::abs(static_cast<int>(x)) >= 32767;
  }
  EXPECT_EQ(fullScale, 0u) << "clipped samples";
  EXPECT_LE(peak, static_cast<int>(engine::AudioMixer::kCeiling * 32767) + 1);

  // With the music off, the menu before the search is silent; each countdown beep, the start
  // sound, the running and the fanfare are not.
  // The countdown shows 3, 2, 1 and GO for 0.75 s each; the race starts as GO ends.
  EXPECT_EQ(r.Rms(0.0, start_ - 3.5), 0.0) << "sound before the search began";
  // Each picture lasts its 0.75 s from the frame it shows, so the beeps lead the start by up to
  // a frame per picture more.
  for (double beep : {3.0, 2.25, 1.5})
    EXPECT_GT(r.Rms(start_ - beep - 0.08, start_ - beep + 0.1), 1000.0) << "beep " << beep;
  EXPECT_GT(r.Rms(start_ - 0.8, start_ - 0.5), 1000.0) << "the start sound, with GO";
  EXPECT_GT(r.Rms(start_ + 2.0, finish_ - 2.0), 300.0) << "footsteps while running";
  EXPECT_GT(r.Rms(finish_, finish_ + 1.5), 2000.0) << "the fanfare";
  EXPECT_GE(crossings_, 1);
  EXPECT_EQ(finishBuzzes_, crossings_) << "one buzz each time the player crosses the finish";
}

TEST_F(RecordedRace, TheMusicLoopsUnderTheWholeRunAndStaysUnderFullScale) {
  RunRace(/*music=*/true);
  const Recording& r = recording_;
  double seconds = static_cast<double>(r.samples.size()) / 2 / engine::Sound::kRate;
  for (double t = 0.5; t + 1.0 < seconds; t += 4.0) EXPECT_GT(r.Rms(t, t + 1.0), 300.0) << "at " << t << " s";
  for (int16_t x : r.samples) ASSERT_LT(std::abs(static_cast<int>(x)), 32767);
}

}  // namespace
