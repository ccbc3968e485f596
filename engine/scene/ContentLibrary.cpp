#include "engine/scene/ContentLibrary.h"

#include "engine/core/Files.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/core/FieldCodec.h"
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
  if (name.empty() || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ' ';
  });
}

bool ParseFile(const std::string& path, Value& out, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) return false;
  std::string parseError;
  if (!ParseJson(text, out, parseError)) {
    error = path + ": " + parseError;
    return false;
  }
  return true;
}

}  // namespace

// Builds objects from descriptions and resolves their references once all exist.
class SceneBuilder final : public FieldContext {
 public:
  SceneBuilder(Engine& engine, Scene& scene, ContentLibrary& library)
      : engine_(engine), scene_(scene), library_(library) {}

  // One object description (plain or a template instance) below `parent`. `base` is the
  // root that relative references start from (a template instance), or null in a scene.
  SceneObject* BuildObject(const Value& desc, SceneObject* parent, SceneObject* base, const std::string& file,
                           int depth, std::string& error, bool templateRoot = false);
  bool ResolveAll(std::string& error);
  // Writes one field (scene file entries, template overrides and --set go through here).
  bool WriteField(Component& c, const FieldInfo& field, const Value& value, SceneObject* base,
                  const std::string& where, std::string& error);

  void ResolveObject(const std::string& path, std::function<bool(SceneObject*, std::string&)> assign) override;
  const Template* FindTemplate(std::string_view name, std::string& err) override {
    return library_.FindTemplate(name, err);
  }
  Engine* TargetEngine() override { return &engine_; }

 private:
  struct Pending {
    std::string path;
    SceneObject* base;
    std::function<bool(SceneObject*, std::string&)> assign;
    std::string where;
  };

  bool ApplyObjectKeys(SceneObject& o, const Value& desc, const std::string& where, std::string& error);
  bool AddComponents(SceneObject& o, const Value& list, SceneObject* base, const std::string& file,
                     std::string& error);
  bool ApplyOverrides(SceneObject& root, const Value& overrides, SceneObject* base, const std::string& file,
                      std::string& error);
  SceneObject* Lookup(const std::string& path, SceneObject* base) const;

  Engine& engine_;
  Scene& scene_;
  ContentLibrary& library_;
  std::vector<Pending> pending_;
  SceneObject* currentBase_ = nullptr;
  std::string currentWhere_;
  size_t objectsBuilt_ = 0;
  size_t instancesPlaced_ = 0;
};

static const char* const kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "static",   "position",
                                          "rotation", "scale", "components", "children", "template", "overrides",
                                          "comment"};

bool SceneBuilder::ApplyObjectKeys(SceneObject& o, const Value& desc, const std::string& where,
                                   std::string& error) {
  NoReferences none;
  std::string err;
  for (const auto& [key, value] : desc.AsMap()) {
    auto fail = [&](const std::string& what) {
      error = where + ": \"" + key + "\" " + what;
      return false;
    };
    if (key == "name") {
      if (!value.IsString() || value.AsString().empty() || value.AsString().find('/') != std::string::npos)
        return fail("must be a non-empty name without '/'");
      o.SetName(value.AsString());
    } else if (key == "tag") {
      if (!value.IsString()) return fail("must be a string");
      o.SetTag(value.AsString());
    } else if (key == "layer") {
      int layer = value.IsString() ? LayerFromName(value.AsString()) : -1;
      if (layer < 0) return fail("must name a layer (\"Default\", \"Ignore Raycast\", \"Hitbox\", \"Interactable\" ...)");
      o.SetLayer(layer);
    } else if (key == "active" || key == "static") {
      if (!value.IsBool()) return fail("must be true or false");
      if (key == "active") o.activeSelf_ = value.AsBool();
      if (key == "static") o.SetStatic(value.AsBool());
    } else if (key == "position" || key == "scale") {
      Vec3 v;
      if (!FieldCodec<Vec3>::Write(v, value, none, err)) return fail(err);
      if (key == "position")
        o.SetLocalPosition(v);
      else
        o.SetLocalScale(v);
    } else if (key == "rotation") {
      Quat q;
      if (!FieldCodec<Quat>::Write(q, value, none, err)) return fail(err);
      o.SetLocalRotation(q);
    } else if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys)) {
      return fail("is not a key of an object (name, tag, layer, active, static, position, rotation, scale, "
                  "survivesLoads, components, children, template, overrides, comment)");
    }
  }
  return true;
}

SceneObject* SceneBuilder::BuildObject(const Value& desc, SceneObject* parent, SceneObject* base,
                                       const std::string& file, int depth, std::string& error,
                                       bool templateRoot) {
  std::string parentPath = parent != nullptr ? parent->Path() + "/" : std::string();
  if (!desc.IsMap()) {
    error = file + ": " + parentPath + "(child): an object must be a JSON object, not " + desc.KindName();
    return nullptr;
  }
  if (depth > 32) {
    error = file + ": " + parentPath + ": templates nest too deep (a template that contains itself?)";
    return nullptr;
  }
  const Value* nameValue = desc.Find("name");
  std::string label = nameValue != nullptr && nameValue->IsString() ? nameValue->AsString() : "(unnamed)";
  const Value* templateName = desc.Find("template");
  int objectDepth = 1;
  for (const SceneObject* p = parent; p != nullptr && objectDepth <= kMaxObjectDepth; p = p->Parent())
    ++objectDepth;
  if (objectDepth > kMaxObjectDepth) {
    error = file + ": " + parentPath + label + ": objects nest deeper than " +
            std::to_string(kMaxObjectDepth) + " levels";
    return nullptr;
  }
  if (templateName != nullptr && ++instancesPlaced_ > kMaxInstancesPerLoad) {
    error = file + ": " + parentPath + label + ": a load may place at most " +
            std::to_string(kMaxInstancesPerLoad) +
            " template instances (templates that place each other "
            "many times over?)";
    return nullptr;
  }

  SceneObject* object = nullptr;
  // What references written in this description start from: the template's root for a
  // template's own description (whether it names a base template or not), else `base`.
  SceneObject* contentBase = base;
  if (templateName != nullptr) {
    if (!templateName->IsString()) {
      error = file + ": " + parentPath + label + ": \"template\" must be a template name";
      return nullptr;
    }
    std::string err;
    const Template* t = library_.FindTemplate(templateName->AsString(), err);
    if (t == nullptr) {
      error = file + ": " + parentPath + label + ": " + err;
      return nullptr;
    }
    const auto* ft = static_cast<const FileTemplate*>(t);
    // The template's own tree, its references relative to its root. A template that names a
    // base template comes here too: the base's tree first, then what the template adds.
    object = BuildObject(ft->Root(), parent, nullptr, ft->File(), depth + 1, error, true);
    if (object == nullptr) return nullptr;
  } else {
    if (++objectsBuilt_ > kMaxObjectsPerLoad) {
      error = file + ": " + parentPath + label + ": a load may build at most " +
              std::to_string(kMaxObjectsPerLoad) + " objects";
      return nullptr;
    }
    object = engine_.CreateObject(label, parent, &scene_, false);
  }
  if (templateRoot) contentBase = object;
  std::string where = file + ": " + object->Path();
  if (!ApplyObjectKeys(*object, desc, where, error)) return nullptr;
  where = file + ": " + object->Path();

  if (const Value* comps = desc.Find("components")) {
    if (!AddComponents(*object, *comps, contentBase, file, error)) return nullptr;
  }
  if (const Value* children = desc.Find("children")) {
    if (!children->IsList()) {
      error = where + ": \"children\" must be a list of objects";
      return nullptr;
    }
    for (const auto& child : children->AsList())
      if (BuildObject(child, object, contentBase, file, depth, error) == nullptr) return nullptr;
  }
  if (const Value* overrides = desc.Find("overrides")) {
    if (templateName == nullptr) {
      error = where + ": \"overrides\" belongs to template instances and templates with a base only";
      return nullptr;
    }
    if (!ApplyOverrides(*object, *overrides, contentBase, file, error)) return nullptr;
  }
  return object;
}

bool SceneBuilder::AddComponents(SceneObject& o, const Value& list, SceneObject* base, const std::string& file,
                                 std::string& error) {
  std::string where = file + ": " + o.Path();
  if (!list.IsList()) {
    error = where + ": \"components\" must be a list";
    return false;
  }
  for (size_t i = 0; i < list.Size(); ++i) {
    const Value& entry = list.AsList()[i];
    const Value* typeName = entry.Find("type");
    if (!entry.IsMap() || typeName == nullptr || !typeName->IsString()) {
      error = where + ": component " + std::to_string(i) + " needs a \"type\"";
      return false;
    }
    const ComponentType* type = Registry::Main().Find(typeName->AsString());
    if (type == nullptr) {
      error = where + ": unknown component type \"" + typeName->AsString() + "\"";
      return false;
    }
    if (!type->create) {
      error = where + ": component type \"" + type->name + "\" is abstract";
      return false;
    }
    Component* c = o.AttachComponent(type->create());
    for (const auto& [key, value] : entry.AsMap()) {
      if (key == "type") continue;
      if (key == "enabled") {
        if (!value.IsBool()) {
          error = where + ": " + type->name + ".enabled: expects true or false";
          return false;
        }
        c->enabled_ = value.AsBool();
        continue;
      }
      if (key != "fields") {
        error = where + ": " + type->name + ": \"" + key + "\" is not a key of a component (type, enabled, fields)";
        return false;
      }
      if (!value.IsMap()) {
        error = where + ": " + type->name + ": \"fields\" must be an object";
        return false;
      }
      for (const auto& [fieldName, fieldValue] : value.AsMap()) {
        const FieldInfo* field = type->FindField(fieldName);
        std::string fieldWhere = where + ": " + type->name + "." + fieldName;
        if (field == nullptr) {
          error = fieldWhere + ": no such field";
          return false;
        }
        if (!WriteField(*c, *field, fieldValue, base, fieldWhere, error)) return false;
      }
    }
  }
  return true;
}

// "Child/Path:Type.field" or ":Type.field" (the instance root); Type may carry an index, "Type[1]".
// An index beyond kMaxComponentIndex is kept as kMaxComponentIndex + 1, which no object reaches.
static bool SplitFieldPath(std::string_view key, std::string& objectPath, std::string& typeName, size_t& index,
                           std::string& fieldName) {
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
    std::string_view digits = type.substr(bracket + 1, type.size() - bracket - 2);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    index = 0;
    for (char d : digits) index = std::min(index * 10 + static_cast<size_t>(d - '0'), kMaxComponentIndex + 1);
    type = type.substr(0, bracket);
  }
  typeName = std::string(type);
  return true;
}

// "Child/Path:position" or ":rotation" (the instance root): an object key an override may set.
static bool SplitObjectKeyPath(std::string_view key, std::string& objectPath, std::string& objectKey) {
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
  auto open = key.find(typeName + "[");
  auto close = key.find(']', open);
  return open == std::string_view::npos || close == std::string_view::npos
             ? typeName + "[" + std::to_string(index) + "]"
             : std::string(key.substr(open, close - open + 1));
}

static Component* NthComponent(SceneObject& o, const ComponentType& type, size_t index) {
  size_t seen = 0;
  for (const auto& c : o.Components())
    if (c->Type() != nullptr && c->Type()->IsA(type) && seen++ == index) return c.get();
  return nullptr;
}

bool SceneBuilder::ApplyOverrides(SceneObject& root, const Value& overrides, SceneObject* base,
                                  const std::string& file, std::string& error) {
  std::string where = file + ": " + root.Path();
  if (!overrides.IsMap()) {
    error = where + ": \"overrides\" must be an object of \"Child/Path:Component.field\": value";
    return false;
  }
  for (const auto& [key, value] : overrides.AsMap()) {
    std::string path, typeName, fieldName;
    size_t index = 0;
    std::string objectKey;
    if (!SplitObjectKeyPath(key, path, objectKey) && !SplitFieldPath(key, path, typeName, index, fieldName)) {
      error =
          where + ": override \"" + key +
          "\" is not of the form \"Child/Path:Component.field\" or \"Child/Path:position\" (rotation, scale, "
          "active, static, tag, layer)";
      return false;
    }
    SceneObject* target = path.empty() ? &root : root.FindChild(path);
    if (target == nullptr) {
      error = where + ": override \"" + key + "\": no child \"" + path + "\" in the template";
      return false;
    }
    if (!objectKey.empty()) {
      Value keys = Value::MakeMap();
      keys[objectKey] = value;
      if (!ApplyObjectKeys(*target, keys, file + ": " + target->Path(), error)) return false;
      continue;
    }
    const ComponentType* type = Registry::Main().Find(typeName);
    Component* c = type != nullptr ? NthComponent(*target, *type, index) : nullptr;
    if (c == nullptr) {
      error = where + ": override \"" + key + "\": " + target->Path() + " has no component " +
              ComponentLabel(typeName, index, key);
      return false;
    }
    const FieldInfo* field = c->Type()->FindField(fieldName);
    if (field == nullptr) {
      error = where + ": override \"" + key + "\": " + typeName + " has no field " + fieldName;
      return false;
    }
    if (!WriteField(*c, *field, value, base, file + ": " + target->Path() + ": " + typeName + "." + fieldName,
                    error))
      return false;
  }
  return true;
}

bool SceneBuilder::WriteField(Component& c, const FieldInfo& field, const Value& value, SceneObject* base,
                              const std::string& where, std::string& error) {
  currentBase_ = base;
  currentWhere_ = where;
  std::string err;
  if (NestingDepth(value) > kMaxValueDepth) {
    error = where + ": lists and objects nest deeper than " + std::to_string(kMaxValueDepth) + " levels";
    return false;
  }
  if (!field.write(c, value, *this, err)) {
    error = where + ": " + err;
    return false;
  }
  return true;
}

void SceneBuilder::ResolveObject(const std::string& path, std::function<bool(SceneObject*, std::string&)> assign) {
  pending_.push_back({path, currentBase_, std::move(assign), currentWhere_});
}

SceneObject* SceneBuilder::Lookup(const std::string& path, SceneObject* base) const {
  if (base != nullptr && (path.empty() || path.front() != '/')) {
    if (path.empty() || path == ".") return base;
    return base->FindChild(path);
  }
  std::string_view p = path;
  while (!p.empty() && p.front() == '/') p.remove_prefix(1);
  if (SceneObject* o = scene_.FindByPath(p)) return o;
  return engine_.FindByPath(p);
}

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

SceneObject* FileTemplate::Build(Engine& engine, Scene& scene, SceneObject* parent, std::string& error) const {
  SceneBuilder builder(engine, scene, *library_);
  Value instance = Value::MakeMap();
  instance["template"] = Value(Name());
  SceneObject* root = builder.BuildObject(instance, parent, nullptr, File(), 0, error);
  if (root == nullptr || !builder.ResolveAll(error)) {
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
  sceneFiles_.clear();
  templateFiles_.clear();
  templates_.clear();
  std::string indexPath = contentDir + "/scenes/scenes.json";
  Value index;
  if (!ParseFile(indexPath, index, error)) return false;
  const Value* scenes = index.Find("scenes");
  if (scenes == nullptr || !scenes->IsMap()) {
    error = indexPath + ": expects {\"scenes\": {\"SceneName\": \"file.json\", ...}}";
    return false;
  }
  for (const auto& [name, file] : scenes->AsMap()) {
    if (!file.IsString() || !IsPlainFileName(file.AsString())) {
      error = indexPath + ": scene \"" + name + "\": the file must be a plain file name in content/scenes";
      return false;
    }
    sceneFiles_[name] = contentDir + "/scenes/" + file.AsString();
  }
  std::error_code ec;
  fs::path templateDir = fs::path(contentDir) / "templates";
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

void ContentLibrary::AddSceneText(const std::string& name, std::string text) { sceneTexts_[name] = std::move(text); }

std::vector<std::string> ContentLibrary::SceneNames() const {
  std::vector<std::string> names;
  for (const auto& [name, file] : sceneFiles_) names.push_back(name);
  for (const auto& [name, text] : sceneTexts_) names.push_back(name);
  return names;
}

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

bool ContentLibrary::BuildFromText(Engine& engine, Scene& scene, std::string_view text, const std::string& label,
                                   std::string& error) {
  Value root;
  std::string parseError;
  if (!ParseJson(text, root, parseError)) {
    error = label + ": " + parseError;
    return false;
  }
  const Value* objects = root.Find("objects");
  if (!root.IsMap() || objects == nullptr || !objects->IsList()) {
    error = label + ": a scene file is {\"objects\": [ ... ]}";
    return false;
  }
  for (const auto& [key, value] : root.AsMap()) {
    if (key != "objects" && key != "name" && key != "comment") {
      error = label + ": \"" + key + "\" is not a key of a scene file (name, comment, objects)";
      return false;
    }
  }
  SceneBuilder builder(engine, scene, *this);
  for (const auto& desc : objects->AsList())
    if (builder.BuildObject(desc, nullptr, nullptr, label, 0, error) == nullptr) return false;
  return builder.ResolveAll(error);
}

bool ContentLibrary::AddTemplate(const std::string& name, std::string_view text, std::string& error) {
  Value root;
  std::string parseError;
  if (!ParseJson(text, root, parseError)) {
    error = "template " + name + ": " + parseError;
    return false;
  }
  if (!root.IsMap()) {
    error = "template " + name + ": a template file holds one object";
    return false;
  }
  templates_[name] = std::make_unique<FileTemplate>(name, "template " + name, std::move(root), *this);
  return true;
}

const Template* ContentLibrary::FindTemplate(std::string_view name, std::string& error) {
  const FileTemplate* t = LoadTemplate(name, error);
  if (t == nullptr || !CheckBases(*t, error)) return nullptr;
  return t;
}

// Follows the chain of base templates ("template" at a template's root) to its end: every
// base must exist, and none may lead back to one already on the chain.
bool ContentLibrary::CheckBases(const FileTemplate& t, std::string& error) {
  std::vector<const FileTemplate*> chain{&t};
  for (const FileTemplate* current = &t;;) {
    const Value* baseName = current->Root().Find("template");
    if (baseName == nullptr) return true;
    if (!baseName->IsString()) {
      error = current->File() + ": \"template\" must name the base template";
      return false;
    }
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

const FileTemplate* ContentLibrary::LoadTemplate(std::string_view name, std::string& error) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
  auto file = templateFiles_.find(name);
  if (file == templateFiles_.end()) {
    error = "unknown template \"" + std::string(name) + "\"";
    return nullptr;
  }
  Value root;
  if (!ParseFile(file->second, root, error)) return nullptr;
  if (!root.IsMap()) {
    error = file->second + ": a template file holds one object";
    return nullptr;
  }
  auto t = std::make_unique<FileTemplate>(std::string(name), file->second, std::move(root), *this);
  const FileTemplate* raw = t.get();
  templates_[std::string(name)] = std::move(t);
  return raw;
}

bool ApplyFieldOverrides(Engine& engine, Scene& scene, ContentLibrary& library,
                         const std::vector<std::string>& assignments, std::string& error) {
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
  auto eq = assignment.find('=');
  if (eq == std::string_view::npos) return fail("expects 'Object/Path:Component.field=value'");
  std::string path, typeName, fieldName;
  size_t index = 0;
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
    if (beyondLimits) return fail(parseError);
    value = Value(text);  // bare words: strings and value names
  }
  SceneBuilder builder(engine, scene, library);
  std::string err;
  if (!builder.WriteField(*c, *field, value, nullptr, path + ":" + typeName + "." + fieldName, err) ||
      !builder.ResolveAll(err))
    return fail(err);
  return true;
}

}  // namespace engine
