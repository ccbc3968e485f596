/*
 * Turns JSON descriptions of scenes and templates into live scene objects. Work runs in two
 * phases: BuildObject creates the tree from the top down and writes component fields, queuing
 * references to other objects by path, and ResolveAll looks those up once the objects exist, so a
 * reference may point at something built later. Templates are kept parsed and built anew for each
 * instance, whose own keys and additions are then laid over the result. Scenes built at once and
 * scenes built in steps both go through FileSceneBuild.
 */
#include "engine/scene/ContentLibrary.h"

#include "engine/core/Files.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/core/FieldCodec.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace engine {

namespace fs = std::filesystem;

// A template kept as its parsed description.
class FileTemplate final : public Template {
 public:
  FileTemplate(std::string name, std::string file, Value root, ContentLibrary& library)
      : Template(std::move(name)), file_(std::move(file)), root_(std::move(root)), library_(&library) {}
  SceneObject* Build(Engine& engine, Scene& scene, SceneObject* parent, std::string& error) const override;
  const std::string& File() const { return file_; }
  const Value& Root() const { return root_; }

 private:
  std::string file_;
  Value root_;
  // Not owned. The library holds its templates in templates_, so it outlives them.
  ContentLibrary* library_;
};

namespace {

// What one load (a scene, or one template placed at run time) may build: beyond these a file
// is refused rather than let run out of memory or stack (see "Limits" in docs/ARCHITECTURE.md).
constexpr size_t kMaxObjectsPerLoad = 200000;
constexpr size_t kMaxInstancesPerLoad = 50000;
constexpr int kMaxObjectDepth = 256;
constexpr size_t kMaxComponentIndex = 9999;

// A name a designer may give a scene file or template: no folders, no dots at the start.
bool IsPlainFileName(std::string_view name) {
  // Neither slash is among the characters allowed and ".." fails on its leading dot, so the name
  // stays in the folder it is joined to. The cast to unsigned char matters for text beyond ASCII,
  // since std::isalnum is undefined for negative values.
  if (name.empty() || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' ';
  });
}

}  // namespace

// Builds objects from descriptions and resolves their references once all exist. Its cursors
// stand at an object's path ("Player/Main Camera"), an object's key at "<path>: position" and a
// field at "<path>: Camera.fieldOfView", so every message reads
// "<file>: Player/Main Camera: Camera.fieldOfView: expects a number, not a string".
class SceneBuilder final : public FieldContext, public ReaderContext {
 public:
  SceneBuilder(Engine& engine, Scene& scene, ContentLibrary& library)
      : engine_(engine), scene_(scene), library_(library) {}

  // One object description (plain or a template instance) below `parent`. `base` is the
  // root that relative references start from (a template instance), or null in a scene.
  // `error` is the error of `desc`'s reader.
  SceneObject* BuildObject(const JsonReader& desc, SceneObject* parent, SceneObject* base, int depth,
                           std::string& error, bool templateRoot = false);
  bool ResolveAll(std::string& error);
  // Writes one field (scene file entries, template overrides and --set go through here);
  // `error` is the error of `at`'s reader.
  bool WriteField(Component& c, const FieldInfo& field, const JsonReader& at, SceneObject* base,
                  std::string& error);

  void ResolveObject(const std::string& path,
                     std::function<bool(SceneObject*, std::string&)> assign) override;
  const Template* FindTemplate(std::string_view name, std::string& err) override {
    return library_.FindTemplate(name, err);
  }
  Engine* TargetEngine() override { return &engine_; }
  const JsonReader* CursorAt(const Value& value) override;
  size_t ObjectsBuilt() const { return objectsBuilt_; }

 private:
  // A reference waiting for ResolveAll. The place is kept as text because the reader that knew it
  // is gone by then; `base` is a plain pointer, so the object must still exist when the references
  // are resolved.
  struct Pending {
    std::string path;
    SceneObject* base;
    std::function<bool(SceneObject*, std::string&)> assign;
    std::string where;
  };

  bool ApplyObjectKey(SceneObject& o, const std::string& key, const JsonReader& at);
  bool AddComponents(SceneObject& o, const JsonReader& list, SceneObject* base, std::string& error);
  bool ApplyOverrides(SceneObject& root, const JsonReader& overrides, SceneObject* base, std::string& error);
  bool Extend(SceneObject& root, const JsonReader& extend, SceneObject* base, int depth, std::string& error);
  SceneObject* Lookup(const std::string& path, SceneObject* base) const;

  Engine& engine_;
  Scene& scene_;
  ContentLibrary& library_;
  std::vector<Pending> pending_;
  SceneObject* currentBase_ = nullptr;
  std::string currentWhere_;
  // Points at a reader of WriteField's caller, so it is set only while a field's writer runs and
  // is null at other times.
  const JsonReader* currentField_ = nullptr;  // the field being written
  // Held here because CursorAt returns a pointer. The next item asked for replaces it, so a caller
  // must be done with one item's cursor before it asks for another.
  std::optional<JsonReader> currentItem_;     // an item of it, for CursorAt
  // One builder serves one load, so both counts start from zero for every scene and for every
  // template placed at run time.
  size_t objectsBuilt_ = 0;
  size_t instancesPlaced_ = 0;
};

// The keys BuildObject lets an object carry. ApplyObjectKey handles the first eight, from "name"
// to "scale"; BuildObject deals with the tree keys itself, and "comment" is accepted and ignored.
// A new key needs an entry here and code in one of those two places.
constexpr std::string_view kObjectKeys[] = {"name",     "tag",       "layer",  "active",     "static",
                                            "position", "rotation",  "scale",  "components", "children",
                                            "template", "overrides", "extend", "comment"};

// One of an object's own keys (from its description or an override), `at` standing at
// "<object path>: <key>"; the keys that build the tree are left to BuildObject.
bool SceneBuilder::ApplyObjectKey(SceneObject& o, const std::string& key, const JsonReader& at) {
  const Value& value = at.Ref();
  NoReferences none;
  std::string err;
  if (key == "name") {
    // Paths are split at '/', so a name holding one could not be found by its path.
    if (!value.IsString() || value.AsString().empty() || value.AsString().find('/') != std::string::npos)
      return at.Fail("must be a non-empty name without '/'");
    o.SetName(value.AsString());
  } else if (key == "tag") {
    std::string tag;
    if (!at.Read(tag)) return false;
    o.SetTag(std::move(tag));
  } else if (key == "layer") {
    // A value that is not a string and a name that is no layer both end below zero and share one
    // message.
    int layer = value.IsString() ? LayerFromName(value.AsString()) : -1;
    if (layer < 0)
      return at.Fail("must name a layer (\"Default\", \"Ignore Raycast\", \"Hitbox\", \"Interactable\" ...)");
    o.SetLayer(layer);
  } else if (key == "active" || key == "static") {
    bool on = false;
    if (!at.Read(on)) return false;
    if (key == "active")
      o.activeSelf_ = on;
    else
      o.SetStatic(on);
  } else if (key == "position" || key == "scale") {
    Vec3 v;
    if (!FieldCodec<Vec3>::Write(v, value, none, err)) return at.Fail(err);
    if (key == "position")
      o.SetLocalPosition(v);
    else
      o.SetLocalScale(v);
  } else if (key == "rotation") {
    Quat q;
    if (!FieldCodec<Quat>::Write(q, value, none, err)) return at.Fail(err);
    o.SetLocalRotation(q);
  }
  // Keys without a branch above pass as done. Misspelt ones do not get this far: BuildObject
  // checks the whole key list first, and overrides come only from a fixed list.
  return true;
}

// Checks the limits, makes the object (plain, or by building the template's description through
// this same method), then applies its own keys, components, children, "extend" and "overrides" in
// that order. Overrides come last so that they win over the template's values and can also reach
// what "extend" has just added. Null means the message is already in `error`.
SceneObject* SceneBuilder::BuildObject(const JsonReader& desc, SceneObject* parent, SceneObject* base,
                                       int depth, std::string& error, bool templateRoot) {
  if (!desc.IsMap()) return nullptr;
  std::string parentPath = parent != nullptr ? parent->Path() + "/" : std::string();
  // `depth` counts templates inside templates, not objects inside objects: it grows by one where a
  // template's description is entered and is passed to children unchanged. A template that places
  // itself among its own children is stopped here, as CheckBases follows only the "template" key
  // at the root.
  if (depth > 32) {
    desc.WithPath(parent != nullptr ? parent->Path() : std::string())
        .Fail("templates nest too deep (a template that contains itself?)");
    return nullptr;
  }
  const Value* nameValue = desc.Ref().Find("name");
  // For a plain object this is the name it is created with. For a template instance it serves
  // messages only, because the object takes its name from the template unless a "name" key changes
  // it.
  std::string label = nameValue != nullptr && nameValue->IsString() ? nameValue->AsString() : "(unnamed)";
  auto fail = [&](const std::string& what) {
    desc.WithPath(parentPath + label).Fail(what);
    return nullptr;
  };
  const Value* templateName = desc.Ref().Find("template");
  int objectDepth = 1;
  // A root counts as level 1. With 255 objects above it the new one is at level 256 and passes;
  // with 256 above it the count reaches 257 and the load is refused. The loop stops there instead
  // of climbing further. Objects that already stood above a template placed at run time count too.
  for (const SceneObject* p = parent; p != nullptr && objectDepth <= kMaxObjectDepth; p = p->Parent())
    ++objectDepth;
  if (objectDepth > kMaxObjectDepth)
    return fail("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
  // The depth limit alone does not bound the work: if every template places two of the next,
  // twenty levels already make over a million instances. A template's base counts as an instance
  // as well, since it comes through here by its own "template" key.
  if (templateName != nullptr && ++instancesPlaced_ > kMaxInstancesPerLoad)
    return fail("a load may place at most " + std::to_string(kMaxInstancesPerLoad) +
                " template instances (templates that place each other many times over?)");

  SceneObject* object = nullptr;
  // What references written in this description start from: the template's root for a
  // template's own description (whether it names a base template or not), else `base`.
  SceneObject* contentBase = base;
  if (templateName != nullptr) {
    if (!templateName->IsString())
      return fail("template: must name a template, not " + JsonReader::Describe(*templateName));
    std::string err;
    const Template* t = library_.FindTemplate(templateName->AsString(), err);
    if (t == nullptr) return fail(err);
    // The cast holds because FindTemplate hands out FileTemplate objects only.
    const auto* ft = static_cast<const FileTemplate*>(t);
    // The template's own tree, its references relative to its root. A template that names a
    // base template comes here too: the base's tree first, then what the template adds.
    object = BuildObject(JsonReader(ft->Root(), ft->File(), error), parent, nullptr, depth + 1, error, true);
    if (object == nullptr) return nullptr;
  } else {
    if (++objectsBuilt_ > kMaxObjectsPerLoad)
      return fail("a load may build at most " + std::to_string(kMaxObjectsPerLoad) + " objects");
    object = engine_.CreateObject(label, parent, &scene_, false);
  }
  // An instance in a scene file keeps a null base in its own call, so a reference in its overrides
  // is looked up from the scene, while one written inside the template starts at the object just
  // built.
  if (templateRoot) contentBase = object;

  // The object's own keys, in the order they are written; the path is the one it had before
  // a "name" among them.
  const JsonReader at = desc.WithPath(object->Path());
  // All keys are checked before the first is applied, so a misspelt key is reported before any of
  // them changes the object.
  if (!at.Keys(std::data(kObjectKeys), std::size(kObjectKeys), "an object")) return nullptr;
  const bool keysApplied = at.EachKey([&](const std::string& key, const JsonReader& value) {
    return ApplyObjectKey(*object, key, value.WithPath(at.Path() + ": " + key));
  });
  if (!keysApplied) return nullptr;

  // Read again, because a "name" key may just have changed the path; messages from here on use the
  // new one.
  const std::string path = object->Path();
  if (desc.Ref().Find("components") != nullptr) {
    if (!AddComponents(*object, desc["components"].WithPath(path + ": components"), contentBase, error))
      return nullptr;
  }
  if (desc.Ref().Find("children") != nullptr) {
    const bool built = desc["children"].WithPath(path + ": children").EachItem([&](const JsonReader& child) {
      return BuildObject(child, object, contentBase, depth, error) != nullptr;
    });
    if (!built) return nullptr;
  }
  if (desc.Ref().Find("extend") != nullptr) {
    const JsonReader extend = desc["extend"].WithPath(path + ": extend");
    if (templateName == nullptr) {
      extend.Fail("belongs to template instances and templates with a base only");
      return nullptr;
    }
    if (!Extend(*object, extend, contentBase, depth, error)) return nullptr;
  }
  if (desc.Ref().Find("overrides") != nullptr) {
    const JsonReader overrides = desc["overrides"].WithPath(path + ": overrides");
    if (templateName == nullptr) {
      overrides.Fail("belong to template instances and templates with a base only");
      return nullptr;
    }
    if (!ApplyOverrides(*object, overrides, contentBase, error)) return nullptr;
  }
  return object;
}

// An instance's or a derived template's "extend": components and children added to objects
// inside the template, keyed by their paths below the root ("." for the root itself), their
// references written as the instance's own are.
bool SceneBuilder::Extend(SceneObject& root, const JsonReader& extend, SceneObject* base, int depth,
                          std::string& error) {
  const JsonReader at = extend.WithPath(root.Path());
  if (!extend.IsMap()) return at.Fail("extend: must map paths inside the template to what they gain");
  return extend.EachKey([&](const std::string& key, const JsonReader& entry) {
    // An empty key and "." both mean the template's root; anything else is a path below it.
    SceneObject* target = key.empty() || key == "." ? &root : root.FindChild(key);
    if (target == nullptr) return at.Fail("extend \"" + key + "\": no child \"" + key + "\" in the template");
    const JsonReader what = entry.WithPath(target->Path() + ": extend");
    if (!what.IsMap()) return what.Fail("must be an object with \"components\" and/or \"children\"");
    if (!what.Keys({"components", "children", "comment"}, "an extension")) return false;
    const std::string path = target->Path();
    if (entry.Ref().Find("components") != nullptr &&
        !AddComponents(*target, entry["components"].WithPath(path + ": components"), base, error))
      return false;
    if (entry.Ref().Find("children") != nullptr) {
      return entry["children"].WithPath(path + ": children").EachItem([&](const JsonReader& child) {
        // The depth goes along, so a template that adds itself through its own "extend" still runs
        // into the nesting limit.
        return BuildObject(child, target, base, depth, error) != nullptr;
      });
    }
    return true;
  });
}

// The entries of an object's "components", `list` standing at "<object path>: components".
bool SceneBuilder::AddComponents(SceneObject& o, const JsonReader& list, SceneObject* base,
                                 std::string& error) {
  const JsonReader object = list.WithPath(o.Path());
  return list.IsList() && list.EachItem([&](const JsonReader& entry) {
    std::string typeName;
    // The type is read ahead of the other keys, wherever it stands in the entry, because the
    // component has to exist before "enabled" or "fields" can be written to it.
    if (!entry.IsMap() || !entry["type"].Text(typeName)) return false;
    const ComponentType* type = Registry::Main().Find(typeName);
    if (type == nullptr) return object.Fail("unknown component type \"" + typeName + "\"");
    if (!type->create) return object.Fail("component type \"" + type->name + "\" is abstract");
    // "<object path>: Camera", its keys "...: Camera.enabled", its fields "...: Camera.fieldOfView".
    const JsonReader component = entry.WithPath(object.Path() + ": " + type->name);
    if (!component.Keys({"type", "enabled", "fields"}, "a component")) return false;
    Component* c = o.AttachComponent(type->create());
    return component.EachKey([&](const std::string& key, const JsonReader& value) {
      if (key == "enabled") return value.Read(c->enabled_);
      // Only "type" gets here, as Keys has refused the rest, and it has been read already.
      if (key != "fields") return true;
      return value.IsMap() && value.EachKey([&](const std::string& fieldName, const JsonReader& fieldValue) {
        const JsonReader field = fieldValue.WithPath(component.Path() + "." + fieldName);
        const FieldInfo* info = type->FindField(fieldName);
        if (info == nullptr) return field.Fail("no such field");
        return WriteField(*c, *info, field, base, error);
      });
    });
  });
}

// "Child/Path:Type.field" or ":Type.field" (the instance root); Type may carry an index, "Type[1]".
// An index beyond kMaxComponentIndex is kept as kMaxComponentIndex + 1, which no object reaches.
static bool SplitFieldPath(std::string_view key, std::string& objectPath, std::string& typeName,
                           size_t& index, std::string& fieldName) {
  // Splits at the last colon, so an object's name may hold colons itself, then at the first dot
  // after it. "Gun/Barrel:Blinker[1].period" gives "Gun/Barrel", "Blinker", 1 and "period". A key
  // without an index gets 0, the first component of that type.
  auto colon = key.rfind(':');
  if (colon == std::string_view::npos) return false;
  objectPath = std::string(key.substr(0, colon));
  std::string_view rest = key.substr(colon + 1);
  auto dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return false;
  std::string_view type = rest.substr(0, dot);
  fieldName = std::string(rest.substr(dot + 1));
  index = 0;
  if (auto bracket = type.find('['); bracket != std::string_view::npos) {
    if (type.back() != ']') return false;
    // The check above makes the last character a ']', so the digits are what lies between the
    // brackets: "Blinker[3]" has 10 characters with the bracket at 7, which leaves 10 - 7 - 2 = 1
    // digit.
    std::string_view digits = type.substr(bracket + 1, type.size() - bracket - 2);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    index = 0;
    // Clamped after every digit, so a long number cannot overflow: "123456" runs through 1, 12,
    // 123 and 1234, then stays at 10000.
    for (char d : digits) index = std::min(index * 10 + static_cast<size_t>(d - '0'), kMaxComponentIndex + 1);
    type = type.substr(0, bracket);
  }
  typeName = std::string(type);
  return true;
}

// "Child/Path:position" or ":rotation" (the instance root): an object key an override may set.
static bool SplitObjectKeyPath(std::string_view key, std::string& objectPath, std::string& objectKey) {
  // "name" is left out on purpose of this list's use: a key found here changes an object in place,
  // and paths in later overrides still find it.
  static const char* const kOverridableKeys[] = {"position", "rotation", "scale", "active",
                                                 "static",   "tag",      "layer"};
  auto colon = key.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view rest = key.substr(colon + 1);
  if (std::find(std::begin(kOverridableKeys), std::end(kOverridableKeys), rest) == std::end(kOverridableKeys))
    return false;
  objectPath = std::string(key.substr(0, colon));
  objectKey = std::string(rest);
  return true;
}

// "Blinker", or "Blinker[3]" as the key wrote it.
static std::string ComponentLabel(const std::string& typeName, size_t index, std::string_view key) {
  if (index == 0 && key.find(typeName + "[") == std::string_view::npos) return typeName;
  // Quotes the index as the key wrote it, because the parsed one may have been clamped:
  // "Blinker[123456]" is reported as such and not as "Blinker[10000]".
  auto open = key.find(typeName + "[");
  auto close = key.find(']', open);
  return open == std::string_view::npos || close == std::string_view::npos
             ? typeName + "[" + std::to_string(index) + "]"
             : std::string(key.substr(open, close - open + 1));
}

// Counts from 0 over the components that are of `type` or derive from it, in the object's own
// order; others do not move the count. On an object with a Light, a Camera and a type derived from
// Light, "Light[1]" is the third component. Null when there are not that many.
static Component* NthComponent(SceneObject& o, const ComponentType& type, size_t index) {
  size_t seen = 0;
  for (const auto& c : o.Components())
    if (c->Type() != nullptr && c->Type()->IsA(type) && seen++ == index) return c.get();
  return nullptr;
}

// An instance's or a derived template's "overrides", `overrides` standing at
// "<root path>: overrides"; each names the child, component and field (or object key) it sets.
bool SceneBuilder::ApplyOverrides(SceneObject& root, const JsonReader& overrides, SceneObject* base,
                                  std::string& error) {
  const JsonReader at = overrides.WithPath(root.Path());
  return overrides.EachKey([&](const std::string& key, const JsonReader& value) {
    std::string path, typeName, fieldName;
    size_t index = 0;
    std::string objectKey;
    // The two forms cannot be mistaken for each other: a field path needs a dot after the colon,
    // and no object key has one. An `objectKey` left empty therefore means that the key names a
    // field.
    if (!SplitObjectKeyPath(key, path, objectKey) && !SplitFieldPath(key, path, typeName, index, fieldName))
      return at.Fail(
          "override \"" + key +
          "\" is not of the form \"Child/Path:Component.field\" or \"Child/Path:position\" (rotation, scale, "
          "active, static, tag, layer)");
    SceneObject* target = path.empty() ? &root : root.FindChild(path);
    if (target == nullptr)
      return at.Fail("override \"" + key + "\": no child \"" + path + "\" in the template");
    if (!objectKey.empty())
      return ApplyObjectKey(*target, objectKey, value.WithPath(target->Path() + ": " + objectKey));
    const ComponentType* type = Registry::Main().Find(typeName);
    Component* c = type != nullptr ? NthComponent(*target, *type, index) : nullptr;
    if (c == nullptr)
      return at.Fail("override \"" + key + "\": " + target->Path() + " has no component " +
                     ComponentLabel(typeName, index, key));
    // Asks the component's own type, not the one the key names, so a key that names a base type
    // can still set a field of the derived component it found.
    const FieldInfo* field = c->Type()->FindField(fieldName);
    if (field == nullptr)
      return at.Fail("override \"" + key + "\": " + typeName + " has no field " + fieldName);
    return WriteField(*c, *field, value.WithPath(target->Path() + ": " + typeName + "." + fieldName), base,
                      error);
  });
}

bool SceneBuilder::WriteField(Component& c, const FieldInfo& field, const JsonReader& at, SceneObject* base,
                              std::string& error) {
  // Checked before the writer runs, so a value nested too deep never reaches it.
  if (NestingDepth(at.Ref()) > kMaxValueDepth)
    return at.Fail("lists and objects nest deeper than " + std::to_string(kMaxValueDepth) + " levels");
  currentBase_ = base;
  // ResolveObject takes these two from here when the writer meets a reference, which is why they
  // have to be set before the writer is called.
  currentWhere_ = at.Where();
  currentField_ = &at;
  // A writer that reads through CursorAt leaves its whole message in `error`; any other
  // gives what is wrong, which goes after the field's place.
  error.clear();
  std::string err;
  const bool written = field.write(c, at.Ref(), *this, err);
  currentField_ = nullptr;
  currentItem_.reset();
  if (written) return true;
  // `at` reports into `error`, so on failure the caller finds the message there whichever way it
  // was made.
  return error.empty() ? at.Fail(err) : false;
}

// Gives the reader that stands at `value`, so that a writer's message can name the exact place.
// Values are matched by address, not by content: a copy is not found, and neither is anything
// deeper than a direct item of the list. Both give null.
const JsonReader* SceneBuilder::CursorAt(const Value& value) {
  if (currentField_ == nullptr) return nullptr;
  if (currentField_->Get() == &value) return currentField_;
  // An item of a list field (a gun's skins), found by its place in the list.
  const Value& list = currentField_->Ref();
  if (!list.IsList() || list.Size() == 0) return nullptr;
  const Value* first = list.AsList().data();
  // std::less orders any two pointers, while a plain < between pointers into different arrays has
  // no specified result, and `value` may lie outside this list.
  std::less<const Value*> before;
  if (before(&value, first) || !before(&value, first + list.Size())) return nullptr;
  currentItem_.emplace((*currentField_)[static_cast<size_t>(&value - first)]);
  return &*currentItem_;
}

// Called by field writers during WriteField. Only queues the reference, since the object it names
// may not have been built yet.
void SceneBuilder::ResolveObject(const std::string& path,
                                 std::function<bool(SceneObject*, std::string&)> assign) {
  pending_.push_back({path, currentBase_, std::move(assign), currentWhere_});
}

// With a base, an empty path or "." is the base itself and "Barrel/Tip" is a path below it, while
// "/Player" leaves the template and starts at the scene. Without a base the leading slash makes no
// difference.
SceneObject* SceneBuilder::Lookup(const std::string& path, SceneObject* base) const {
  if (base != nullptr && (path.empty() || path.front() != '/')) {
    if (path.empty() || path == ".") return base;
    return base->FindChild(path);
  }
  std::string_view p = path;
  while (!p.empty() && p.front() == '/') p.remove_prefix(1);
  // The scene being built comes first, so an object at the same path elsewhere in the engine does
  // not take its place.
  if (SceneObject* o = scene_.FindByPath(p)) return o;
  return engine_.FindByPath(p);
}

// Resolves in the order the references were met and stops at the first that fails. The place noted
// by ResolveObject goes in front of the message, as the field's reader no longer exists.
bool SceneBuilder::ResolveAll(std::string& error) {
  for (auto& p : pending_) {
    SceneObject* target = Lookup(p.path, p.base);
    if (target == nullptr) {
      error = p.where + ": no object at \"" + p.path + "\"" +
              (p.base != nullptr ? " (relative to " + p.base->Path() + ")" : std::string());
      return false;
    }
    std::string err;
    if (!p.assign(target, err)) {
      error = p.where + ": " + err;
      return false;
    }
  }
  pending_.clear();
  return true;
}

SceneObject* FileTemplate::Build(Engine& engine, Scene& scene, SceneObject* parent,
                                 std::string& error) const {
  SceneBuilder builder(engine, scene, *library_);
  // A description holding nothing but the template's name sends this through the same route as an
  // instance in a scene file, with the same limits and the same check of base templates.
  Value instance = Value::MakeMap();
  instance["template"] = Value(Name());
  SceneObject* root = builder.BuildObject(JsonReader(instance, File(), error), parent, nullptr, 0, error);
  if (root == nullptr || !builder.ResolveAll(error)) {
    // The tree stands but a reference did not resolve, so the whole instance is taken away instead
    // of being left half connected.
    if (root != nullptr) engine.Destroy(root);
    return nullptr;
  }
  return root;
}

// ---------------------------------------------------------------------------------------

ContentLibrary::ContentLibrary() = default;
ContentLibrary::~ContentLibrary() = default;

bool ContentLibrary::Open(const std::string& contentDir, std::string& error) {
  contentDir_ = contentDir;
  // Opening again drops the templates as well, those from AddTemplate included, so pointers
  // FindTemplate gave earlier end here. Scenes added as text stay.
  sceneFiles_.clear();
  templateFiles_.clear();
  templates_.clear();
  std::string indexPath = contentDir + "/scenes/scenes.json";
  Value index;
  if (!JsonReader::ParseFile(indexPath, index, error)) return false;
  const JsonReader scenes = JsonReader(index, indexPath, error)["scenes"];
  const bool read = scenes.IsMap() && scenes.EachKey([&](const std::string& name, const JsonReader& file) {
    if (!file.Ref().IsString() || !IsPlainFileName(file.Ref().AsString()))
      return file.Fail("must be a plain file name in content/scenes, not " +
                       JsonReader::Describe(file.Ref()));
    // Only the path is noted. The scene file itself is read when the scene is built, so an
    // unreadable one shows up then and not here.
    sceneFiles_[name] = contentDir + "/scenes/" + file.Ref().AsString();
    return true;
  });
  if (!read) return false;
  std::error_code ec;
  fs::path templateDir = fs::path(contentDir) / "templates";
  // A content folder without templates is accepted. Only files directly in the folder are listed,
  // named without their extension ("gun.json" is "gun"), and each is parsed when LoadTemplate
  // first needs it.
  if (fs::is_directory(templateDir, ec)) {
    for (const auto& entry : fs::directory_iterator(templateDir, ec)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
      templateFiles_[entry.path().stem().string()] = entry.path().string();
    }
  }
  return true;
}

bool ContentLibrary::HasScene(std::string_view name) const {
  return sceneFiles_.find(name) != sceneFiles_.end() || sceneTexts_.find(name) != sceneTexts_.end();
}

void ContentLibrary::AddSceneText(const std::string& name, std::string text) {
  // A later text under the same name replaces the earlier one.
  sceneTexts_[name] = std::move(text);
}

std::vector<std::string> ContentLibrary::SceneNames() const {
  std::vector<std::string> names;
  for (const auto& [name, file] : sceneFiles_) names.push_back(name);
  for (const auto& [name, text] : sceneTexts_) names.push_back(name);
  return names;
}

namespace {

// Warns once for every name that more than one of `children` carry.
void WarnOfTwins(const std::vector<const SceneObject*>& children, const std::string& label,
                 const std::string& where, std::vector<std::string_view>& names) {
  // The list is lent by the caller, so one buffer serves the whole scene. It is refilled on each
  // call and holds views of the children's names.
  names.clear();
  for (const SceneObject* child : children) names.push_back(child->Name());
  std::sort(names.begin(), names.end());
  // Sorting puts equal names side by side, and only the last of a run gets the warning: for "A",
  // "A", "A", "B" that is the third entry alone.
  for (size_t i = 1; i < names.size(); ++i)
    if (names[i] == names[i - 1] && (i + 1 == names.size() || names[i + 1] != names[i]))
      Log::Main().Warning(label + ": " + where + " has more than one child named \"" + std::string(names[i]) +
                          "\"; paths find the first of them");
}

void WarnOfTwinsBelow(const SceneObject& object, const std::string& path, const std::string& label,
                      std::vector<std::string_view>& names) {
  std::vector<const SceneObject*> children;
  for (size_t i = 0; i < object.ChildCount(); ++i) children.push_back(object.Child(i));
  // Has to come before the recursion, because the calls below refill the shared `names`.
  WarnOfTwins(children, label, path, names);
  for (const SceneObject* child : children)
    WarnOfTwinsBelow(*child, path + "/" + child->Name(), label, names);
}

// Paths name objects, so two siblings of one name make the second unreachable by path (a
// reference, --set or a script finds the first). The load goes on; one warning per name.
void WarnOfTwinSiblings(const Scene& scene, const std::string& label) {
  std::vector<std::string_view> names;
  std::vector<const SceneObject*> roots;
  for (size_t i = 0; i < scene.RootCount(); ++i) roots.push_back(scene.Root(i));
  WarnOfTwins(roots, label, "the scene", names);
  for (const SceneObject* root : roots) WarnOfTwinsBelow(*root, root->Name(), label, names);
}

}  // namespace

// Text from AddSceneText wins over a file listed under the same name. BeginBuild looks in the same
// order, and the two must agree or a scene would depend on how it was built.
bool ContentLibrary::Build(Engine& engine, Scene& scene, std::string& error) {
  if (auto mem = sceneTexts_.find(scene.Name()); mem != sceneTexts_.end())
    return BuildFromText(engine, scene, mem->second, "scene " + scene.Name(), error);
  auto it = sceneFiles_.find(scene.Name());
  if (it == sceneFiles_.end()) {
    error = "unknown scene \"" + scene.Name() + "\"";
    return false;
  }
  std::string text;
  if (!ReadTextFile(it->second, text, error)) return false;
  return BuildFromText(engine, scene, text, it->second, error);
}

// A scene file built one root entry after another (each with the templates it reads and every
// object below it); the references are resolved, and twin siblings warned of, with the last.
class FileSceneBuild final : public SceneBuild {
 public:
  FileSceneBuild(Engine& engine, Scene& scene, ContentLibrary& library, std::string label)
      : label_(std::move(label)), builder_(engine, scene, library), scene_(scene) {}

  // Parses the text and checks the file's own keys; false with the message in `error`.
  bool Open(std::string_view text, std::string& error) {
    if (!JsonReader::Parse(text, label_, root_, error)) return false;
    const JsonReader file(root_, label_, error);
    if (!root_.IsMap())
      return file.Fail("a scene file is {\"objects\": [ ... ]}, not " + JsonReader::Describe(root_));
    if (!file.Keys({"name", "comment", "objects"}, "a scene file")) return false;
    // The reader leaves the message itself when "objects" is not a list.
    if (!file["objects"].IsList()) return false;
    total_ = file["objects"].Size();
    return true;
  }

  // Builds root entries until the budget is used up or none are left, then finishes the load.
  // Entries are never split, so a step may go over: with a budget of 100 and three entries of 60
  // objects, the first step builds two (120) and the second builds the last and resolves the
  // references. Even a budget of 0 builds one entry, so each step gets further. An entry must
  // remain when it is called, since the first is taken unchecked.
  bool Step(size_t objectBudget, std::string& error) override {
    // The readers report into the member, and Failed copies the message out, because each call may
    // bring a different `error`.
    const JsonReader objects = JsonReader(root_, label_, error_)["objects"];
    const size_t before = builder_.ObjectsBuilt();
    do {
      if (builder_.BuildObject(objects[done_], nullptr, nullptr, 0, error_) == nullptr) return Failed(error);
      ++done_;
    } while (done_ < total_ && builder_.ObjectsBuilt() - before < objectBudget);
    if (done_ < total_) return true;
    // Only after the last entry, as an earlier one may refer to objects in a later one.
    if (!builder_.ResolveAll(error_)) return Failed(error);
    WarnOfTwinSiblings(scene_, label_);
    return true;
  }
  size_t UnitsDone() const override { return done_; }
  size_t UnitsTotal() const override { return total_; }

 private:
  bool Failed(std::string& error) {
    error = error_;
    // Marks every unit as done, so a caller that watches the count does not wait for entries that
    // will not be built.
    done_ = total_;
    return false;
  }

  std::string label_;
  // Kept for the life of the build, because each step reads its entries from it.
  Value root_;
  std::string error_;  // the readers' messages
  SceneBuilder builder_;
  Scene& scene_;
  size_t done_ = 0;
  size_t total_ = 0;
};

// Parses and checks the file but builds no objects; that starts with the first Step. The text may
// go once Open has parsed it, while the engine, the scene and this library must outlive the build,
// which refers to them.
std::unique_ptr<SceneBuild> ContentLibrary::BeginBuild(Engine& engine, Scene& scene, std::string& error) {
  std::string label;
  std::string text;
  if (auto mem = sceneTexts_.find(scene.Name()); mem != sceneTexts_.end()) {
    label = "scene " + scene.Name();
    text = mem->second;
  } else if (auto it = sceneFiles_.find(scene.Name()); it != sceneFiles_.end()) {
    label = it->second;
    if (!ReadTextFile(it->second, text, error)) return nullptr;
  } else {
    error = "unknown scene \"" + scene.Name() + "\"";
    return nullptr;
  }
  auto build = std::make_unique<FileSceneBuild>(engine, scene, *this, label);
  if (!build->Open(text, error)) return nullptr;
  return build;
}

bool ContentLibrary::BuildFromText(Engine& engine, Scene& scene, std::string_view text,
                                   const std::string& label, std::string& error) {
  FileSceneBuild build(engine, scene, *this, label);
  if (!build.Open(text, error)) return false;
  // The largest budget there is, so the first step runs through all the entries.
  while (!build.Finished())
    if (!build.Step(static_cast<size_t>(-1), error)) return false;
  return true;
}

// Replaces and frees a template already held under this name, so pointers to the old one must not
// be kept. The base it names is looked up only by FindTemplate, so a template may be added before
// its base.
bool ContentLibrary::AddTemplate(const std::string& name, std::string_view text, std::string& error) {
  const std::string label = "template " + name;
  Value root;
  if (!JsonReader::Parse(text, label, root, error)) return false;
  if (!root.IsMap())
    return JsonReader(root, label, error)
        .Fail("a template file holds one object, not " + JsonReader::Describe(root));
  templates_[name] = std::make_unique<FileTemplate>(name, label, std::move(root), *this);
  return true;
}

// The bases are checked on every lookup and not just at loading, because AddTemplate can replace
// one of them in between.
const Template* ContentLibrary::FindTemplate(std::string_view name, std::string& error) {
  const FileTemplate* t = LoadTemplate(name, error);
  if (t == nullptr || !CheckBases(*t, error)) return nullptr;
  return t;
}

// Follows the chain of base templates ("template" at a template's root) to its end: every
// base must exist, and none may lead back to one already on the chain.
bool ContentLibrary::CheckBases(const FileTemplate& t, std::string& error) {
  // Templates are compared by address, which works because templates_ holds one object per name
  // and adding others does not move it. If "a" is based on "b" and "b" on "a", the chain is a, b
  // when the base a turns up again. The loop ends because each round returns or adds a template
  // not yet on the chain.
  std::vector<const FileTemplate*> chain{&t};
  for (const FileTemplate* current = &t;;) {
    const Value* baseName = current->Root().Find("template");
    if (baseName == nullptr) return true;
    if (!baseName->IsString())
      return JsonReader(current->Root(), current->File(), error)["template"].Fail(
          "must name the base template, not " + JsonReader::Describe(*baseName));
    std::string err;
    const FileTemplate* base = LoadTemplate(baseName->AsString(), err);
    if (base == nullptr) {
      error = current->File() + ": base template \"" + baseName->AsString() + "\": " + err;
      return false;
    }
    if (std::find(chain.begin(), chain.end(), base) != chain.end()) {
      error = t.File() + ": the base templates go round in a circle:";
      for (const FileTemplate* link : chain) error += " " + link->File() + " ->";
      error += " " + base->File();
      return false;
    }
    chain.push_back(base);
    current = base;
  }
}

// Looks among the templates already held first, so one from AddTemplate hides a file of the same
// name and a file is parsed once. A file that fails to parse is not remembered, and the next
// lookup reads it again.
const FileTemplate* ContentLibrary::LoadTemplate(std::string_view name, std::string& error) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
  auto file = templateFiles_.find(name);
  if (file == templateFiles_.end()) {
    error = "unknown template \"" + std::string(name) + "\"";
    return nullptr;
  }
  Value root;
  if (!JsonReader::ParseFile(file->second, root, error)) return nullptr;
  if (!root.IsMap()) {
    JsonReader(root, file->second, error)
        .Fail("a template file holds one object, not " + JsonReader::Describe(root));
    return nullptr;
  }
  auto t = std::make_unique<FileTemplate>(std::string(name), file->second, std::move(root), *this);
  const FileTemplate* raw = t.get();
  templates_[std::string(name)] = std::move(t);
  return raw;
}

bool ApplyFieldOverrides(Engine& engine, Scene& scene, ContentLibrary& library,
                         const std::vector<std::string>& assignments, std::string& error) {
  // Stops at the first assignment that fails; those before it stay applied.
  for (const std::string& assignment : assignments)
    if (!ApplyFieldOverride(engine, scene, library, assignment, error)) return false;
  return true;
}

bool ApplyFieldOverride(Engine& engine, Scene& scene, ContentLibrary& library, std::string_view assignment,
                        std::string& error) {
  auto fail = [&](const std::string& what) {
    error = "--set '" + std::string(assignment) + "': " + what;
    return false;
  };
  // Split at the first '=', so the value itself may contain more of them.
  auto eq = assignment.find('=');
  if (eq == std::string_view::npos) return fail("expects 'Object/Path:Component.field=value'");
  std::string path, typeName, fieldName;
  size_t index = 0;
  // An empty path would mean the root of an instance, and there is none here, so the object has to
  // be named.
  if (!SplitFieldPath(assignment.substr(0, eq), path, typeName, index, fieldName) || path.empty())
    return fail("expects 'Object/Path:Component.field=value'");
  SceneObject* target = scene.FindByPath(path);
  if (target == nullptr) return fail("no object at \"" + path + "\"");
  const ComponentType* type = Registry::Main().Find(typeName);
  if (type == nullptr) return fail("unknown component type \"" + typeName + "\"");
  Component* c = NthComponent(*target, *type, index);
  if (c == nullptr) return fail(path + " has no component " + ComponentLabel(typeName, index, assignment));
  const FieldInfo* field = c->Type()->FindField(fieldName);
  if (field == nullptr) return fail(typeName + " has no field \"" + fieldName + "\"");
  std::string text(assignment.substr(eq + 1));
  Value value;
  std::string parseError;
  bool beyondLimits = false;
  if (!ParseJson(text, value, parseError, kMaxValueDepth, &beyondLimits)) {
    // Text that is not JSON becomes a string, so fieldOfView=70 gives a number and a bare word
    // needs no quotes. JSON that goes past the limits is reported instead, or it would be stored
    // as a string.
    if (beyondLimits) return fail(parseError);
    value = Value(text);  // bare words: strings and value names
  }
  // The value comes from no file: its messages start at "Object/Path:Component.field".
  static const std::string kNoFile;
  SceneBuilder builder(engine, scene, library);
  std::string err;
  const JsonReader at = JsonReader(value, kNoFile, err).WithPath(path + ":" + typeName + "." + fieldName);
  // No base is passed, so a reference in the value is looked up from the scene. It is resolved at
  // once, as the objects exist already.
  if (!builder.WriteField(*c, *field, at, nullptr, err) || !builder.ResolveAll(err)) return fail(err);
  return true;
}

}  // namespace engine
