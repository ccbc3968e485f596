// The one home of the TrueType reader's implementation.
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/render/Sprites.h"

namespace engine {

namespace {

constexpr int kAtlasSize = 1024;   // the font's block, at the top left
// 72 rows are the disc's 64 with 4 empty rows above and below it.
constexpr int kSpriteStrip = 72;   // rows at the bottom of the font's block for the white block and the disc
constexpr int kSpritePadding = 2;  // empty pixels round every sprite's mask, so filtering never bleeds

struct Range {
  int first, count;
};
// Each entry is a first code point and a count, so {32, 95} covers 32 to 126. That range must
// stay, as it holds the '?' drawn for characters that have no glyph. Ranges must not overlap, or a
// code point would get two glyphs.
constexpr Range kRanges[] = {{32, 95},    {160, 224},  {0x2013, 2}, {0x2018, 3}, {0x201C, 3},
                             {0x2022, 1}, {0x2026, 1}, {0x20AC, 1}, {0x2190, 4}};

}  // namespace

// Needs i < text.size(), since the first byte is read unchecked. Each call moves `i` by at least
// one byte, so loops over broken text still end.
std::uint32_t NextCodepoint(std::string_view text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i++);
  if (c < 0x80) return c;
  // The lead byte tells how many bytes follow; -1 marks a continuation byte (0x80 to 0xBF)
  // standing where a character should start.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + static_cast<size_t>(extra) > text.size()) return '?';
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 more bytes. E2 82 AC
  // starts as 0x2, becomes 0x82 and ends as 0x20AC.
  std::uint32_t cp = c & (0x3Fu >> extra);
  for (int k = 0; k < extra; ++k) {
    unsigned char n = byte(i);
    // `i` stays on the offending byte, which is then read as a character of its own: C3 41 gives
    // '?' and then 'A'.
    if ((n & 0xC0) != 0x80) return '?';
    cp = (cp << 6) | (n & 0x3Fu);
    ++i;
  }
  return cp;
}

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

void FontAtlas::MakeBase() {
  width_ = kAtlasSize;
  height_ = kAtlasSize;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  // Everything placed earlier is forgotten, so a Load after AddSprite drops the sprites.
  glyphs_.clear();
  sprites_.clear();
  shelves_.clear();
  // The white block and the soft-edged disc in the strip below the glyphs.
  const int top = height_ - kSpriteStrip + 4;
  for (int y = top; y < top + 8; ++y)
    for (int x = 4; x < 12; ++x) pixels_[static_cast<size_t>(y * width_ + x)] = 255;
  whiteX_ = 8;
  whiteY_ = top + 4;
  const int d = 64, dx = 16;
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      const float fx = (static_cast<float>(x) + 0.5f) - d / 2.0f,
                  fy = (static_cast<float>(y) + 0.5f) - d / 2.0f;
      // Distance inside the circle of radius 32, measured from the pixel's centre. The factor 1.5
      // fades the rim over two thirds of a pixel: 0.5 inside gives 0.75, stored as 191.
      const float edge = d / 2.0f - std::sqrt(fx * fx + fy * fy);
      pixels_[static_cast<size_t>((top + y) * width_ + dx + x)] =
          static_cast<std::uint8_t>(std::clamp(edge * 1.5f, 0.0f, 1.0f) * 255);
    }
  discX_ = dx;
  discY_ = top;
  discSize_ = d;
}

bool FontAtlas::Load(const std::string& path, std::string& error) {
  // Made before the file is read, so that a failed load still leaves the white block and the disc
  // to draw with.
  MakeBase();
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) file.clear();
  stbtt_fontinfo info;
  if (file.empty() || stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0)) == 0) {
    error = "cannot read the font " + path;
    return false;
  }

  stbtt_pack_context pack;
  // The packer is told of the rows above the strip only. It blanks the area it is given, so the
  // full height would wipe the white block and the disc.
  if (stbtt_PackBegin(&pack, pixels_.data(), width_, height_ - kSpriteStrip, width_, 1, nullptr) == 0) {
    error = "cannot bake the font " + path;
    return false;
  }
  // Must precede the packing. Glyphs then take twice their size in the atlas each way, while
  // offsets and advances stay in bake pixels; that is why quads are sized from xoff and yoff, not
  // from x0 to x1.
  stbtt_PackSetOversampling(&pack, 2, 2);
  std::vector<stbtt_packedchar> packed;
  for (const Range& r : kRanges) {
    // Zeroed for each range, so a character the packer could not place does not inherit the
    // previous range's numbers.
    packed.assign(static_cast<size_t>(r.count), stbtt_packedchar{});
    stbtt_PackFontRange(&pack, file.data(), 0, bakeSize_, r.first, r.count, packed.data());
    for (int k = 0; k < r.count; ++k) {
      const stbtt_packedchar& p = packed[static_cast<size_t>(k)];
      // Both must be empty: a character without a box but with an advance still has to move the
      // pen.
      if (p.x1 <= p.x0 && p.xadvance <= 0) continue;
      glyphs_.push_back({static_cast<std::uint32_t>(r.first + k), static_cast<float>(p.x0),
                         static_cast<float>(p.y0), static_cast<float>(p.x1), static_cast<float>(p.y1), p.xoff,
                         p.yoff, p.xoff2, p.yoff2, p.xadvance});
    }
  }
  stbtt_PackEnd(&pack);
  // Find searches by halves and needs this order.
  std::sort(glyphs_.begin(), glyphs_.end(),
            [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });

  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float k = stbtt_ScaleForPixelHeight(&info, bakeSize_);
  ascent_ = static_cast<float>(ascent) * k;
  descent_ = static_cast<float>(descent) * k;
  lineGap_ = static_cast<float>(gap) * k;
  lines_.reserve(16);
  return true;
}

// The fraction changes when the atlas grows, x 8 being 8/1024 and later 8/2048, so ask again after
// placing sprites. The empty test avoids dividing by a zero size.
Vec2 FontAtlas::WhiteUv() const {
  if (pixels_.empty()) return {0, 0};
  return {static_cast<float>(whiteX_) / static_cast<float>(width_),
          static_cast<float>(whiteY_) / static_cast<float>(height_)};
}

AtlasQuad FontAtlas::DiscUv() const {
  AtlasQuad q;
  if (pixels_.empty()) return q;
  const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
  q.uv0 = {static_cast<float>(discX_) * iw, static_cast<float>(discY_) * ih};
  q.uv1 = {static_cast<float>(discX_ + discSize_) * iw, static_cast<float>(discY_ + discSize_) * ih};
  return q;
}

void FontAtlas::Grow(int width, int height) {
  std::vector<std::uint8_t> grown(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // Copied row by row because the row length changes; every old pixel keeps its x and y. The new
  // size must not be smaller than the old in either direction.
  for (int y = 0; y < height_; ++y)
    std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_,
                grown.begin() + static_cast<std::ptrdiff_t>(y) * width);
  pixels_ = std::move(grown);
  width_ = width;
  height_ = height;
  // Glyphs keep atlas pixels; the sprites' coordinates are fractions of the atlas.
  const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
  // A corner at y 512 goes from 0.5 to 0.25 when the height doubles from 1024.
  for (AtlasSprite& s : sprites_) {
    s.uv0 = {static_cast<float>(s.x) * iw, static_cast<float>(s.y) * ih};
    s.uv1 = {static_cast<float>(s.x + s.width) * iw, static_cast<float>(s.y + s.height) * ih};
  }
}

// Shelves of cells, top down: beside the font's block (x from 1024) while a shelf starts
// level with it, the whole width below it.
bool FontAtlas::Reserve(int width, int height, int& x, int& y) {
  const int cellW = width + 2 * kSpritePadding, cellH = height + 2 * kSpritePadding;
  if (cellW > kMaxAtlasSize) return false;
  // The first sprite widens the atlas to 2048, which opens the column beside the font; the height
  // stays until a shelf needs more.
  if (width_ < kMaxAtlasSize) Grow(kMaxAtlasSize, height_);
  // The first shelf tall enough and with room left takes the cell. Height left over above a lower
  // cell is not used again.
  for (Shelf& shelf : shelves_)
    if (cellH <= shelf.height && shelf.x + cellW <= width_) {
      x = shelf.x + kSpritePadding;
      y = shelf.y + kSpritePadding;
      shelf.x += cellW;
      return true;
    }
  int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
  int left = top < kAtlasSize ? kAtlasSize : 0;
  // A cell 1100 wide would end at 2124, past 2048, so its shelf starts at row 1024 or lower. Later
  // shelves follow below it, even if the column beside the font still had room.
  if (left + cellW > width_) {  // too wide to sit beside the font: below it
    top = std::max(top, kAtlasSize);
    left = 0;
  }
  // The limit is tested before anything is recorded, so a refused cell adds no shelf.
  if (top + cellH > height_) {
    if (top + cellH > kMaxAtlasSize) return false;
    Grow(width_, kMaxAtlasSize);
  }
  shelves_.push_back({top, cellH, left + cellW});
  x = left + kSpritePadding;
  y = top + kSpritePadding;
  return true;
}

bool FontAtlas::AddSprite(const VectorSprite& sprite, const std::vector<std::uint8_t>& mask,
                          std::string& error) {
  const int w = sprite.PixelWidth(), h = sprite.PixelHeight();
  // The copy below trusts this size, and both this test and the name's come before Reserve, so a
  // refused sprite takes no room.
  if (mask.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
    error = "the sprite " + sprite.name + " has a mask of the wrong size";
    return false;
  }
  if (FindSprite(sprite.name) != nullptr) {
    error = "the sprite " + sprite.name + " is already in the interface atlas";
    return false;
  }
  if (pixels_.empty()) MakeBase();
  int x = 0, y = 0;
  if (!Reserve(w, h, x, y)) {
    error = "the interface atlas (" + std::to_string(kMaxAtlasSize) + " x " + std::to_string(kMaxAtlasSize) +
            ") has no room left for the sprite " + sprite.name + " (" + std::to_string(w) + " x " +
            std::to_string(h) + " pixels)";
    return false;
  }
  // width_ must be read after Reserve, which may have grown the atlas and changed the row length.
  for (int row = 0; row < h; ++row)
    std::copy_n(mask.begin() + static_cast<std::ptrdiff_t>(row) * w, w,
                pixels_.begin() + static_cast<std::ptrdiff_t>(y + row) * width_ + x);
  AtlasSprite placed;
  placed.name = sprite.name;
  placed.x = x;
  placed.y = y;
  placed.width = w;
  placed.height = h;
  const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
  placed.uv0 = {static_cast<float>(x) * iw, static_cast<float>(y) * ih};
  placed.uv1 = {static_cast<float>(x + w) * iw, static_cast<float>(y + h) * ih};
  placed.aspect = sprite.aspect;
  placed.borderInset = sprite.borderInset;
  placed.borderSize = sprite.borderSize;
  // Inserting at the sorted place keeps FindSprite's search valid, but pointers it gave out
  // earlier no longer are.
  auto at = std::lower_bound(sprites_.begin(), sprites_.end(), placed.name,
                             [](const AtlasSprite& s, const std::string& n) { return s.name < n; });
  sprites_.insert(at, std::move(placed));
  return true;
}

int FontAtlas::AddSprites(const SpriteLibrary& library) {
  std::vector<const VectorSprite*> order;
  for (const VectorSprite& s : library.Sprites()) order.push_back(&s);
  // A shelf is as high as its first cell, so tallest first lets lower sprites share it: heights
  // 64, 32 and 30 can use one shelf, while the reverse order would open three. Equal heights keep
  // the library's order.
  std::stable_sort(order.begin(), order.end(), [](const VectorSprite* a, const VectorSprite* b) {
    return a->PixelHeight() > b->PixelHeight();
  });
  int placed = 0;
  std::vector<std::uint8_t> mask;
  for (const VectorSprite* s : order) {
    RasteriseSprite(*s, s->PixelWidth(), s->PixelHeight(), mask);
    std::string error;
    if (AddSprite(*s, mask, error))
      ++placed;
    else
      Log::Main().Error("sprite " + s->file + ": " + error + "; " + s->name + " is drawn without its file");
  }
  return placed;
}

const AtlasSprite* FontAtlas::FindSprite(std::string_view name) const {
  if (name.empty() || sprites_.empty()) return nullptr;
  auto it = std::lower_bound(sprites_.begin(), sprites_.end(), name,
                             [](const AtlasSprite& s, std::string_view n) { return s.name < n; });
  return it != sprites_.end() && it->name == name ? &*it : nullptr;
}

const FontAtlas::Glyph* FontAtlas::Find(std::uint32_t codepoint) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                             [](const Glyph& g, std::uint32_t c) { return g.codepoint < c; });
  if (it != glyphs_.end() && it->codepoint == codepoint) return &*it;
  return nullptr;
}

// Falls back to '?' just as LayoutLine does, so measured and drawn widths agree.
float FontAtlas::Advance(std::uint32_t codepoint, float k) const {
  const Glyph* g = Find(codepoint);
  if (g == nullptr) g = Find('?');
  return g != nullptr ? g->advance * k : 0.0f;
}

float FontAtlas::LineHeight(float size) const {
  // descent_ is negative below the baseline, so subtracting it adds. The bake scale makes ascent_
  // - descent_ equal bakeSize_, so a line is `size` high plus the scaled gap.
  return (ascent_ - descent_ + lineGap_) * size / bakeSize_;
}

float FontAtlas::LineWidth(std::string_view text, float size) const {
  const float k = size / bakeSize_;
  float w = 0;
  for (size_t i = 0; i < text.size();) w += Advance(NextCodepoint(text, i), k);
  return w;
}

void FontAtlas::LayoutLine(std::string_view line, float size, float left, float baseline,
                           std::vector<AtlasQuad>& out) const {
  const float k = size / bakeSize_;
  const float iw = 1.0f / static_cast<float>(width_), ih = 1.0f / static_cast<float>(height_);
  float pen = left;
  for (size_t i = 0; i < line.size();) {
    const std::uint32_t cp = NextCodepoint(line, i);
    const Glyph* g = Find(cp);
    if (g == nullptr) g = Find('?');
    if (g == nullptr) continue;
    // Spaces draw no quad but still move the pen below.
    if (g->x1 > g->x0 && g->y1 > g->y0 && cp != ' ' && cp != 0xA0) {
      AtlasQuad q;
      // Turns y down into y up. With yoff -30, yoff2 6, k 0.5 and baseline 100, the quad's bottom
      // is at 97 and its height is 18.
      q.rect = {pen + g->xoff * k, baseline - g->yoff2 * k, (g->xoff2 - g->xoff) * k,
                (g->yoff2 - g->yoff) * k};
      q.uv0 = {g->x0 * iw, g->y0 * ih};
      q.uv1 = {g->x1 * iw, g->y1 * ih};
      out.push_back(q);
    }
    pen += g->advance * k;
  }
}

void FontAtlas::Layout(std::string_view text, float size, const Rect2D& box, TextAlignment alignment,
                       std::vector<AtlasQuad>& out) const {
  if (!IsLoaded() || size <= 0 || text.empty()) return;
  // Break into lines: at '\n', and between words where the line would pass the box's width.
  lines_.clear();
  size_t start = 0;
  // `<=` lets a final '\n' add an empty line: "a\n" gives "a" and "".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view paragraph = text.substr(start, end - start);
    while (true) {
      // A width of 0 or less turns wrapping off. The half pixel of slack stops rounding from
      // breaking a line that just fits.
      if (box.width <= 0 || LineWidth(paragraph, size) <= box.width + 0.5f) {
        lines_.push_back(paragraph);
        break;
      }
      // Looks for the last space whose text before it fits. If "one two" fits but "one two three"
      // does not, cut is 7 and "three" goes on to the next round.
      size_t cut = std::string_view::npos;
      for (size_t space = paragraph.find(' '); space != std::string_view::npos;
           space = paragraph.find(' ', space + 1)) {
        if (LineWidth(paragraph.substr(0, space), size) > box.width + 0.5f) break;
        cut = space;
      }
      if (cut == std::string_view::npos || cut == 0) {
        lines_.push_back(paragraph);
        break;
      }
      lines_.push_back(paragraph.substr(0, cut));
      // The space at the break belongs to neither line.
      paragraph = paragraph.substr(cut + 1);
    }
    if (end == text.size()) break;
    start = end + 1;
  }

  const float k = size / bakeSize_;
  const float lineHeight = LineHeight(size);
  // The gap after the last line does not count: three lines of 24 with a gap of 4 make 68, not 72.
  const float blockHeight = lineHeight * static_cast<float>(lines_.size()) - lineGap_ * k;
  // Relies on the enum listing its values row by row: 5 gives column 2 and row 1, right and
  // middle.
  const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
  // y grows upwards, so this is the block's upper edge. A block of 40 in a box from 0 to 100 gets
  // 100, 70 or 40 for upper, middle or lower.
  float top = box.y + box.height;
  if (row == 1) top = box.y + (box.height + blockHeight) * 0.5f;
  if (row == 2) top = box.y + blockHeight;
  float baseline = top - ascent_ * k;
  for (std::string_view line : lines_) {
    float left = box.x;
    if (column > 0) {
      const float w = LineWidth(line, size);
      left = column == 1 ? box.x + (box.width - w) * 0.5f : box.x + box.width - w;
    }
    // Only the drawn position is rounded to whole pixels; `baseline` itself keeps its fraction, so
    // rounding does not add up over many lines.
    LayoutLine(line, size, std::round(left), std::round(baseline), out);
    baseline -= lineHeight;
  }
}

}  // namespace engine
