#pragma once
// How each field type is read into and written from a Value. A library adds a field
// type by specialising FieldCodec<T> (TypeName, Read, Write).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace engine {

class SceneObject;
class Component;
class Template;
class Engine;

// What a field writer may ask of the load it is part of.
class FieldContext {
 public:
  virtual ~FieldContext() = default;
  // Resolves a path to an object, now or once every object of the load exists. `assign`
  // receives nullptr for a null reference and may refuse the target with a message.
  virtual void ResolveObject(const std::string& path,
                             std::function<bool(SceneObject*, std::string& err)> assign) = 0;
  // A template by name; nullptr and a message when there is none.
  virtual const Template* FindTemplate(std::string_view name, std::string& err) = 0;
  // The engine the load is for, when there is one (services resolve names through it).
  virtual Engine* TargetEngine() { return nullptr; }
};

// A field context that resolves against nothing (for values that hold no references).
class NoReferences final : public FieldContext {
 public:
  void ResolveObject(const std::string& path, std::function<bool(SceneObject*, std::string&)>) override;
  const Template* FindTemplate(std::string_view name, std::string& err) override;
  std::string error;
};

// Non-template helpers the reference codecs use.
std::string PathOf(const SceneObject* object);
std::string PathOfComponent(const Component* component);
size_t ComponentCountOf(const SceneObject* object);
Component* ComponentAtOf(const SceneObject* object, size_t index);
const std::string& TemplateName(const Template* t);

// A template a component can clone at run time, named in scene files by its file name.
struct TemplateRef {
  const Template* target = nullptr;
  explicit operator bool() const { return target != nullptr; }
};

// Enumerations are written by value name. Declare the names once, outside any namespace:
//   BACKLINE_ENUM_NAMES(game::ZombieType, "Default", "Runner", "Crawler")
template <typename E>
struct EnumNames;

#define BACKLINE_ENUM_NAMES(E, ...)                               \
  template <>                                                     \
  struct engine::EnumNames<E> {                                   \
    static constexpr std::string_view names[] = {__VA_ARGS__};    \
  }

// The value name of an enumeration value ("" when out of range).
template <typename E>
std::string_view EnumName(E value) {
  auto i = static_cast<long long>(value);
  constexpr auto count = static_cast<long long>(std::size(EnumNames<E>::names));
  return (i >= 0 && i < count) ? EnumNames<E>::names[i] : std::string_view();
}

bool WriteEnumByName(const Value& v, const std::string_view* names, size_t count, int& out, std::string& err);

template <typename T, typename Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static const char* TypeName() { return "bool"; }
  static Value Read(bool v) { return Value(v); }
  static bool Write(bool& out, const Value& v, FieldContext&, std::string& err);
};
template <>
struct FieldCodec<int> {
  static const char* TypeName() { return "int"; }
  static Value Read(int v) { return Value(v); }
  static bool Write(int& out, const Value& v, FieldContext&, std::string& err);
};
template <>
struct FieldCodec<std::int64_t> {
  static const char* TypeName() { return "int64"; }
  static Value Read(std::int64_t v) { return Value(v); }
  static bool Write(std::int64_t& out, const Value& v, FieldContext&, std::string& err);
};
template <>
struct FieldCodec<float> {
  static const char* TypeName() { return "float"; }
  static Value Read(float v) { return Value(v); }
  static bool Write(float& out, const Value& v, FieldContext&, std::string& err);
};
template <>
struct FieldCodec<double> {
  static const char* TypeName() { return "double"; }
  static Value Read(double v) { return Value(v); }
  static bool Write(double& out, const Value& v, FieldContext&, std::string& err);
};
template <>
struct FieldCodec<std::string> {
  static const char* TypeName() { return "string"; }
  static Value Read(const std::string& v) { return Value(v); }
  static bool Write(std::string& out, const Value& v, FieldContext&, std::string& err);
};
template <>
struct FieldCodec<Vec2> {
  static const char* TypeName() { return "vec2"; }
  static Value Read(const Vec2& v);
  static bool Write(Vec2& out, const Value& v, FieldContext&, std::string& err);
};
template <>
struct FieldCodec<Vec3> {
  static const char* TypeName() { return "vec3"; }
  static Value Read(const Vec3& v);
  static bool Write(Vec3& out, const Value& v, FieldContext&, std::string& err);
};
template <>
struct FieldCodec<Quat> {
  static const char* TypeName() { return "quaternion"; }
  static Value Read(const Quat& v);  // [x, y, z, w]
  // [x, y, z, w] as a quaternion, or [x, y, z] as Euler angles in degrees.
  static bool Write(Quat& out, const Value& v, FieldContext&, std::string& err);
};
template <>
struct FieldCodec<Color> {
  static const char* TypeName() { return "colour"; }
  static Value Read(const Color& v);
  // [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
  static bool Write(Color& out, const Value& v, FieldContext&, std::string& err);
};
template <>
struct FieldCodec<TemplateRef> {
  static const char* TypeName() { return "template"; }
  static Value Read(const TemplateRef& v);
  static bool Write(TemplateRef& out, const Value& v, FieldContext& ctx, std::string& err);
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* TypeName() { return "enum"; }
  static Value Read(E v) { return Value(std::string(EnumName(v))); }
  static bool Write(E& out, const Value& v, FieldContext&, std::string& err) {
    int i = 0;
    if (!WriteEnumByName(v, EnumNames<E>::names, std::size(EnumNames<E>::names), i, err)) return false;
    out = static_cast<E>(i);
    return true;
  }
};

// A weak reference to an object, written as its path.
template <>
struct FieldCodec<Handle<SceneObject>> {
  static const char* TypeName() { return "object"; }
  static Value Read(const Handle<SceneObject>& v);
  static bool Write(Handle<SceneObject>& out, const Value& v, FieldContext& ctx, std::string& err);
};

// A weak reference to a component, written as the path of its object; the first
// component of the field's type on that object is taken.
template <typename T>
struct FieldCodec<Handle<T>, std::enable_if_t<!std::is_same_v<T, SceneObject>>> {
  static const char* TypeName() { return "component"; }
  static Value Read(const Handle<T>& v) {
    T* target = v.Get();
    if (target == nullptr) return Value();
    return Value(PathOfComponent(target));
  }
  static bool Write(Handle<T>& out, const Value& v, FieldContext& ctx, std::string& err) {
    if (v.IsNull()) {
      out.Reset();
      return true;
    }
    if (!v.IsString()) {
      err = std::string("expects an object path, not ") + v.KindName();
      return false;
    }
    Handle<T>* slot = &out;
    ctx.ResolveObject(v.AsString(), [slot](SceneObject* object, std::string& e) {
      if (object == nullptr) {
        slot->Reset();
        return true;
      }
      T* c = nullptr;
      for (size_t i = 0; i < ComponentCountOf(object) && c == nullptr; ++i)
        c = dynamic_cast<T*>(ComponentAtOf(object, i));
      if (c == nullptr) {
        e = "the object " + PathOf(object) + " has no component of the field's type";
        return false;
      }
      *slot = Handle<T>(c);
      return true;
    });
    return true;
  }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static const char* TypeName() { return "list"; }
  static Value Read(const std::vector<T>& v) {
    Value out = Value::MakeList();
    for (const auto& item : v) out.Push(FieldCodec<T>::Read(item));
    return out;
  }
  static bool Write(std::vector<T>& out, const Value& v, FieldContext& ctx, std::string& err) {
    if (!v.IsList()) {
      err = std::string("expects a list, not ") + v.KindName();
      return false;
    }
    out.clear();
    out.resize(v.Size());  // elements never move again, so deferred references stay valid
    for (size_t i = 0; i < v.Size(); ++i) {
      if (!FieldCodec<T>::Write(out[i], v.AsList()[i], ctx, err)) {
        err = "[" + std::to_string(i) + "] " + err;
        return false;
      }
    }
    return true;
  }
};

template <typename T, size_t N>
struct FieldCodec<std::array<T, N>> {
  static const char* TypeName() { return "array"; }
  static Value Read(const std::array<T, N>& v) {
    Value out = Value::MakeList();
    for (const auto& item : v) out.Push(FieldCodec<T>::Read(item));
    return out;
  }
  static bool Write(std::array<T, N>& out, const Value& v, FieldContext& ctx, std::string& err) {
    if (!v.IsList() || v.Size() != N) {
      err = "expects a list of " + std::to_string(N) + " values";
      return false;
    }
    for (size_t i = 0; i < N; ++i) {
      if (!FieldCodec<T>::Write(out[i], v.AsList()[i], ctx, err)) {
        err = "[" + std::to_string(i) + "] " + err;
        return false;
      }
    }
    return true;
  }
};

}  // namespace engine
