#pragma once
// Interface sprites drawn as vector shapes: every content/sprites/<folder>/<name>.json is the
// sprite "<folder>/<name>", a list of shapes in the sprite's box (`aspect` wide, 1 high, y up
// from the bottom left). The renderer rasterises each one once, antialiased, into an alpha
// mask of the interface atlas; an image draws it tinted by its colour. The file format is in
// docs/engine/render.md. Nothing here touches OpenGL: headless runs never load sprites.
//
//   engine::SpriteLibrary sprites;
//   sprites.LoadFolder(contentDir + "/sprites");  // a broken file is one error line; it is left out
//   for (const engine::VectorSprite& s : sprites.Sprites()) {
//     engine::RasteriseSprite(s, s.PixelWidth(), s.PixelHeight(), mask);
//     ...
//   }

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Value;

enum class SpriteShapeKind { Polygon, Circle, Ring, Rect, Stroke, Arc };

// One shape of a sprite, in box units. Which fields a kind reads:
//   Polygon  points (3 or more; filled, non-zero winding)
//   Circle   center, radius
//   Ring     center, radius (to the middle of the line), width
//   Rect     min, max, radius (of the corners, 0: square)
//   Stroke   points (2 or more), width, closed; round caps and joins
//   Arc      center, radius (to the middle of the line), width, from and to (degrees
//            counter-clockwise from +x, drawn from `from` to `to`); round caps
struct SpriteShape {
  SpriteShapeKind kind = SpriteShapeKind::Polygon;
  std::vector<Vec2> points;
  Vec2 center{0, 0};
  Vec2 min{0, 0}, max{0, 0};
  float radius = 0;
  float width = 0;
  float from = 0, to = 0;
  bool closed = false;
  bool hole = false;  // cuts its coverage out of the shapes before it
  float alpha = 1;    // how much of its coverage it lays down (or cuts out)
};

struct VectorSprite {
  std::string name;      // "ui/fire"
  std::string file;      // where it was read from, for messages
  float aspect = 1;      // the box is aspect x 1
  int resolution = 128;  // mask pixels across the box's height
  // Nine-slice: the outer `borderInset` (box units) of every side keeps its size when the
  // sprite is stretched, drawn `borderSize` canvas units thick. 0: stretched whole.
  float borderInset = 0;
  float borderSize = 0;
  std::vector<SpriteShape> shapes;

  int PixelHeight() const { return resolution; }
  int PixelWidth() const;
};

inline constexpr int kMinSpriteResolution = 16;
inline constexpr int kMaxSpriteResolution = 512;

// Reads a sprite description (keeping `out`'s name and file) through the one reader; false
// with a message naming out.file ("sprite" when it has none), the entry and the field:
// "ui/fire.json: shapes[2] (circle).radius: expects a number above 0, not -1".
bool ReadVectorSprite(const Value& description, VectorSprite& out, std::string& error);
bool ReadVectorSprite(std::string_view json, VectorSprite& out, std::string& error);

// True for a sprite name that stays inside the sprite folder: folders and a file name of
// letters, digits, '_' and '-' joined by '/', no "..", no absolute path. Else false and why.
bool IsSpriteName(std::string_view name, std::string* why = nullptr);

class SpriteLibrary {
 public:
  // Reads every .json file below `root` (a missing folder holds none). A file that cannot be
  // read is logged as one error line naming the file, the shape and the field, and left out;
  // the others load. Gives the number of files left out.
  int LoadFolder(const std::string& root);
  // Reads root/<name>.json; false with a message for a name that would leave `root`, a
  // missing file or a broken one.
  bool Load(const std::string& root, std::string_view name, std::string& error);
  // Adds a sprite from JSON text (tests and tools); `file` names it in messages.
  bool AddFromText(std::string_view name, std::string_view json, const std::string& file, std::string& error);

  const VectorSprite* Find(std::string_view name) const;
  const std::vector<VectorSprite>& Sprites() const { return sprites_; }  // by name

 private:
  void Put(VectorSprite sprite);
  std::vector<VectorSprite> sprites_;
};

// Draws a sprite's shapes, in order, into an alpha mask of width x height pixels (row 0 at
// the top): each pixel's coverage from its distance to the shape's edge, so edges are
// antialiased over one pixel. The box is scaled to the mask (aspect kept when width is
// aspect x height).
void RasteriseSprite(const VectorSprite& sprite, int width, int height, std::vector<std::uint8_t>& mask);

}  // namespace engine
