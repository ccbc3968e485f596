/*
 * Turns JSON text into figure descriptions and keeps them in libraries sorted by name.
 * ReadFigureDescription checks the root object and its field names, runs the fields through small
 * checked readers, and hands the result over only once all have passed. AddFromText puts that
 * result at its sorted place, LoadFolder feeds it the .json files of a directory, and Find depends
 * on the order for its binary search. ForFolder keeps one library per directory string until the
 * program ends, so a folder is read on its first request only.
 */
#include "engine/render/Figure.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>

#include "engine/core/Files.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"

// Figure descriptions from their files, and the libraries of them.

namespace engine {

namespace {

// Keeps error messages short: JSON of up to 40 bytes appears whole, longer text is cut to 37 bytes
// plus three dots, which is 40 again.
std::string Shown(const Value& v) {
  std::string text = ToJson(v, -1);
  return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// The reads of a description's fields; each leaves `out` alone when its field is missing and
// words its error through the cursor: "<file>: lean: expects a number from -360 to 360, not ...".
bool Number(const JsonReader& at, float& out, float lo, float hi) {
  if (!at.Has()) return true;
  const Value& v = at.Ref();
  // The type test comes first so that AsDouble is asked of numbers only. NaN compares false with
  // both bounds and would pass them, hence the isfinite test.
  if (!v.IsNumber() || !std::isfinite(v.AsDouble()) || v.AsDouble() < lo || v.AsDouble() > hi)
    return at.Fail("expects a number from " + JsonReader::Number(lo) + " to " + JsonReader::Number(hi) +
                   ", not " + Shown(v));
  out = static_cast<float>(v.AsDouble());
  return true;
}

bool Colour(const JsonReader& at, Color& out) {
  if (!at.Has()) return true;
  const Value& v = at.Ref();
  // No isfinite test is needed here: NaN fails c >= 0, and infinity fails c <= 1.
  const bool ok = v.IsList() && (v.Size() == 3 || v.Size() == 4) &&
                  std::all_of(v.AsList().begin(), v.AsList().end(), [](const Value& c) {
                    return c.IsNumber() && c.AsDouble() >= 0 && c.AsDouble() <= 1;
                  });
  if (!ok)
    return at.Fail("expects a colour [r, g, b] or [r, g, b, a] of numbers from 0 to 1, not " + Shown(v));
  const auto& c = v.AsList();
  // Without a fourth number the colour is opaque: [1, 0.5, 0] becomes {1, 0.5, 0, 1}.
  out = {static_cast<float>(c[0].AsDouble()), static_cast<float>(c[1].AsDouble()),
         static_cast<float>(c[2].AsDouble()), c.size() == 4 ? static_cast<float>(c[3].AsDouble()) : 1.0f};
  return true;
}

// Maps two words onto a bool; for "posture", "prone" gives true and "standing" false. The match is
// exact, so "Prone" is an error.
bool Choice(const JsonReader& at, bool& out, const char* whenTrue, const char* whenFalse) {
  if (!at.Has()) return true;
  const Value& v = at.Ref();
  if (v.IsString() && v.AsString() == whenTrue) {
    out = true;
  } else if (v.IsString() && v.AsString() == whenFalse) {
    out = false;
  } else {
    return at.Fail(std::string("expects \"") + whenTrue + "\" or \"" + whenFalse + "\", not " + Shown(v));
  }
  return true;
}

// [[t, degrees], ...] with t rising from 0 to 1.
bool Keys(const JsonReader& at, std::vector<FigureKey>& out) {
  if (!at.Has()) return true;
  if (!at.Ref().IsList() || at.Size() == 0)
    return at.Fail("expects keys [[t, degrees], ...] with t rising within 0 to 1, not " + Shown(at.Ref()));
  // Keys gather in a local list, so a bad key halfway through leaves `out` as it was.
  std::vector<FigureKey> keys;
  const bool read = at.EachItem([&](const JsonReader& item) {
    const Value& k = item.Ref();
    // Each t must be strictly above the one before: [[0, 0], [0.5, 30], [0.5, 10]] fails at its
    // third key. The first t need not be 0, nor the last 1.
    const bool ok = k.IsList() && k.Size() == 2 && k.AsList()[0].IsNumber() && k.AsList()[1].IsNumber() &&
                    std::isfinite(k.AsList()[1].AsDouble()) && k.AsList()[0].AsDouble() >= 0 &&
                    k.AsList()[0].AsDouble() <= 1 &&
                    (keys.empty() || k.AsList()[0].AsDouble() > keys.back().first);
    if (!ok)
      return item.Fail(
          "expects a key [t, degrees] with t within 0 to 1" +
          (keys.empty() ? std::string()
                        : " and above the key before it (" + JsonReader::Number(keys.back().first) + ")") +
          ", not " + Shown(k));
    keys.emplace_back(static_cast<float>(k.AsList()[0].AsDouble()),
                      static_cast<float>(k.AsList()[1].AsDouble()));
    return true;
  });
  if (!read) return false;
  out = std::move(keys);
  return true;
}

}  // namespace

bool ReadFigureDescription(std::string_view json, const std::string& file, FigureDescription& out,
                           std::string& error) {
  Value root;
  if (!JsonReader::Parse(json, file, root, error)) return false;
  const JsonReader r(root, file, error);
  if (!root.IsMap()) return r.Fail("expects an object of a figure's fields, not " + Shown(root));
  // "comment" is the one name here that is not read below, so its content has no effect. A new
  // field needs its name here as well as a reader in the chain.
  static constexpr std::string_view kFields[] = {
      "comment",         "height",        "bulk",           "skinColor",       "shirtColor",
      "trousersColor",   "eyeColor",      "posture",        "strideParameter", "stride",
      "cyclesPerSecond", "lean",          "headRoll",       "headTilt",        "bob",
      "legSwing",        "legRest",       "kneeBend",       "kneeRest",        "armRest",
      "armSwing",        "armSwingFloor", "armSwingPerLeg", "elbow",           "attackArms",
      "attackLean",      "shadowScale"};
  if (!r.Keys(kFields, std::size(kFields), "a figure")) return false;
  // Starts from the struct's defaults, so a field missing from the JSON gets its default and not
  // the value `out` held before. Only the name is carried over.
  FigureDescription d;
  d.name = out.name;
  d.file = file;
  const float kAngle = 360;
  // The chain stops at the first reader that fails, so the error names the first bad field in this
  // order, not in the file's.
  if (!Number(r["height"], d.height, 0.1f, 10) || !Number(r["bulk"], d.bulk, 0.2f, 3) ||
      !Colour(r["skinColor"], d.skin) || !Colour(r["shirtColor"], d.shirt) ||
      !Colour(r["trousersColor"], d.trousers) || !Colour(r["eyeColor"], d.eyes) ||
      !Choice(r["posture"], d.prone, "prone", "standing") ||
      !r["strideParameter"].Optional(d.strideParameter) ||
      !Choice(r["stride"], d.strideSqrt, "sqrt", "linear") ||
      !Number(r["cyclesPerSecond"], d.cyclesPerSecond, 0, 10) ||
      !Number(r["lean"], d.lean, -kAngle, kAngle) || !Number(r["headRoll"], d.headRoll, -kAngle, kAngle) ||
      !Number(r["headTilt"], d.headTilt, -kAngle, kAngle) || !Number(r["bob"], d.bob, 0, 1) ||
      !Number(r["legSwing"], d.legSwing, -3, 3) || !Number(r["legRest"], d.legRest, -kAngle, kAngle) ||
      !Number(r["kneeBend"], d.kneeBend, -3, 3) || !Number(r["kneeRest"], d.kneeRest, -kAngle, kAngle) ||
      !Number(r["armRest"], d.armRest, -kAngle, kAngle) ||
      !Number(r["armSwing"], d.armSwing, -kAngle, kAngle) ||
      !Number(r["armSwingFloor"], d.armSwingFloor, 0, 1) ||
      !Number(r["armSwingPerLeg"], d.armSwingPerLeg, -3, 3) ||
      !Number(r["elbow"], d.elbow, -kAngle, kAngle) || !Keys(r["attackArms"], d.attackArms) ||
      !Keys(r["attackLean"], d.attackLean) || !Number(r["shadowScale"], d.shadowScale, 0, 10))
    return false;
  out = std::move(d);
  return true;
}

bool FigureLibrary::AddFromText(std::string_view name, std::string_view json, const std::string& file,
                                std::string& error) {
  FigureDescription d;
  // The name must be set before the read, which copies it from the description it is given into
  // the finished one.
  d.name = std::string(name);
  if (!ReadFigureDescription(json, file, d, error)) return false;
  // Finds the first entry not below `name`: an equal one is replaced, otherwise the new one goes
  // in front of it. With "bear" and "wolf" held, "cat" lands between them.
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
  // A missing folder counts as an empty one: 0 is returned and nothing is logged.
  if (!fs::is_directory(dir, ec)) return 0;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  // Directory iteration has no specified order; sorting gives the same order of loading and of
  // error lines on every run.
  std::sort(files.begin(), files.end());
  int read = 0;
  for (const fs::path& path : files) {
    std::string text, error;
    // The file's stem becomes the figure's name, "wolf.json" giving "wolf". A file that fails
    // costs only itself, and the loop goes on.
    if (ReadTextFile(path.string(), text, error) &&
        AddFromText(path.stem().string(), text, path.string(), error))
      ++read;
    else
      Log::Main().Error("figure " + error + "; it is left out");
  }
  return read;
}

// The pointer leads into the library's own storage, so do not hold it across a later AddFromText.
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
  // Null means operator[] has just made the entry. A folder that yielded nothing is remembered too
  // and not tried again.
  if (library == nullptr) {
    library = std::make_unique<FigureLibrary>();
    library->LoadFolder(dir);
  }
  return *library;
}

}  // namespace engine
