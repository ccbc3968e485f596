#pragma once
// The interface font: one TrueType face baked once into a grey-level atlas at a fixed
// pixel height and scaled for every text size, with word wrapping and the nine alignments of
// a text. The atlas also holds a white block (solid rectangles) and a soft disc (round
// sprites), so the whole interface draws from one texture.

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

class FontAtlas {
 public:
  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Reads and bakes a font file; false with a message naming the file.
  bool Load(const std::string& path, std::string& error);
  bool IsLoaded() const { return !glyphs_.empty(); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // The centre of the white block and the square of the disc, in atlas coordinates.
  Vec2 WhiteUv() const { return whiteUv_; }
  AtlasQuad DiscUv() const { return disc_; }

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
  const Glyph* Find(std::uint32_t codepoint) const;
  float Advance(std::uint32_t codepoint, float k) const;
  void LayoutLine(std::string_view line, float size, float left, float baseline,
                  std::vector<AtlasQuad>& out) const;

  int width_ = 0, height_ = 0;
  float bakeSize_ = 48;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // bake pixels
  std::vector<std::uint8_t> pixels_;
  std::vector<Glyph> glyphs_;  // by codepoint
  Vec2 whiteUv_{0, 0};
  AtlasQuad disc_;
  mutable std::vector<std::string_view> lines_;  // scratch of Layout
};

// Reads the next code point of UTF-8 text at `i` and moves `i` past it (a broken byte reads as '?').
std::uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace engine
