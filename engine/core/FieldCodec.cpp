/*
 * Converts between loaded Values and typed fields: each Read builds a Value from a field, and each
 * Write checks a Value's kind and range before assigning. A Write that refuses returns false with
 * a message in err. Writers with several parts convert into locals first, so apart from a failed
 * template lookup a refused value leaves its field as it was. Whole numbers, floats and number
 * lists each share one static helper that holds their limits. Template and object references go
 * through the FieldContext, and an object reference may be filled in after its Write has returned.
 */
#include "engine/core/FieldCodec.h"

#include <cmath>
#include <limits>

#include "engine/core/JsonReader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace engine {

// Drops the callback, so the field is never assigned. The writer that asked still reports success,
// which makes the error member the one sign of failure; a second reference overwrites the first
// message.
void NoReferences::ResolveObject(const std::string& path, std::function<bool(SceneObject*, std::string&)>) {
  error = "cannot refer to " + path + " here";
}

const Template* NoReferences::FindTemplate(std::string_view name, std::string& err) {
  err = "cannot refer to template " + std::string(name) + " here";
  return nullptr;
}

// Returns false in every case, so a writer can set the message and fail in one statement.
static bool WrongKind(std::string& err, const char* want, const Value& v) {
  err = std::string("expects ") + want + ", not " + v.KindName();
  return false;
}

bool FieldCodec<bool>::Write(bool& out, const Value& v, FieldContext&, std::string& err) {
  if (!v.IsBool()) return WrongKind(err, "true or false", v);
  out = v.AsBool();
  return true;
}

// Leaves the number in out even when the range check then fails, so a caller with a narrower range
// passes a local.
static bool WriteWhole(std::int64_t& out, const Value& v, std::string& err, std::int64_t lo, std::int64_t hi) {
  // A double counts as whole when it has no fraction: 3.0 gives 3, 3.5 is refused. The 9e18 bound
  // lies just under 2^63 (about 9.22e18), which keeps the cast defined; NaN and infinity fail
  // these tests too.
  if (v.IsInt()) {
    out = v.AsInt();
  } else if (v.IsNumber() && std::floor(v.AsDouble()) == v.AsDouble() && std::fabs(v.AsDouble()) < 9e18) {
    out = static_cast<std::int64_t>(v.AsDouble());
  } else {
    return WrongKind(err, "a whole number", v);
  }
  if (out < lo || out > hi) {
    err = "value " + std::to_string(out) + " is out of range";
    return false;
  }
  return true;
}

bool FieldCodec<int>::Write(int& out, const Value& v, FieldContext&, std::string& err) {
  std::int64_t i = 0;
  // Going through 64 bits lets 3000000000 be refused instead of wrapping.
  if (!WriteWhole(i, v, err, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) return false;
  out = static_cast<int>(i);
  return true;
}

bool FieldCodec<std::int64_t>::Write(std::int64_t& out, const Value& v, FieldContext&, std::string& err) {
  return WriteWhole(out, v, err, std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::max());
}

// The caller has checked that v is a number. The limit is tested as a double, before narrowing, so
// 1e39 gives an error and not an infinite or undefined float.
static bool FloatInRange(const Value& v, float& out, std::string& err) {
  const double d = v.AsDouble();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    err = "expects a number within the range of a float (about 3.4e38 either way), not " +
          JsonReader::Describe(v);
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool FieldCodec<float>::Write(float& out, const Value& v, FieldContext&, std::string& err) {
  if (!v.IsNumber()) return WrongKind(err, "a number", v);
  return FloatInRange(v, out, err);
}

bool FieldCodec<double>::Write(double& out, const Value& v, FieldContext&, std::string& err) {
  if (!v.IsNumber()) return WrongKind(err, "a number", v);
  if (!std::isfinite(v.AsDouble())) return WrongKind(err, "a finite number", v);
  out = v.AsDouble();
  return true;
}

bool FieldCodec<std::string>::Write(std::string& out, const Value& v, FieldContext&, std::string& err) {
  if (!v.IsString()) return WrongKind(err, "a string", v);
  out = v.AsString();
  return true;
}

// Needs room for maxCount floats in out. Elements the list doesn't supply keep the caller's
// presets, and a failure midway leaves the earlier ones written.
static bool ReadNumbers(const Value& v, float* out, size_t minCount, size_t maxCount, std::string& err) {
  if (!v.IsList() || v.Size() < minCount || v.Size() > maxCount) {
    err = "expects a list of " + std::to_string(minCount) +
          (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers";
    return false;
  }
  for (size_t i = 0; i < v.Size(); ++i) {
    if (!v.AsList()[i].IsNumber()) {
      err = "expects numbers, element " + std::to_string(i) + " is " + v.AsList()[i].KindName();
      return false;
    }
    if (!FloatInRange(v.AsList()[i], out[i], err)) {
      err = "element " + std::to_string(i) + " " + err;
      return false;
    }
  }
  return true;
}

Value FieldCodec<Vec2>::Read(const Vec2& v) { return Value::MakeList({Value(v.x), Value(v.y)}); }
bool FieldCodec<Vec2>::Write(Vec2& out, const Value& v, FieldContext&, std::string& err) {
  float f[2];
  if (!ReadNumbers(v, f, 2, 2, err)) return false;
  out = {f[0], f[1]};
  return true;
}

Value FieldCodec<Vec3>::Read(const Vec3& v) { return Value::MakeList({Value(v.x), Value(v.y), Value(v.z)}); }
bool FieldCodec<Vec3>::Write(Vec3& out, const Value& v, FieldContext&, std::string& err) {
  float f[3];
  if (!ReadNumbers(v, f, 3, 3, err)) return false;
  out = {f[0], f[1], f[2]};
  return true;
}

Value FieldCodec<Quat>::Read(const Quat& q) {
  return Value::MakeList({Value(q.x), Value(q.y), Value(q.z), Value(q.w)});
}
bool FieldCodec<Quat>::Write(Quat& out, const Value& v, FieldContext&, std::string& err) {
  float f[4];
  if (!ReadNumbers(v, f, 3, 4, err)) return false;
  if (v.Size() == 3) {
    out = EulerDegrees(f[0], f[1], f[2]);
    return true;
  }
  // The constructor takes w first while the list has it last: [0, 0, 0, 1] becomes Quat(1, 0, 0,
  // 0).
  Quat q(f[3], f[0], f[1], f[2]);
  float len = glm::length(q);
  // Guards the division below. Other lengths are scaled to one, so [0, 0, 0, 2] reads back as [0,
  // 0, 0, 1].
  if (len < 1e-6f) {
    err = "is not a rotation (zero quaternion)";
    return false;
  }
  out = q / len;
  return true;
}

Value FieldCodec<Color>::Read(const Color& c) {
  return Value::MakeList({Value(c.r), Value(c.g), Value(c.b), Value(c.a)});
}
bool FieldCodec<Color>::Write(Color& out, const Value& v, FieldContext&, std::string& err) {
  if (v.IsString()) {
    const std::string& s = v.AsString();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts opaque for the six-digit form. "#FF8000" runs the loop three times and gives
      // 255, 128, 0, 255, so about (1, 0.5, 0, 1).
      unsigned parts[4] = {0, 0, 0, 255};
      bool ok = true;
      for (size_t i = 0; i < (s.size() - 1) / 2 && ok; ++i) {
        char* end = nullptr;
        std::string byte = s.substr(1 + i * 2, 2);
        parts[i] = static_cast<unsigned>(std::strtoul(byte.c_str(), &end, 16));
        // Parsing must reach the pair's end: "1G" stops at the G and falls through to the error.
        ok = end != nullptr && *end == '\0';
      }
      if (ok) {
        out = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
        return true;
      }
    }
    err = "expects a colour \"#RRGGBB\" or \"#RRGGBBAA\", not \"" + s + "\"";
    return false;
  }
  // With three numbers the preset alpha of 1 stays.
  float f[4] = {1, 1, 1, 1};
  if (!ReadNumbers(v, f, 3, 4, err)) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

Value FieldCodec<TemplateRef>::Read(const TemplateRef& v) {
  return v.target == nullptr ? Value() : Value(TemplateName(v.target));
}
bool FieldCodec<TemplateRef>::Write(TemplateRef& out, const Value& v, FieldContext& ctx, std::string& err) {
  if (v.IsNull()) {
    out.target = nullptr;
    return true;
  }
  if (!v.IsString()) return WrongKind(err, "a template name", v);
  // A failed lookup clears the reference, and the message is the context's.
  out.target = ctx.FindTemplate(v.AsString(), err);
  return out.target != nullptr;
}

// The index of the name becomes the enumeration's value, so the names must follow enumerators
// counting up from 0 without gaps: with "Default", "Runner", "Crawler", "Runner" gives 1. The
// match is exact, including case.
bool WriteEnumByName(const Value& v, const std::string_view* names, size_t count, int& out, std::string& err) {
  if (!v.IsString()) return WrongKind(err, "a value name", v);
  for (size_t i = 0; i < count; ++i) {
    if (names[i] == v.AsString()) {
      out = static_cast<int>(i);
      return true;
    }
  }
  err = "\"" + v.AsString() + "\" is not one of";
  for (size_t i = 0; i < count; ++i) err += std::string(i == 0 ? " " : ", ") + std::string(names[i]);
  return false;
}

Value FieldCodec<Handle<SceneObject>>::Read(const Handle<SceneObject>& v) {
  SceneObject* o = v.Get();
  return o == nullptr ? Value() : Value(PathOf(o));
}

// Success for a path means only that the context has taken it. Until the callback runs, out keeps
// its old value.
bool FieldCodec<Handle<SceneObject>>::Write(Handle<SceneObject>& out, const Value& v, FieldContext& ctx,
                                            std::string& err) {
  if (v.IsNull()) {
    out.Reset();
    return true;
  }
  if (!v.IsString()) return WrongKind(err, "an object path", v);
  // The callback writes through this address, so the field must stay alive and in place until the
  // context has resolved the path.
  Handle<SceneObject>* slot = &out;
  ctx.ResolveObject(v.AsString(), [slot](SceneObject* o, std::string&) {
    *slot = Handle<SceneObject>(o);
    return true;
  });
  return true;
}

}  // namespace engine

namespace engine {
// Needs a non-null template; the reference codec's Read tests for null before calling.
const std::string& TemplateName(const Template* t) { return t->Name(); }
}  // namespace engine
