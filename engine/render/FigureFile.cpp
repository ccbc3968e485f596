#include "engine/render/Figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"

// Figure descriptions from their files, and the libraries of them.

namespace engine {

namespace {

std::string Shown(const Value& v) {
  std::string text = ToJson(v, -1);
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// Reads the fields of one description file and words its errors: "<file>: "lean": ...".
class FigureReader {
 public:
  FigureReader(const Value& root, const std::string& file, std::string& error)
      : root_(root), file_(file), error_(error) {}

  bool Fail(const std::string& field, const std::string& what) {
    error_ = file_ + ": \"" + field + "\" " + what;
    return false;
  }
  bool Number(const char* field, float& out, float lo, float hi) {
    const Value* v = root_.Find(field);
    if (v == nullptr) return true;
    if (!v->IsNumber() || !std::isfinite(v->AsDouble()) || v->AsDouble() < lo || v->AsDouble() > hi)
      return Fail(field, "expects a number from " + Show(lo) + " to " + Show(hi) + ", not " + Shown(*v));
    out = static_cast<float>(v->AsDouble());
    return true;
  }
  bool Colour(const char* field, Color& out) {
    const Value* v = root_.Find(field);
    if (v == nullptr) return true;
    const bool ok = v->IsList() && (v->Size() == 3 || v->Size() == 4) &&
                    std::all_of(v->AsList().begin(), v->AsList().end(), [](const Value& c) {
                      return c.IsNumber() && c.AsDouble() >= 0 && c.AsDouble() <= 1;
                    });
    if (!ok)
      return Fail(field,
                  "expects a colour [r, g, b] or [r, g, b, a] of numbers from 0 to 1, not " + Shown(*v));
    const auto& c = v->AsList();
    out = {static_cast<float>(c[0].AsDouble()), static_cast<float>(c[1].AsDouble()),
           static_cast<float>(c[2].AsDouble()), c.size() == 4 ? static_cast<float>(c[3].AsDouble()) : 1.0f};
    return true;
  }
  bool Text(const char* field, std::string& out) {
    const Value* v = root_.Find(field);
    if (v == nullptr) return true;
    if (!v->IsString()) return Fail(field, "expects a text, not " + Shown(*v));
    out = v->AsString();
    return true;
  }
  bool Choice(const char* field, bool& out, const char* whenTrue, const char* whenFalse) {
    const Value* v = root_.Find(field);
    if (v == nullptr) return true;
    if (v->IsString() && v->AsString() == whenTrue) {
      out = true;
    } else if (v->IsString() && v->AsString() == whenFalse) {
      out = false;
    } else {
      return Fail(field,
                  std::string("expects \"") + whenTrue + "\" or \"" + whenFalse + "\", not " + Shown(*v));
    }
    return true;
  }
  // [[t, degrees], ...] with t rising from 0 to 1.
  bool Keys(const char* field, std::vector<FigureKey>& out) {
    const Value* v = root_.Find(field);
    if (v == nullptr) return true;
    std::vector<FigureKey> keys;
    bool ok = v->IsList() && v->Size() > 0;
    for (size_t i = 0; ok && i < v->Size(); ++i) {
      const Value& k = v->AsList()[i];
      ok = k.IsList() && k.Size() == 2 && k.AsList()[0].IsNumber() && k.AsList()[1].IsNumber() &&
           std::isfinite(k.AsList()[1].AsDouble()) && k.AsList()[0].AsDouble() >= 0 &&
           k.AsList()[0].AsDouble() <= 1 && (keys.empty() || k.AsList()[0].AsDouble() > keys.back().first);
      if (ok)
        keys.emplace_back(static_cast<float>(k.AsList()[0].AsDouble()),
                          static_cast<float>(k.AsList()[1].AsDouble()));
    }
    if (!ok)
      return Fail(field, "expects keys [[t, degrees], ...] with t rising within 0 to 1, not " + Shown(*v));
    out = std::move(keys);
    return true;
  }

 private:
  static std::string Show(float x) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(x));
    return text;
  }
  const Value& root_;
  const std::string& file_;
  std::string& error_;
};

}  // namespace

bool ReadFigureDescription(std::string_view json, const std::string& file, FigureDescription& out,
                           std::string& error) {
  Value root;
  std::string parseError;
  if (!ParseJson(json, root, parseError)) {
    error = file + ": not valid JSON: " + parseError;
    return false;
  }
  if (!root.IsMap()) {
    error = file + ": expects an object of a figure's fields, not " + Shown(root);
    return false;
  }
  static const char* const kFields[] = {
      "comment",         "height",        "bulk",           "skinColor",       "shirtColor",
      "trousersColor",   "eyeColor",      "posture",        "strideParameter", "stride",
      "cyclesPerSecond", "lean",          "headRoll",       "headTilt",        "bob",
      "legSwing",        "legRest",       "kneeBend",       "kneeRest",        "armRest",
      "armSwing",        "armSwingFloor", "armSwingPerLeg", "elbow",           "attackArms",
      "attackLean",      "shadowScale"};
  for (const auto& [key, value] : root.AsMap()) {
    if (std::find_if(std::begin(kFields), std::end(kFields), [&](const char* f) { return key == f; }) !=
        std::end(kFields))
      continue;
    std::string known;
    for (const char* f : kFields) known += (known.empty() ? "" : ", ") + std::string(f);
    error = file + ": unknown field \"" + key + "\" (the fields are " + known + ")";
    return false;
  }
  FigureDescription d;
  d.name = out.name;
  d.file = file;
  FigureReader r(root, file, error);
  const float kAngle = 360;
  if (!r.Number("height", d.height, 0.1f, 10) || !r.Number("bulk", d.bulk, 0.2f, 3) ||
      !r.Colour("skinColor", d.skin) || !r.Colour("shirtColor", d.shirt) ||
      !r.Colour("trousersColor", d.trousers) || !r.Colour("eyeColor", d.eyes) ||
      !r.Choice("posture", d.prone, "prone", "standing") || !r.Text("strideParameter", d.strideParameter) ||
      !r.Choice("stride", d.strideSqrt, "sqrt", "linear") ||
      !r.Number("cyclesPerSecond", d.cyclesPerSecond, 0, 10) || !r.Number("lean", d.lean, -kAngle, kAngle) ||
      !r.Number("headRoll", d.headRoll, -kAngle, kAngle) ||
      !r.Number("headTilt", d.headTilt, -kAngle, kAngle) || !r.Number("bob", d.bob, 0, 1) ||
      !r.Number("legSwing", d.legSwing, -3, 3) || !r.Number("legRest", d.legRest, -kAngle, kAngle) ||
      !r.Number("kneeBend", d.kneeBend, -3, 3) || !r.Number("kneeRest", d.kneeRest, -kAngle, kAngle) ||
      !r.Number("armRest", d.armRest, -kAngle, kAngle) ||
      !r.Number("armSwing", d.armSwing, -kAngle, kAngle) ||
      !r.Number("armSwingFloor", d.armSwingFloor, 0, 1) ||
      !r.Number("armSwingPerLeg", d.armSwingPerLeg, -3, 3) || !r.Number("elbow", d.elbow, -kAngle, kAngle) ||
      !r.Keys("attackArms", d.attackArms) || !r.Keys("attackLean", d.attackLean) ||
      !r.Number("shadowScale", d.shadowScale, 0, 10))
    return false;
  out = std::move(d);
  return true;
}

bool FigureLibrary::AddFromText(std::string_view name, std::string_view json, const std::string& file,
                                std::string& error) {
  FigureDescription d;
  d.name = std::string(name);
  if (!ReadFigureDescription(json, file, d, error)) return false;
  auto at = std::lower_bound(figures_.begin(), figures_.end(), name,
                             [](const FigureDescription& f, std::string_view n) { return f.name < n; });
  if (at != figures_.end() && at->name == name)
    *at = std::move(d);
  else
    figures_.insert(at, std::move(d));
  return true;
}

int FigureLibrary::LoadFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return 0;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  int read = 0;
  for (const fs::path& path : files) {
    std::string text, error;
    if (ReadTextFile(path.string(), text, error) &&
        AddFromText(path.stem().string(), text, path.string(), error))
      ++read;
    else
      Log::Main().Error("figure " + error + "; it is left out");
  }
  return read;
}

const FigureDescription* FigureLibrary::Find(std::string_view name) const {
  auto at = std::lower_bound(figures_.begin(), figures_.end(), name,
                             [](const FigureDescription& f, std::string_view n) { return f.name < n; });
  return at != figures_.end() && at->name == name ? &*at : nullptr;
}

std::string FigureLibrary::Names() const {
  std::string names;
  for (const FigureDescription& f : figures_) names += (names.empty() ? "" : ", ") + f.name;
  return names;
}

const FigureLibrary& FigureLibrary::ForFolder(const std::string& dir) {
  static std::map<std::string, std::unique_ptr<FigureLibrary>> folders;
  auto& library = folders[dir];
  if (library == nullptr) {
    library = std::make_unique<FigureLibrary>();
    library->LoadFolder(dir);
  }
  return *library;
}

}  // namespace engine
