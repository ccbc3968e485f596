/*
 * Checks how UTF-8 bytes become code points and how the font atlas lays text out as textured
 * quads. The layout tests share one atlas, loaded once before the first of them, and skip
 * themselves when the font could not be loaded. They mostly measure the box around the quads that
 * Layout returns, with some slack, rather than the place of single glyphs. Rectangles have their
 * origin at the bottom left, so y grows upwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Font.h"

namespace {

using engine::AtlasQuad;
using engine::FontAtlas;
using engine::Rect2D;
using engine::TextAlignment;

TEST(Utf8, DecodesCodePointsAndMarksBrokenBytes) {
  const struct {
    std::string text;
    std::vector<std::uint32_t> codepoints;
  } cases[] = {
      {"Ab", {'A', 'b'}},
      {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},  // "été"
      {"\xE2\x80\xA6", {0x2026}},                // an ellipsis
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3", {'?'}},        // cut short
      {"\x80x", {'?', 'x'}},  // a stray continuation byte
      {"\xC3(", {'?', '('}},  // a lead byte without its continuation
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> got;
    // The loop has no step of its own: NextCodepoint moves i on by reference. Even a broken byte
    // must advance it, or the loop would never end.
    for (size_t i = 0; i < c.text.size();) got.push_back(engine::NextCodepoint(c.text, i));
    EXPECT_EQ(got, c.codepoints) << c.text;
  }
}

class FontTest : public ::testing::Test {
 protected:
  // A failed load is kept in loaded_ instead of failing here, so that SetUp can skip the tests on
  // a machine without the font.
  static void SetUpTestSuite() {
    font_ = new FontAtlas();
    std::string error;
    loaded_ = font_->Load(engine::kDefaultFontPath, error);
  }
  static void TearDownTestSuite() { delete font_; }
  void SetUp() override {
    if (!loaded_) GTEST_SKIP() << "no font at " << engine::kDefaultFontPath << " (fonts-dejavu-core)";
  }
  // The bounds start inside out, so the first quad sets each of them. An empty list would give a
  // negative size, so callers need at least one quad.
  static Rect2D Around(const std::vector<AtlasQuad>& quads) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& q : quads) {
      x0 = std::min(x0, q.rect.x);
      y0 = std::min(y0, q.rect.y);
      x1 = std::max(x1, q.rect.x + q.rect.width);
      y1 = std::max(y1, q.rect.y + q.rect.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
  static FontAtlas* font_;
  static bool loaded_;
};

FontAtlas* FontTest::font_ = nullptr;
bool FontTest::loaded_ = false;

TEST_F(FontTest, OneQuadPerVisibleGlyph) {
  std::vector<AtlasQuad> quads;
  font_->Layout("Points: 1250", 24, {0, 0, 1000, 100}, TextAlignment::UpperLeft, quads);
  // Seven quads for "Points:" and four for "1250".
  EXPECT_EQ(quads.size(), 11u);  // the space draws nothing
  for (const auto& q : quads) {
    EXPECT_LT(q.uv0.x, q.uv1.x);
    EXPECT_LT(q.uv0.y, q.uv1.y);
  }
}

TEST_F(FontTest, LinesSitWhereTheAlignmentPutsThem) {
  const Rect2D box{100, 100, 400, 200};
  const struct {
    TextAlignment alignment;
    // A value of -1 leaves that axis unchecked, as with the x of UpperLeft, where the centre
    // depends on how wide the text comes out.
    float expectX;  // the centre of the text
    float expectY;
  } cases[] = {
      {TextAlignment::UpperLeft, -1, 290},
      {TextAlignment::MiddleCenter, 300, 200},
      {TextAlignment::LowerRight, -1, 110},
      {TextAlignment::UpperCenter, 300, -1},
  };
  for (const auto& c : cases) {
    std::vector<AtlasQuad> quads;
    font_->Layout("Wave 3", 32, box, c.alignment, quads);
    ASSERT_FALSE(quads.empty());
    const Rect2D r = Around(quads);
    EXPECT_GE(r.x, box.x - 1);
    EXPECT_LE(r.x + r.width, box.x + box.width + 1);
    EXPECT_GE(r.y, box.y - 1);
    EXPECT_LE(r.y + r.height, box.y + box.height + 1);
    if (c.expectX >= 0) {
      EXPECT_NEAR(r.Center().x, c.expectX, 4) << static_cast<int>(c.alignment);
    }
    if (c.expectY >= 0) {
      // The box reaches from y 100 to 300, so 290 lies just under its top edge. The tolerance is
      // wider than for x and accepts 276 to 304 there.
      EXPECT_NEAR(r.Center().y, c.expectY, 14) << static_cast<int>(c.alignment);
    }
  }
  // For left and right alignment the edge that touches the box is compared, since it does not
  // depend on the width of the text.
  std::vector<AtlasQuad> left, right;
  font_->Layout("Wave 3", 32, box, TextAlignment::MiddleLeft, left);
  font_->Layout("Wave 3", 32, box, TextAlignment::MiddleRight, right);
  EXPECT_NEAR(Around(left).x, box.x, 4);
  EXPECT_NEAR(Around(right).x + Around(right).width, box.x + box.width, 4);
}

TEST_F(FontTest, LongTextWrapsBetweenWordsAndNewlinesBreak) {
  std::vector<AtlasQuad> one, wrapped, broken;
  const std::string text = "Tap the box to unlock the next gun";
  font_->Layout(text, 20, {0, 0, 2000, 400}, TextAlignment::UpperLeft, one);
  font_->Layout(text, 20, {0, 0, 120, 400}, TextAlignment::UpperLeft, wrapped);
  font_->Layout("Tap\nthe box", 20, {0, 0, 2000, 400}, TextAlignment::UpperLeft, broken);
  // Equal counts show that wrapping neither loses nor repeats a visible glyph; the spaces have no
  // quads in either layout.
  EXPECT_EQ(one.size(), wrapped.size());
  EXPECT_GT(Around(wrapped).height, 3 * Around(one).height);
  EXPECT_LE(Around(wrapped).width, 125);
  EXPECT_GT(Around(broken).height, 1.8f * Around(one).height);
  // Width grows in proportion to the size, so doubling 20 to 40 doubles the width.
  EXPECT_NEAR(font_->LineWidth("gun", 40), 2 * font_->LineWidth("gun", 20), 0.01f);
}

TEST_F(FontTest, SizesScaleTheGlyphs) {
  std::vector<AtlasQuad> small, large;
  font_->Layout("H", 12, {0, 0, 500, 500}, TextAlignment::LowerLeft, small);
  font_->Layout("H", 48, {0, 0, 500, 500}, TextAlignment::LowerLeft, large);
  ASSERT_EQ(small.size(), 1u);
  ASSERT_EQ(large.size(), 1u);
  EXPECT_NEAR(large[0].rect.height / small[0].rect.height, 4, 0.3f);
}

// Uses no fixture, so it runs even where the default font is missing. After a failed Load, Layout
// must still be callable and add no quads.
TEST(FontFile, AMissingFileIsAClearError) {
  FontAtlas font;
  std::string error;
  EXPECT_FALSE(font.Load("/nonexistent/Font.ttf", error));
  EXPECT_NE(error.find("/nonexistent/Font.ttf"), std::string::npos);
  std::vector<AtlasQuad> quads;
  font.Layout("text", 20, {0, 0, 100, 100}, TextAlignment::UpperLeft, quads);
  EXPECT_TRUE(quads.empty());
}

}  // namespace
