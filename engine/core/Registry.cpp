/*
 * Looks up component types by name or C++ type and fills in their tables on first use.
 * Registration only stores an entry; a lookup through Find or All runs Describe, which calls the
 * type's describe function and then puts CheckFieldRule in front of the writers of fields with a
 * rule. A described type links to its base, and the member searches follow that chain upwards.
 */
#include "engine/core/Registry.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/JsonReader.h"

namespace engine {

// The search starts at the type itself, so a field redeclared there hides the base's.
const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
  for (const ComponentType* t = this; t != nullptr; t = t->base)
    for (const auto& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view operationName) const {
  for (const ComponentType* t = this; t != nullptr; t = t->base)
    for (const auto& o : t->operations)
      if (o.name == operationName) return &o;
  return nullptr;
}

void ComponentType::AllFields(std::vector<const FieldInfo*>& out) const {
  if (base != nullptr) base->AllFields(out);
  for (const auto& f : fields) {
    // A redeclared field takes over its base's slot: base fields a, b and own fields b, c come out
    // as a, own b, c.
    auto same = std::find_if(out.begin(), out.end(), [&](const FieldInfo* o) { return o->name == f.name; });
    if (same != out.end())
      *same = &f;
    else
      out.push_back(&f);
  }
}

bool ComponentType::IsA(const ComponentType& other) const {
  for (const ComponentType* t = this; t != nullptr; t = t->base)
    if (t == &other) return true;
  return false;
}

Registry& Registry::Main() {
  // Built on the first call, so static initialisers in other files can register in whatever order
  // they run.
  static Registry registry;
  return registry;
}

std::string_view ShortTypeName(std::string_view declared) {
  auto pos = declared.rfind("::");
  return pos == std::string_view::npos ? declared : declared.substr(pos + 2);
}

Registry::Entry* Registry::FindEntry(std::string_view name) {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

Registry::Entry* Registry::FindEntry(std::type_index cppType) {
  auto it = byType_.find(cppType);
  return it == byType_.end() ? nullptr : it->second;
}

bool CheckFieldRule(const FieldRule& rule, const Value& v, std::string& err) {
  if (v.IsList()) {
    if (rule.notEmpty && v.Size() == 0) {
      err = "must not be empty";
      return false;
    }
    // Items are checked by the same rule, and each level puts its index in front: a bad number in
    // a nested list reads "[1] [0] must be ...".
    for (size_t i = 0; i < v.Size(); ++i) {
      if (!CheckFieldRule(rule, v.AsList()[i], err)) {
        err = "[" + std::to_string(i) + "] " + err;
        return false;
      }
    }
    return true;
  }
  if (v.IsString()) {
    if (!rule.notEmpty || !v.AsString().empty()) return true;
    err = "must not be empty";
    return false;
  }
  if (!v.IsNumber()) return true;
  const double d = v.AsDouble();
  // NaN fails a bound that is set, because its comparisons are false.
  const bool low = !rule.hasLow || (rule.lowOpen ? d > rule.low : d >= rule.low);
  const bool high = !rule.hasHigh || d <= rule.high;
  if (low && high) return true;
  const std::string lo = JsonReader::Number(rule.low), hi = JsonReader::Number(rule.high);
  if (rule.hasLow && rule.hasHigh)
    err =
        "must be " + std::string(rule.lowOpen ? "above " + lo + " and at most " : "from " + lo + " to ") + hi;
  else if (rule.hasLow)
    err = "must be " + std::string(rule.lowOpen ? "above " : "at least ") + lo;
  else
    err = "must be at most " + hi;
  err += ", not " + JsonReader::Describe(v);
  return false;
}

void Registry::Describe(Entry& e) {
  // The first flag keeps the rule check from being wrapped twice. The second ends the recursion if
  // a type is looked up again while its own describe function runs, as Base looks up other types.
  if (e.described || e.describing) return;
  e.describing = true;
  e.describe(*e.type);
  for (FieldInfo& f : e.type->fields) {
    if (!f.rule.Any()) continue;
    // The old writer moves into the new one and runs only once the rule has passed, so a refused
    // value never reaches the field.
    f.write = [rule = f.rule, write = std::move(f.write)](Component& c, const Value& v, FieldContext& ctx,
                                                          std::string& err) {
      return CheckFieldRule(rule, v, err) && write(c, v, ctx, err);
    };
  }
  e.describing = false;
  e.described = true;
}

void Registry::DescribeAll() {
  for (auto& e : entries_) Describe(*e);
}

const ComponentType* Registry::Find(std::string_view name) {
  Entry* e = FindEntry(name);
  if (e == nullptr) return nullptr;
  Describe(*e);
  return e->type.get();
}

const ComponentType* Registry::Find(std::type_index cppType) {
  Entry* e = FindEntry(cppType);
  if (e == nullptr) return nullptr;
  Describe(*e);
  return e->type.get();
}

std::vector<const ComponentType*> Registry::All() {
  DescribeAll();
  std::vector<const ComponentType*> out;
  for (auto& e : entries_) out.push_back(e->type.get());
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

const ComponentType* DescribedType(std::type_index cppType) { return Registry::Main().Find(cppType); }

}  // namespace engine
