// The data-file reader (paths in messages, unknown keys, kinds, list indices) and the field
// rules a component declares (refused in a scene file, a template override and --set alike).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"
#include "engine/scene/ContentLibrary.h"

namespace {

// It uses EXPECT because an ASSERT cannot be used in a function that returns a value. After a
// parse error the test is marked failed and goes on with whatever v holds.
engine::Value Parse(const char* json) {
  engine::Value v;
  std::string error;
  EXPECT_TRUE(engine::ParseJson(json, v, error)) << error;
  return v;
}

// Reads {"states": [{"name", "length", "events": [{"time"}]}]} as a loader would.
bool ReadController(const engine::Value& root, std::string& error) {
  static const std::string file = "zombie.json";
  engine::JsonReader r(root, file, error);
  // Keys are checked before any field is read, so the misspelt "lenght" is reported as an unknown
  // key and not as a missing length.
  if (!r.Keys({"states", "comment"}, "a controller")) return false;
  // The callbacks capture nothing. The readers handed to them carry the file name, the path so far
  // and the place for the error, so a callback only has to return false.
  return r["states"].EachItem([](const engine::JsonReader& state) {
    std::string name;
    float length = 0;
    // The checks stop at the first failure, and their order decides which message appears: keys,
    // then name, then length.
    if (!state.Keys({"name", "length", "loop", "events"}, "a state") || !state["name"].Text(name) ||
        !state["length"].Read(length))
      return false;
    bool loop = false;
    // A missing "loop" keeps the default, but one of the wrong kind, such as 1, still fails the
    // read.
    if (!state["loop"].Optional(loop)) return false;
    // A state without "events" passes: in the first case below, states[0] has none and the error
    // comes from states[1].
    return state["events"].EachItem([](const engine::JsonReader& event) {
      double time = 0;
      // The map check gives an item such as 3 its own message about expecting an object, before
      // "time" is looked up in it.
      return event.IsMap() && event["time"].Read(time);
    });
  });
}

TEST(JsonReader, MessagesNameTheFileAndThePathToTheField) {
  struct Case {
    const char* json;
    const char* message;  // the whole error
  };
  const Case cases[] = {
      {R"({"states": [{"name": "Idle", "length": 1},
                      {"name": "Walk", "length": 1, "events": [{"time": 0.5}, {"time": "late"}]}]})",
       "zombie.json: states[1].events[1].time: expects a number, not a string"},
      {R"({"states": [{"name": "Idle", "lenght": 1}]})",
       "zombie.json: states[0]: \"lenght\" is not a key of a state (the keys are: name, length, loop, "
       "events)"},
      {R"({"state": []})",
       "zombie.json: \"state\" is not a key of a controller (the keys are: states, comment)"},
      {R"([1, 2])", "zombie.json: expects an object, not a list"},
      {R"({"states": {"Idle": {}}})", "zombie.json: states: expects a list, not an object"},
      {R"({"states": [{"length": 1}]})", "zombie.json: states[0].name: is missing"},
      {R"({"states": [{"name": "", "length": 1}]})",
       "zombie.json: states[0].name: expects a non-empty string"},
      {R"({"states": [{"name": "Idle", "length": 1, "loop": 1}]})",
       "zombie.json: states[0].loop: expects true or false, not 1"},
      {R"({"states": [{"name": "Idle", "length": 1, "events": [3]}]})",
       "zombie.json: states[0].events[0]: expects an object, not 3"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadController(Parse(c.json), error)) << c.json;
    // The whole text is compared, so the path, its indices counted from 0 and the wording are all
    // fixed by the table.
    EXPECT_EQ(error, c.message);
  }
  std::string error;
  EXPECT_TRUE(
      ReadController(Parse(R"({"states": [{"name": "Idle", "length": 1, "events": [{"time": 0}]}]})"), error))
      << error;
}

TEST(JsonReader, WholeNumbersLabelsKeysAndParseErrors) {
  const engine::Value root =
      Parse(R"({"count": 2.0, "half": 2.5, "big": 3000000000, "entries": {"a": 1, "b": "x"}})");
  const std::string file = "data.json";
  std::string error;
  engine::JsonReader r(root, file, error);
  int count = 0;
  EXPECT_TRUE(r["count"].Read(count));
  EXPECT_EQ(count, 2) << "a whole number written with a point is whole";
  EXPECT_FALSE(r["half"].Read(count));
  EXPECT_EQ(error, "data.json: half: expects a whole number, not 2.5");
  // 3000000000 is whole but above the largest 32-bit int, 2147483647, so it must be refused and
  // not wrapped. Only the start of the message is checked.
  EXPECT_FALSE(r["big"].Read(count));
  EXPECT_NE(error.find("data.json: big: expects a whole number, not 3000000000"), std::string::npos) << error;
  EXPECT_TRUE(r["missing"].Optional(count));
  // The two failed reads above had the same target, so this also shows that a refused value is not
  // stored.
  EXPECT_EQ(count, 2) << "an optional read leaves its target alone";

  std::vector<std::string> seen;
  EXPECT_FALSE(r["entries"].EachKey([&](const std::string& key, const engine::JsonReader& v) {
    seen.push_back(key);
    int n = 0;
    return v.Read(n);
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(error, "data.json: entries.b: expects a whole number, not a string");

  // The label follows the path in brackets. Fail returns false, so a reader can report and return
  // in one statement.
  EXPECT_FALSE(r["entries"].Labelled("the table").Fail("is wrong"));
  EXPECT_EQ(error, "data.json: entries (the table): is wrong");

  engine::Value v;
  EXPECT_FALSE(engine::JsonReader::Parse("{\"a\": 1,", "broken.json", v, error));
  // rfind with position 0 can only match at the very start, which makes this a starts-with test.
  EXPECT_EQ(error.rfind("broken.json: parse error", 0), 0u) << error;
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  EXPECT_FALSE(engine::JsonReader::ParseFile("/nonexistent/x.json", v, error));
  EXPECT_EQ(error, "/nonexistent/x.json: cannot be read");
}

// A component that declares one field of each rule.
class Ruled : public engine::Component {
 public:
  // Each default here keeps its field's rule, so a refusal comes from the value under test.
  float rate = 1;
  int count = 0;
  float chance = 0.5f;
  std::vector<int> tiers{1};
  engine::Vec3 size{1, 1, 1};
  float free = 0;
};

}  // namespace

BACKLINE_COMPONENT(Ruled) {
  // Positive refuses 0 itself, while AtLeast(0) on the next field accepts it.
  type.Field("rate", &Ruled::rate).Positive();
  type.Field("count", &Ruled::count).AtLeast(0);
  type.Field("chance", &Ruled::chance).Range(0, 1);
  // The two rules add up: the list needs an item, and each item must be above 0. For [5, 0, 7] the
  // message names index [1]; a vector's parts are numbered the same way.
  type.Field("tiers", &Ruled::tiers).NotEmpty().Positive();
  type.Field("size", &Ruled::size).Positive();
  type.Field("free", &Ruled::free);
}

namespace {

class FieldRules : public ::testing::Test {
 protected:
  void SetUp() override { engine.SetSceneSource(&library); }
  // The fields text is pasted in as it is, so it must be a complete JSON object.
  bool LoadWith(const std::string& fields, std::string& error) {
    library.AddSceneText(
        "Rules",
        R"({"objects": [{"name": "A", "components": [{"type": "Ruled", "fields": )" + fields + "}]}]}");
    return engine.LoadScene("Rules", &error);
  }
  bool SetOnLoad(const std::string& assignment, std::string& error) {
    library.AddSceneText("Rules", R"({"objects": [{"name": "A", "components": [{"type": "Ruled"}]}]})");
    // The assignment is applied by a callback inside the load, so a refused one makes LoadScene
    // itself return false.
    return engine.LoadScene("Rules", &error, [&](engine::Scene& scene, std::string& err) {
      return engine::ApplyFieldOverrides(engine, scene, library, {assignment}, err);
    });
  }
  Ruled* At() { return engine.FindByPath("A")->FindComponent<Ruled>(); }

  engine::ContentLibrary library;
  engine::Engine engine;
};

// The value is JSON text that goes unchanged into a scene file or an assignment, which is why a
// string value brings its own quotes. One table serves both routes, so they must agree on each
// case.
struct RuleCase {
  const char* field;
  const char* value;
  const char* message;  // empty when the value keeps the rule
};
const RuleCase kRuleCases[] = {
    {"rate", "0", "Ruled.rate: must be above 0, not 0"},
    {"rate", "-2.5", "Ruled.rate: must be above 0, not -2.5"},
    {"rate", "0.01", ""},
    {"count", "-1", "Ruled.count: must be at least 0, not -1"},
    {"count", "0", ""},
    {"chance", "1.5", "Ruled.chance: must be from 0 to 1, not 1.5"},
    {"chance", "-0.1", "Ruled.chance: must be from 0 to 1, not -0.1"},
    {"chance", "1", ""},
    {"tiers", "[]", "Ruled.tiers: must not be empty"},
    {"tiers", "[5, 0, 7]", "Ruled.tiers: [1] must be above 0, not 0"},
    {"tiers", "[5, 10]", ""},
    {"size", "[1, 0, 1]", "Ruled.size: [1] must be above 0, not 0"},
    {"free", "-100", ""},
    // The field's own type check words a value of the wrong kind.
    {"rate", "\"fast\"", "Ruled.rate: expects a number, not a string"},
};

TEST_F(FieldRules, ASceneFileValueOutsideARuleFailsTheLoadNamingFileObjectAndField) {
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    std::string error;
    const bool ok = LoadWith("{\"" + std::string(c.field) + "\": " + c.value + "}", error);
    EXPECT_EQ(ok, *c.message == '\0') << error;
    if (*c.message != '\0') {
      // The message from the table must follow the scene and object names directly, as in "scene
      // Rules: A: Ruled.count: must be at least 0, not -1".
      EXPECT_NE(error.find(std::string("scene Rules: A: ") + c.message), std::string::npos) << error;
    }
  }
}

TEST_F(FieldRules, ASetOutsideARuleIsRefusedWithTheAssignment) {
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    std::string error;
    // The form is object, colon, component, dot, field, equals, value, for example
    // "A:Ruled.count=-1".
    const std::string assignment = "A:Ruled." + std::string(c.field) + "=" + c.value;
    const bool ok = SetOnLoad(assignment, error);
    EXPECT_EQ(ok, *c.message == '\0') << error;
    if (*c.message != '\0') {
      // The error opens by quoting the assignment as given, so the user can tell which one was
      // refused.
      EXPECT_EQ(error.rfind("--set '" + assignment + "': ", 0), 0u) << error;
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
  std::string error;
  ASSERT_TRUE(SetOnLoad("A:Ruled.rate=3", error)) << error;
  // The default is 1, so 3 shows that an accepted assignment reaches the component, even after the
  // refused loads above.
  EXPECT_EQ(At()->rate, 3);
}

TEST_F(FieldRules, ATemplateOverrideOutsideARuleIsRefused) {
  std::string error;
  ASSERT_TRUE(library.AddTemplate("ruled", R"({"name": "R", "components": [{"type": "Ruled"}]})", error))
      << error;
  // Nothing stands before the colon, so the override applies to the template's root. The entry
  // gives no name of its own, and the message uses the template's name R.
  library.AddSceneText("Rules", R"({"objects": [{"template": "ruled", "overrides": {":Ruled.count": -3}}]})");
  EXPECT_FALSE(engine.LoadScene("Rules", &error));
  EXPECT_NE(error.find("scene Rules: R: Ruled.count: must be at least 0, not -3"), std::string::npos)
      << error;
}

TEST(FieldRuleCheck, RulesAreKeptInTheRegistryAndNotInTheFieldList) {
  const engine::ComponentType* type = engine::Registry::Main().Find("Ruled");
  ASSERT_NE(type, nullptr);
  const engine::FieldInfo* tiers = type->FindField("tiers");
  ASSERT_NE(tiers, nullptr);
  EXPECT_TRUE(tiers->rule.notEmpty);
  // Positive is stored as a lower limit that is open, meaning that the limit itself is refused.
  EXPECT_TRUE(tiers->rule.hasLow && tiers->rule.lowOpen);
  EXPECT_FALSE(type->FindField("free")->rule.Any());
  std::string err;
  // A rule judges only the kinds it applies to. Text given to a number field is left to the
  // field's type check, which has its own message.
  EXPECT_TRUE(engine::CheckFieldRule(tiers->rule, engine::Value("text"), err)) << "other kinds pass";
}

}  // namespace
