#pragma once
// The component registry. Each component type declares its public fields and its
// operations once; that one table serves scene loading, the state dump, --set,
// delayed calls, animation events and click listeners in scene files.
//
//   BACKLINE_COMPONENT(Spinner) {
//     type.Field("speed", &Spinner::speed).Positive();
//     type.Operation("Flip", &Spinner::Flip);
//   }

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace engine {

class Component;

// What a value written by a scene file, a template override or --set must keep: numbers (and
// every number inside a list, a vector or a colour) within the bounds, lists and strings not
// empty. Values set by code are never checked.
struct FieldRule {
  bool hasLow = false, lowOpen = false, hasHigh = false, notEmpty = false;
  double low = 0, high = 0;
  bool Any() const { return hasLow || hasHigh || notEmpty; }
};

// False with "must be above 0, not 0" (a list's item: "[2] must be ...") when `v` breaks `rule`.
// Values of another kind pass: the field's own type check words those.
bool CheckFieldRule(const FieldRule& rule, const Value& v, std::string& err);

struct FieldInfo {
  std::string name;
  std::string typeName;
  FieldRule rule;
  std::function<Value(const Component&)> read;
  // Checks the rule, then writes (the registry adds the check once the type is described).
  std::function<bool(Component&, const Value&, FieldContext&, std::string&)> write;
};

struct OperationInfo {
  std::string name;
  bool takesArgument = false;
  std::function<bool(Component&, const Value&, FieldContext&, std::string&)> call;
};

struct ComponentType {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  const ComponentType* base = nullptr;
  std::vector<FieldInfo> fields;          // own fields, in declaration order
  std::vector<OperationInfo> operations;  // own operations

  // Fields and operations are searched through the base types too.
  const FieldInfo* FindField(std::string_view fieldName) const;
  const OperationInfo* FindOperation(std::string_view operationName) const;
  // Every field, base types first.
  void AllFields(std::vector<const FieldInfo*>& out) const;
  bool IsA(const ComponentType& other) const;
};

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <typename M>
  TypeBuilder& Field(std::string name, M T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.typeName = FieldCodec<M>::TypeName();
    f.read = [member](const Component& c) { return FieldCodec<M>::Read(static_cast<const T&>(c).*member); };
    f.write = [member](Component& c, const Value& v, FieldContext& ctx, std::string& err) {
      return FieldCodec<M>::Write(static_cast<T&>(c).*member, v, ctx, err);
    };
    type_.fields.push_back(std::move(f));
    return *this;
  }

  // Rules for the field declared last: type.Field("fireRateMinute", &Weapon::fireRateMinute).Positive();
  TypeBuilder& Positive() { return Above(0); }
  TypeBuilder& Above(double low) {
    FieldRule& r = LastRule();
    r.hasLow = r.lowOpen = true;
    r.low = low;
    return *this;
  }
  TypeBuilder& AtLeast(double low) {
    FieldRule& r = LastRule();
    r.hasLow = true;
    r.lowOpen = false;
    r.low = low;
    return *this;
  }
  TypeBuilder& AtMost(double high) {
    FieldRule& r = LastRule();
    r.hasHigh = true;
    r.high = high;
    return *this;
  }
  TypeBuilder& Range(double low, double high) { return AtLeast(low).AtMost(high); }
  TypeBuilder& NotEmpty() {
    LastRule().notEmpty = true;
    return *this;
  }

  // A read-only field: shown in the dump, refused by scene files and --set.
  template <typename M>
  TypeBuilder& ReadOnly(std::string name, M T::*member) {
    Field(std::move(name), member);
    type_.fields.back().write = [](Component&, const Value&, FieldContext&, std::string& err) {
      err = "is read-only";
      return false;
    };
    return *this;
  }

  // An operation with no argument, or with one argument of any field type.
  template <typename R>
  TypeBuilder& Operation(std::string name, R (T::*op)()) {
    OperationInfo o;
    o.name = std::move(name);
    o.call = [op](Component& c, const Value&, FieldContext&, std::string&) {
      (static_cast<T&>(c).*op)();
      return true;
    };
    type_.operations.push_back(std::move(o));
    return *this;
  }

  template <typename R, typename A>
  TypeBuilder& Operation(std::string name, R (T::*op)(A)) {
    using Arg = std::remove_cvref_t<A>;
    OperationInfo o;
    o.name = std::move(name);
    o.takesArgument = true;
    o.call = [op](Component& c, const Value& v, FieldContext& ctx, std::string& err) {
      Arg arg{};
      if (!FieldCodec<Arg>::Write(arg, v, ctx, err)) return false;
      (static_cast<T&>(c).*op)(arg);
      return true;
    };
    type_.operations.push_back(std::move(o));
    return *this;
  }

  // Inherit the fields and operations of a registered base component type.
  template <typename B>
  TypeBuilder& Base();

 private:
  FieldRule& LastRule() { return type_.fields.back().rule; }
  ComponentType& type_;
};

class Registry {
 public:
  static Registry& Main();

  template <typename T>
  bool Add(std::string_view declaredName, void (*describe)(TypeBuilder<T>&));

  const ComponentType* Find(std::string_view name);
  const ComponentType* Find(std::type_index cppType);
  template <typename T>
  const ComponentType* Find() {
    return Find(std::type_index(typeid(T)));
  }
  // Every registered type, sorted by name.
  std::vector<const ComponentType*> All();

 private:
  struct Entry {
    std::unique_ptr<ComponentType> type;
    std::function<void(ComponentType&)> describe;
    bool described = false;
    bool describing = false;
  };
  Entry* FindEntry(std::string_view name);
  Entry* FindEntry(std::type_index cppType);
  void Describe(Entry& e);
  void DescribeAll();

  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<std::string, Entry*> byName_;
  std::unordered_map<std::type_index, Entry*> byType_;
  friend const ComponentType* DescribedType(std::type_index);
};

// The described type for a C++ type (used by TypeBuilder::Base).
const ComponentType* DescribedType(std::type_index cppType);

template <typename T>
template <typename B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  type_.base = DescribedType(std::type_index(typeid(B)));
  return *this;
}

std::string_view ShortTypeName(std::string_view declared);

template <typename T>
bool Registry::Add(std::string_view declaredName, void (*describe)(TypeBuilder<T>&)) {
  auto entry = std::make_unique<Entry>();
  entry->type = std::make_unique<ComponentType>();
  entry->type->name = std::string(ShortTypeName(declaredName));
  entry->type->cppType = std::type_index(typeid(T));
  if constexpr (!std::is_abstract_v<T>) {
    entry->type->create = [] { return std::unique_ptr<Component>(new T()); };
  }
  entry->describe = [describe](ComponentType& t) {
    TypeBuilder<T> builder(t);
    describe(builder);
  };
  Entry* raw = entry.get();
  byName_[raw->type->name] = raw;
  byType_.emplace(raw->type->cppType, raw);
  entries_.push_back(std::move(entry));
  return true;
}

}  // namespace engine

#define BACKLINE_CAT_INNER(a, b) a##b
#define BACKLINE_CAT(a, b) BACKLINE_CAT_INNER(a, b)

// Registers a component type and opens the body that describes it (`type` is its builder).
#define BACKLINE_COMPONENT(T)                                                                   \
  static void BACKLINE_CAT(backlineDescribe_, __LINE__)(::engine::TypeBuilder<T> & type);       \
  [[maybe_unused]] static const bool BACKLINE_CAT(backlineRegistered_, __LINE__) =              \
      ::engine::Registry::Main().Add<T>(#T, &BACKLINE_CAT(backlineDescribe_, __LINE__));        \
  static void BACKLINE_CAT(backlineDescribe_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<T> & type)
