/*
 * Builds small scenes in a real engine, gathers them into a draw list and checks the CPU-side
 * result: opaque instances by shape, sorted see-through shapes, figure batches, particles,
 * lighting and interface vertices. A test places objects, calls Gather and then reads the list,
 * which describes the latest gathering, so what must outlive the next Gather is copied out first.
 * Two tests feed a batch or the interface list directly and need no scene. The last test repeats
 * the gathering over a crowded scene to show that settled frames reuse their memory.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/DrawList.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "tests/support/AllocationCounter.h"

namespace {

using engine::Color;
using engine::DrawList;
using engine::Shape;
using engine::Vec3;

// GoogleTest constructs a new fixture for each test, so every scene starts with nothing but the
// camera. The engine is declared before the list and is therefore destroyed after it.
class DrawListTest : public ::testing::Test {
 protected:
  // The camera keeps its default position and direction. The tests rely on this: an object at z =
  // 5 is ahead of it and one at z = -5 is behind.
  DrawListTest() : engine(Config()) {
    engine::SceneObject* eye = engine.CreateObject("Camera");
    camera = eye->AddComponent<engine::Camera>();
    camera->isMain = true;
  }
  // Static because it runs while the engine member is still being initialised, when no other
  // member may be used. The world label test depends on this size: the middle of an 800 by 600
  // screen is (400, 300).
  static engine::EngineConfig Config() {
    engine::EngineConfig c;
    c.screenWidth = 800;
    c.screenHeight = 600;
    return c;
  }
  // Returns the renderer so that a test can go on to give it a material, a keyword or a disabled
  // state. The default colour counts as opaque, so a mesh made without one lands in the opaque
  // lists.
  engine::MeshRenderer* Mesh(const char* name, engine::PrimitiveShape shape, Vec3 at, Color color = {}) {
    engine::SceneObject* o = engine.CreateObject(name);
    o->SetPosition(at);
    auto* m = o->AddComponent<engine::MeshRenderer>();
    m->primitive = shape;
    m->color = color;
    return m;
  }
  // Passes no font. Tests that need text or sprites from an atlas call the list's own Gather with
  // one.
  void Gather() { list.Gather(engine, camera, 1.0f / 60.0f, nullptr); }
  // The opaque lists are indexed by the numeric value of the shape, one list of instances for
  // each.
  size_t Opaque(Shape s) const { return list.Opaque()[static_cast<size_t>(s)].size(); }

  engine::Engine engine;
  engine::Camera* camera = nullptr;
  DrawList list;
};

// The renderer's colour and the material's are multiplied channel by channel: (0.5, 1, 1) times
// (1, 0.2, 0.2) gives (0.5, 0.2, 0.2). An emission colour has no effect until _EMISSION is
// enabled, and here both are set on the renderer itself for the glowing sphere. An unlit shader
// moves the whole colour into emission and leaves the lit colour black, so lighting can't change
// it.
TEST_F(DrawListTest, MaterialColoursTintAndEmissionNeedsItsKeyword) {
  auto* plain = Mesh("Plain", engine::PrimitiveShape::Box, {0, 0, 5}, {0.5f, 1, 1, 1});
  plain->material = std::make_shared<engine::Material>("Red");
  plain->material->SetColor("_Color", {1, 0.2f, 0.2f, 1});
  plain->material->SetColor("_EmissionColor", {0, 1, 0, 1});
  auto* glowing = Mesh("Glowing", engine::PrimitiveShape::Sphere, {1, 0, 5});
  glowing->SetColor("_EmissionColor", {0, 1, 0, 1});
  glowing->EnableKeyword("_EMISSION");
  auto* unlit = Mesh("Unlit", engine::PrimitiveShape::Cylinder, {-1, 0, 5}, {0.2f, 0.4f, 0.6f, 1});
  unlit->material = std::make_shared<engine::Material>("Flat");
  unlit->material->SetShader("Unlit/Color");
  Gather();
  // A fatal assertion, because the next line reads element 0 and that would be out of bounds on an
  // empty list.
  ASSERT_EQ(Opaque(Shape::Box), 1u);
  const auto& box = list.Opaque()[static_cast<size_t>(Shape::Box)][0];
  EXPECT_EQ(box.color, engine::Vec4(0.5f, 0.2f, 0.2f, 1));
  EXPECT_EQ(box.emission, engine::Vec4(0));  // no _EMISSION
  // In glm's column-major matrices, column 3 holds the translation.
  EXPECT_EQ(box.model[3], engine::Vec4(0, 0, 5, 1));
  ASSERT_EQ(Opaque(Shape::Sphere), 1u);
  EXPECT_EQ(list.Opaque()[static_cast<size_t>(Shape::Sphere)][0].emission, engine::Vec4(0, 1, 0, 1));
  ASSERT_EQ(Opaque(Shape::Cylinder), 1u);
  const auto& flat = list.Opaque()[static_cast<size_t>(Shape::Cylinder)][0];
  EXPECT_EQ(flat.color, engine::Vec4(0, 0, 0, 1));  // the light adds nothing
  EXPECT_NEAR(flat.emission.z, 0.6f, 1e-6f);
  EXPECT_EQ(list.Stats().meshes, 3);
}

// Only the objects that pass the active and enabled checks are tested against the view. The culled
// count is therefore 2, for the boxes behind and far away, and the three switched off in some way
// are not part of it.
TEST_F(DrawListTest, OnlyActiveRenderersInViewAreDrawn) {
  Mesh("Ahead", engine::PrimitiveShape::Box, {0, 0, 5});
  Mesh("Behind", engine::PrimitiveShape::Box, {0, 0, -5});
  // Straight ahead of the camera, so only its distance can rule it out.
  Mesh("Far", engine::PrimitiveShape::Box, {0, 0, 5000});
  Mesh("Off", engine::PrimitiveShape::Box, {0, 1, 5})->Object().SetActive(false);
  Mesh("Disabled", engine::PrimitiveShape::Box, {0, 2, 5})->SetEnabled(false);
  engine::SceneObject* parent = engine.CreateObject("Parent");
  parent->SetActive(false);
  // Active in its own right but below an inactive parent. Its renderer keeps the default box
  // shape, so it would raise the box count or the culled count if the parent's state were ignored.
  engine.CreateObject("Child", parent)->AddComponent<engine::MeshRenderer>();
  Gather();
  EXPECT_EQ(Opaque(Shape::Box), 1u);
  EXPECT_EQ(list.Stats().culled, 2);
}

// An alpha of 0.5 sends a shape to the see-through list instead of the opaque ones. Blending needs
// the farthest first, so the depths must come out as 9, 6, 3. The objects are created as 3, 9, 6
// so that creation order can't pass, and the shapes are mixed because the sort has to run across
// all of them together.
TEST_F(DrawListTest, SeeThroughShapesComeBackToFront) {
  Mesh("Near", engine::PrimitiveShape::Sphere, {0, 0, 3}, {1, 1, 1, 0.5f});
  Mesh("Far", engine::PrimitiveShape::Box, {0, 0, 9}, {1, 1, 1, 0.5f});
  Mesh("Middle", engine::PrimitiveShape::Sphere, {0, 0, 6}, {1, 1, 1, 0.5f});
  Gather();
  ASSERT_EQ(list.SeeThrough().size(), 3u);
  EXPECT_EQ(list.SeeThrough()[0].shape, Shape::Box);
  EXPECT_FLOAT_EQ(list.SeeThrough()[1].depth, 6);
  EXPECT_FLOAT_EQ(list.SeeThrough()[2].depth, 3);
  EXPECT_EQ(Opaque(Shape::Sphere), 0u);
}

// An enabled figure hides the mesh renderers below its object. The same scene is gathered three
// times, without the figure, with it and with it disabled, which also shows that both the hiding
// and the figure batch are worked out afresh each time.
TEST_F(DrawListTest, AFigureStandsInForTheShapesOfItsModel) {
  engine::SceneObject* zombie = engine.CreateObject("Zombie");
  zombie->SetPosition({0, 0, 8});
  engine::SceneObject* head = engine.CreateObject("Head", zombie);
  head->AddComponent<engine::MeshRenderer>();
  Gather();
  EXPECT_EQ(Opaque(Shape::Box), 1u);
  auto* figure = zombie->AddComponent<engine::FigureRenderer>();
  Gather();
  EXPECT_EQ(Opaque(Shape::Box), 0u);  // the head's stand-in is hidden
  EXPECT_EQ(list.Stats().figures, 1);
  EXPECT_FALSE(list.Figures().indices.empty());
  EXPECT_FALSE(list.Shadows().indices.empty());
  // Disabled but still attached, so it is the enabled state and not the mere presence of the
  // component that hides the head.
  figure->SetEnabled(false);
  Gather();
  EXPECT_EQ(Opaque(Shape::Box), 1u);
  EXPECT_TRUE(list.Figures().indices.empty());
}

TEST_F(DrawListTest, FarFiguresAreCheaper) {
  engine::SceneObject* near = engine.CreateObject("Near");
  near->SetPosition({0, 0, 5});
  near->AddComponent<engine::FigureRenderer>();
  Gather();
  // Copied before the next Gather rebuilds the batch. It counts indices, three to a triangle,
  // which leaves the ratio tested below unchanged.
  const size_t nearTriangles = list.Figures().indices.size();
  // The same figure is moved past the detail distance, so nothing but distance can explain the
  // smaller mesh, which must have less than half the indices.
  near->SetPosition({0, 0, engine::kFigureDetailDistance + 5});
  Gather();
  EXPECT_LT(list.Figures().indices.size() * 2, nearTriangles);
}

TEST_F(DrawListTest, BatchesAreInWorldSpaceWithNormalsThroughScale) {
  engine::Batch batch;
  const engine::ShapeMeshes& shapes = engine::SharedShapeMeshes();
  // The scale differs on each axis, so a normal merely multiplied by this matrix would not keep
  // unit length.
  engine::Mat4 model = glm::scale(glm::translate(engine::Mat4(1.0f), Vec3(10, 0, 0)), Vec3(2, 1, 4));
  batch.Add(shapes, Shape::Box, model, {1, 0, 0, 1}, {0, 0, 0, 0});
  batch.Add(shapes, Shape::Box, model, {0, 1, 0, 1}, {0, 0, 0, 0});
  // A box has 24 vertices, four for each face so that every face has its own normal, and 36
  // indices. Two boxes make 48 and 72, and the second box's indices must be shifted by the 24
  // vertices already there.
  ASSERT_EQ(batch.vertices.size(), 48u);
  ASSERT_EQ(batch.indices.size(), 72u);
  EXPECT_EQ(batch.indices[36], batch.indices[0] + 24);  // the second box's own vertices
  for (const auto& v : batch.vertices) {
    // The unit box reaches 0.5 from its centre. Scaled by 2 in x and moved to 10, every vertex
    // lies at x = 9 or x = 11.
    EXPECT_NEAR(std::fabs(v.position.x - 10), 1, 1e-5f);
    EXPECT_NEAR(glm::length(v.normal), 1, 1e-5f);
  }
}

TEST_F(DrawListTest, ParticlesAndTheLightOfTheScene) {
  engine::SceneObject* puff = engine.CreateObject("Puff");
  puff->SetPosition({0, 0, 5});
  auto* particles = puff->AddComponent<engine::ParticleSystem>();
  // Keeps the system from starting by itself, so the seven particles emitted by hand are the only
  // ones.
  particles->playOnAwake = false;
  particles->startSize = 0.5f;
  particles->Emit(7);
  engine::SceneObject* sun = engine.CreateObject("Sun");
  sun->SetEulerAngles({90, 0, 0});  // shining straight down
  auto* light = sun->AddComponent<engine::SceneLighting>();
  light->fogStart = 10;
  light->fogEnd = 5;  // kept beyond the start
  light->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
  Gather();
  ASSERT_EQ(list.Particles().size(), 7u);
  EXPECT_FLOAT_EQ(list.Particles()[0].centerSize.w, 0.5f);
  // The light shines down, so the direction towards the sun points up.
  EXPECT_NEAR(list.GetLighting().towardsSun.y, 1, 1e-5f);
  EXPECT_GT(list.GetLighting().fogEnd, list.GetLighting().fogStart);
  EXPECT_EQ(list.GetLighting().background, Vec3(0.1f, 0.2f, 0.3f));
}

// The camera argument decides, not the scene: the fixture's main camera still exists and has the
// box in view, yet nothing is gathered for it.
TEST_F(DrawListTest, WithoutACameraOnlyTheInterfaceIsDrawn) {
  Mesh("Box", engine::PrimitiveShape::Box, {0, 0, 5});
  list.Gather(engine, nullptr, 0.016f, nullptr);
  EXPECT_FALSE(list.HasCamera());
  EXPECT_EQ(Opaque(Shape::Box), 0u);
}

// Clipping must cut the texture coordinates in the same proportion as the rectangle. Of a 100 by
// 50 quad, x from 50 to 100 and y from 25 to 50 remain. The left edge moves halfway, so u starts
// at 0.5. Positions grow upwards while v grows downwards, so the bottom edge has v = 0.5 and the
// top edge v = 0.
TEST_F(DrawListTest, InterfaceQuadsAreClippedWithTheirAtlasCoordinates) {
  engine::AtlasQuad q;
  q.rect = {0, 0, 100, 50};
  q.uv0 = {0, 0};
  q.uv1 = {1, 1};
  const engine::Rect2D clip{50, 25, 100, 100};  // keeps the top-right quarter
  list.AddUiQuad(q, {1, 1, 1, 1}, &clip);
  const auto& v = list.Ui();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].position, engine::Vec2(50, 25));  // bottom left
  EXPECT_EQ(v[0].uv, engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(v[2].position, engine::Vec2(100, 50));  // top right
  EXPECT_EQ(v[2].uv, engine::Vec2(1, 0));
  // Doesn't touch the quad at all, so no vertices may be added, not even a quad of zero size.
  const engine::Rect2D away{500, 500, 10, 10};
  list.AddUiQuad(q, {1, 1, 1, 1}, &away);
  EXPECT_EQ(list.Ui().size(), 6u);
}

// The canvas with the higher order is created first, so drawing in creation order would fail. Each
// bar is one quad of six vertices, which puts the start of the second canvas at vertex 6.
TEST_F(DrawListTest, CanvasesDrawInSortOrderWithFilledImages) {
  auto canvasAt = [&](const char* name, int order, Color color, float fill) {
    engine::SceneObject* root = engine.CreateObject(name);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->scaleMode = engine::CanvasScaleMode::Fixed;
    canvas->sortOrder = order;
    engine::SceneObject* bar = engine.CreateObject("Bar", root);
    auto* rect = bar->AddComponent<engine::UiRect>();
    // With anchors and pivot at zero, the bar starts at the canvas's lower left corner, so the x
    // of its right edge equals its filled width.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->sizeDelta = {200, 20};
    auto* image = bar->AddComponent<engine::Image>();
    image->color = color;
    image->type = engine::ImageType::Filled;
    image->fillAmount = fill;
  };
  canvasAt("Top", 5, {1, 0, 0, 1}, 0.25f);
  canvasAt("Bottom", -1, {0, 0, 1, 1}, 1);
  Gather();
  ASSERT_EQ(list.Ui().size(), 12u);
  EXPECT_EQ(list.Ui()[0].color, engine::Vec4(0, 0, 1, 1));  // the lower canvas first
  EXPECT_EQ(list.Ui()[6].color, engine::Vec4(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(list.Ui()[6 + 1].position.x, 50);  // a quarter of 200
}

// Needs a real font to produce glyphs and is skipped if that can't be loaded. Each case stands
// alone: its label is destroyed before the next, because the cases out of view expect an empty
// interface list.
TEST_F(DrawListTest, ATextOutsideEveryCanvasIsALabelStandingInTheWorld) {
  engine::FontAtlas font;
  std::string error;
  if (!font.Load(engine::kDefaultFontPath, error)) GTEST_SKIP() << error;
  auto label = [&](const char* name, Vec3 at, engine::SceneObject* parent = nullptr) {
    engine::SceneObject* o = engine.CreateObject(name, parent);
    o->SetPosition(at);
    auto* t = o->AddComponent<engine::Text>();
    t->text = "?";
    t->fontSize = 50;  // half a unit tall
    return t;
  };
  const struct {
    const char* name;
    Vec3 at;
    bool drawn;
  } cases[] = {
      {"ahead", {0, 0, 5}, true}, {"behind", {0, 0, -5}, false}, {"off to the side", {80, 0, 5}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Text* t = label(c.name, c.at);
    list.Gather(engine, camera, 1.0f / 60.0f, &font);
    if (!c.drawn) {
      EXPECT_TRUE(list.Ui().empty());
    } else {
      ASSERT_FALSE(list.Ui().empty());
      // Starts inside out, so the first vertex replaces both corners.
      engine::Vec2 lo(1e9f), hi(-1e9f);
      for (const auto& v : list.Ui()) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
      }
      EXPECT_NEAR((lo.x + hi.x) * 0.5f, 400, 20)
          << "centred where the object stands: the middle of the screen";
      EXPECT_NEAR((lo.y + hi.y) * 0.5f, 300, 40);
      // Kept from the first gathering, at distance 5. Under perspective the same text at distance
      // 10 must come out half as tall.
      const float tall = hi.y - lo.y;
      t->Object().SetPosition({0, 0, 10});
      list.Gather(engine, camera, 1.0f / 60.0f, &font);
      float lo2 = 1e9f, hi2 = -1e9f;
      for (const auto& v : list.Ui()) {
        lo2 = std::min(lo2, v.position.y);
        hi2 = std::max(hi2, v.position.y);
      }
      EXPECT_NEAR(hi2 - lo2, tall * 0.5f, tall * 0.1f) << "twice as far, half as tall";
    }
    engine.Destroy(&t->Object());
  }
  // A text inside a canvas is the interface's, never a world label as well.
  engine::SceneObject* root = engine.CreateObject("Canvas");
  root->AddComponent<engine::Canvas>()->scaleMode = engine::CanvasScaleMode::Fixed;
  engine::SceneObject* inside = engine.CreateObject("Label", root);
  inside->AddComponent<engine::UiRect>()->sizeDelta = {300, 40};
  inside->AddComponent<engine::Text>()->text = "?";
  list.Gather(engine, camera, 1.0f / 60.0f, &font);
  // The baseline with the text laid out by its canvas. A second copy drawn as a world label would
  // raise this count once the object is moved in front of the camera.
  const size_t canvasOnly = list.Ui().size();
  inside->SetPosition({0, 0, 5});  // a place in front of the camera changes nothing for it
  list.Gather(engine, camera, 1.0f / 60.0f, &font);
  EXPECT_EQ(list.Ui().size(), canvasOnly);
}

// Buffers may grow during the first frames but must then be reused. The scene mixes opaque and
// see-through meshes, figures, text, plain sprites and nine-sliced ones, so that each of these
// paths is measured.
TEST_F(DrawListTest, SteadyFramesAllocateNothing) {
  if (!testing_support::CountsAllocations())
    GTEST_SKIP() << "allocations are not counted under the address sanitizer";
  for (int i = 0; i < 20; ++i) {
    // Every third box is see-through, 7 of the 20, so the depth sort has work to do in the
    // measured frames as well.
    Mesh("Box", engine::PrimitiveShape::Box, {static_cast<float>(i % 5), 0, 5.0f + static_cast<float>(i)},
         {1, 1, 1, i % 3 == 0 ? 0.5f : 1.0f});
    engine::SceneObject* f = engine.CreateObject("Figure");
    f->SetPosition({static_cast<float>(i % 4) - 2, 0, 6.0f + static_cast<float>(i)});
    f->AddComponent<engine::FigureRenderer>();
  }
  // Out of order on purpose, so the canvases have to be sorted.
  for (int order : {3, 1, 2}) {
    engine::SceneObject* root = engine.CreateObject("Canvas");
    root->AddComponent<engine::Canvas>()->sortOrder = order;
    engine::SceneObject* label = engine.CreateObject("Label", root);
    label->AddComponent<engine::UiRect>()->sizeDelta = {300, 40};
    label->AddComponent<engine::Text>()->text = "Wave 12  Points 3400";
    engine::SceneObject* bar = engine.CreateObject("Bar", root);
    bar->AddComponent<engine::UiRect>();
    bar->AddComponent<engine::Image>()->sprite = "Knob";
    // Vector sprites, one whole and one nine-sliced.
    for (const char* sprite : {"test/icon", "test/panel"}) {
      engine::SceneObject* icon = engine.CreateObject("Icon", root);
      icon->AddComponent<engine::UiRect>()->sizeDelta = {200, 80};
      icon->AddComponent<engine::Image>()->sprite = sprite;
    }
  }
  engine::FontAtlas font;
  std::string error;
  // A missing font doesn't skip this test. The sprites are still added to the atlas, and the quad
  // count at the end allows for the absent glyphs.
  const bool haveFont = font.Load(engine::kDefaultFontPath, error);
  engine::VectorSprite icon, panel;
  icon.name = "test/icon";
  panel.name = "test/panel";
  icon.resolution = panel.resolution = 32;
  panel.borderInset = 0.25f;
  panel.borderSize = 10;
  ASSERT_TRUE(font.AddSprite(icon, std::vector<std::uint8_t>(32 * 32, 255), error)) << error;
  ASSERT_TRUE(font.AddSprite(panel, std::vector<std::uint8_t>(32 * 32, 255), error)) << error;
  auto gather = [&] { list.Gather(engine, camera, 1.0f / 60.0f, &font); };
  // Two unmeasured rounds let the buffers reach their working size before counting begins.
  gather();
  gather();
  const long before = testing_support::AllocationCount();
  for (int i = 0; i < 5; ++i) gather();
  // Inside the measured stretch without a warm-up of its own, so even its first call must not
  // allocate.
  list.AddOverlayText("16.7 ms (60 fps)", 18, {0, 0, 800, 600}, engine::TextAlignment::UpperLeft,
                      {1, 1, 1, 1}, {0, 0, 0, 0.5f});
  const long allocations = testing_support::AllocationCount() - before;
  EXPECT_EQ(allocations, 0);
  // Guards against passing because nothing was drawn. Each canvas has a text with 16 visible
  // characters, one quad for the icon and nine for the sliced panel. With a font the total must
  // exceed 3 * (15 + 1 + 9) = 75, and without one 30.
  EXPECT_GT(list.Stats().uiQuads, 3 * ((haveFont ? 15 : 0) + 1 + 9));
}

}  // namespace
