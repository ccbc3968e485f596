/*
 * Checks where rectangles land on the screen, how a canvas picks its scale factor, and what is
 * handed over for drawing. The tests set anchors, scaling modes or masks directly and query the
 * results without running a frame, so the answers must follow the current fields and not a cached
 * layout. Expected numbers are in screen pixels unless a check says otherwise.
 */
#include "engine/ui/Canvas.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/UiFixture.h"

namespace engine::uitest {
namespace {

class LayoutTest : public UiFixture {
 protected:
  // Sets every layout field, unlike the fixture's Element, which pins anchors and pivot to the
  // bottom-left. Where the two anchors are equal, `size` is the full size; where they differ, it
  // is added to the stretch between them. A null parent means the canvas.
  UiRect* Rect(const std::string& name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
               Vec2 size, Vec2 position) {
    auto* r = engine.CreateObject(name, parent != nullptr ? parent : canvasObject)->AddComponent<UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->sizeDelta = size;
    r->anchoredPosition = position;
    return r;
  }
};

TEST_F(LayoutTest, WorldCornersFollowAnchorsPivotPositionAndScale) {
  UiRect* parent = Rect("Panel", nullptr, {0, 0}, {0, 0}, {0, 0}, {400, 400}, {100, 100});
  UiRect* scaled = Rect("Scaled", nullptr, {0, 1}, {0, 1}, {0, 1}, {200, 100}, {50, -30});
  // Scaling works about the pivot, here the top-left corner at (50, 1080 - 30) = (50, 1050). That
  // corner stays put while 200 x 100 grows to 400 x 200, down to y = 850 and right to x = 450.
  scaled->Object().SetLocalScale({2, 2, 1});
  struct Case {
    const char* name;
    const UiRect* rect;
    std::array<Vec2, 4> corners;  // bottom-left, top-left, top-right, bottom-right
  } cases[] = {
      {"the canvas covers the screen",
       canvasObject->FindComponent<UiRect>(),
       {{{0, 0}, {0, 1080}, {1920, 1080}, {1920, 0}}}},
      {"centred on its anchor with an offset",
       Rect("Centred", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}),
       {{{920, 535}, {920, 585}, {1020, 585}, {1020, 535}}}},
      {"stretched to the parent, less its size delta",
       Rect("Stretched", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}),
       {{{10, 20}, {10, 1060}, {1910, 1060}, {1910, 20}}}},
      {"hung from the top-left corner, scaled by its transform",
       scaled,
       {{{50, 850}, {50, 1050}, {450, 1050}, {450, 850}}}},
      {"in the top-right corner of its parent",
       Rect("Corner", &parent->Object(), {1, 1}, {1, 1}, {1, 1}, {50, 50}, {0, 0}),
       {{{450, 450}, {450, 500}, {500, 500}, {500, 450}}}},
  };
  // The centred case, for one: its anchor (960, 540) plus the offset (10, 20) is the pivot at
  // (970, 560), and taking off half of 100 x 50 gives the bottom-left (920, 535). The stretched
  // one is 1920 - 20 by 1080 - 40, leaving 10 and 20 at the edges.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<Vec3, 4> corners;
    c.rect->GetWorldCorners(corners);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(corners[i].x, c.corners[i].x) << "corner " << i;
      EXPECT_FLOAT_EQ(corners[i].y, c.corners[i].y) << "corner " << i;
    }
  }
  // The rectangle in its own units, the pivot at the origin.
  EXPECT_EQ(scaled->GetRect(), (Rect2D{0, -100, 200, 100}));
}

TEST_F(LayoutTest, ScaleFactorFollowsTheScreen) {
  struct Case {
    CanvasScaleMode mode;
    float constant;
    Vec2 reference;
    // Weighs the height ratio against the width ratio. On 1920 x 540 with a 1920 x 1080 reference
    // these are 1 and 0.5; a weight of 0.5 gives their geometric mean, sqrt(1 * 0.5) = 0.7071, not
    // 0.75.
    float match;
    int width, height;
    float factor;
  } cases[] = {
      {CanvasScaleMode::Fixed, 1.5f, {1920, 1080}, 0.5f, 1920, 1080, 1.5f},
      {CanvasScaleMode::FitScreen, 1, {1920, 1080}, 0.5f, 1920, 1080, 1.0f},
      {CanvasScaleMode::FitScreen, 1, {960, 540}, 0.5f, 1920, 1080, 2.0f},
      {CanvasScaleMode::FitScreen, 1, {1920, 1080}, 0.0f, 1920, 540, 1.0f},  // follows the width
      {CanvasScaleMode::FitScreen, 1, {1920, 1080}, 1.0f, 1920, 540, 0.5f},  // follows the height
      {CanvasScaleMode::FitScreen, 1, {1920, 1080}, 0.5f, 1920, 540, 0.70710678f},
  };
  // The cases share one canvas, so each sets every field it depends on.
  for (const Case& c : cases) {
    canvas->scaleMode = c.mode;
    canvas->scaleFactor = c.constant;
    canvas->referenceResolution = c.reference;
    canvas->heightWeight = c.match;
    engine.SetScreenSize(c.width, c.height);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.factor);
    // Whatever the factor, the canvas's world corners are the screen's.
    Rect2D screen = canvasObject->FindComponent<UiRect>()->WorldRect();
    // Compared with a tolerance, since a factor such as 0.7071 does not convert back to whole
    // pixels exactly.
    EXPECT_NEAR(screen.x, 0, 1e-3);
    EXPECT_NEAR(screen.y, 0, 1e-3);
    EXPECT_NEAR(screen.width, c.width, 1e-3);
    EXPECT_NEAR(screen.height, c.height, 1e-3);
    // Size is in canvas units: 540 pixels at a factor of 0.5 are 1080 units.
    EXPECT_FLOAT_EQ(canvas->Size().y, static_cast<float>(c.height) / c.factor);
  }
}

TEST_F(LayoutTest, DrawItemsAreFilledAndClippedByMasks) {
  // The unlock button: filled 3/4 of the way, its label clipped from the right in step.
  SceneObject* button = Panel("Unlock", nullptr, {100, 100}, {200, 80});
  auto* image = button->FindComponent<Image>();
  image->type = ImageType::Filled;
  image->SetFillAmount(0.75f);
  // The third value is the right padding, 50 units, so the mask ends at x = 250, where the 3/4
  // fill of the image ends too.
  button->AddComponent<RectMask>()->padding = {0, 0, 0.25f * 200, 0};
  auto* label = Element("Label", button, {0, 0}, {200, 80})->AddComponent<Text>();
  // Covers x from 260 to 300 on the screen, past the mask's edge at 250, so it yields no item at
  // all and the count stays at two.
  Panel("Beyond", button, {160, 0}, {40, 80});  // wholly in the masked-off part
  auto* control = button->AddComponent<Button>();
  control->interactable = false;

  std::vector<UiDrawItem> items;
  CollectDrawItems(*canvas, items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].graphic, image);
  // Filling shortens the rectangle itself: 0.75 * 200 = 150.
  EXPECT_EQ(items[0].rect, (Rect2D{100, 100, 150, 80}));
  EXPECT_FALSE(items[0].clipped);  // a mask clips what is below it, not its own object
  // The control's state colours the image on its object, though the image's own colour was never
  // set.
  EXPECT_EQ(items[0].color, control->disabledColor);
  EXPECT_EQ(items[1].graphic, label);
  EXPECT_TRUE(items[1].clipped);
  EXPECT_EQ(items[1].clip, (Rect2D{100, 100, 150, 80}));
}

}  // namespace
}  // namespace engine::uitest
