// Scene files: every field type, templates and their overrides, references, --set, the dump,
// and the messages of broken files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/Dump.h"

namespace {

enum class Mood { Calm = 0, Angry = 1, Sleepy = 2 };

// A component with one field of each kind a scene file can hold, so that loading, overrides, error
// messages and the dump can all be tested without a component of the game.
class Gadget : public engine::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Mood mood = Mood::Calm;
  engine::Vec2 size{0, 0};
  engine::Vec3 offset{0, 0, 0};
  engine::Quat turn{1, 0, 0, 0};
  engine::Color tint;
  std::vector<int> steps;
  std::array<float, 2> range{0, 0};
  engine::Handle<engine::SceneObject> target;
  engine::Handle<Gadget> partner;
  std::vector<engine::Handle<engine::SceneObject>> points;
  engine::TemplateRef spawn;
  int created = 0;
  void OnCreate() override { created = count; }  // what the field held at creation
};

}  // namespace

// The names follow the order of the enumerators: "Sleepy" is the third and loads as Mood::Sleepy.
// A name outside the list is refused with a message that lists these.
BACKLINE_ENUM_NAMES(Mood, "Calm", "Angry", "Sleepy");

// The strings are the names used in scene files, overrides and the dump. "created" is registered
// as read-only, so a file that sets it is refused.
BACKLINE_COMPONENT(Gadget) {
  type.Field("flag", &Gadget::flag);
  type.Field("count", &Gadget::count);
  type.Field("speed", &Gadget::speed);
  type.Field("label", &Gadget::label);
  type.Field("mood", &Gadget::mood);
  type.Field("size", &Gadget::size);
  type.Field("offset", &Gadget::offset);
  type.Field("turn", &Gadget::turn);
  type.Field("tint", &Gadget::tint);
  type.Field("steps", &Gadget::steps);
  type.Field("range", &Gadget::range);
  type.Field("target", &Gadget::target);
  type.Field("partner", &Gadget::partner);
  type.Field("points", &Gadget::points);
  type.Field("spawn", &Gadget::spawn);
  type.ReadOnly("created", &Gadget::created);
}

namespace {

// References inside a template are paths from its own root: "Top" is the child below and "." the
// root itself. Many tests rely on this shape, above all on Top having no Gadget and on the root
// having exactly one.
const char* kPostTemplate = R"({
  "name": "Post",
  "components": [{"type": "Gadget", "fields": {"label": "post", "target": "Top", "partner": "."}}],
  "children": [{"name": "Top", "position": [0, 2, 0]}]
})";

// Each test gets a new library with the template "post" and an engine that loads from it. No files
// are needed unless a test opens the real content folder.
class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetSceneSource(&library);
    std::string error;
    ASSERT_TRUE(library.AddTemplate("post", kPostTemplate, error)) << error;
  }
  // Each call stores its text under the name "Test" again, so the latest text is the one loaded,
  // and messages about it begin with "scene Test:". The result is that of LoadScene; the error is
  // only of interest when it is false.
  bool Load(const std::string& text, std::string& error) {
    library.AddSceneText("Test", text);
    return engine.LoadScene("Test", &error);
  }
  // The path must name an object that exists, because the result is used at once. Tests call it
  // after a load that succeeded.
  Gadget* GadgetAt(const std::string& path) { return engine.FindByPath(path)->FindComponent<Gadget>(); }

  // Members are destroyed in reverse order, so the engine goes before the library it was given a
  // pointer to in SetUp, and the log capture outlives both. Keep this order.
  engine::LogCapture log;
  engine::ContentLibrary library;
  engine::Engine engine;
};

// A refers to B and B/Child although B comes later in the file, so references can only be resolved
// once all the objects exist.
TEST_F(SceneFiles, EveryFieldTypeLoadsAndReferencesResolveByPath) {
  std::string error;
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "A", "tag": "Player", "layer": "Hitbox", "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Gadget", "fields": {
        "flag": true, "count": 7, "speed": 2.5, "label": "hi", "mood": "Sleepy", "size": [3, 4],
        "offset": [1, 2, 3], "turn": [0, 0, 0, 1], "tint": "#FF000080", "steps": [1, 2, 3], "range": [0.5, 1.5],
        "target": "B/Child", "partner": "B", "points": ["B", "B/Child"], "spawn": "post"}}]},
    {"name": "B", "components": [{"type": "Gadget"}], "children": [{"name": "Child"}]}
  ]})",
                   error))
      << error;
  Gadget* g = GadgetAt("A");
  EXPECT_TRUE(g->flag);
  // OnCreate copies count into created. Had the fields been filled after creation, created would
  // hold the default 0 and not 7.
  EXPECT_EQ(g->created, 7) << "fields are set before the creation step";
  EXPECT_FLOAT_EQ(g->speed, 2.5f);
  EXPECT_EQ(g->label, "hi");
  EXPECT_EQ(g->mood, Mood::Sleepy);
  EXPECT_EQ(g->size, engine::Vec2(3, 4));
  // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(g->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(g->steps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(g->range[1], 1.5f);
  // Handles are compared with what a path lookup finds, which shows that they point at the live
  // objects of this scene and not at copies.
  EXPECT_EQ(g->target.Get(), engine.FindByPath("B/Child"));
  EXPECT_EQ(g->partner.Get(), GadgetAt("B"));
  ASSERT_EQ(g->points.size(), 2u);
  EXPECT_EQ(g->points[1].Get(), engine.FindByPath("B/Child"));
  EXPECT_EQ(engine.FindByPath("A")->Layer(), engine::kLayerHitbox);
  // A turn of 90 degrees about the y axis brings the forward direction onto +x, so this checks
  // that the file's angles are in degrees as well as the sense of the turn.
  EXPECT_NEAR(engine.FindByPath("A")->Forward().x, 1, 1e-5);
  // A template reference clones a live copy whose own references point into the copy.
  engine::SceneObject* copy = engine.Instantiate(g->spawn, {5, 0, 0}, engine::kIdentityRotation);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->ActiveInHierarchy());
  // The clone's "Top" must be its own child. A reference left on the template would be an object
  // as well, so a mere null check would not tell the difference.
  EXPECT_EQ(copy->FindComponent<Gadget>()->target.Get(), copy->FindChild("Top"));
  // Top sits at [0, 2, 0] in the template and the copy is placed at x = 5, so its world x is 0 +
  // 5.
  EXPECT_NEAR(copy->FindChild("Top")->Position().x, 5, 1e-6);
}

// Names may repeat among siblings, but a path can then reach only the first of them, which is why
// the loader warns and does not refuse the file.
TEST_F(SceneFiles, TwinSiblingsLoadWithOneWarningPerNameAndPathsFindTheFirst) {
  std::string error;
  ASSERT_TRUE(Load(R"({"objects": [
    {"name": "Crate", "position": [1, 0, 0]},
    {"name": "Crate", "position": [2, 0, 0]},
    {"name": "Crate", "position": [3, 0, 0]},
    {"name": "Shelf", "children": [{"name": "Box"}, {"name": "Jar"}, {"name": "Box"}]},
    {"template": "post", "name": "Fence"}, {"template": "post", "name": "Gate"}
  ]})",
                   error))
      << error;
  // Three crates give one warning and the two boxes under Shelf another, so two in all. Fence and
  // Gate each have a child Top, but under different parents, so those are no twins.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning, "more than one child named"), 2);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Warning,
                   "scene Test: the scene has more than one child named \"Crate\"; paths find the first"));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Warning, "scene Test: Shelf has more than one child named \"Box\""));
  // The first crate stands at x = 1, the others at 2 and 3, so the position tells which one the
  // path found.
  EXPECT_EQ(engine.FindByPath("Crate")->Position().x, 1);
}

// The raw strings here use the delimiter J because names such as "Post (1)" contain a closing
// bracket followed by a quote, which would end a plain raw string early.
TEST_F(SceneFiles, TemplateInstancesTakeOverridesAndKeepTheirOwnReferences) {
  std::string error;
  EXPECT_FALSE(Load(
      R"J({"objects": [{"template": "post", "name": "Post (1)", "overrides": {"Top:Gadget.count": 1}}]})J",
      error));
  // The message names the instance, Post (1), and not the template's own root name, so it points
  // to the right place in the scene file.
  EXPECT_NE(error.find("Post (1)/Top has no component Gadget"), std::string::npos) << error;
  ASSERT_TRUE(Load(R"J({"objects": [
    {"name": "Target"},
    {"template": "post", "name": "Post (1)", "position": [1, 0, 0]},
    {"template": "post", "name": "Post (2)", "active": false,
     "overrides": {":Gadget.label": "second", ":Gadget.partner": "Post (1)"},
     "children": [{"name": "Extra"}]}
  ]})J",
                   error))
      << error;
  // The first instance has no overrides and shows what the template gives; the second changes two
  // fields and must keep the rest.
  Gadget* first = GadgetAt("Post (1)");
  Gadget* second = GadgetAt("Post (2)");
  EXPECT_EQ(first->label, "post");
  EXPECT_EQ(first->partner.Get(), first) << "\".\" in a template is the instance itself";
  EXPECT_EQ(first->target.Get(), engine.FindByPath("Post (1)/Top"));
  EXPECT_EQ(second->label, "second");
  // In the template "." meant the instance. The override's "Post (1)" is looked up from the
  // scene's root instead, otherwise it would be searched for below Post (2).
  EXPECT_EQ(second->partner.Get(), first) << "an override written in the scene refers to the scene";
  // This reference was not overridden, so it still follows the template's rule and ends at the
  // second instance's own Top, not at the first one's.
  EXPECT_EQ(second->target.Get(), engine.FindByPath("Post (2)/Top"));
  EXPECT_FALSE(engine.FindByPath("Post (2)")->ActiveSelf());
  EXPECT_NE(engine.FindByPath("Post (2)/Extra"), nullptr);
  // Its fields and references are already set, as the checks above show; only the creation step
  // waits.
  EXPECT_FALSE(second->IsCreated()) << "an inactive instance is not created yet";
}

// The text is a std::string and not a pointer because some cases are put together at run time,
// such as the deeply nested ones.
struct BrokenCase {
  const char* what;
  std::string text;
  const char* message;  // a fragment the message must hold
};

TEST_F(SceneFiles, BrokenFilesFailWithAMessageNamingFileObjectAndField) {
  // The columns can be worked out. The opening of the scene, up to and including its list bracket,
  // is 13 characters, so 1e400 starts at column 14. That bracket is already the second level, so
  // level n opens at column 11 + n, and level 1001, the first beyond the limit, at column 1012.
  const BrokenCase cases[] = {
      {"malformed JSON", R"({"objects": [ {"name": "A",, } ]})", "scene Test: parse error at line 1"},
      {"not a scene", R"([1, 2])", "a scene file is {\"objects\""},
      {"unknown scene key", R"({"objects": [], "lights": 3})", "\"lights\" is not a key of a scene file"},
      {"unknown object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
       "scene Test: A: \"positon\" is not a key of an object"},
      {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Gizmo"}]}]})",
       "scene Test: A: unknown component type \"Gizmo\""},
      {"component without a type", R"({"objects": [{"name": "A", "components": [{"type": "Gadget"}, {}]}]})",
       "scene Test: A: components[1].type: is missing"},
      {"unknown component key",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "field": {"count": 1}}]}]})",
       "scene Test: A: Gadget: \"field\" is not a key of a component (the keys are: type, enabled, fields)"},
      {"enabled not a bool",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "enabled": 1}]}]})",
       "scene Test: A: Gadget.enabled: expects true or false, not 1"},
      {"children not a list", R"({"objects": [{"name": "A", "children": {"name": "B"}}]})",
       "scene Test: A: children: expects a list, not an object"},
      {"child not an object", R"({"objects": [{"name": "A", "children": [{"name": "B"}, 3]}]})",
       "scene Test: A: children[1]: expects an object, not 3"},
      {"overrides on a plain object", R"({"objects": [{"name": "A", "overrides": {":Gadget.count": 1}}]})",
       "scene Test: A: overrides: belong to template instances"},
      {"no objects", R"({"name": "Test"})", "scene Test: objects: is missing"},
      {"unknown field", R"({"objects": [{"name": "A", "children": [{"name": "B",
          "components": [{"type": "Gadget", "fields": {"cuont": 1}}]}]}]})",
       "scene Test: A/B: Gadget.cuont: no such field"},
      {"wrong type",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"count": "7"}}]}]})",
       "scene Test: A: Gadget.count: expects a whole number, not a string"},
      {"fraction for an int",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"count": 1.5}}]}]})",
       "Gadget.count: expects a whole number"},
      {"unknown value name",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"mood": "Happy"}}]}]})",
       "Gadget.mood: \"Happy\" is not one of Calm, Angry, Sleepy"},
      {"short vector",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"offset": [1, 2]}}]}]})",
       "Gadget.offset: expects a list of 3 numbers"},
      {"bad list element",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"steps": [1, "x"]}}]}]})",
       "Gadget.steps: [1] expects a whole number"},
      {"dangling reference",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"target": "Nowhere/Thing"}}]}]})",
       "scene Test: A: Gadget.target: no object at \"Nowhere/Thing\""},
      {"reference to the wrong kind",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"partner": "B"}}]},
          {"name": "B"}]})",
       "Gadget.partner: the object B has no component of the field's type"},
      {"unknown template", R"({"objects": [{"template": "tower", "name": "T"}]})",
       "T: unknown template \"tower\""},
      {"override of a missing child",
       R"({"objects": [{"template": "post", "name": "P", "overrides": {"Roof:Gadget.count": 1}}]})",
       "override \"Roof:Gadget.count\": no child \"Roof\""},
      {"bad layer", R"({"objects": [{"name": "A", "layer": "Hitboxes"}]})", "A: layer: must name a layer"},
      {"name with a slash", R"({"objects": [{"name": "A/B"}]})", "must be a non-empty name without '/'"},
      {"read-only field",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"created": 1}}]}]})",
       "Gadget.created: is read-only"},
      // Hostile numbers and shapes end in an error, never a crash or a wrong value.
      {"number beyond a double", R"({"objects": [1e400]})",
       "scene Test: parse error at line 1, column 14: the number 1e400 is beyond the range"},
      {"float beyond a float",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"speed": 1e39}}]}]})",
       "scene Test: A: Gadget.speed: expects a number within the range of a float (about 3.4e38 either way), "
       "not 1e+39"},
      {"vector beyond a float",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"offset": [0, -1e300, 0]}}]}]})",
       "Gadget.offset: element 1 expects a number within the range of a float"},
      {"position beyond a float", R"({"objects": [{"name": "A", "position": [0, 0, 4e38]}]})",
       "scene Test: A: position: element 2 expects a number within the range of a float"},
      {"lists nested too deep", "{\"objects\": [" + std::string(2000, '[') + std::string(2000, ']') + "]}",
       "scene Test: parse error at line 1, column 1012: lists and objects nest deeper than 1000 levels"},
      {"a field value nested too deep",
       R"({"objects": [{"name": "A", "components": [{"type": "Gadget", "fields": {"steps": )" +
           std::string(70, '[') + std::string(70, ']') + "}}]}]}",
       "scene Test: A: Gadget.steps: lists and objects nest deeper than 64 levels"},
      {"objects nested too deep",
       [] {
         std::string object = R"({"name": "A"})";
         // 300 wraps give 301 nested objects, beyond the limit of 256. Each wrap adds two levels
         // of JSON, an object and a list, about 600 in all, which stays below the parser's limit
         // of 1000; with many more wraps the parser would refuse the text first and the wrong
         // message would appear.
         for (int i = 0; i < 300; ++i) object = R"({"name": "A", "children": [)" + object + "]}";
         return R"({"objects": [)" + object + "]}";
       }(),
       "objects nest deeper than 256 levels"},
      {"extend on a plain object", R"({"objects": [{"name": "A", "extend": {".": {"children": []}}}]})",
       "scene Test: A: extend: belongs to template instances"},
      {"extend of a missing child",
       R"({"objects": [{"template": "post", "name": "P", "extend": {"Roof": {"children": [{"name": "Vane"}]}}}]})",
       "scene Test: P: extend \"Roof\": no child \"Roof\" in the template"},
      {"unknown key of an extension",
       R"({"objects": [{"template": "post", "name": "P", "extend": {"Top": {"overrides": {}}}}]})",
       "scene Test: P/Top: extend: \"overrides\" is not a key of an extension"},
      {"broken component of an extension",
       R"({"objects": [{"template": "post", "name": "P", "extend": {"Top": {"components": [{"type": "Gizmo"}]}}}]})",
       "scene Test: P/Top: unknown component type \"Gizmo\""},
      {"huge component index", R"({"objects": [{"template": "post", "name": "P",
          "overrides": {":Gadget[99999999999999999999].count": 1}}]})",
       "P: override \":Gadget[99999999999999999999].count\": P has no component "
       "Gadget[99999999999999999999]"},
  };
  // Loaded before the broken files so that there is a scene to lose: a load that fails must leave
  // it in place.
  std::string good = R"({"objects": [{"name": "Survivor"}]})";
  std::string error;
  ASSERT_TRUE(Load(good, error));
  for (const BrokenCase& c : cases) {
    // Cleared for each case, or a message left from the case before could satisfy the search
    // below.
    error.clear();
    EXPECT_FALSE(Load(c.text, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got \"" << error << "\"";
    // Checked after every case, so the case that first disturbs the loaded scene is the one named.
    EXPECT_NE(engine.FindByPath("Survivor"), nullptr) << c.what << ": a failed load keeps the loaded scene";
  }
}

// A template on a base (and one on that) against the same tree written out whole: the same
// objects, children and components in the same order, the same field values and references.
TEST_F(SceneFiles, TemplatesOnBaseTemplatesBuildWhatTheWrittenOutTreeBuilds) {
  struct Case {
    const char* name;
    const char* derived;
    const char* writtenOut;
  };
  // Each pair is a derived template and the tree it should give. In street_lamp the index counts
  // from zero among components of one type: ":Gadget[1].count" changes the second Gadget's count
  // from 2 to 3, while ":Gadget.target" without an index means the first. Its base is lamp_post,
  // itself on post, so Top's position [0, 3, 0] comes from the middle template and its rotation
  // from the last.
  const Case cases[] = {
      {"lamp_post", R"({"template": "post", "name": "LampPost",
          "overrides": {":Gadget.label": "lamp", "Top:position": [0, 3, 0], "Top:layer": "Hitbox"},
          "components": [{"type": "Gadget", "fields": {"count": 2, "target": "Bulb"}}],
          "children": [{"name": "Bulb", "position": [0, 3, 0]}]})",
       R"({"name": "LampPost",
          "components": [{"type": "Gadget", "fields": {"label": "lamp", "target": "Top", "partner": "."}},
                         {"type": "Gadget", "fields": {"count": 2, "target": "Bulb"}}],
          "children": [{"name": "Top", "position": [0, 3, 0], "layer": "Hitbox"},
                       {"name": "Bulb", "position": [0, 3, 0]}]})"},
      {"street_lamp", R"({"template": "lamp_post", "name": "StreetLamp",
          "overrides": {":Gadget[1].count": 3, ":Gadget.target": "Bulb", "Bulb:scale": [2, 2, 2],
                        "Top:rotation": [0, 90, 0]},
          "children": [{"name": "Pole", "active": false}]})",
       R"({"name": "StreetLamp",
          "components": [{"type": "Gadget", "fields": {"label": "lamp", "target": "Bulb", "partner": "."}},
                         {"type": "Gadget", "fields": {"count": 3, "target": "Bulb"}}],
          "children": [{"name": "Top", "position": [0, 3, 0], "rotation": [0, 90, 0], "layer": "Hitbox"},
                       {"name": "Bulb", "position": [0, 3, 0], "scale": [2, 2, 2]},
                       {"name": "Pole", "active": false}]})"},
      // What an instance adds inside the tree lands after what the template put there, its
      // references written as the instance's own.
      {"signpost", R"({"template": "post", "name": "Signpost",
          "extend": {"Top": {"components": [{"type": "Gadget", "fields": {"count": 4, "target": "Top/Sign"}}],
                             "children": [{"name": "Sign", "children": [{"name": "Arrow"}]}]},
                     ".": {"components": [{"type": "Gadget", "fields": {"target": "Top/Sign/Arrow"}}]}},
          "overrides": {"Top/Sign:position": [0.5, 0, 0]}})",
       R"({"name": "Signpost",
          "components": [{"type": "Gadget", "fields": {"label": "post", "target": "Top", "partner": "."}},
                         {"type": "Gadget", "fields": {"target": "Top/Sign/Arrow"}}],
          "children": [{"name": "Top", "position": [0, 2, 0],
                        "components": [{"type": "Gadget", "fields": {"count": 4, "target": "Top/Sign"}}],
                        "children": [{"name": "Sign", "position": [0.5, 0, 0], "children": [{"name": "Arrow"}]}]}]})"},
  };
  std::string error;
  // Both forms are stored as templates, so that they go through the same steps of loading and
  // differ only in how the tree was described.
  for (const Case& c : cases) {
    ASSERT_TRUE(library.AddTemplate(c.name, c.derived, error)) << error;
    ASSERT_TRUE(library.AddTemplate(std::string(c.name) + "_written_out", c.writtenOut, error)) << error;
  }
  // Loads a scene with one instance and returns its objects as text. The instance has the same
  // name and position each time, because names and paths are part of the dump and would otherwise
  // differ. Only "objects" is taken, which leaves out the clock and other state that has nothing
  // to do with the tree.
  auto objectsOf = [&](const std::string& templateName) {
    std::string err;
    EXPECT_TRUE(Load(
        R"({"objects": [{"template": ")" + templateName + R"(", "name": "Lamp", "position": [1, 0, 0]}]})",
        err))
        << templateName << ": " << err;
    return engine::ToJson(engine::DumpState(engine)["objects"]);
  };
  // Comparing the text also compares the order of objects and components, which checks of single
  // fields would miss.
  for (const Case& c : cases)
    EXPECT_EQ(objectsOf(c.name), objectsOf(std::string(c.name) + "_written_out")) << c.name;
  // A clone made at run time is built the same way, its references into the clone.
  engine::SceneObject* clone =
      engine.Instantiate(*library.FindTemplate("street_lamp", error), {5, 0, 0}, engine::kIdentityRotation);
  ASSERT_NE(clone, nullptr);
  // The template on post aims its first Gadget at Top; street_lamp overrides that with Bulb. The
  // handle must therefore be the Bulb of this clone, not the one in the loaded scene or in the
  // template.
  EXPECT_EQ(clone->FindComponent<Gadget>()->target.Get(), clone->FindChild("Bulb"));
  // Pole is inactive in the template, and a clone made at run time must keep that.
  EXPECT_EQ(clone->FindChild("Pole")->ActiveSelf(), false);
}

// A template that cannot be built, along with the stage at which that is noticed.
struct BaseCase {
  const char* what;
  const char* templateText;
  bool refusedOnLookup;  // a broken chain of bases is refused by FindTemplate, a broken override when built
  const char* message;   // a fragment the message must hold
};

TEST_F(SceneFiles, BrokenBaseTemplatesFailWithAMessageNamingTheFiles) {
  std::string error;
  // Each of the two is the other's base. Both can be added, hen even before egg exists, because
  // the chain of bases is only followed when a template is looked up.
  ASSERT_TRUE(library.AddTemplate("hen", R"({"template": "egg", "name": "Hen"})", error));
  ASSERT_TRUE(library.AddTemplate("egg", R"({"template": "hen", "name": "Egg"})", error));
  // A circle is reported as the chain walked up to the first repeated name: broken, hen, egg, hen.
  // Texts without a name of their own take over the base's, which is why their messages say
  // "Post". Several cases differ from a valid override in one part only, such as [1] on a type
  // that occurs once.
  const BaseCase cases[] = {
      {"missing base", R"({"template": "pots", "name": "Broken"})", true,
       "scene Test: B: template broken: base template \"pots\": unknown template \"pots\""},
      {"its own base", R"({"template": "broken", "name": "Broken"})", true,
       "template broken: the base templates go round in a circle: template broken -> template broken"},
      {"a circle of bases", R"({"template": "hen"})", true,
       "template broken: the base templates go round in a circle: template broken -> template hen -> "
       "template egg -> template hen"},
      {"a base that is not a name", R"({"template": 3})", true,
       "template broken: template: must name the base template, not 3"},
      {"override of a missing child", R"({"template": "post", "overrides": {"Roof:Gadget.count": 1}})", false,
       "template broken: Post: override \"Roof:Gadget.count\": no child \"Roof\" in the template"},
      {"override of a missing component", R"({"template": "post", "overrides": {"Top:Gadget.count": 1}})",
       false, "template broken: Post: override \"Top:Gadget.count\": Post/Top has no component Gadget"},
      {"override of a missing field", R"({"template": "post", "overrides": {":Gadget[0].colour": 1}})", false,
       "override \":Gadget[0].colour\": Gadget has no field colour"},
      {"override of the second of a type that has one",
       R"({"template": "post", "overrides": {":Gadget[1].count": 1}})", false,
       "override \":Gadget[1].count\": Post has no component Gadget"},
      {"override of a key that is not overridable",
       R"({"template": "post", "overrides": {"Top:name": "Roof"}})", false,
       "template broken: Post: override \"Top:name\" is not of the form"},
      {"transform override of the wrong shape",
       R"({"template": "post", "overrides": {"Top:position": [0, 1]}})", false,
       "template broken: Post/Top: position: expects a list of 3 numbers"},
      {"override value of the wrong type", R"({"template": "post", "overrides": {":Gadget.count": "two"}})",
       false, "template broken: Post: Gadget.count: expects a whole number"},
      {"unknown key", R"({"template": "post", "colour": [1, 0, 0]})", false,
       "template broken: Post: \"colour\" is not a key of an object"},
  };
  for (const BaseCase& c : cases) {
    // Adding under the same name replaces the previous case's template, so each load sees just its
    // own text.
    ASSERT_TRUE(library.AddTemplate("broken", c.templateText, error)) << error;
    error.clear();
    EXPECT_FALSE(Load(R"({"objects": [{"template": "broken", "name": "B"}]})", error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got \"" << error << "\"";
    // With a broken chain FindTemplate gives null. With a wrong override the template is still
    // found, and the error only appears when an instance is built, as in the load above.
    EXPECT_EQ(library.FindTemplate("broken", error) == nullptr, c.refusedOnLookup) << c.what;
  }
}

// The content's templates stand on their bases (what they build is checked by the game's
// tests and the state dumps of the input scripts).
TEST_F(SceneFiles, EveryContentTemplateFindsItsBases) {
  std::string error;
  // A library of its own, so the fixture's "post" cannot stand in for a template the content
  // lacks.
  engine::ContentLibrary real;
  ASSERT_TRUE(real.Open(BACKLINE_CONTENT_DIR, error)) << error;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(BACKLINE_CONTENT_DIR) + "/templates")) {
    // Templates are named after their files without the extension, so the folder listing gives
    // every name to look up.
    std::string name = entry.path().stem().string();
    EXPECT_NE(real.FindTemplate(name, error), nullptr) << name << ": " << error;
  }
}

// Scenes and templates are found by their registered names only. A path, or even the file name of
// a known scene, finds nothing, so a name from outside cannot open files elsewhere.
TEST_F(SceneFiles, UnknownSceneNameIsAnErrorAndNeverAPath) {
  std::string error;
  EXPECT_FALSE(engine.LoadScene("../../etc/passwd", &error));
  EXPECT_EQ(error, "unknown scene \"../../etc/passwd\"");
  engine::ContentLibrary real;
  ASSERT_TRUE(real.Open(BACKLINE_CONTENT_DIR, error)) << error;
  EXPECT_TRUE(real.HasScene("Sandbox"));
  // Sandbox is stored in this file, yet only the name in the index counts.
  EXPECT_FALSE(real.HasScene("sandbox.json"));
  EXPECT_EQ(real.FindTemplate("../scenes/sandbox", error), nullptr);
}

TEST_F(SceneFiles, FieldOverridesApplyBeforeCreationWithTheRegistryTypes) {
  // Stored once and loaded anew for each case, so an override from one case does not carry over
  // into the next. In the file count is 1, which differs from every value assigned below.
  library.AddSceneText("Test", R"({"objects": [{"name": "A", "children": [{"name": "B",
      "components": [{"type": "Gadget", "fields": {"count": 1}}]}]}, {"name": "C"}]})");
  struct Case {
    const char* assignment;
    bool ok;
    const char* message;
  };
  // Values are written without quotes, even text and paths, and are read by the type of the field:
  // "many" is fine for a label but not for count. A number is parsed on its own, so the column in
  // its message counts from the start of the value and not of the assignment.
  const Case cases[] = {
      {"A/B:Gadget.count=42", true, ""},
      {"A/B:Gadget.mood=Angry", true, ""},
      {"A/B:Gadget.label=plain words", true, ""},
      {"A/B:Gadget.target=C", true, ""},
      {"A/B:Gadget.count=many", false, "A/B:Gadget.count: expects a whole number"},
      {"A/X:Gadget.count=1", false, "no object at \"A/X\""},
      {"A/B:Widget.count=1", false, "unknown component type \"Widget\""},
      {"A:Gadget.count=1", false, "A has no component Gadget"},
      {"A/B:Gadget.colour=1", false, "Gadget has no field \"colour\""},
      {"A/B:Gadget.count", false, "expects 'Object/Path:Component.field=value'"},
      {"A/B:Gadget.speed=1e400", false,
       "parse error at line 1, column 1: the number 1e400 is beyond the range"},
      {"A/B:Gadget.speed=-1e39", false, "A/B:Gadget.speed: expects a number within the range of a float"},
      {"A/B:Gadget[99999999999999999999].count=1", false,
       "A/B has no component Gadget[99999999999999999999]"},
  };
  for (const Case& c : cases) {
    std::string error;
    // LoadScene calls this function with the new scene before its objects are created. When it
    // returns false the whole load fails and its message is handed out as the load's own error.
    bool ok = engine.LoadScene("Test", &error, [&](engine::Scene& scene, std::string& err) {
      return engine::ApplyFieldOverride(engine, scene, library, c.assignment, err);
    });
    // Cases that should succeed are only checked for that here; what they store is checked below.
    EXPECT_EQ(ok, c.ok) << c.assignment << ": " << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.message), std::string::npos) << c.assignment << ": " << error;
    }
  }
  std::string error;
  // Two overrides in one load. The second is applied only if the first succeeded, so err keeps the
  // message of the one that failed.
  ASSERT_TRUE(engine.LoadScene("Test", &error, [&](engine::Scene& scene, std::string& err) {
    return engine::ApplyFieldOverride(engine, scene, library, "A/B:Gadget.count=42", err) &&
           engine::ApplyFieldOverride(engine, scene, library, "A/B:Gadget.target=C", err);
  }));
  // created is a copy of count taken in OnCreate. The value 42 shows that the override came first;
  // applied later, it would have left created at 1, the file's value.
  EXPECT_EQ(GadgetAt("A/B")->created, 42);
  // The path starts at the root of the scene although the field belongs to A/B: C is a sibling of
  // A.
  EXPECT_EQ(GadgetAt("A/B")->target.Get(), engine.FindByPath("C"));
}

// B is inactive on purpose, to show that the dump lists such objects too, with their components
// and fields.
TEST_F(SceneFiles, DumpListsObjectsWithPathsFieldsCallsAndClock) {
  std::string error;
  ASSERT_TRUE(Load(R"({"objects": [{"name": "A", "children": [{"name": "B", "active": false,
      "components": [{"type": "Gadget", "fields": {"count": 3, "target": "A"}}]}]}]})",
                   error));
  // One frame of half a second, which gives the frame count 1 and the time 0.5 below. The value
  // 0.5 is exact in binary, so no rounding blurs the comparison.
  engine.Frame(0.5f);
  engine::Value dump = engine::DumpState(engine);
  EXPECT_EQ(dump["scene"].AsString(), "Test");
  EXPECT_EQ(dump["clock"]["frameCount"].AsInt(), 1);
  EXPECT_DOUBLE_EQ(dump["clock"]["time"].AsDouble(), 0.5);
  const auto& objects = dump["objects"].AsList();
  ASSERT_EQ(objects.size(), 2u);
  // A parent is listed before its child, so A is at index 0 and B at index 1.
  const engine::Value& b = objects[1];
  EXPECT_EQ(b.Find("path")->AsString(), "A/B");
  EXPECT_FALSE(b.Find("activeSelf")->AsBool());
  // Components are found in the dump by their type name, and their fields by the names registered
  // for them.
  const engine::Value* gadget = b.Find("components")->Find("Gadget");
  ASSERT_NE(gadget, nullptr);
  EXPECT_EQ(gadget->Find("count")->AsInt(), 3);
  // A handle is written as the path of its object, so the dump reads like the scene file and does
  // not depend on addresses in memory.
  EXPECT_EQ(gadget->Find("target")->AsString(), "A");
  // The file does not set mood; the dump shows the default all the same, and by its name instead
  // of its number.
  EXPECT_EQ(gadget->Find("mood")->AsString(), "Calm");
  // The component's own switch is still on. That B is inactive shows only in activeSelf, so the
  // two are kept apart.
  EXPECT_TRUE(gadget->Find("enabled")->AsBool());
}

}  // namespace
