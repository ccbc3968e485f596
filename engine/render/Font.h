#pragma once
// The interface atlas: one TrueType face baked once into a grey-level atlas at a fixed
// pixel height and scaled for every text size, with word wrapping and the nine alignments of
// a text. The atlas also holds a white block (solid rectangles), a soft disc (round sprites
// without a file) and the alpha masks of the vector sprites (Sprites.h), so the whole
// interface draws from one texture. It starts 1024 x 1024 for the font and grows to at most
// 2048 x 2048 (what OpenGL ES 3.0 guarantees) as sprites are placed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace engine {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A textured rectangle on screen (origin bottom left) and its atlas coordinates (0..1, v down).
struct AtlasQuad {
  Rect2D rect;
  Vec2 uv0{0, 0};
  Vec2 uv1{0, 0};
};

class SpriteLibrary;
struct VectorSprite;

// A sprite's mask in the atlas.
struct AtlasSprite {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;  // atlas pixels
  Vec2 uv0{0, 0}, uv1{0, 0};                // the mask's corners in atlas coordinates
  float aspect = 1;
  float borderInset = 0;  // nine-slice, as in the sprite's file (0: stretched whole)
  float borderSize = 0;
};

inline constexpr int kMaxAtlasSize = 2048;

class FontAtlas {
 public:
  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Reads and bakes a font file; false with a message naming the file (the atlas then holds
  // no glyphs, but the white block, the disc and sprites still draw). Load before sprites.
  bool Load(const std::string& path, std::string& error);
  bool IsLoaded() const { return !glyphs_.empty(); }

  // Places a sprite's mask (sprite.PixelWidth() x sprite.PixelHeight(), row 0 at the top);
  // false with a message when the atlas is full or the name is taken.
  bool AddSprite(const VectorSprite& sprite, const std::vector<std::uint8_t>& mask, std::string& error);
  // Rasterises and places every sprite of a library, tallest first; a sprite that does not
  // fit is one error line and falls back. Gives the number placed.
  int AddSprites(const SpriteLibrary& library);
  // nullptr for a name with no sprite (allocates nothing).
  const AtlasSprite* FindSprite(std::string_view name) const;
  size_t SpriteCount() const { return sprites_.size(); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // The centre of the white block and the square of the disc, in atlas coordinates.
  Vec2 WhiteUv() const;
  AtlasQuad DiscUv() const;

  // The width of one line of text at a pixel size.
  float LineWidth(std::string_view utf8, float size) const;
  float LineHeight(float size) const;
  // Lays a text out in a rectangle: appends one quad per visible glyph. Lines break at
  // '\n' and, between words, where a line would leave the rectangle.
  void Layout(std::string_view utf8, float size, const Rect2D& box, TextAlignment alignment,
              std::vector<AtlasQuad>& out) const;

 private:
  struct Glyph {
    std::uint32_t codepoint;
    float x0, y0, x1, y1;                     // atlas pixels
    float xoff, yoff, xoff2, yoff2, advance;  // bake pixels, y down from the baseline
  };
  struct Shelf {
    int y, height, x;  // the next free column
  };
  const Glyph* Find(std::uint32_t codepoint) const;
  void MakeBase();  // the font's block with the white block and the disc, no glyphs
  void Grow(int width, int height);
  bool Reserve(int width, int height, int& x, int& y);
  float Advance(std::uint32_t codepoint, float k) const;
  void LayoutLine(std::string_view line, float size, float left, float baseline,
                  std::vector<AtlasQuad>& out) const;

  int width_ = 0, height_ = 0;
  float bakeSize_ = 48;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // bake pixels
  std::vector<std::uint8_t> pixels_;
  std::vector<Glyph> glyphs_;    // by codepoint
  int whiteX_ = 0, whiteY_ = 0;  // atlas pixels: the white block's centre
  int discX_ = 0, discY_ = 0, discSize_ = 0;
  std::vector<AtlasSprite> sprites_;  // by name
  std::vector<Shelf> shelves_;
  mutable std::vector<std::string_view> lines_;  // scratch of Layout
};

// Reads the next code point of UTF-8 text at `i` and moves `i` past it (a broken byte reads as '?').
std::uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace engine
