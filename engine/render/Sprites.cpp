// The sprite files: reading and checking a description, and the folder of them.
#include "engine/render/Sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"

namespace engine {

namespace {

constexpr int kMaxSpritePixelWidth = 1000;  // with its padding, a mask fits beside the font's block
constexpr float kBoxSlack = 1e-4f;          // points this close outside the box still count as inside

// Each kind, its name in files and the fields it reads besides the common ones.
struct KindName {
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
constexpr const char* kCommonFields = "kind hole alpha comment";

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", v);
  return text;
}

// What a value is, for "expects ..., not <this>".
std::string Describe(const Value& v) {
  if (v.IsNumber()) return Number(v.AsDouble());
  return v.KindName();
}

// Reads the fields of one description, naming the entry ("shapes[2] (circle)") in messages.
class Reader {
 public:
  Reader(std::string where, float aspect) : where_(std::move(where)), aspect_(aspect) {}

  bool Fail(std::string_view field, const std::string& what) {
    error = where_.empty() ? "" : where_ + ": ";
    error += "\"" + std::string(field) + "\" " + what;
    return false;
  }

  // A number in [low, high]; `above` makes the low end exclusive.
  bool NumberIn(const Value& map, const char* field, float& out, float low, float high, bool above,
                bool required) {
    const Value* v = map.Find(field);
    if (v == nullptr) return required ? Fail(field, "is missing") : true;
    const std::string range = above ? (high >= 1e9f ? "above " + Number(low)
                                                    : "above " + Number(low) + " and at most " + Number(high))
                                    : "from " + Number(low) + " to " + Number(high);
    if (!v->IsNumber()) return Fail(field, "expects a number " + range + ", not " + Describe(*v));
    const double d = v->AsDouble();
    if (!std::isfinite(d) || (above ? d <= low : d < low) || d > high)
      return Fail(field, "expects a number " + range + ", not " + Describe(*v));
    out = static_cast<float>(d);
    return true;
  }

  bool Bool(const Value& map, const char* field, bool& out) {
    const Value* v = map.Find(field);
    if (v == nullptr) return true;
    if (!v->IsBool()) return Fail(field, "expects true or false, not " + Describe(*v));
    out = v->AsBool();
    return true;
  }

  // [x, y] inside the box; `label` names it in messages ("points"[3]).
  bool Point(const Value& v, const std::string& label, Vec2& out) {
    if (!v.IsList() || v.Size() != 2 || !v.AsList()[0].IsNumber() || !v.AsList()[1].IsNumber()) {
      error = (where_.empty() ? "" : where_ + ": ") + label + " expects a point [x, y], not " +
              (v.IsList() ? "a list of " + std::to_string(v.Size()) : Describe(v));
      return false;
    }
    const double x = v.AsList()[0].AsDouble(), y = v.AsList()[1].AsDouble();
    if (!(x >= -kBoxSlack && x <= aspect_ + kBoxSlack && y >= -kBoxSlack && y <= 1 + kBoxSlack)) {
      error = (where_.empty() ? "" : where_ + ": ") + label + ": [" + Number(x) + ", " + Number(y) +
              "] is outside the box [0, " + Number(aspect_) + "] x [0, 1]";
      return false;
    }
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
  }

  bool PointField(const Value& map, const char* field, Vec2& out) {
    const Value* v = map.Find(field);
    if (v == nullptr) return Fail(field, "is missing");
    return Point(*v, "\"" + std::string(field) + "\"", out);
  }

  bool Points(const Value& map, size_t least, std::vector<Vec2>& out) {
    const Value* v = map.Find("points");
    if (v == nullptr) return Fail("points", "is missing");
    if (!v->IsList()) return Fail("points", "expects a list of points [x, y], not " + Describe(*v));
    if (v->Size() < least)
      return Fail("points",
                  "expects at least " + std::to_string(least) + " points, not " + std::to_string(v->Size()));
    out.clear();
    for (size_t i = 0; i < v->Size(); ++i) {
      Vec2 p;
      if (!Point(v->AsList()[i], "\"points\"[" + std::to_string(i) + "]", p)) return false;
      out.push_back(p);
    }
    return true;
  }

  // Every key of the map is one of `known` (names separated by spaces).
  bool OnlyKnown(const Value& map, std::string_view known) {
    for (const auto& [key, value] : map.AsMap()) {
      bool found = false;
      for (size_t start = 0; start < known.size() && !found;) {
        size_t end = known.find(' ', start);
        if (end == std::string_view::npos) end = known.size();
        found = known.substr(start, end - start) == key;
        start = end + 1;
      }
      if (found) continue;
      std::string list(known);
      for (char& c : list) c = c == ' ' ? ',' : c;
      size_t at = 0;
      while ((at = list.find(',', at)) != std::string::npos) list.insert(++at, " ");
      return Fail(key, "is not a field here (expected one of " + list + ")");
    }
    return true;
  }

  std::string error;

 private:
  std::string where_;
  float aspect_;
};

bool ReadShape(const Value& v, size_t index, float aspect, SpriteShape& shape, std::string& error) {
  std::string where = "shapes[" + std::to_string(index) + "]";
  if (!v.IsMap()) {
    error = where + " expects a shape (an object with a \"kind\"), not " + Describe(v);
    return false;
  }
  const Value* kind = v.Find("kind");
  std::string names;
  for (const KindName& k : kKinds) names += std::string(names.empty() ? "" : ", ") + k.name;
  if (kind == nullptr || !kind->IsString()) {
    error = where + ": \"kind\" expects one of " + names + ", not " + (kind ? Describe(*kind) : "nothing");
    return false;
  }
  const KindName* found = nullptr;
  for (const KindName& k : kKinds)
    if (kind->AsString() == k.name) found = &k;
  if (found == nullptr) {
    error = where + ": \"kind\" expects one of " + names + ", not \"" + kind->AsString() + "\"";
    return false;
  }
  shape = {};
  shape.kind = found->kind;
  Reader r(where + " (" + found->name + ")", aspect);
  const auto fail = [&] {
    error = r.error;
    return false;
  };
  if (!r.OnlyKnown(v, std::string(found->fields) + " " + kCommonFields)) return fail();
  if (!r.Bool(v, "hole", shape.hole) || !r.NumberIn(v, "alpha", shape.alpha, 0, 1, false, false))
    return fail();
  constexpr float kNoTop = 1e9f;
  switch (shape.kind) {
    case SpriteShapeKind::Polygon:
      if (!r.Points(v, 3, shape.points)) return fail();
      break;
    case SpriteShapeKind::Circle:
      if (!r.PointField(v, "center", shape.center) ||
          !r.NumberIn(v, "radius", shape.radius, 0, kNoTop, true, true))
        return fail();
      break;
    case SpriteShapeKind::Ring:
      if (!r.PointField(v, "center", shape.center) ||
          !r.NumberIn(v, "radius", shape.radius, 0, kNoTop, true, true) ||
          !r.NumberIn(v, "width", shape.width, 0, kNoTop, true, true))
        return fail();
      break;
    case SpriteShapeKind::Rect: {
      if (!r.PointField(v, "min", shape.min) || !r.PointField(v, "max", shape.max)) return fail();
      if (shape.max.x <= shape.min.x || shape.max.y <= shape.min.y) {
        r.Fail("max", "expects a point above and to the right of \"min\"");
        return fail();
      }
      const float half = 0.5f * std::min(shape.max.x - shape.min.x, shape.max.y - shape.min.y);
      if (!r.NumberIn(v, "radius", shape.radius, 0, half, false, false)) return fail();
      break;
    }
    case SpriteShapeKind::Stroke:
      if (!r.Points(v, 2, shape.points) || !r.NumberIn(v, "width", shape.width, 0, kNoTop, true, true) ||
          !r.Bool(v, "closed", shape.closed))
        return fail();
      break;
    case SpriteShapeKind::Arc:
      if (!r.PointField(v, "center", shape.center) ||
          !r.NumberIn(v, "radius", shape.radius, 0, kNoTop, true, true) ||
          !r.NumberIn(v, "width", shape.width, 0, kNoTop, true, true) ||
          !r.NumberIn(v, "from", shape.from, -720, 720, false, true) ||
          !r.NumberIn(v, "to", shape.to, -720, 720, false, true))
        return fail();
      if (shape.from == shape.to) {
        r.Fail("to", "expects an angle other than \"from\" (a whole circle is a ring)");
        return fail();
      }
      break;
  }
  return true;
}

}  // namespace

int VectorSprite::PixelWidth() const {
  return std::max(1, static_cast<int>(std::lround(aspect * static_cast<float>(resolution))));
}

bool ReadVectorSprite(const Value& d, VectorSprite& out, std::string& error) {
  if (!d.IsMap()) {
    error = std::string("a sprite is described by an object with \"shapes\", not ") + d.KindName();
    return false;
  }
  Reader r("", 1);
  const auto fail = [&] {
    error = r.error;
    return false;
  };
  if (!r.OnlyKnown(d, "aspect resolution border shapes comment")) return fail();
  VectorSprite sprite;
  sprite.name = out.name;
  sprite.file = out.file;
  if (!r.NumberIn(d, "aspect", sprite.aspect, 0.1f, 10, false, false)) return fail();
  if (const Value* res = d.Find("resolution")) {
    const std::string range = "a whole number from " + std::to_string(kMinSpriteResolution) + " to " +
                              std::to_string(kMaxSpriteResolution);
    if (!res->IsInt() || res->AsInt() < kMinSpriteResolution || res->AsInt() > kMaxSpriteResolution) {
      r.Fail("resolution", "expects " + range + ", not " + Describe(*res));
      return fail();
    }
    sprite.resolution = static_cast<int>(res->AsInt());
  }
  if (sprite.PixelWidth() > kMaxSpritePixelWidth) {
    r.Fail("resolution", "of " + std::to_string(sprite.resolution) + " with \"aspect\" " +
                             Number(sprite.aspect) + " makes a mask " + std::to_string(sprite.PixelWidth()) +
                             " pixels wide (at most " + std::to_string(kMaxSpritePixelWidth) + ")");
    return fail();
  }
  if (const Value* border = d.Find("border")) {
    if (!border->IsMap()) {
      r.Fail("border", "expects {\"inset\": box units, \"size\": canvas units}, not " + Describe(*border));
      return fail();
    }
    Reader b("border", sprite.aspect);
    const float most = 0.5f * std::min(1.0f, sprite.aspect);
    if (!b.OnlyKnown(*border, "inset size") ||
        !b.NumberIn(*border, "inset", sprite.borderInset, 0, most, true, true) ||
        !b.NumberIn(*border, "size", sprite.borderSize, 0, 1e9f, true, true)) {
      error = b.error;
      return false;
    }
    if (sprite.borderInset >= most) {
      b.Fail("inset",
             "expects less than half the box (" + Number(most) + "), not " + Number(sprite.borderInset));
      error = b.error;
      return false;
    }
  }
  const Value* shapes = d.Find("shapes");
  if (shapes == nullptr) {
    r.Fail("shapes", "is missing");
    return fail();
  }
  if (!shapes->IsList() || shapes->Size() == 0) {
    r.Fail("shapes", "expects a list of one or more shapes, not " +
                         (shapes->IsList() ? std::string("an empty list") : Describe(*shapes)));
    return fail();
  }
  sprite.shapes.resize(shapes->Size());
  for (size_t i = 0; i < shapes->Size(); ++i)
    if (!ReadShape(shapes->AsList()[i], i, sprite.aspect, sprite.shapes[i], error)) return false;
  out = std::move(sprite);
  return true;
}

bool ReadVectorSprite(std::string_view json, VectorSprite& out, std::string& error) {
  Value root;
  if (!ParseJson(json, root, error)) return false;
  return ReadVectorSprite(root, out, error);
}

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
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part == "..") return refuse("a sprite name stays inside the sprite folder: no \"..\"");
    if (part.empty()) return refuse("a sprite name has no empty folder names");
    for (char c : part) {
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
  VectorSprite sprite;
  sprite.name = std::string(name);
  sprite.file = file;
  if (!ReadVectorSprite(json, sprite, error)) {
    error = file + ": " + error;
    return false;
  }
  Put(std::move(sprite));
  return true;
}

bool SpriteLibrary::Load(const std::string& root, std::string_view name, std::string& error) {
  std::string why;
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
  if (!fs::is_directory(root, ec)) return 0;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  if (ec) Log::Main().Error("sprites: " + root + ": " + ec.message());
  std::sort(files.begin(), files.end());
  int failed = 0;
  for (const fs::path& file : files) {
    const std::string name = file.lexically_relative(root).replace_extension().generic_string();
    std::string text, error;
    if (!ReadTextFile(file.string(), text, error) || !AddFromText(name, text, file.string(), error)) {
      Log::Main().Error("sprite " + error + "; " + name + " is drawn without its file");
      ++failed;
    }
  }
  return failed;
}

}  // namespace engine
