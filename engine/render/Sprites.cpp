// The sprite files: reading and checking a description, and the folder of them.
#include "engine/render/Sprites.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Files.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"

namespace engine {

namespace {

constexpr int kMaxSpritePixelWidth = 1000;  // with its padding, a mask fits beside the font's block
constexpr float kBoxSlack = 1e-4f;          // points this close outside the box still count as inside

// Each kind, its name in files and the fields it reads besides the common ones.
struct KindName {
  // ReadShape looks a kind up here and builds its list of known keys from `fields`, so a new kind
  // needs an entry here as well as a case there.
  SpriteShapeKind kind;
  const char* name;
  const char* fields;  // separated by spaces
};
constexpr KindName kKinds[] = {{SpriteShapeKind::Polygon, "polygon", "points"},
                               {SpriteShapeKind::Circle, "circle", "center radius"},
                               {SpriteShapeKind::Ring, "ring", "center radius width"},
                               {SpriteShapeKind::Rect, "rect", "min max radius"},
                               {SpriteShapeKind::Stroke, "stroke", "points width closed"},
                               {SpriteShapeKind::Arc, "arc", "center radius width from to"}};
constexpr std::string_view kCommonFields[] = {"kind", "hole", "alpha", "comment"};

std::string Number(double v) {
  return JsonReader::Number(v);
}

// A number in [low, high] (`above` makes the low end exclusive); a missing one fails only when
// `required`, leaving `out` alone otherwise.
bool NumberIn(const JsonReader& at, float& out, float low, float high, bool above, bool required) {
  // A missing optional number succeeds and leaves the caller's default in place.
  if (!at.Has()) return !required || at.FailIfMissing();
  // A top of 1e9 or more is left out of the message, though the check below still applies it.
  const std::string range = above ? (high >= 1e9f ? "above " + Number(low)
                                                  : "above " + Number(low) + " and at most " + Number(high))
                                  : "from " + Number(low) + " to " + Number(high);
  const Value& v = at.Ref();
  const double d = v.IsNumber() ? v.AsDouble() : 0;
  // Checked as a double before narrowing, with NaN and infinity refused explicitly, since NaN
  // would pass the comparisons.
  if (!v.IsNumber() || !std::isfinite(d) || (above ? d <= low : d < low) || d > high)
    return at.Fail("expects a number " + range + ", not " + JsonReader::Describe(v));
  out = static_cast<float>(d);
  return true;
}

// [x, y] inside the box, aspect x 1.
bool Point(const JsonReader& at, float aspect, Vec2& out) {
  if (!at.Has()) return at.FailIfMissing();
  const Value& v = at.Ref();
  if (!v.IsList() || v.Size() != 2 || !v.AsList()[0].IsNumber() || !v.AsList()[1].IsNumber())
    return at.Fail("expects a point [x, y], not " +
                   (v.IsList() ? "a list of " + std::to_string(v.Size()) : JsonReader::Describe(v)));
  const double x = v.AsList()[0].AsDouble(), y = v.AsList()[1].AsDouble();
  // Written as a negated "inside" test so that NaN fails too. A point within the slack, such as x
  // = -0.00005, is kept as it is, not moved to the edge.
  if (!(x >= -kBoxSlack && x <= aspect + kBoxSlack && y >= -kBoxSlack && y <= 1 + kBoxSlack))
    return at.Fail("[" + Number(x) + ", " + Number(y) + "] is outside the box [0, " + Number(aspect) +
                   "] x [0, 1]");
  out = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

// At least `least` points inside the box.
bool Points(const JsonReader& at, float aspect, size_t least, std::vector<Vec2>& out) {
  if (!at.Has()) return at.FailIfMissing();
  if (!at.Ref().IsList())
    return at.Fail("expects a list of points [x, y], not " + JsonReader::Describe(at.Ref()));
  // Checked before `out` is cleared, so a list that is too short leaves the old points alone.
  if (at.Size() < least)
    return at.Fail("expects at least " + std::to_string(least) + " points, not " + std::to_string(at.Size()));
  out.clear();
  return at.EachItem([&](const JsonReader& item) {
    Vec2 p;
    if (!Point(item, aspect, p)) return false;
    out.push_back(p);
    return true;
  });
}

// Finds the kind first, because it decides which keys are known, then reads the fields for it. A
// failure can leave `shape` partly filled, so the caller reads into a sprite that it drops on
// failure.
bool ReadShape(const JsonReader& item, float aspect, SpriteShape& shape) {
  if (!item.Ref().IsMap())
    return item.Fail("expects a shape (an object with a \"kind\"), not " + JsonReader::Describe(item.Ref()));
  std::string names;
  for (const KindName& k : kKinds) names += std::string(names.empty() ? "" : ", ") + k.name;
  const JsonReader kind = item["kind"];
  if (!kind.Has()) return kind.Fail("is missing (one of " + names + ")");
  const KindName* found = nullptr;
  // The match is exact, capitals included; a kind that is not a string leaves `found` null and
  // gets the message below.
  for (const KindName& k : kKinds)
    if (kind.Ref().IsString() && kind.Ref().AsString() == k.name) found = &k;
  if (found == nullptr)
    return kind.Fail(
        "expects one of " + names + ", not " +
        (kind.Ref().IsString() ? "\"" + kind.Ref().AsString() + "\"" : JsonReader::Describe(kind.Ref())));
  // Back to the defaults, which optional fields keep when they are absent.
  shape = {};
  shape.kind = found->kind;
  const JsonReader at = item.Labelled(found->name);

  // The arc needs the most room: 5 fields of its own and 4 common ones, 9 of the 10. A kind with
  // more than 6 of its own needs a larger array.
  std::string_view keys[10];
  size_t keyCount = 0;
  // Splits at spaces: "center radius" gives "center", drops 7 characters, then gives "radius". The
  // two std::min calls handle the last word, where find returns npos and there is no space to
  // drop.
  for (std::string_view fields = found->fields; !fields.empty();) {
    const size_t end = std::min(fields.find(' '), fields.size());
    keys[keyCount++] = fields.substr(0, end);
    fields.remove_prefix(std::min(end + 1, fields.size()));
  }
  for (std::string_view common : kCommonFields) keys[keyCount++] = common;
  if (!at.Keys(keys, keyCount, std::string("a ") + found->name)) return false;
  if (!at["hole"].Optional(shape.hole) || !NumberIn(at["alpha"], shape.alpha, 0, 1, false, false))
    return false;
  // The same value that NumberIn takes as having no top, so its message reads just "above 0".
  constexpr float kNoTop = 1e9f;
  switch (shape.kind) {
    case SpriteShapeKind::Polygon:
      return Points(at["points"], aspect, 3, shape.points);
    case SpriteShapeKind::Circle:
      return Point(at["center"], aspect, shape.center) &&
             NumberIn(at["radius"], shape.radius, 0, kNoTop, true, true);
    case SpriteShapeKind::Ring:
      return Point(at["center"], aspect, shape.center) &&
             NumberIn(at["radius"], shape.radius, 0, kNoTop, true, true) &&
             NumberIn(at["width"], shape.width, 0, kNoTop, true, true);
    case SpriteShapeKind::Rect: {
      if (!Point(at["min"], aspect, shape.min) || !Point(at["max"], aspect, shape.max)) return false;
      // Both sides must be longer than zero, which also keeps the radius limit below above zero.
      if (shape.max.x <= shape.min.x || shape.max.y <= shape.min.y)
        return at["max"].Fail("expects a point above and to the right of \"min\"");
      // Half the shorter side: a 0.6 by 0.2 rectangle takes a radius of at most 0.1. More would
      // turn the inner box in RectDistance negative.
      const float half = 0.5f * std::min(shape.max.x - shape.min.x, shape.max.y - shape.min.y);
      return NumberIn(at["radius"], shape.radius, 0, half, false, false);
    }
    case SpriteShapeKind::Stroke:
      return Points(at["points"], aspect, 2, shape.points) &&
             NumberIn(at["width"], shape.width, 0, kNoTop, true, true) && at["closed"].Optional(shape.closed);
    // The order of the angles sets the direction: 0 to 90 covers a quarter turn anticlockwise,
    // with y up, and 90 to 0 the same quarter the other way. 350 to 370 crosses zero, which is why
    // angles beyond one turn are accepted.
    case SpriteShapeKind::Arc:
      if (!Point(at["center"], aspect, shape.center) ||
          !NumberIn(at["radius"], shape.radius, 0, kNoTop, true, true) ||
          !NumberIn(at["width"], shape.width, 0, kNoTop, true, true) ||
          !NumberIn(at["from"], shape.from, -720, 720, false, true) ||
          !NumberIn(at["to"], shape.to, -720, 720, false, true))
        return false;
      // Equal angles have no sweep, so they are refused instead of being taken as a full turn.
      if (shape.from == shape.to)
        return at["to"].Fail("expects an angle other than \"from\" (a whole circle is a ring)");
      return true;
  }
  return true;
}

}  // namespace

// The resolution counts the pixels in the box's height of 1: 64 with an aspect of 1.5 gives a
// width of 96.
int VectorSprite::PixelWidth() const {
  return std::max(1, static_cast<int>(std::lround(aspect * static_cast<float>(resolution))));
}

// `out` goes in with its name and file, which are carried over. Everything is read into a local
// sprite and moved to `out` at the end, so on failure `out` is as it was.
bool ReadVectorSprite(const Value& d, VectorSprite& out, std::string& error) {
  const std::string file = out.file.empty() ? std::string("sprite") : out.file;
  const JsonReader r(d, file, error);
  if (!d.IsMap())
    return r.Fail("expects an object with \"shapes\" (a sprite), not " + JsonReader::Describe(d));
  if (!r.Keys({"aspect", "resolution", "border", "shapes", "comment"}, "a sprite")) return false;
  VectorSprite sprite;
  sprite.name = out.name;
  sprite.file = out.file;
  // Read first, because the mask's width, the border's limit and the box that points must lie in
  // all depend on it.
  if (!NumberIn(r["aspect"], sprite.aspect, 0.1f, 10, false, false)) return false;
  if (const JsonReader res = r["resolution"]; res.Has()) {
    const Value& v = res.Ref();
    // The range is checked before the cast to int, so a huge number cannot wrap into the range.
    if (!v.IsInt() || v.AsInt() < kMinSpriteResolution || v.AsInt() > kMaxSpriteResolution)
      return res.Fail("expects a whole number from " + std::to_string(kMinSpriteResolution) + " to " +
                      std::to_string(kMaxSpriteResolution) + ", not " + JsonReader::Describe(v));
    sprite.resolution = static_cast<int>(v.AsInt());
  }
  // Each value can be in range while their product is not: an aspect of 10 leaves room for a
  // resolution of at most 100. This also covers the default resolution.
  if (sprite.PixelWidth() > kMaxSpritePixelWidth)
    return r["resolution"].Fail(std::to_string(sprite.resolution) + " with an aspect of " +
                                Number(sprite.aspect) + " makes a mask " +
                                std::to_string(sprite.PixelWidth()) + " pixels wide (at most " +
                                std::to_string(kMaxSpritePixelWidth) + ")");
  if (const JsonReader border = r["border"]; border.Has()) {
    if (!border.Ref().IsMap())
      return border.Fail("expects {\"inset\": box units, \"size\": canvas units}, not " +
                         JsonReader::Describe(border.Ref()));
    // Half the shorter side of the box: an aspect of 0.5 gives 0.25.
    const float most = 0.5f * std::min(1.0f, sprite.aspect);
    if (!border.Keys({"inset", "size"}, "a border") ||
        !NumberIn(border["inset"], sprite.borderInset, 0, most, true, true) ||
        !NumberIn(border["size"], sprite.borderSize, 0, 1e9f, true, true))
      return false;
    // NumberIn lets the top value itself through, and narrowing to float can round up to it. At
    // exactly half, opposite insets would meet and leave no middle.
    if (sprite.borderInset >= most)
      return border["inset"].Fail("expects less than half the box (" + Number(most) + "), not " +
                                  Number(sprite.borderInset));
  }
  const JsonReader shapes = r["shapes"];
  if (!shapes.Has()) return shapes.FailIfMissing();
  if (!shapes.Ref().IsList() || shapes.Size() == 0)
    return shapes.Fail(
        "expects a list of one or more shapes, not " +
        (shapes.Ref().IsList() ? std::string("an empty list") : JsonReader::Describe(shapes.Ref())));
  // Sized once, then filled in file order. The order matters, since a hole cuts only into the
  // shapes laid down before it.
  sprite.shapes.resize(shapes.Size());
  for (size_t i = 0; i < shapes.Size(); ++i)
    if (!ReadShape(shapes[i], sprite.aspect, sprite.shapes[i])) return false;
  out = std::move(sprite);
  return true;
}

// Text that does not parse fails before `out` is touched; its file name, if it has one, labels the
// messages.
bool ReadVectorSprite(std::string_view json, VectorSprite& out, std::string& error) {
  Value root;
  if (!JsonReader::Parse(json, out.file.empty() ? std::string("sprite") : out.file, root, error))
    return false;
  return ReadVectorSprite(root, out, error);
}

// Load builds a file path from the name, so the rules keep that path below the root. `why` may be
// null and is written only on refusal.
bool IsSpriteName(std::string_view name, std::string* why) {
  auto refuse = [&](std::string reason) {
    if (why != nullptr) *why = std::move(reason);
    return false;
  };
  if (name.empty()) return refuse("a sprite name is empty");
  if (name.size() > 200) return refuse("a sprite name is at most 200 characters long");
  if (name.front() == '/')
    return refuse("a sprite name is relative to the sprite folder, not an absolute path");
  size_t start = 0;
  // The "<=" gives a trailing slash one more pass: "icons/" ends with an empty part and is
  // refused. For "icons" the start moves to 6, past the size of 5, and the loop ends.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    // The character test would refuse dots as well; testing here first gives the clearer message.
    if (part == "..") return refuse("a sprite name stays inside the sprite folder: no \"..\"");
    if (part.empty()) return refuse("a sprite name has no empty folder names");
    for (char c : part) {
      // Plain ranges do not depend on the locale, and they refuse every byte of a non-ASCII UTF-8
      // letter.
      const bool ok =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
      if (!ok)
        return refuse(
            std::string("a sprite name is made of letters, digits, '_' and '-' between '/', not '") + c +
            "'");
    }
    start = end + 1;
  }
  return true;
}

// Keeps the list sorted by name with one entry for each, which Find's binary search relies on. A
// sprite of the same name is replaced. Do not hold a pointer from Find across this call: entries
// may be shifted or overwritten.
void SpriteLibrary::Put(VectorSprite sprite) {
  auto it = std::lower_bound(sprites_.begin(), sprites_.end(), sprite.name,
                             [](const VectorSprite& s, const std::string& n) { return s.name < n; });
  if (it != sprites_.end() && it->name == sprite.name)
    *it = std::move(sprite);
  else
    sprites_.insert(it, std::move(sprite));
}

const VectorSprite* SpriteLibrary::Find(std::string_view name) const {
  auto it = std::lower_bound(sprites_.begin(), sprites_.end(), name,
                             [](const VectorSprite& s, std::string_view n) { return s.name < n; });
  return it != sprites_.end() && it->name == name ? &*it : nullptr;
}

bool SpriteLibrary::AddFromText(std::string_view name, std::string_view json, const std::string& file,
                                std::string& error) {
  std::string why;
  if (!IsSpriteName(name, &why)) {
    error = file + ": \"" + std::string(name) + "\": " + why;
    return false;
  }
  // Name and file are set before reading, because ReadVectorSprite copies them into its result and
  // uses the file in messages.
  VectorSprite sprite;
  sprite.name = std::string(name);
  sprite.file = file;
  if (!ReadVectorSprite(json, sprite, error)) return false;
  // Reached only by a sprite that read without error, so a bad description leaves an earlier
  // sprite of that name in place.
  Put(std::move(sprite));
  return true;
}

bool SpriteLibrary::Load(const std::string& root, std::string_view name, std::string& error) {
  std::string why;
  // Checked before the path is built and a file is opened. With the root "sprites", the name
  // "hud/heart" reads "sprites/hud/heart.json".
  if (!IsSpriteName(name, &why)) {
    error = "sprite \"" + std::string(name) + "\": " + why;
    return false;
  }
  const std::string path = root + "/" + std::string(name) + ".json";
  std::string text;
  if (!ReadTextFile(path, text, error)) return false;
  return AddFromText(name, text, path, error);
}

int SpriteLibrary::LoadFolder(const std::string& root) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A folder that does not exist is no failure: it just has no sprites.
  if (!fs::is_directory(root, ec)) return 0;
  std::vector<fs::path> files;
  // An error in opening or stepping through the folder ends the walk without throwing. It is
  // logged below, and the files found so far are still loaded.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  if (ec) Log::Main().Error("sprites: " + root + ": " + ec.message());
  // Folder order is unspecified; sorting makes loading and its messages come in the same order
  // each time.
  std::sort(files.begin(), files.end());
  int failed = 0;
  for (const fs::path& file : files) {
    // The inverse of the path built in Load: "sprites/hud/heart.json" under "sprites" becomes
    // "hud/heart". generic_string gives '/' on Windows too, as IsSpriteName expects.
    const std::string name = file.lexically_relative(root).replace_extension().generic_string();
    std::string text, error;
    // Whichever step fails fills `error`. A bad file is counted and skipped, and the rest still
    // load.
    if (!ReadTextFile(file.string(), text, error) || !AddFromText(name, text, file.string(), error)) {
      Log::Main().Error("sprite " + error + "; " + name + " is drawn without its file");
      ++failed;
    }
  }
  return failed;
}

}  // namespace engine
