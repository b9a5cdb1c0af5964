// Pictures as content: a written PNG reads back with its rows the right way up, a broken file is
// named in the error, and every picture the race screens use is there.
#include "engine/ui/sprite_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/texture.h"

namespace {

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

}  // namespace

TEST(SpriteFileTest, APictureReadsBackWithItsTopRowOnTop) {
  // 2 x 2: top row red, green; bottom row blue, half-transparent white.
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  std::string path = TempPath("sprite_file_test.png");
  ASSERT_TRUE(engine::ui::WriteRgbaPng(path, 2, 2, rgba));
  std::string error;
  engine::ui::SpritePtr sprite = engine::ui::LoadSpriteFile(path, &error);
  ASSERT_NE(sprite, nullptr) << error;
  EXPECT_EQ(sprite->size, engine::Vec2(2, 2));
  EXPECT_EQ(sprite->name, "sprite_file_test.png");
  // Textures count rows from the bottom.
  EXPECT_EQ(sprite->texture->GetPixel(0, 1), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(sprite->texture->GetPixel(0, 0), engine::Color(0, 0, 1, 1));
  EXPECT_NEAR(sprite->texture->GetPixel(1, 0).a, 128 / 255.0f, 1e-6f);
  std::filesystem::remove(path);
}

TEST(SpriteFileTest, AMissingOrBrokenFileIsNamedInTheError) {
  std::string broken = TempPath("sprite_file_broken.png");
  std::ofstream(broken) << "not a picture";
  for (const std::string& path : {TempPath("sprite_file_missing.png"), broken}) {
    std::string error;
    EXPECT_EQ(engine::ui::LoadSpriteFile(path, &error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  std::filesystem::remove(broken);
  EXPECT_FALSE(engine::ui::WriteRgbaPng(TempPath("sprite_file_short.png"), 2, 2, {1, 2, 3}));
}

TEST(SpriteFileTest, TheRaceScreensPicturesAreContentAndBuiltInsComeFirst) {
  for (const char* name : {"countdown_3", "countdown_2", "countdown_1", "countdown_go", "face", "bar_part", "crown",
                           "skull", "triangle"}) {
    engine::ui::SpritePtr sprite = engine::ui::FindSprite(name);
    ASSERT_NE(sprite, nullptr) << name;
    EXPECT_GT(sprite->size.x, 8.0f) << name;
    EXPECT_EQ(engine::ui::FindSprite(name), sprite) << "read once and kept";
  }
  EXPECT_EQ(engine::ui::FindSprite("Rounded"), engine::ui::BuiltInSprite("Rounded"));
  EXPECT_EQ(engine::ui::FindSprite("no_such_picture"), nullptr);
}
