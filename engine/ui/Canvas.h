#pragma once
// The screen-space canvas and the rectangles of the interface.
//
// A Canvas sits on the root object of an interface (a canvas inside another is laid out, hit
// and drawn as a part of the outer one). Its rectangle covers the screen: its
// bottom-left world corner is the screen origin, so UI world coordinates are screen pixels
// (origin bottom left). Inside it, canvas units are pixels divided by the scale factor.
//
// Every interface object below a canvas carries a UiRect: anchors in its parent's rectangle,
// a pivot, a size delta and its local position (anchoredPosition: the pivot's offset from the
// anchor point, in the parent's units). Its local scale is the object's own transform scale;
// the transform's position and rotation are not used by the interface. An object without a
// UiRect lays its children out in its parent's rectangle.

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"

namespace engine {

class Graphic;
class SceneObject;

// An axis-aligned rectangle: its bottom-left corner and its size.
struct Rect2D {
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Size() const { return {width, height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  // The overlap of two rectangles (empty, with zero size, when they do not meet).
  static Rect2D Intersect(const Rect2D& a, const Rect2D& b);
  friend bool operator==(const Rect2D&, const Rect2D&) = default;
};

// Where a rectangle's local coordinates land on the screen: screen = origin + scale * local.
// `rect` is the rectangle itself in local coordinates (the pivot is the local origin).
struct UiFrame {
  Vec2 origin{0, 0};
  Vec2 scale{1, 1};
  Rect2D rect;
  Vec2 ToScreen(Vec2 local) const { return origin + scale * local; }
  // The rectangle on screen (a negative scale flips it; the result is always upright).
  Rect2D ScreenRect() const;
};

enum class CanvasScaleMode { Fixed, FitScreen };

class Canvas : public Component {
 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::FitScreen;
  float scaleFactor = 1;  // with Fixed
  Vec2 referenceResolution{1920, 1080};
  // With FitScreen: 0 follows the width, 1 the height, between them a blend.
  float heightWeight = 0.5f;
  int sortOrder = 0;  // a canvas with a higher order lies above

  void OnCreate() override;

  // The scale factor in effect for the engine's screen size.
  float ScaleFactor() const;
  // The canvas rectangle in canvas units (the screen size divided by the scale factor).
  Vec2 Size() const;
  UiFrame RootFrame() const;
};

class UiRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};

  // The rectangle in local coordinates (the pivot at the origin): x and y are its
  // bottom-left corner, width and height its size in this element's own units.
  Rect2D GetRect() const;
  // The four corners on screen in the order bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(std::array<Vec3, 4>& corners) const;
  Rect2D WorldRect() const;
  Vec2 WorldCenter() const { return WorldRect().Center(); }
  // This element's frame, worked out through its ancestors up to the canvas. A UiRect on the
  // canvas object is the canvas rectangle.
  UiFrame Frame() const;

  // Places an element inside its parent's frame (the step of every layout walk).
  static UiFrame ChildFrame(const UiFrame& parent, const UiRect& rect, Vec2 localScale);
  // The frame of any object: its UiRect's, or its parent's when it has none.
  static UiFrame FrameOf(const SceneObject& object);
};

// A graphic to draw, in draw order (back to front), as the renderer receives it.
struct UiDrawItem {
  const Graphic* graphic = nullptr;
  Rect2D rect;           // on screen; a filled image gives its filled part
  bool clipped = false;  // a mask above it clips it to `clip`
  Rect2D clip;
  Color color;  // its colour times the tint of the control it shows
};

// Every graphic of a canvas to draw this frame, back to front: active and enabled graphics,
// masked ones with their clip, those wholly outside their mask left out.
void CollectDrawItems(const Canvas& canvas, std::vector<UiDrawItem>& out);

}  // namespace engine

BACKLINE_ENUM_NAMES(engine::CanvasScaleMode, "Fixed", "FitScreen");
