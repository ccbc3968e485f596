// Materials: files, scene fields, and changes through one renderer staying on that renderer.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MaterialLibrary.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/scene/ContentLibrary.h"

namespace {

// A component with a list of materials, as a gun keeps its skins.
class Wardrobe : public engine::Component {
 public:
  // A list, so the load tests can check messages that carry an element's index, such as skins[1].
  std::vector<engine::MaterialPtr> skins;
};

}  // namespace

// The scene text in the list cases below finds this component by the type name Wardrobe and its
// materials by the key skins, so both spellings must stay in step with those cases.
BACKLINE_COMPONENT(Wardrobe) {
  type.Field("skins", &Wardrobe::skins);
}

namespace {

using engine::Color;
using engine::MaterialPtr;

const Color kRed{1, 0, 0, 1};

// GoogleTest builds a new fixture for each test, so a test may recolour or add library materials
// without the next one seeing it.
class Materials : public ::testing::Test {
 protected:
  // The load is checked with EXPECT because a fatal ASSERT cannot be used in a constructor; after
  // a failed load the test body still runs.
  Materials() {
    std::string error;
    EXPECT_TRUE(library.LoadFolder(BACKLINE_TEST_DATA_DIR "/effects/materials", error)) << error;
    engine.SetService<engine::MaterialLibrary>(&library);
  }
  // Puts a new object with a renderer in the engine and sets its material through SetMaterial.
  // Passing the same pointer to two calls makes two renderers that share one material.
  engine::MeshRenderer* Renderer(const std::string& name, MaterialPtr material) {
    auto* r = engine.CreateObject(name)->AddComponent<engine::MeshRenderer>();
    r->SetMaterial(std::move(material));
    return r;
  }
  // Declared before the engine, so it is built first and destroyed last: the engine is handed a
  // pointer to it.
  engine::MaterialLibrary library;
  engine::Engine engine;
};

TEST_F(Materials, ChangeThroughOneRendererStaysOnThatRenderer) {
  // This is the library's own material, so the later change to its _Color changes what the library
  // holds for the rest of this test.
  const MaterialPtr shared = library.Find("PowerUpHead");
  auto* box = Renderer("Box", shared);
  auto* other = Renderer("OtherBox", shared);

  // The power-up flicker: keep the renderer's material and recolour it every 0.2 s.
  MaterialPtr head = box->InstanceMaterial();
  // InstanceMaterial has already given the box its own copy, so changes made straight on head stay
  // off the shared material.
  head->EnableKeyword("_EMISSION");
  head->SetColor("_EmissionColor", kRed);
  // A change through the renderer must land in the copy that head already points to, which is why
  // head reads green below and not the red set just before.
  box->SetColor("_EmissionColor", {0, 1, 0, 1});
  EXPECT_EQ(box->InstanceMaterial(), head) << "one copy per renderer, not one per change";
  EXPECT_EQ(head->Name(), "PowerUpHead (Instance)");
  // Once a renderer has its copy, SharedMaterial returns that copy and no longer the material it
  // was given.
  EXPECT_EQ(box->SharedMaterial(), head);
  EXPECT_EQ(head->GetColor("_EmissionColor"), (Color{0, 1, 0, 1}));
  EXPECT_EQ(head->MainColor(), shared->MainColor()) << "the copy starts as the shared material";

  EXPECT_EQ(other->SharedMaterial(), shared);
  EXPECT_EQ(shared->GetColor("_EmissionColor"), (Color{0, 0, 0, 1}));
  EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));

  // A change to the shared material reaches the renderers that still share it only.
  shared->SetColor("_Color", kRed);
  // The other renderer has made no copy, so it still points at the changed material; the box
  // copied before the change and keeps the old colour.
  EXPECT_EQ(other->SharedMaterial()->MainColor(), kRed);
  EXPECT_NE(box->SharedMaterial()->MainColor(), kRed);

  // Replacing the material (a skin) drops the copy; the next change copies the new one.
  const MaterialPtr skin = library.Find("RevolverSkin1");
  box->SetMaterial(skin);
  EXPECT_FALSE(box->HasInstance());
  // The first change after a replacement makes a new copy, so the keyword goes off there while the
  // skin keeps it on. The texture check then shows that the copy came from the skin and not from
  // the earlier material.
  box->DisableKeyword("_EMISSION");
  EXPECT_TRUE(skin->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(box->SharedMaterial()->GetTexture("_MainTex"), "guns/revolver_skin1");

  // Assigning the field directly is a replacement too.
  other->material = skin;
  // The field was written without SetMaterial, so the renderer has to work from the field's
  // present value here. The skin keeping its own colour shows that the red went into a copy.
  other->SetColor("_Color", kRed);
  EXPECT_EQ(skin->MainColor(), (Color{0.8f, 0.1f, 0.1f, 1}));
}

TEST_F(Materials, FilesAndSceneFieldsReportWhatIsWrongAndWhere) {
  // The whole list is compared, in order, so a material added to the test folder must be added
  // here too.
  EXPECT_EQ(library.Names(), (std::vector<std::string>{"PowerUpHead", "RevolverSkin1"}));
  const MaterialPtr head = library.Find("PowerUpHead");
  // Written as divisions because a rounded decimal such as 0.816 for 208 / 255 would not compare
  // equal.
  EXPECT_EQ(head->MainColor(), (Color{1, 208 / 255.0f, 64 / 255.0f, 1}));
  EXPECT_FLOAT_EQ(head->GetFloat("_Glossiness"), 0.6f);
  // An unknown colour reads as zero in all four channels and is no error; alpha 0 sets it apart
  // from the opaque black that _EmissionColor gives in the first test.
  EXPECT_EQ(head->GetColor("_Missing"), (Color{0, 0, 0, 0}));

  // The message is a piece that must occur somewhere in the error, so a row can check the place,
  // the reason or both.
  struct Case {
    const char* json;
    const char* message;
  };
  // Each row breaks one rule of the format. The number 1e39 is valid JSON and fits a double, but
  // lies above the largest float, about 3.4e38; the last row is cut off, so it fails as JSON
  // before any key is looked at.
  const Case cases[] = {
      {R"({"colors": {"_Color": "red"}})", "zombie.json: colors._Color: "},
      {R"({"colors": {"_Color": [1, 0]}})", "colors._Color: expects a list of 3 to 4 numbers"},
      {R"({"floats": {"_Glossiness": "high"}})", "floats._Glossiness: expects a number, not a string"},
      {R"({"keywords": "_EMISSION"})", "keywords: expects a list"},
      {R"({"floats": {"_Glossiness": 1e39}})",
       "floats._Glossiness: expects a number within the range of a float"},
      {R"({"textures": {"_MainTex": 3}})", "zombie.json: textures._MainTex: expects a string, not 3"},
      {R"({"keywords": ["_EMISSION", ""]})", "zombie.json: keywords[1]: expects a non-empty string"},
      {R"({"shader": ["Standard"]})", "zombie.json: shader: expects a string, not a list"},
      {R"([1])", "zombie.json: expects an object, not a list"},
      {R"({"name": "Zombie"})",
       "zombie.json: \"name\" is not a key of a material (the keys are: shader, colors, floats, textures, "
       "keywords)"},
      {R"({"colours": {}})", "\"colours\" is not a key of a material"},
      {R"({"colors": {)", "zombie.json: "},
  };
  for (const Case& c : cases) {
    // A new string for each row, so a message left by the row before cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(library.AddFromText("Zombie", c.json, "zombie.json", error)) << c.json;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // Checked after all the rows: a refused description must not leave a partly filled material
  // under the name.
  EXPECT_FALSE(library.Find("Zombie"));

  // A folder with one broken file adds nothing and names the file.
  std::string error;
  EXPECT_FALSE(library.LoadFolder(BACKLINE_TEST_DATA_DIR "/effects/broken_materials", error));
  EXPECT_NE(error.find("Typo.json: \"keyword\" is not a key of a material"), std::string::npos) << error;
  EXPECT_FALSE(library.Find("Good"));
  // A missing folder counts as success, unlike a folder with a broken file.
  EXPECT_TRUE(library.LoadFolder(BACKLINE_TEST_DATA_DIR "/effects/no_such_folder", error))
      << "nothing to load";
  // The fixture's constructor has loaded this folder already, so its names are taken and the
  // second load is refused.
  EXPECT_FALSE(library.LoadFolder(BACKLINE_TEST_DATA_DIR "/effects/materials", error)) << "loaded twice";
  EXPECT_NE(error.find("already in the library"), std::string::npos);
}

// A load for the fixture's engine that resolves no object references.
class EngineContext final : public engine::FieldContext {
 public:
  // The target may be null, which is how a test stands for a load without an engine.
  explicit EngineContext(engine::Engine* target) : target_(target) {}
  // The callback is dropped and never run, so a field that waits for an object would stay unset.
  // The material fields here need none.
  void ResolveObject(const std::string&, std::function<bool(engine::SceneObject*, std::string&)>) override {}
  const engine::Template* FindTemplate(std::string_view, std::string&) override { return nullptr; }
  // The way from a field to the material library: the codec has only this context to reach the
  // engine's services, and a null engine ends in the message about no library being installed.
  engine::Engine* TargetEngine() override { return target_; }

 private:
  engine::Engine* target_;
};

TEST_F(Materials, SceneFieldsNameALibraryMaterialOrDescribeTheirOwn) {
  EngineContext ctx(&engine);
  std::string error;
  MaterialPtr m;
  ASSERT_TRUE(engine::FieldCodec<MaterialPtr>::Write(m, engine::Value("RevolverSkin1"), ctx, error)) << error;
  // Compares pointers: a field that names a library material shares that very material and gets no
  // copy.
  EXPECT_EQ(m, library.Find("RevolverSkin1"));

  // The trailing underscore is needed because inline is a C++ keyword.
  engine::Value inline_;
  ASSERT_TRUE(engine::ParseJson(R"({"name": "Crate", "colors": {"_Color": "#808080"}})", inline_, error));
  ASSERT_TRUE(engine::FieldCodec<MaterialPtr>::Write(m, inline_, ctx, error)) << error;
  EXPECT_EQ(m->Name(), "Crate");
  EXPECT_FALSE(library.Find("Crate")) << "an inline material belongs to its field";

  EXPECT_FALSE(engine::FieldCodec<MaterialPtr>::Write(m, engine::Value("Skin9"), ctx, error));
  EXPECT_EQ(error, "unknown material \"Skin9\"");
  // Without a load's cursor, a bad description is named from the value down; the load puts
  // its place before it (see InlineMaterialsNameTheSceneFileObjectAndField).
  ASSERT_TRUE(engine::ParseJson(R"({"name": "", "colors": {}})", inline_, error));
  EXPECT_FALSE(engine::FieldCodec<MaterialPtr>::Write(m, inline_, ctx, error));
  // The whole message is compared, so it also shows that no file or object name is put in front
  // when the context supplies none.
  EXPECT_EQ(error, "name: expects a non-empty string");
  EngineContext noEngine(nullptr);
  EXPECT_FALSE(engine::FieldCodec<MaterialPtr>::Write(m, engine::Value("RevolverSkin1"), noEngine, error));
  EXPECT_NE(error.find("no material library is installed"), std::string::npos);
}

// A scene load hands an inline material its cursor: the message names the scene file, the
// object and the field, and goes on into the description (and into a list of materials).
TEST_F(Materials, InlineMaterialsNameTheSceneFileObjectAndField) {
  engine::ContentLibrary scenes;
  // From here LoadScene looks up the name Test in this library, where the load helper below puts
  // its text.
  engine.SetSceneSource(&scenes);
  struct Case {
    const char* fields;
    const char* message;  // the whole message
  };
  // Each row holds the inside of a fields object, without the braces. The path in a message grows
  // from the scene through the object and the component's field to the key at fault, as in
  // MeshRenderer.material.colors._Color.
  const Case cases[] = {
      {R"("material": {"colors": {"_Color": [1, 0]}})",
       "scene Test: Crate/Lid: MeshRenderer.material.colors._Color: expects a list of 3 to 4 numbers"},
      {R"("material": {"floats": {"_Glossiness": "high"}})",
       "scene Test: Crate/Lid: MeshRenderer.material.floats._Glossiness: expects a number, not a string"},
      {R"("material": {"colours": {}})",
       "scene Test: Crate/Lid: MeshRenderer.material: \"colours\" is not a key of a material (the keys are: "
       "name, shader, colors, floats, textures, keywords)"},
      {R"("material": {"keywords": [""]})",
       "scene Test: Crate/Lid: MeshRenderer.material.keywords[0]: expects a non-empty string"},
      {R"("material": "Skin9")", "scene Test: Crate/Lid: MeshRenderer.material: unknown material \"Skin9\""},
      {R"("material": 3)",
       "scene Test: Crate/Lid: MeshRenderer.material: expects a material name or description, not 3"},
  };
  // The two rows show two forms: a fault inside a description continues the path, skins[1].floats,
  // while an unknown name is reported on the list itself with the index after the colon.
  const Case listCases[] = {
      {R"("skins": ["RevolverSkin1", {"name": "Gold", "floats": {"_Glossiness": true}}])",
       "scene Test: Crate/Lid: Wardrobe.skins[1].floats._Glossiness: expects a number, not true"},
      {R"("skins": ["RevolverSkin1", "Skin9"])",
       "scene Test: Crate/Lid: Wardrobe.skins: [1] unknown material"},
  };
  // Wraps the given fields in a component on Crate/Lid, stores the text and loads it. The same
  // scene name is used each time, and the load must see the newest text, since every row expects a
  // message about its own fields.
  auto load = [&](const std::string& type, const char* fields, std::string& error) {
    scenes.AddSceneText("Test", R"({"objects": [{"name": "Crate", "children": [{"name": "Lid",
        "components": [{"type": ")" +
                                    type + R"(", "fields": {)" + fields + "}}]}]}]}");
    return engine.LoadScene("Test", &error);
  };
  std::string error;
  for (const Case& c : cases) {
    EXPECT_FALSE(load("MeshRenderer", c.fields, error)) << c.fields;
    // Compares only as many characters as the row's message has. The error must therefore begin
    // with the scene and the path, but may go on after the expected part.
    EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << c.fields;
  }
  for (const Case& c : listCases) {
    EXPECT_FALSE(load("Wardrobe", c.fields, error)) << c.fields;
    EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << c.fields;
  }
  // Loads after all the refused scenes in the same engine, so it also shows that a failed load
  // does not block a later good one. ASSERT, because the lines below follow pointers into the
  // scene.
  ASSERT_TRUE(load("Wardrobe",
                   R"("skins": ["RevolverSkin1", {"name": "Gold", "colors": {"_Color": "#FFD700"}}])", error))
      << error;
  const auto& skins = engine.FindByPath("Crate/Lid")->FindComponent<Wardrobe>()->skins;
  ASSERT_EQ(skins.size(), 2u);
  // Pointer equality again: a name in a list shares the library's material, just as in a single
  // field.
  EXPECT_EQ(skins[0], library.Find("RevolverSkin1"));
  EXPECT_EQ(skins[1]->Name(), "Gold");
}

}  // namespace
