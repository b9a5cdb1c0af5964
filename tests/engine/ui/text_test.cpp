// UTF-8, measuring, wrapping and alignment with the real fonts, and the one-line input field.
#include <gtest/gtest.h>

#include "engine/input/key_code.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "ui_fixture.h"

using engine::ui::Font;
using engine::ui::TextAnchor;

// Exercises the path text takes from bytes to screen: a string is decoded into code points, each
// looked up as a glyph, the glyphs measured with their kerning, then broken into lines and placed
// in a box. The layout tests compare line widths with MeasureWidth or check where the glyph boxes
// land, with y growing upwards. The input field tests drive the same kind of text through scripted
// frames: a tap gives focus, typed text and keys edit, and Return or a tap elsewhere ends the
// editing and reports the result.
TEST(Utf8Test, DecodesTheNicknameCharactersAndReplacesBrokenBytes) {
  struct Case {
    const char* what;
    // Literals in the table are split where a hex digit follows an escape, as in "\x80" "a";
    // joined, the escape would swallow the a as another digit.
    std::string text;
    // 0xFFFD marks a broken sequence: the two bytes left of a cut-short one give a single mark,
    // while an ASCII byte after a lone lead byte is kept as its own character.
    std::vector<uint32_t> codepoints;
  } cases[] = {
      {"ascii", "Ab", {'A', 'b'}},
      {"e with diaeresis", "Zo\xC3\xAB", {'Z', 'o', 0xEB}},
      {"right single quotation mark", "\xE2\x80\x99", {0x2019}},
      {"ellipsis", "\xE2\x80\xA6", {0x2026}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"a stray continuation byte", "\x80" "a", {0xFFFD, 'a'}},
      {"cut short at the end", "a\xE2\x80", {'a', 0xFFFD}},
      {"a lead byte followed by ascii", "\xC3" "a", {0xFFFD, 'a'}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    // NextCodepoint moves i forward itself, so it must consume at least one byte even on broken
    // input, or this loop would never end.
    for (size_t i = 0; i < c.text.size();) got.push_back(engine::ui::NextCodepoint(c.text, i));
    EXPECT_EQ(got, c.codepoints) << c.what;
  }
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = Font::Title();
    // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
    // font_ without checking it.
    ASSERT_NE(font_, nullptr) << "no font installed (scripts/bootstrap installs them)";
  }
  std::shared_ptr<Font> font_;
};

TEST_F(TextTest, TheTitleFontIsComfortaaWithDejaVuBehindIt) {
  ASSERT_GE(font_->Files().size(), 2u);
  EXPECT_NE(font_->Files()[0].find("Comfortaa"), std::string::npos);
  EXPECT_NE(font_->Files().back().find("DejaVu"), std::string::npos);
  // Every character of the nickname table is drawn by some face (none falls to the missing box).
  for (uint32_t cp : {uint32_t{'a'}, uint32_t{0xEB}, uint32_t{0x2019}, uint32_t{0x2026}})
    EXPECT_GE(font_->GetGlyph(cp).face, 0) << std::hex << cp;
  // A negative face means that no face has the character; GetGlyph still returns a glyph for it.
  EXPECT_LT(font_->GetGlyph(0x4E2D).face, 0);  // a CJK character neither face has
}

TEST_F(TextTest, MeasuresAsTheSumOfAdvancesScaledByTheSize) {
  const std::string name = "Zo\xC3\xAB\xE2\x80\x99s\xE2\x80\xA6";
  float base = 0;
  size_t i = 0;
  // Points at the glyph from the previous turn, so what GetGlyph returns must stay valid while
  // later characters are looked up.
  const engine::ui::Glyph* prev = nullptr;
  while (i < name.size()) {
    const engine::ui::Glyph& g = font_->GetGlyph(engine::ui::NextCodepoint(name, i));
    if (prev) base += font_->Kerning(*prev, g);
    base += g.advance;
    prev = &g;
  }
  // Advances and kerning are in units of kBasePixels, so the sum is scaled once, by 32 /
  // kBasePixels.
  EXPECT_NEAR(engine::ui::MeasureWidth(*font_, name, 32), base * 32 / Font::kBasePixels, 1e-3);
  EXPECT_NEAR(engine::ui::MeasureWidth(*font_, name, 64), 2 * engine::ui::MeasureWidth(*font_, name, 32), 1e-3);
  // With a zero sum the comparisons above would hold for a font that measures nothing.
  EXPECT_GT(base, 0);
}

TEST_F(TextTest, ALongNicknameWrapsAtSpacesWithinTheBox) {
  const std::string nick = "Ana\xC3\xAB\x6C\xE2\x80\x99s Very Long Nickname\xE2\x80\xA6 Again";
  engine::ui::TextStyle style;
  style.fontSize = 40;
  style.alignment = TextAnchor::UpperLeft;
  engine::ui::TextLayout layout;
  // One unit of slack keeps rounding from pushing "Very" to the next line; the check on the first
  // line takes it off again, which also shows that the space at the break adds no width.
  const float width = engine::ui::MeasureWidth(*font_, "Ana\xC3\xAB\x6C\xE2\x80\x99s Very", 40) + 1;
  engine::ui::LayoutText(*font_, nick, style, {width, 400}, layout);
  ASSERT_GE(layout.lines.size(), 3u);
  EXPECT_NEAR(layout.lines[0].width, width - 1, 1e-3);  // the first line breaks after "Very"
  for (const auto& line : layout.lines) EXPECT_LE(line.width, width);
  for (const auto& g : layout.glyphs) {
    EXPECT_GE(g.box.x, -4);  // side bearings may reach a little past the pen
    EXPECT_LE(g.box.y + g.box.height, 400.5f);
  }
  // Without wrapping it is one line as wide as the whole text.
  style.wrap = false;
  // The same layout object is passed again, so LayoutText has to replace the earlier lines rather
  // than add to them.
  engine::ui::LayoutText(*font_, nick, style, {width, 400}, layout);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_NEAR(layout.lines[0].width, engine::ui::MeasureWidth(*font_, nick, 40), 1e-2);
}

TEST_F(TextTest, AWordLongerThanTheLineBreaksBetweenCharactersAndLineBreaksAreKept) {
  engine::ui::TextStyle style;
  style.fontSize = 40;
  engine::ui::TextLayout layout;
  // There is no space to break at, so the word itself must be split to stay within 100.
  engine::ui::LayoutText(*font_, "WWWWWWWWWWWW", style, {100, 400}, layout);
  EXPECT_GT(layout.lines.size(), 2u);
  for (const auto& line : layout.lines) EXPECT_LE(line.width, 100.01f);
  engine::ui::LayoutText(*font_, "one\ntwo\n\nfour", style, {1000, 400}, layout);
  EXPECT_EQ(layout.lines.size(), 4u);
  // Lines count from zero: "one", "two", the empty line, "four". The empty one keeps its place but
  // holds no glyphs.
  EXPECT_EQ(layout.lines[2].glyphCount, 0u);
}

TEST_F(TextTest, AlignmentPlacesTheBlockInTheBox) {
  engine::ui::TextStyle style;
  style.fontSize = 50;
  engine::ui::TextLayout layout;
  const engine::Vec2 box{800, 300};
  // Both helpers capture layout by reference and so measure whichever text was laid out last.
  auto inkRight = [&] {
    float r = 0;
    for (const auto& g : layout.glyphs) r = std::max(r, g.box.XMax());
    return r;
  };
  auto inkTop = [&] {
    float t = 0;
    for (const auto& g : layout.glyphs) t = std::max(t, g.box.YMax());
    return t;
  };
  style.alignment = TextAnchor::UpperRight;
  engine::ui::LayoutText(*font_, "Gold 1234", style, box, layout);
  // The tolerances leave room for the gap between a glyph's ink and the edge of its advance or
  // line.
  EXPECT_NEAR(inkRight(), box.x, 6);
  EXPECT_NEAR(inkTop(), box.y, 15);
  style.alignment = TextAnchor::LowerLeft;
  engine::ui::LayoutText(*font_, "Gold 1234", style, box, layout);
  EXPECT_LT(inkTop(), 70);
  style.alignment = TextAnchor::MiddleCenter;
  engine::ui::LayoutText(*font_, "Gold 1234", style, box, layout);
  // On a single line the first glyph is the leftmost, so this is the middle of the ink, expected
  // near 400.
  EXPECT_NEAR((layout.glyphs.front().box.x + inkRight()) / 2, box.x / 2, 6);
}

class InputFieldTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    // Covers x 100 to 700 and y 100 to 200, so a tap at (200, 150) lands inside and one at (900,
    // 1500) outside.
    engine::ui::Element& e = Box(Root(), "field", {100, 100, 600, 100});
    e.AddImage();
    field_ = &e.Add<engine::ui::InputField>();
    text_ = &e.AddChild("text").AddText();
    placeholder_ = &e.AddChild("placeholder").AddText();
    placeholder_->SetText("Your name");
    field_->SetTextComponent(text_);
    field_->SetPlaceholder(placeholder_);
    field_->onEndEdit.AddListener([this](const std::string& t) { ended_.push_back(t); });
  }
  engine::ui::InputField* field_ = nullptr;
  engine::ui::Text* text_ = nullptr;
  engine::ui::Text* placeholder_ = nullptr;
  // One entry for each end of editing, so comparing the whole vector checks the text and that it
  // was reported once.
  std::vector<std::string> ended_;
};

TEST_F(InputFieldTest, TypingEditsTheFocusedFieldAndReturnEndsTheEditing) {
  field_->SetText("Old");
  script_->Type(uitest::At::Frame(1), "ignored");  // before focus: not for the field
  Step(1);
  EXPECT_FALSE(input_->TextInputActive());
  TapAt({200, 150});
  EXPECT_TRUE(field_->IsFocused());
  EXPECT_TRUE(input_->TextInputActive());
  // Read after TapAt, which itself runs two frames; the events at f + 1 to f + 4 are then played
  // by Step(4).
  uint64_t f = engine::Time::FrameCount();
  script_->Type(uitest::At::Frame(f + 1), "Zo\xC3\xAB");
  script_->KeyDown(uitest::At::Frame(f + 2), engine::KeyCode::Backspace);  // takes the whole two-byte ë
  script_->Type(uitest::At::Frame(f + 3), "\xE2\x80\xA6\n");  // the line break is dropped
  script_->KeyDown(uitest::At::Frame(f + 4), engine::KeyCode::Return);
  Step(4);
  EXPECT_EQ(field_->GetText(), "OldZo\xE2\x80\xA6");
  EXPECT_FALSE(field_->IsFocused());
  EXPECT_FALSE(input_->TextInputActive());
  EXPECT_EQ(ended_, std::vector<std::string>{"OldZo\xE2\x80\xA6"});
  EXPECT_EQ(text_->GetText(), field_->GetText());  // no caret once editing ended
}

TEST_F(InputFieldTest, AnEmptiedFieldShowsThePlaceholderAndAPressElsewhereEndsTheEditing) {
  field_->SetText("ab");
  EXPECT_FALSE(placeholder_->Owner().ActiveSelf());
  TapAt({200, 150});
  // The text goes from "ab" to "a" at f + 1 and to empty at f + 3, with the key released in
  // between.
  uint64_t f = engine::Time::FrameCount();
  script_->KeyDown(uitest::At::Frame(f + 1), engine::KeyCode::Backspace);
  script_->KeyUp(uitest::At::Frame(f + 2), engine::KeyCode::Backspace);
  script_->KeyDown(uitest::At::Frame(f + 3), engine::KeyCode::Backspace);
  script_->KeyDown(uitest::At::Frame(f + 4), engine::KeyCode::Backspace);  // nothing left to remove
  Step(4);
  EXPECT_EQ(field_->GetText(), "");
  TapAt({900, 1500});
  // Ending with an empty text is still reported, as an empty string.
  EXPECT_EQ(ended_, std::vector<std::string>{""});
  EXPECT_TRUE(placeholder_->Owner().ActiveSelf());
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCharactersNotBytes) {
  field_->SetCharacterLimit(3);
  TapAt({200, 150});
  // Four two-byte characters arrive at once; the first three are kept, six bytes in all, and only
  // the excess is dropped.
  script_->Type(uitest::At::Frame(engine::Time::FrameCount() + 1), "\xC3\xAB\xC3\xAB\xC3\xAB\xC3\xAB");
  Step(1);
  EXPECT_EQ(field_->GetText(), "\xC3\xAB\xC3\xAB\xC3\xAB");
}
