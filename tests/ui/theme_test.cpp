// The colour themes: the rotation over the list, the six single-colour updates, capturing a theme,
// the theme files (broken, empty, unsafe names) and the game's own themes at launch and at a
// completed season.
#include "ui/theme_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "race/race_scene.h"
#include "support/scene_test.h"
#include "ui/theme_file.h"

namespace {

using engine::Color;

// Exact comparison, alpha included. It works because the tests expect colours to be copied
// unchanged between themes and materials, with no arithmetic on the way.
bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Every colour of theme i differs from every other theme's, so an applied theme is recognisable.
Theme MakeTheme(int i) {
  // Theme 2 with k = 0.03 gives red 0.23 and blue 0.23. The offsets stay at 0.06 or less while
  // themes lie 0.1 apart in red, so no two of these colours coincide.
  auto c = [i](float k) { return Color{0.1f * static_cast<float>(i) + k, 0.5f, 0.2f + k, 1}; };
  return {"theme" + std::to_string(i), {c(0.01f), c(0.02f), c(0.03f), c(0.04f), c(0.05f), c(0.06f)}};
}

// DynamicThemeOn is static and outlives a test, so its value is saved before each test and put
// back afterwards.
class ThemeManagerTest : public testsupport::SceneTest {
 protected:
  void SetUp() override { savedDynamic_ = FirebaseController::DynamicThemeOn; }
  void TearDown() override {
    FirebaseController::DynamicThemeOn = savedDynamic_;
    SceneTest::TearDown();
  }
  // Sets the materials and the list right after creating the component and runs no frame, so
  // Start, which comes with the first Step, already finds them.
  ThemeManager& Make(int themeCount) {
    ThemeManager& m = Create("ThemeManager").AddComponent<ThemeManager>();
    m.skyBoxMaterial = sky_;
    m.waterMaterial = water_;
    for (int i = 0; i < themeCount; ++i) m.themes.push_back(MakeTheme(i));
    return m;
  }
  // Which theme of the list the live materials show, or -1.
  int Applied(const ThemeManager& m) const {
    // A theme counts as applied only if all seven properties match. skyBoxTop feeds two of them,
    // the sky colour and the cloud shadow. A mixture, such as a theme with one colour edited,
    // gives -1 unless the list holds that very mixture.
    for (size_t i = 0; i < m.themes.size(); ++i) {
      const ThemeColorSet& t = m.themes[i].themeColorSet;
      if (Same(sky_->GetColor("_SkyColor"), t.skyBoxTop) && Same(sky_->GetColor("_CloudsShadowColor"), t.skyBoxTop) &&
          Same(sky_->GetColor("_EquatorColor"), t.skyBoxMid) && Same(sky_->GetColor("_GroundColor"), t.skyBoxBottom) &&
          Same(sky_->GetColor("_CloudsLightColor"), t.CloudTop) && Same(water_->GetColor("_Color"), t.waterFar) &&
          Same(water_->GetColor("_DeepColor"), t.waterMain))
        return static_cast<int>(i);
    }
    return -1;
  }

  // The manager gets these same material objects, so the tests read its writes directly from them.
  std::shared_ptr<engine::Material> sky_ = engine::Material::Create(engine::ShaderKind::Sky);
  std::shared_ptr<engine::Material> water_ = engine::Material::Create(engine::ShaderKind::Water);
  bool savedDynamic_ = false;
};

// The theme is the counter modulo the length of the list, brought into range for negative
// counters. Starting at -4 with three themes, the remainder -1 becomes 2, and -3 and -2 then give
// 0 and 1.
TEST_F(ThemeManagerTest, RotationFollowsTheCounterOnlyWithDynamicThemes) {
  struct Case {
    bool dynamic;
    int themes, start;
    std::vector<int> applied;
  };
  const Case cases[] = {
      {true, 3, 2, {2, 0, 1, 2}},   // wraps around the list
      {false, 3, 2, {0, 0, 0, 0}},  // always the first, whatever the counter
      {true, 1, 7, {0, 0}},
      {true, 3, -4, {2, 0, 1}},     // a counter set below zero still picks a theme of the list
  };
  for (const Case& c : cases) {
    FirebaseController::DynamicThemeOn = c.dynamic;
    ThemeManager& m = Make(c.themes);
    m.themeIndex = c.start;
    for (size_t step = 0; step < c.applied.size(); ++step) {
      m.ChangeTheme();
      EXPECT_EQ(Applied(m), c.applied[step]) << "dynamic " << c.dynamic << ", start " << c.start << ", step " << step;
      // The counter itself is never wrapped: from 2 with three themes it runs to 6 after four
      // changes, while the theme shown goes 2, 0, 1, 2.
      EXPECT_EQ(m.themeIndex, c.start + static_cast<int>(step) + 1) << "the counter moves on in both modes";
    }
    // One manager at a time: the old one is destroyed and a frame runs before the next case
    // creates its own on the same materials.
    Scene().Destroy(m.Owner());
    Step();
  }
}

// Start draws a theme r from 0 to 4, applies it and leaves the counter at r + 1, so the next
// change goes on with the theme after it.
TEST_F(ThemeManagerTest, StartAppliesARandomThemeOfTheListAndCountsOn) {
  FirebaseController::DynamicThemeOn = true;
  std::vector<int> seen(5, 0);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // Seeded before the step, because the draw happens in Start. The forty fixed seeds give the
    // same draws on every run, so the final check on all five themes does not depend on luck.
    engine::Random::InitState(seed);
    ThemeManager& m = Make(5);
    Step();
    ASSERT_GE(m.themeIndex, 1);
    ASSERT_LE(m.themeIndex, 5);
    EXPECT_EQ(Applied(m), m.themeIndex - 1);
    ++seen[static_cast<size_t>(m.themeIndex - 1)];
    Scene().Destroy(m.Owner());
    Step();
  }
  for (int count : seen) EXPECT_GT(count, 0) << "every theme can be the first";
}

// Each update is checked against all seven properties, not just its own, so a write to a wrong one
// shows as well.
TEST_F(ThemeManagerTest, EachColourUpdateWritesOnlyItsOwnProperties) {
  ThemeManager& m = Make(1);
  // Bits over the properties: sky "_SkyColor" 1, "_EquatorColor" 2, "_GroundColor" 4,
  // "_CloudsLightColor" 8, "_CloudsShadowColor" 16; water "_Color" 32, "_DeepColor" 64.
  struct Property {
    bool sky;
    const char* name;
  };
  const Property properties[] = {{true, "_SkyColor"},          {true, "_EquatorColor"}, {true, "_GroundColor"},
                                 {true, "_CloudsLightColor"},  {true, "_CloudsShadowColor"},
                                 {false, "_Color"},            {false, "_DeepColor"}};
  using Update = void (ThemeManager::*)(Color);
  struct Case {
    const char* name;
    Update update;
    unsigned written;
  };
  // The sky top is the only update with two properties: 1 | 16 sets bits 0 and 4, which are
  // "_SkyColor" and "_CloudsShadowColor" in the table above. The order of that table therefore has
  // to match the bit values.
  const Case cases[] = {
      {"sky top", &ThemeManager::UpdateSkyBoxTopColor, 1 | 16},
      {"sky mid", &ThemeManager::UpdateSkyBoxMidColor, 2},
      {"sky bottom", &ThemeManager::UpdateSkyBoxBottompColor, 4},
      {"cloud top", &ThemeManager::UpdateCloudTopColor, 8},
      {"water far", &ThemeManager::UpdateWaterFarColor, 32},
      {"water main", &ThemeManager::UpdateWaterMainColor, 64},
  };
  // Must differ from every colour of theme 0, or an untouched property would look written. Green
  // is 0.5 throughout that theme and 0.1 here.
  const Color picked{0.9f, 0.1f, 0.3f, 1};
  for (const Case& c : cases) {
    // With a single theme in the list each change applies the same one, which wipes out the
    // previous case's colour.
    m.ChangeTheme();  // back to the theme's colours
    (m.*c.update)(picked);
    for (unsigned bit = 0; bit < std::size(properties); ++bit) {
      const Property& p = properties[bit];
      const Color now = (p.sky ? sky_ : water_)->GetColor(p.name);
      EXPECT_EQ(Same(now, picked), (c.written >> bit & 1u) != 0) << c.name << " and " << p.name;
    }
  }
}

TEST_F(ThemeManagerTest, ACapturedThemeJoinsTheRotationAsTheLastEntry) {
  FirebaseController::DynamicThemeOn = true;
  ThemeManager& m = Make(2);
  // Has to run before the colours are captured, since UpdateColors takes them from the test
  // materials that Start sets up.
  Step();  // Start: the test materials default to the live ones
  const Color edited{0.3f, 0.9f, 0.4f, 1};
  m.UpdateWaterMainColor(edited);
  // Appends the current colours to the list as a new theme and leaves the two existing ones alone.
  m.UpdateColors();
  ASSERT_EQ(m.themes.size(), 3u);
  EXPECT_TRUE(Same(m.themes[2].themeColorSet.waterMain, edited));

  // From 0 the first two changes show the original themes, neither of which has the edited colour,
  // and the third reaches the captured one at index 2.
  m.themeIndex = 0;
  m.ChangeTheme();
  m.ChangeTheme();
  EXPECT_FALSE(Same(water_->GetColor("_DeepColor"), edited));
  m.ChangeTheme();
  // The captured theme differs from the one Start had applied only in its main water colour, so an
  // answer of 2 also proves that this colour was written.
  EXPECT_EQ(Applied(m), 2);
  EXPECT_TRUE(Same(water_->GetColor("_DeepColor"), edited));
}

TEST_F(ThemeManagerTest, AnEmptyListUsesTheMaterialsOwnColoursAsTheOneBuiltInTheme) {
  const Color skyTop{0.2f, 0.6f, 0.9f, 1}, deep{0.05f, 0.3f, 0.6f, 1};
  // Set before the manager starts, because the built-in theme is made from whatever the materials
  // hold at that moment.
  sky_->SetColor("_SkyColor", skyTop);
  water_->SetColor("_DeepColor", deep);
  std::vector<std::string> warnings;
  auto old = engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
  });
  FirebaseController::DynamicThemeOn = true;
  ThemeManager& m = Make(0);
  Step();
  // A second change after Start must reuse the built-in theme: the list still has one entry and
  // only one warning was given.
  m.ChangeTheme();
  engine::Log::SetSink(old);
  ASSERT_EQ(m.themes.size(), 1u);
  EXPECT_EQ(m.themes[0].name, "built-in");
  EXPECT_TRUE(Same(sky_->GetColor("_SkyColor"), skyTop));
  EXPECT_TRUE(Same(water_->GetColor("_DeepColor"), deep));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("built-in"), std::string::npos) << warnings[0];
}

// --- theme files

constexpr const char* kGoodTheme = R"({"name": "sea", "themeColorSet": {
  "skyBoxTop": [0.1, 0.2, 0.3, 1], "skyBoxMid": [0.2, 0.3, 0.4], "skyBoxBottom": [0.3, 0.4, 0.5, 1],
  "CloudTop": [1, 1, 1, 1], "waterFar": [0.1, 0.8, 0.9, 1], "waterMain": [0, 0.4, 0.7, 1]}})";

// skyBoxMid is written with three numbers and the other colours with four, so it is the one that
// shows the alpha of 1 being filled in.
TEST(ThemeFileTest, ReadsAThemeWithAlphaDefaultingToOne) {
  engine::Result<Theme> theme = theme_file::ParseTheme(kGoodTheme, "sea.json");
  ASSERT_TRUE(theme) << theme.Error();
  EXPECT_EQ(theme->name, "sea");
  EXPECT_TRUE(Same(theme->themeColorSet.skyBoxMid, {0.2f, 0.3f, 0.4f, 1}));
  EXPECT_TRUE(Same(theme->themeColorSet.waterMain, {0, 0.4f, 0.7f, 1}));
}

// A theme is refused as a whole, not patched up with defaults. The last case has three bad fields,
// a component of 2, a colour of two numbers and a string, and all three must be named in the one
// error.
TEST(ThemeFileTest, BrokenThemesAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* text;
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {"", {"bad.json"}},
      {"{\"themeColorSet\": ", {"bad.json", "line"}},
      {"[]", {"bad.json", "expected an object"}},
      {"{\"name\": \"x\"}", {"bad.json", "themeColorSet"}},
      {R"({"themeColorSet": {"skyBoxTop": [1,1,1], "skyBoxMid": [1,1,1], "skyBoxBottom": [1,1,1],
          "CloudTop": [1,1,1], "waterFar": [1,1,1]}})",
       {"bad.json", "themeColorSet.waterMain"}},
      {R"({"themeColorSet": {"skyBoxTop": [1,1,1], "skyBoxMid": [1,2,1], "skyBoxBottom": [1,1],
          "CloudTop": "white", "waterFar": [1,1,1], "waterMain": [1,1,1]}})",
       {"themeColorSet.skyBoxMid", "[0, 1]", "themeColorSet.skyBoxBottom", "themeColorSet.CloudTop"}},
  };
  for (const Case& c : cases) {
    // The second argument is only the name used in messages; no file is read.
    engine::Result<Theme> theme = theme_file::ParseTheme(c.text, "bad.json");
    ASSERT_FALSE(theme) << c.text;
    for (const std::string& m : c.mentions) EXPECT_NE(theme.Error().find(m), std::string::npos) << theme.Error();
  }
}

// Gives each test a fresh folder named after it and collects the warnings, so the tests can run
// side by side without seeing each other's files.
class ThemeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("themes_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Removes what an interrupted earlier run may have left, since a stray theme file would change
    // the result.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Warning) warnings_.emplace_back(line);
    });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to go before the fixture does.
    engine::Log::SetSink(old_);
    std::filesystem::remove_all(dir_);
  }
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before the next line loads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  bool Warned(const std::string& part) const {
    for (const std::string& w : warnings_)
      if (w.find(part) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path dir_;
  std::vector<std::string> warnings_;
  engine::Log::Sink old_;
};

// Of five names two survive, in the order of the list. A bad entry costs only itself: dusk still
// loads after three refusals.
TEST_F(ThemeFolderTest, KeepsTheGoodThemesInListOrderAndWarnsOfEachBadOne) {
  Write("themes.json", R"({"themes": ["sea", "empty", "missing", "../sea", "dusk"]})");
  Write("sea.json", kGoodTheme);
  Write("empty.json", "");
  // Position 10 is where the word sea begins in kGoodTheme, straight after {"name": and the
  // opening quote. Changing the start of that text means changing this number.
  Write("dusk.json", std::string(kGoodTheme).replace(10, 3, "dusk"));
  std::vector<Theme> themes = theme_file::LoadThemes(dir_.string());
  ASSERT_EQ(themes.size(), 2u);
  EXPECT_EQ(themes[0].name, "sea");
  EXPECT_EQ(themes[1].name, "dusk");
  EXPECT_TRUE(Warned("empty.json")) << "an empty file is refused";
  EXPECT_TRUE(Warned("missing.json")) << "a missing file is refused";
  // Counted from 0, so this is "../sea". Joined to a path it would point outside the folder, which
  // is why the name itself is refused and the list entry is reported.
  EXPECT_TRUE(Warned("themes[3]")) << "a name that leaves the folder is refused";
  EXPECT_TRUE(Warned("../sea"));
}

TEST_F(ThemeFolderTest, AMissingOrEmptyListGivesNoThemeAndSaysSo) {
  EXPECT_TRUE(theme_file::LoadThemes(dir_.string()).empty());
  EXPECT_TRUE(Warned("themes.json"));
  // Cleared so that the second check needs a warning of its own and cannot pass on the one about
  // the missing file.
  warnings_.clear();
  Write("themes.json", "");
  EXPECT_TRUE(theme_file::LoadThemes(dir_.string()).empty());
  EXPECT_TRUE(Warned("themes.json"));
}

TEST_F(ThemeFolderTest, TheAuthoredThemesAllLoad) {
  std::vector<Theme> themes = theme_file::LoadThemes(engine::Assets::Path("themes"));
  EXPECT_TRUE(warnings_.empty()) << warnings_.front();
  ASSERT_GE(themes.size(), 5u);
  // Compares each theme with the first one only, which is enough to catch a file copied from it
  // without changing the colours.
  for (size_t i = 1; i < themes.size(); ++i)
    EXPECT_FALSE(Same(themes[i].themeColorSet.skyBoxTop, themes[0].themeColorSet.skyBoxTop)) << themes[i].name;
}

// --- the game's own themes

TEST(GameThemesTest, TheLaunchAndEachCompletedSeasonMoveOneThemeOn) {
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  persisted::AcceptTerm.Write(1);
  auto engine = std::make_unique<engine::Engine>();
  engine::AddHeadlessSystems(*engine);
  engine::Random::InitState(7);
  GameStartOptions options;
  // The tune switches the static DynamicThemeOn on during loading. Without it every change would
  // show the first theme and the rotation could not be seen.
  options.tunes = {"DynamicThemeOn=1", "BonusLevelOn=0"};
  LoadGameScene(engine->GetScene(), options, {});
  auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) engine->RunFrame();
  };
  // Enough for Start to pick its theme, and well before the loading wait ends and changes it
  // again.
  step(2);
  ThemeManager* themes = ThemeManager::Instance.Get();
  ASSERT_NE(themes, nullptr);
  ASSERT_GE(themes->themes.size(), 5u);
  ASSERT_TRUE(themes->skyBoxMaterial && themes->waterMaterial) << "bound to the race scene's sky and water";
  const int first = themes->themeIndex;  // r + 1
  // The counter is already one past the theme on screen, hence the minus 1. With five themes a
  // counter of 6 means theme 0. One sky and one water property stand for the whole theme.
  auto showing = [&](int counter) {
    const ThemeColorSet& t = themes->themes[static_cast<size_t>(counter - 1) % themes->themes.size()].themeColorSet;
    return Same(themes->skyBoxMaterial->GetColor("_SkyColor"), t.skyBoxTop) &&
           Same(themes->waterMaterial->GetColor("_DeepColor"), t.waterMain);
  };
  EXPECT_TRUE(showing(first));
  step(4 * 60);  // past the loading wait: the game's initialization changes the theme once
  EXPECT_EQ(themes->themeIndex, first + 1);
  EXPECT_TRUE(showing(first + 1));
  // Sets the action directly instead of playing a season. The frames after it let the game act on
  // it.
  GameManager::Instance->SetUserActionOnFinish(UserActionOnFinish::CompleteSeason);
  step(2);
  EXPECT_EQ(themes->themeIndex, first + 2);
  EXPECT_TRUE(showing(first + 2));
  engine->GetScene().Clear();
  // No fixture restores the flag here, so it is switched off by hand, or the tests that follow in
  // this process would start with it on.
  FirebaseController::DynamicThemeOn = false;
}

}  // namespace
