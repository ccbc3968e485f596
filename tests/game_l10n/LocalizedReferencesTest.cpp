// Every localized reference the content holds (each LocalizedText, and every field of any
// component that is a localized string) against every locale's tables in content/l10n: a key
// missing from any of them fails, naming the scene or template, the object, the field, the
// reference and the locale. Scenes are loaded as the game loads them; templates are placed
// in the arena below an inactive object, so their fields are set (their own and their base templates') but
// none of their components starts.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/core/Value.h"
#include "engine/scene/ContentLibrary.h"
#include "tests/support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

const std::string kContent = BACKLINE_CONTENT_DIR;

engine::Value ReadJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  engine::Value v;
  std::string error;
  EXPECT_TRUE(engine::ParseJson(text.str(), v, error)) << path << ": " << error;
  return v;
}

// Each locale's code and its "table/key" set.
std::map<std::string, std::set<std::string>> LoadTables() {
  std::map<std::string, std::set<std::string>> out;
  const engine::Value locales = ReadJson(kContent + "/l10n/locales.json");
  const engine::Value* list = locales.Find("locales");
  EXPECT_TRUE(list != nullptr && list->IsList());
  if (list == nullptr || !list->IsList()) return out;
  for (const engine::Value& locale : list->AsList()) {
    const std::string code = locale.Find("code")->AsString();
    std::set<std::string>& keys = out[code];
    const engine::Value tables = ReadJson(kContent + "/l10n/" + code + ".json");
    if (!tables.IsMap()) continue;
    for (const auto& [table, entries] : tables.AsMap())
      if (entries.IsMap())
        for (const auto& [key, unused] : entries.AsMap()) {
          (void)unused;
          keys.insert(table + "/" + key);
        }
  }
  return out;
}

// Every localized string field below `root` (its components' fields, lists of them too), as
// "<object path>: <Component>.<field>" and the reference read back as "table/key".
struct Reference {
  std::string where;
  std::string reference;
};

void CollectValue(const engine::Value& v, const std::string& where, std::vector<Reference>& out) {
  if (v.IsString() && !v.AsString().empty()) out.push_back({where, v.AsString()});
  if (v.IsList())
    for (size_t i = 0; i < v.AsList().size(); ++i)
      CollectValue(v.AsList()[i], where + "[" + std::to_string(i) + "]", out);
}

void CollectReferences(engine::SceneObject& root, std::vector<Reference>& out) {
  for (const auto& component : root.Components()) {
    const engine::ComponentType* type = engine::Registry::Main().Find(typeid(*component));
    if (type == nullptr) continue;
    std::vector<const engine::FieldInfo*> fields;
    type->AllFields(fields);
    for (const engine::FieldInfo* field : fields) {
      const engine::Value v = field->read(*component);
      const bool localized = field->typeName == std::string("localized string");
      // A list of references reads back as a list of "table/key" texts; only such fields of
      // the localized string codec are walked, never plain text lists.
      if (localized) CollectValue(v, root.Path() + ": " + type->name + "." + field->name, out);
    }
  }
  for (size_t i = 0; i < root.ChildCount(); ++i) CollectReferences(*root.Child(i), out);
}

// The references missing from some locale, one line each.
std::vector<std::string> Missing(const std::string& source, const std::vector<Reference>& refs,
                                 const std::map<std::string, std::set<std::string>>& tables) {
  std::vector<std::string> lines;
  for (const Reference& r : refs)
    for (const auto& [code, keys] : tables)
      if (!keys.contains(r.reference))
        lines.push_back(source + ": " + r.where + ": \"" + r.reference + "\" is missing from " + code);
  return lines;
}

std::vector<Reference> SceneReferences(test_support::TestWorld& world) {
  std::vector<Reference> refs;
  world.GetEngine().ForEachObject([&](engine::SceneObject& o) {
    if (o.Parent() == nullptr) CollectReferences(o, refs);
  });
  return refs;
}

std::vector<std::string> TemplateNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kContent + "/templates"))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LocalizedReferences, EveryReferenceOfEverySceneAndTemplateHasItsTextInEveryLocale) {
  const auto tables = LoadTables();
  ASSERT_GE(tables.size(), 3u);  // English, French, German at least
  size_t walked = 0;
  std::vector<std::string> missing;

  test_support::TestWorld world;
  for (const std::string& scene : world.host.Content().SceneNames()) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(world.Load(scene)) << scene;
    const std::vector<Reference> refs = SceneReferences(world);
    walked += refs.size();
    for (const std::string& line : Missing(scene, refs, tables)) missing.push_back(line);
  }

  // Templates are placed in the arena, whose objects their scene paths ("/Player") name.
  ASSERT_TRUE(world.Load("TheGardenSceneV2"));
  world.GetEngine().CreateObject("Shelf")->SetActive(false);
  engine::SceneObject* shelf = world.Find("Shelf");
  ASSERT_NE(shelf, nullptr);
  for (const std::string& name : TemplateNames()) {
    SCOPED_TRACE(name);
    std::string error;
    const engine::Template* t = world.host.Content().FindTemplate(name, error);
    ASSERT_NE(t, nullptr) << error;
    engine::SceneObject* placed =
        world.GetEngine().Instantiate(*t, {0, 0, 0}, engine::Quat(1, 0, 0, 0), shelf);
    ASSERT_NE(placed, nullptr) << name;
    std::vector<Reference> refs;
    CollectReferences(*placed, refs);
    walked += refs.size();
    for (const std::string& line : Missing("content/templates/" + name + ".json", refs, tables))
      missing.push_back(line);
  }

  EXPECT_GT(walked, 20u);  // the walk reached the interface's labels
  std::string all;
  for (const std::string& line : missing) all += line + "\n";
  EXPECT_TRUE(missing.empty()) << all;
}

// The walk finds what it is for: a label whose key no table has, a field of a component that
// is a localized string, and a key only some locales have.
TEST(LocalizedReferences, TheWalkNamesAMissingKeyAndTheLocalesWithoutIt) {
  std::map<std::string, std::set<std::string>> tables{{"en", {"Menu/close", "Menu/only_en"}},
                                                      {"fr", {"Menu/close"}}};
  test_support::TestWorld world;
  ASSERT_TRUE(world.LoadText("Fixture", R"({"name": "Fixture", "objects": [
    {"name": "Canvas", "active": false, "children": [
      {"name": "Close", "components": [{"type": "LocalizedText", "fields": {"reference": "Menu/close"}}]},
      {"name": "Typo", "components": [{"type": "LocalizedText", "fields": {"reference": "Menu/clsoe"}}]},
      {"name": "English", "components": [{"type": "LocalizedText", "fields": {"reference": "Menu/only_en"}}]}]}]})"));
  const std::vector<std::string> lines = Missing("Fixture", SceneReferences(world), tables);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "Fixture: Canvas/Typo: LocalizedText.reference: \"Menu/clsoe\" is missing from en",
                "Fixture: Canvas/Typo: LocalizedText.reference: \"Menu/clsoe\" is missing from fr",
                "Fixture: Canvas/English: LocalizedText.reference: \"Menu/only_en\" is missing from fr",
            }));
}

}  // namespace
