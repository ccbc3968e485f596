// The sprite rasteriser: known shapes cover what they should, holes are empty, strokes and
// rings have their width, edges are partial, shapes stay inside their sweep and their box.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Sprites.h"

namespace {

using engine::SpriteShape;
using engine::SpriteShapeKind;
using engine::Vec2;
using engine::VectorSprite;

// A mask of one sprite, with its coverage read as 0..1 and y up from the bottom as in the box.
struct Mask {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  float At(int x, int yUp) const {
    return pixels[static_cast<size_t>((height - 1 - yUp) * width + x)] / 255.0f;
  }
  // The pixel whose centre is nearest a point of the box.
  float AtBox(Vec2 p, float aspect = 1) const {
    return At(static_cast<int>(p.x / aspect * static_cast<float>(width)),
              static_cast<int>(p.y * static_cast<float>(height)));
  }
  float Sum() const {
    float s = 0;
    for (std::uint8_t v : pixels) s += v / 255.0f;
    return s;
  }
  int Partial() const {
    int n = 0;
    for (std::uint8_t v : pixels) n += v > 0 && v < 255 ? 1 : 0;
    return n;
  }
};

Mask Draw(std::vector<SpriteShape> shapes, int size = 64, float aspect = 1) {
  VectorSprite sprite;
  sprite.aspect = aspect;
  sprite.resolution = size;
  sprite.shapes = std::move(shapes);
  Mask m;
  m.width = sprite.PixelWidth();
  m.height = sprite.PixelHeight();
  engine::RasteriseSprite(sprite, m.width, m.height, m.pixels);
  EXPECT_EQ(m.pixels.size(), static_cast<size_t>(m.width * m.height));
  return m;
}

SpriteShape Polygon(std::vector<Vec2> points) {
  SpriteShape s;
  s.kind = SpriteShapeKind::Polygon;
  s.points = std::move(points);
  return s;
}
SpriteShape Square(float lo, float hi) {
  return Polygon({{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}});
}
SpriteShape Circle(Vec2 center, float radius) {
  SpriteShape s;
  s.kind = SpriteShapeKind::Circle;
  s.center = center;
  s.radius = radius;
  return s;
}
SpriteShape Hole(SpriteShape s, float alpha = 1) {
  s.hole = true;
  s.alpha = alpha;
  return s;
}

TEST(SpriteRaster, AFilledSquareCoversItsArea) {
  // Edges on pixel boundaries: exactly the pixels inside, fully.
  const Mask aligned = Draw({Square(0.25f, 0.75f)}, 64);
  EXPECT_FLOAT_EQ(aligned.Sum(), 32 * 32);
  EXPECT_EQ(aligned.Partial(), 0);
  EXPECT_FLOAT_EQ(aligned.At(16, 16), 1);
  EXPECT_FLOAT_EQ(aligned.At(15, 16), 0);
  EXPECT_FLOAT_EQ(aligned.At(47, 47), 1);
  EXPECT_FLOAT_EQ(aligned.At(48, 47), 0);

  // Edges between pixel centres: the covered area is still the square's, its edge pixels partial.
  const Mask unaligned = Draw({Square(0.2f, 0.7f)}, 50 + 3);
  const float side = 0.5f * 53;
  EXPECT_NEAR(unaligned.Sum(), side * side, side * 0.05f);
  EXPECT_GT(unaligned.Partial(), 4 * 20);
  // Either winding fills.
  const Mask clockwise =
      Draw({Polygon({{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}})}, 64);
  EXPECT_EQ(clockwise.pixels, aligned.pixels);
}

TEST(SpriteRaster, AConcavePolygonLeavesItsNotchEmpty) {
  // An L: the top right quarter is outside.
  const Mask l =
      Draw({Polygon({{0.1f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.9f}, {0.1f, 0.9f}})});
  EXPECT_FLOAT_EQ(l.AtBox({0.3f, 0.3f}), 1);
  EXPECT_FLOAT_EQ(l.AtBox({0.7f, 0.3f}), 1);
  EXPECT_FLOAT_EQ(l.AtBox({0.3f, 0.7f}), 1);
  EXPECT_FLOAT_EQ(l.AtBox({0.7f, 0.7f}), 0);
}

TEST(SpriteRaster, AHoleCutsItsShapeOutOfWhatIsBelow) {
  const Mask washer = Draw({Circle({0.5f, 0.5f}, 0.4f), Hole(Circle({0.5f, 0.5f}, 0.2f))});
  EXPECT_FLOAT_EQ(washer.AtBox({0.5f, 0.5f}), 0);   // the hole
  EXPECT_FLOAT_EQ(washer.AtBox({0.8f, 0.5f}), 1);   // the band
  EXPECT_FLOAT_EQ(washer.AtBox({0.97f, 0.5f}), 0);  // outside
  const float pi = 3.14159265f;
  EXPECT_NEAR(washer.Sum(), pi * (0.16f - 0.04f) * 64 * 64, 20);

  // A half-strong hole leaves half; a shape after a hole fills it again.
  const Mask faint = Draw({Circle({0.5f, 0.5f}, 0.4f), Hole(Circle({0.5f, 0.5f}, 0.2f), 0.5f)});
  EXPECT_NEAR(faint.AtBox({0.5f, 0.5f}), 0.5f, 0.01f);
  const Mask refilled =
      Draw({Circle({0.5f, 0.5f}, 0.4f), Hole(Circle({0.5f, 0.5f}, 0.2f)), Circle({0.5f, 0.5f}, 0.1f)});
  EXPECT_FLOAT_EQ(refilled.AtBox({0.5f, 0.5f}), 1);
  EXPECT_FLOAT_EQ(refilled.AtBox({0.5f, 0.65f}), 0);
  // A hole over nothing stays nothing.
  EXPECT_FLOAT_EQ(Draw({Hole(Circle({0.5f, 0.5f}, 0.3f))}).Sum(), 0);
}

TEST(SpriteRaster, AlphaLaysDownPartOfTheCoverage) {
  SpriteShape faint = Circle({0.5f, 0.5f}, 0.3f);
  faint.alpha = 0.4f;
  const Mask m = Draw({faint});
  EXPECT_NEAR(m.AtBox({0.5f, 0.5f}), 0.4f, 0.01f);
  // Over a full shape it adds nothing.
  EXPECT_FLOAT_EQ(Draw({Circle({0.5f, 0.5f}, 0.4f), faint}).AtBox({0.5f, 0.5f}), 1);
}

TEST(SpriteRaster, StrokesRingsAndArcsHaveTheirWidth) {
  // 0.125 of 64 pixels: 8 pixels across, wherever the line is crossed.
  const float width = 0.125f;
  SpriteShape stroke;
  stroke.kind = SpriteShapeKind::Stroke;
  stroke.points = {{0.2f, 0.5f}, {0.8f, 0.5f}};
  stroke.width = width;
  const Mask line = Draw({stroke});
  float across = 0;
  for (int y = 0; y < 64; ++y) across += line.At(32, y);
  EXPECT_NEAR(across, 8, 0.05f);
  // Round caps: half the width past each end, no further.
  EXPECT_GT(line.AtBox({0.85f, 0.5f}), 0.9f);
  EXPECT_FLOAT_EQ(line.AtBox({0.88f, 0.5f}), 0);
  EXPECT_FLOAT_EQ(line.AtBox({0.5f, 0.6f}), 0);

  SpriteShape ring;
  ring.kind = SpriteShapeKind::Ring;
  ring.center = {0.5f, 0.5f};
  ring.radius = 0.3f;
  ring.width = width;
  const Mask round = Draw({ring});
  float band = 0;
  for (int x = 32; x < 64; ++x) band += round.At(x, 32);
  EXPECT_NEAR(band, 8, 0.3f);
  EXPECT_FLOAT_EQ(round.AtBox({0.5f, 0.5f}), 0);

  // An arc covers its sweep only: from 0 to 90 degrees is the top right quarter.
  SpriteShape arc = ring;
  arc.kind = SpriteShapeKind::Arc;
  arc.from = 0;
  arc.to = 90;
  const Mask quarter = Draw({arc});
  EXPECT_FLOAT_EQ(quarter.AtBox({0.5f + 0.3f * 0.7071f, 0.5f + 0.3f * 0.7071f}), 1);
  EXPECT_FLOAT_EQ(quarter.AtBox({0.2f, 0.5f}), 0);
  EXPECT_FLOAT_EQ(quarter.AtBox({0.5f + 0.3f * 0.7071f, 0.5f - 0.3f * 0.7071f}), 0);
  // The other way round (from 90 down to 0) is the same quarter; from 90 up to 360 the other three.
  std::swap(arc.from, arc.to);
  EXPECT_EQ(Draw({arc}).pixels, quarter.pixels);
  arc.from = 90;
  arc.to = 360;
  const Mask rest = Draw({arc});
  EXPECT_FLOAT_EQ(rest.AtBox({0.2f, 0.5f}), 1);
  EXPECT_FLOAT_EQ(rest.AtBox({0.5f + 0.3f * 0.7071f, 0.5f + 0.3f * 0.7071f}), 0);
}

TEST(SpriteRaster, EdgesAreAntialiasedAcrossOnePixel) {
  const Mask disc = Draw({Circle({0.5f, 0.5f}, 0.3f)}, 100);
  EXPECT_GT(disc.Partial(), 100);
  // Every partial pixel sits on the rim, within a pixel of the radius.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const float v = disc.At(x, y);
      if (v <= 0 || v >= 1) continue;
      const float dx = static_cast<float>(x) + 0.5f - 50, dy = static_cast<float>(y) + 0.5f - 50;
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 30, 0.75f) << x << ", " << y;
    }
}

TEST(SpriteRaster, RoundedRectanglesAndWideBoxes) {
  SpriteShape rect;
  rect.kind = SpriteShapeKind::Rect;
  rect.min = {0.1f, 0.1f};
  rect.max = {0.9f, 0.9f};
  rect.radius = 0.3f;
  const Mask rounded = Draw({rect});
  EXPECT_FLOAT_EQ(rounded.AtBox({0.5f, 0.5f}), 1);
  EXPECT_FLOAT_EQ(rounded.AtBox({0.12f, 0.5f}), 1);   // a straight side
  EXPECT_FLOAT_EQ(rounded.AtBox({0.13f, 0.13f}), 0);  // the corner is cut round
  rect.radius = 0;
  EXPECT_FLOAT_EQ(Draw({rect}).AtBox({0.13f, 0.13f}), 1);

  // A box twice as wide as high: a circle keeps its shape and its place.
  const Mask wide = Draw({Circle({1.5f, 0.5f}, 0.3f)}, 64, 2);
  ASSERT_EQ(wide.width, 128);
  EXPECT_FLOAT_EQ(wide.AtBox({1.5f, 0.5f}, 2), 1);
  EXPECT_FLOAT_EQ(wide.AtBox({1.75f, 0.5f}, 2), 1);
  EXPECT_FLOAT_EQ(wide.AtBox({1.5f, 0.85f}, 2), 0);
  EXPECT_FLOAT_EQ(wide.AtBox({0.5f, 0.5f}, 2), 0);
  EXPECT_NEAR(wide.Sum(), 3.14159265f * 0.09f * 64 * 64, 10);
}

}  // namespace
