// Sprites in the interface atlas: where their masks go, what a full atlas says, and how the
// draw list lays an image with a sprite out (whole, filled, nine-sliced, or the old fallback).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace {

using engine::AtlasSprite;
using engine::FontAtlas;
using engine::VectorSprite;

// The sprite has no shapes: these tests pass a ready mask to AddSprite, so only the name, size and
// border matter.
VectorSprite Sprite(std::string name, int resolution, float aspect = 1) {
  VectorSprite s;
  s.name = std::move(name);
  // Read from s.name, because the parameter was moved from on the line before.
  s.file = s.name + ".json";
  s.resolution = resolution;
  s.aspect = aspect;
  return s;
}

// A mask whose every pixel says where it is, so a misplaced copy shows.
std::vector<std::uint8_t> Pattern(const VectorSprite& s, int seed) {
  std::vector<std::uint8_t> mask(static_cast<size_t>(s.PixelWidth() * s.PixelHeight()));
  // Values run from 1 to 254, never 0 or 255, so a blank or solid area cannot match. For a mask
  // 128 pixels wide, one row down shifts the value by 128 * 7 % 254 = 134, so a copy that is off
  // by a row shows as well.
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(1 + (i * 7 + seed * 31) % 254);
  return mask;
}

// Edges that only touch do not overlap: a sprite at x 0 of width 128 and another at x 128 are
// apart, since 128 < 128 is false.
bool Overlap(const AtlasSprite& a, const AtlasSprite& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(SpriteAtlas, MasksGoBesideTheFontAndApartFromEachOther) {
  FontAtlas atlas;
  std::string error;
  // The result is kept rather than asserted: without the font the text lays out to nothing, and
  // the rest of the test still holds.
  const bool font = atlas.Load(engine::kDefaultFontPath, error);
  std::vector<engine::AtlasQuad> before, after;
  atlas.Layout("Wave 3", 32, {0, 0, 500, 100}, engine::TextAlignment::UpperLeft, before);
  const std::vector<std::uint8_t> fontPixels = atlas.Pixels();
  const int fontWidth = atlas.Width();
  // Kept in pixels, not as uv, because a uv changes meaning when the atlas grows while the pixel
  // must stay put.
  const engine::Vec2 white = atlas.WhiteUv() * engine::Vec2(atlas.Width(), atlas.Height());

  std::vector<VectorSprite> sprites;
  for (int i = 0; i < 24; ++i)
    sprites.push_back(Sprite("s/" + std::to_string(100 + i), i % 3 == 0 ? 256 : 128));
  // An aspect that is not whole gives a width that is no power of two.
  sprites.push_back(Sprite("s/wide", 128, 2.2f));
  sprites.push_back(Sprite("s/widest", 500, 2));  // 1000 x 500: the atlas grows down for it
  for (size_t i = 0; i < sprites.size(); ++i)
    ASSERT_TRUE(atlas.AddSprite(sprites[i], Pattern(sprites[i], static_cast<int>(i)), error)) << error;
  EXPECT_EQ(atlas.SpriteCount(), sprites.size());
  // The sprites are enough to push the atlas to its limit in both directions, so the uv checks
  // below run on an atlas that has grown since the font was loaded.
  EXPECT_EQ(atlas.Width(), engine::kMaxAtlasSize);
  EXPECT_EQ(atlas.Height(), engine::kMaxAtlasSize);

  // The pointers are kept only while nothing more is added to the atlas.
  std::vector<const AtlasSprite*> placed;
  for (size_t i = 0; i < sprites.size(); ++i) {
    const AtlasSprite* a = atlas.FindSprite(sprites[i].name);
    ASSERT_NE(a, nullptr) << sprites[i].name;
    EXPECT_EQ(a->width, sprites[i].PixelWidth());
    EXPECT_EQ(a->height, sprites[i].PixelHeight());
    EXPECT_GE(a->x, 0);
    EXPECT_GE(a->y, 0);
    EXPECT_LE(a->x + a->width, atlas.Width());
    EXPECT_LE(a->y + a->height, atlas.Height());
    // The font's block takes the top left 1024 x 1024 pixels; a sprite may start to the right of
    // it or below it, but not inside.
    EXPECT_FALSE(a->x < 1024 && a->y < 1024) << sprites[i].name << " lies on the font";
    // The uv is checked against the final size, so a sprite placed before the atlas last grew must
    // have been rescaled with it.
    EXPECT_FLOAT_EQ(a->uv0.x, static_cast<float>(a->x) / static_cast<float>(atlas.Width()));
    EXPECT_FLOAT_EQ(a->uv1.y, static_cast<float>(a->y + a->height) / static_cast<float>(atlas.Height()));
    // The mask is where the sprite says, row by row.
    const std::vector<std::uint8_t> mask = Pattern(sprites[i], static_cast<int>(i));
    // Compares every 17th row of the mask with the same run of pixels in the atlas, whose rows are
    // atlas.Width() apart.
    for (int row = 0; row < a->height; row += 17)
      ASSERT_TRUE(std::equal(mask.begin() + row * a->width, mask.begin() + (row + 1) * a->width,
                             atlas.Pixels().begin() + (a->y + row) * atlas.Width() + a->x))
          << sprites[i].name << " row " << row;
    // Comparing with the sprites placed so far covers each pair once.
    for (const AtlasSprite* other : placed)
      EXPECT_FALSE(Overlap(*a, *other)) << a->name << " on " << other->name;
    placed.push_back(a);
  }
  EXPECT_EQ(atlas.FindSprite("s/none"), nullptr);
  EXPECT_EQ(atlas.FindSprite(""), nullptr);

  // The font's block is as it was, and texts and the white block still find their pixels.
  for (int y = 0; y < 1024; y += 5)
    ASSERT_TRUE(std::equal(fontPixels.begin() + y * fontWidth, fontPixels.begin() + (y + 1) * fontWidth,
                           atlas.Pixels().begin() + y * atlas.Width()))
        << "row " << y;
  // Multiplying by the new size must give back the same pixel as before the sprites went in.
  EXPECT_EQ(atlas.WhiteUv() * engine::Vec2(atlas.Width(), atlas.Height()), white);
  atlas.Layout("Wave 3", 32, {0, 0, 500, 100}, engine::TextAlignment::UpperLeft, after);
  ASSERT_EQ(after.size(), before.size());
  // The text has quads exactly when the font was loaded.
  EXPECT_EQ(font, !after.empty());
  for (size_t i = 0; i < after.size(); ++i) {
    // Each uv is turned back into pixels with the width of its own time: fontWidth before, the
    // grown width after.
    EXPECT_FLOAT_EQ(after[i].uv0.x * static_cast<float>(atlas.Width()),
                    before[i].uv0.x * static_cast<float>(fontWidth));
    EXPECT_EQ(after[i].rect, before[i].rect);
  }
}

TEST(SpriteAtlas, AFullAtlasRefusesTheSpriteThatDoesNotFitAndKeepsTheRest) {
  engine::SpriteLibrary library;
  std::string error;
  const std::string big =
      R"({"resolution": 512, "shapes": [{"kind": "circle", "center": [0.5, 0.5], "radius": 0.5}]})";
  // 516-pixel cells: two fit beside the font's block, one above the other, and three in a row below it.
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(library.AddFromText("big/" + std::to_string(10 + i), big, "big.json", error)) << error;
  FontAtlas atlas;
  // The capture must exist before AddSprites, whose refusals are counted from the log.
  engine::LogCapture log;
  const int placed = atlas.AddSprites(library);
  EXPECT_EQ(placed, 5);
  // One error line for each sprite left out: 20 - 5 = 15.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "has no room left"), 20 - placed);
  EXPECT_TRUE(log.Contains("big/29 is drawn without its file"));
  // Sprites are placed from the first name on, so big/10 is in and the last, big/29, is not.
  EXPECT_NE(atlas.FindSprite("big/10"), nullptr);
  EXPECT_EQ(atlas.FindSprite("big/29"), nullptr);
  EXPECT_LE(atlas.Height(), engine::kMaxAtlasSize);

  // A name that is taken.
  const VectorSprite again = Sprite("big/10", 16);
  // The mask has the right size for a 16 pixel sprite, and the message must speak of the taken
  // name, not of room.
  EXPECT_FALSE(atlas.AddSprite(again, std::vector<std::uint8_t>(16 * 16, 255), error));
  EXPECT_NE(error.find("already"), std::string::npos) << error;
}

// One canvas of fixed scale 2 and a 400 x 100 image on it.
class SpriteImages : public ::testing::Test {
 protected:
  // The checks here are EXPECT, since the ASSERT macros return from the function and cannot be
  // used in a constructor.
  SpriteImages() {
    engine::SceneObject* root = engine.CreateObject("Canvas");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->scaleMode = engine::CanvasScaleMode::Fixed;
    canvas->scaleFactor = 2;
    engine::SceneObject* o = engine.CreateObject("Image", root);
    rect = o->AddComponent<engine::UiRect>();
    // Anchors and pivot at the origin put the rectangle's bottom left corner at (0, 0), so the
    // expected positions are plain sizes in pixels.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->sizeDelta = {200, 50};  // 400 x 100 pixels
    image = o->AddComponent<engine::Image>();

    // 64 pixels high with an aspect of 2 makes the 128 x 64 mask passed below. It has no border,
    // so it is drawn as one piece.
    VectorSprite whole = Sprite("ui/icon", 64, 2);
    VectorSprite panel = Sprite("ui/panel", 64);
    // A quarter of the mask on each side, 16 of its 64 pixels, is the border, drawn 20 units wide
    // on the canvas.
    panel.borderInset = 0.25f;
    panel.borderSize = 20;  // 40 pixels at scale 2
    std::string error;
    EXPECT_TRUE(atlas.AddSprite(whole, std::vector<std::uint8_t>(128 * 64, 255), error)) << error;
    EXPECT_TRUE(atlas.AddSprite(panel, std::vector<std::uint8_t>(64 * 64, 255), error)) << error;
  }
  // Replaces the list's earlier content, so a test can change the image and gather again.
  void Gather() { list.Gather(engine, nullptr, 0, &atlas); }
  // The quads drawn, as their corners: bottom left and top right of position and uv.
  struct Quad {
    engine::Vec2 p0, p1, uvTopLeft, uvBottomRight;
  };
  std::vector<Quad> Quads() const {
    std::vector<Quad> out;
    const auto& v = list.Ui();
    // Each quad is six vertices, two triangles. Vertex 0 is the bottom left, 1 the bottom right, 2
    // the top right and 5 the top left. Writing the bound as i + 5 keeps an incomplete group from
    // being read and works for an empty list.
    for (size_t i = 0; i + 5 < v.size(); i += 6)
      out.push_back({v[i].position, v[i + 2].position, v[i + 5].uv, v[i + 1].uv});
    return out;
  }

  engine::Engine engine;
  FontAtlas atlas;
  engine::UiRect* rect = nullptr;
  engine::Image* image = nullptr;
  engine::DrawList list;
};

TEST_F(SpriteImages, AnImageDrawsItsSpritesMaskOverItsRectangle) {
  image->sprite = "ui/icon";
  Gather();
  const AtlasSprite& icon = *atlas.FindSprite("ui/icon");
  const auto quads = Quads();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].p0, engine::Vec2(0, 0));
  EXPECT_EQ(quads[0].p1, engine::Vec2(400, 100));
  // Positions grow upwards while the atlas's rows grow downwards, so uv0 belongs to the top left
  // corner and uv1 to the bottom right.
  EXPECT_EQ(quads[0].uvTopLeft, icon.uv0);
  EXPECT_EQ(quads[0].uvBottomRight, icon.uv1);
}

TEST_F(SpriteImages, AFilledImageUncoversItsMaskRatherThanSqueezingIt) {
  image->sprite = "ui/icon";
  image->type = engine::ImageType::Filled;
  image->fillAmount = 0.25f;
  image->fillOrigin = 1;  // from the right
  Gather();
  const AtlasSprite& icon = *atlas.FindSprite("ui/icon");
  const auto quads = Quads();
  ASSERT_EQ(quads.size(), 1u);
  // A quarter of 400 pixels is 100, and filling from the right leaves x 300 to 400. The uv starts
  // at 0.75 of the mask to match.
  EXPECT_FLOAT_EQ(quads[0].p0.x, 300);
  EXPECT_FLOAT_EQ(quads[0].p1.x, 400);
  EXPECT_FLOAT_EQ(quads[0].uvTopLeft.x, icon.uv0.x + 0.75f * (icon.uv1.x - icon.uv0.x));
  EXPECT_FLOAT_EQ(quads[0].uvBottomRight.x, icon.uv1.x);
  EXPECT_FLOAT_EQ(quads[0].uvTopLeft.y, icon.uv0.y);

  image->fillAmount = 0;
  Gather();
  // An empty fill gives no quad at all, not one of zero width.
  EXPECT_TRUE(list.Ui().empty());
}

TEST_F(SpriteImages, ANineSlicedSpriteKeepsItsCornersInPixels) {
  image->sprite = "ui/panel";
  Gather();
  const AtlasSprite& panel = *atlas.FindSprite("ui/panel");
  const auto quads = Quads();
  // The image's type is left at its default: the sprite's own border is what splits it. The quads
  // run from the bottom row up and from left to right, so 0 is the bottom left, 4 the middle and 8
  // the top right.
  ASSERT_EQ(quads.size(), 9u);
  const float du = 0.25f * (panel.uv1.x - panel.uv0.x), dv = 0.25f * (panel.uv1.y - panel.uv0.y);
  // Bottom left corner: 40 x 40 pixels from the mask's bottom left quarter-inset.
  EXPECT_EQ(quads[0].p0, engine::Vec2(0, 0));
  EXPECT_EQ(quads[0].p1, engine::Vec2(40, 40));
  EXPECT_FLOAT_EQ(quads[0].uvTopLeft.x, panel.uv0.x);
  EXPECT_FLOAT_EQ(quads[0].uvTopLeft.y, panel.uv1.y - dv);
  EXPECT_FLOAT_EQ(quads[0].uvBottomRight.y, panel.uv1.y);
  // The middle stretches over the rest, from the mask's middle.
  EXPECT_EQ(quads[4].p0, engine::Vec2(40, 40));
  // 400 - 40 = 360 and 100 - 40 = 60.
  EXPECT_EQ(quads[4].p1, engine::Vec2(360, 60));
  EXPECT_FLOAT_EQ(quads[4].uvTopLeft.x, panel.uv0.x + du);
  EXPECT_FLOAT_EQ(quads[4].uvBottomRight.x, panel.uv1.x - du);
  // Top right corner.
  EXPECT_EQ(quads[8].p0, engine::Vec2(360, 60));
  EXPECT_EQ(quads[8].p1, engine::Vec2(400, 100));
  EXPECT_FLOAT_EQ(quads[8].uvTopLeft.y, panel.uv0.y);

  // Smaller than two corners (60 x 40 pixels): the corners shrink to half the height, the
  // middle row is left out and nothing turns inside out.
  rect->sizeDelta = {30, 20};
  Gather();
  const auto small = Quads();
  // Two corners of 40 do not fit in a height of 40, so each becomes 20. The rows then meet and the
  // middle one has no height, which leaves 3 columns by 2 rows.
  ASSERT_EQ(small.size(), 6u);
  EXPECT_EQ(small[0].p1, engine::Vec2(20, 20));
  for (const Quad& q : small) {
    EXPECT_LT(q.p0.x, q.p1.x);
    EXPECT_LT(q.p0.y, q.p1.y);
    EXPECT_GE(q.p0.x, 0);
    EXPECT_LE(q.p1.x, 60);
    EXPECT_LE(q.p1.y, 40);
  }
}

TEST_F(SpriteImages, ANameWithNoSpriteKeepsTheOldFallback) {
  const struct {
    const char* sprite;
    bool disc;
  } cases[] = {{"ui/joystick_knob", true}, {"Round Button", true}, {"ui/unknown", false}, {"", false}};
  // Can be read once for all cases, because no sprite is added after this and the atlas keeps its
  // size.
  const engine::AtlasQuad disc = atlas.DiscUv();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sprite);
    image->sprite = c.sprite;
    Gather();
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    if (c.disc) {
      EXPECT_EQ(quads[0].uvTopLeft, disc.uv0);
      EXPECT_EQ(quads[0].uvBottomRight, disc.uv1);
    } else {
      // Both corners share one uv point in the white block, so the rectangle comes out solid.
      EXPECT_EQ(quads[0].uvTopLeft, atlas.WhiteUv());
      EXPECT_EQ(quads[0].uvBottomRight, atlas.WhiteUv());
    }
  }
}

}  // namespace
