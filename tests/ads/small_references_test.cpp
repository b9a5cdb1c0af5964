// The cross-promotion button: its picture is downloaded within the byte and pixel limits (checked
// before decoding), a bad picture is dropped with a warning, and the button opens only allowed
// addresses.

#include "ads/small_references.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ads/ads_fixture.h"
#include "engine/render/image.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/image.h"
#include "support/local_http_server.h"

namespace {

/// A PNG of `w` x `h` pixels of one colour, as bytes.
std::string Png(int w, int h) {
  engine::Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetPixel(x, y, {0.2f, 0.6f, 0.9f, 1});
  std::string path = (std::filesystem::temp_directory_path() / "small_references_test.png").string();
  // The encoder writes to a path, so the bytes take a detour through a temporary file and are read
  // back in binary mode.
  EXPECT_TRUE(image.WritePng(path));
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class SmallReferencesTest : public adstest::AdsTest {
 protected:
  void SetUp() override {
    server_.Server().set_keep_alive_max_count(1);
    // The handler reads picture_ when the request comes in, not when it is registered, so a test
    // can choose the picture any time before it calls LoadImage.
    server_.Server().Get("/picture", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(picture_, "image/png");
    });
    ASSERT_TRUE(server_.Start());
  }
  SmallReferences& Place() {
    engine::GameObject& object = Create("promotion");
    auto& canvas = object.AddComponent<engine::ui::Canvas>();
    engine::ui::Element& button = canvas.Root().AddChild("button");
    // The grey tint and the hidden badge are the state before a picture. A successful load turns
    // the tint white and shows the badge; a dropped picture leaves the badge hidden.
    button.AddImage().SetColor({0.5f, 0.5f, 0.5f, 1});
    button.AddChild("badge").SetActive(false);
    PublisherConfig limits;
    // The limits are separate: 20000 bytes for the download and 65536 pixels for the picture. A 64
    // x 32 picture has 2048 pixels and passes, while 300 x 300 has 90000 and does not.
    limits.maxImageBytes = 20000;
    limits.maxImagePixels = 256 * 256;
    auto& refs = object.AddComponent<SmallReferences>(limits);
    refs.button = &button;
    refs.UrlApp = "https://play.google.com/store/apps/details?id=com.example.other";
    refs.ImageApp = server_.Url("/picture");
    Step();
    return refs;
  }
  std::string picture_;
  testsupport::LocalHttpServer server_;
};

TEST_F(SmallReferencesTest, APictureWithinTheLimitsShowsOnTheButton) {
  picture_ = Png(64, 32);
  SmallReferences& refs = Place();
  refs.LoadImage();
  StepWithNetwork(3);
  ASSERT_TRUE(refs.HasImage());
  engine::ui::Image* image = refs.button->GetImage();
  ASSERT_TRUE(image->GetSprite());
  // The sprite is as wide as the picture has pixels, which shows that the served picture arrived.
  EXPECT_EQ(image->GetSprite()->size.x, 64.0f);
  EXPECT_EQ(image->GetColor().r, 1.0f);
  EXPECT_TRUE(refs.button->Child(0).ActiveSelf());
  EXPECT_TRUE(warnings.empty());
}

// Each case breaks a different check, and the expected text tells which one refused it. All of
// them must leave the button without a sprite or badge.
TEST_F(SmallReferencesTest, ABadPictureIsDroppedWithAWarning) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  std::string tooManyPixels = Png(300, 300);  // small in bytes, over the pixel limit
  // Makes sure that the byte limit lets this picture through, so that only the pixel limit can
  // refuse it.
  ASSERT_LT(tooManyPixels.size(), 20000u);
  std::string truncated = Png(64, 64);
  // The first half keeps the PNG signature, so the file is recognised as a PNG and fails later, as
  // a broken picture.
  truncated.resize(truncated.size() / 2);
  const Case cases[] = {
      {"too many pixels", tooManyPixels, "pixels, more than"},
      {"too many bytes", std::string(30000, 'x'), "too large"},
      {"not a picture", "<html>promo</html>", "not a PNG"},
      {"truncated", truncated, "broken picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    Scene().Clear();
    Step();
    picture_ = c.bytes;
    SmallReferences& refs = Place();
    refs.LoadImage();
    StepWithNetwork(3);
    EXPECT_FALSE(refs.HasImage());
    EXPECT_FALSE(refs.button->GetImage()->GetSprite());
    EXPECT_FALSE(refs.button->Child(0).ActiveSelf());
    EXPECT_TRUE(Logged(warnings, c.why));
    EXPECT_TRUE(Logged(warnings, "dropped"));
  }
}

// The address is checked at each press: the store page opens, and after UrlApp changes to a file
// address the same button refuses with a warning.
TEST_F(SmallReferencesTest, TheButtonOpensOnlyAnAllowedAddress) {
  SmallReferences& refs = Place();
  refs.OpenApp();
  EXPECT_TRUE(Logged(infos, "Open address: https://play.google.com/store/apps/details?id=com.example.other"));
  refs.UrlApp = "file:///data/data/other";
  refs.OpenApp();
  EXPECT_TRUE(Logged(warnings, "Open address refused"));
}

}  // namespace
