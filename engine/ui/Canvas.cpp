/*
 * Works out where interface objects lie on the screen and in what order their graphics are drawn.
 * A frame is a rectangle in local units around a pivot, with the origin and scale that take it to
 * screen pixels; the outermost canvas supplies the first one and each UiRect derives its own from
 * its parent's. The geometry getters rebuild that chain on every call, while WalkCanvas carries
 * frame, clip and depth down the tree in one pass. CollectDrawItems is a visitor on that walk.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiWalk.h"

namespace engine {

// The quoted names are registered apart from the members, so renaming a member alone does not
// change them.
BACKLINE_COMPONENT(Canvas) {
  type.Field("scaleMode", &Canvas::scaleMode);
  type.Field("scaleFactor", &Canvas::scaleFactor);
  type.Field("referenceResolution", &Canvas::referenceResolution);
  type.Field("heightWeight", &Canvas::heightWeight);
  type.Field("sortOrder", &Canvas::sortOrder);
}

BACKLINE_COMPONENT(UiRect) {
  type.Field("anchorMin", &UiRect::anchorMin);
  type.Field("anchorMax", &UiRect::anchorMax);
  type.Field("pivot", &UiRect::pivot);
  type.Field("sizeDelta", &UiRect::sizeDelta);
  type.Field("anchoredPosition", &UiRect::anchoredPosition);
}

Rect2D Rect2D::Intersect(const Rect2D& a, const Rect2D& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that do not meet give size 0, never a negative one: spans 0 to 10 and 20 to 30 give
  // x 20, width 0. DrawCollector relies on this to find hidden items.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect2D UiFrame::ScreenRect() const {
  Vec2 a = ToScreen(rect.Min()), b = ToScreen(rect.Max());
  // A negative scale swaps the corners on screen; sorting them keeps width and height from going
  // negative.
  Vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// ---------------------------------------------------------------------------------------
// Canvas

void Canvas::OnCreate() {
  // Code that looks for the canvas's rectangle finds one.
  if (Object().FindComponent<UiRect>() == nullptr) Object().AddComponent<UiRect>();
}

float Canvas::ScaleFactor() const {
  // Size and RootFrame divide by the result, so a factor of zero or less falls back to 1.
  if (scaleMode == CanvasScaleMode::Fixed) return scaleFactor > 0 ? scaleFactor : 1.0f;
  const Engine& engine = GetEngine();
  // The logarithms below need positive ratios.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || engine.ScreenWidth() <= 0 ||
      engine.ScreenHeight() <= 0)
    return 1.0f;
  // Blended in log space, so that halving one side and doubling the other cancel out.
  float w = std::log2(static_cast<float>(engine.ScreenWidth()) / referenceResolution.x);
  float h = std::log2(static_cast<float>(engine.ScreenHeight()) / referenceResolution.y);
  // With a reference of 800x600 and a screen of 1600x600, w is 1 and h is 0: weight 0 gives 2,
  // weight 1 gives 1, and 0.5 gives about 1.41.
  return std::exp2(Lerp(w, h, Clamp01(heightWeight)));
}

Vec2 Canvas::Size() const {
  const Engine& engine = GetEngine();
  return Vec2(static_cast<float>(engine.ScreenWidth()), static_cast<float>(engine.ScreenHeight())) /
         ScaleFactor();
}

UiFrame Canvas::RootFrame() const {
  const Engine& engine = GetEngine();
  Vec2 screen(static_cast<float>(engine.ScreenWidth()), static_cast<float>(engine.ScreenHeight()));
  float s = ScaleFactor();
  Vec2 size = screen / s;
  UiFrame f;
  // Local (0, 0) is the middle of the screen. At 800x600 and scale 2 the rectangle runs from
  // (-200, -150) to (200, 150). The canvas object's own UiRect is not read here.
  f.origin = screen * 0.5f;
  f.scale = {s, s};
  f.rect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  return f;
}

// ---------------------------------------------------------------------------------------
// UiRect

UiFrame UiRect::ChildFrame(const UiFrame& parent, const UiRect& r, Vec2 localScale) {
  Vec2 pMin = parent.rect.Min(), pSize = parent.rect.Size();
  // Anchors are fractions of the parent's rectangle, counted from its minimum corner.
  Vec2 aMin = pMin + r.anchorMin * pSize;
  Vec2 aMax = pMin + r.anchorMax * pSize;
  // With equal anchors the size is just sizeDelta. With anchors 0 and 1 the rectangle stretches: a
  // parent 400 wide and a sizeDelta of -20 give 380.
  Vec2 size = (aMax - aMin) + r.sizeDelta;
  Vec2 pivotAt = aMin + (aMax - aMin) * r.pivot + r.anchoredPosition;
  UiFrame f;
  // The position uses the parent's scale only; localScale enters on the next line, so an object
  // grows around its pivot without moving it.
  f.origin = parent.ToScreen(pivotAt);
  f.scale = parent.scale * localScale;
  // Measured from the pivot: width 380 with pivot 0.5 runs from -190 to 190.
  f.rect = {-r.pivot.x * size.x, -r.pivot.y * size.y, size.x, size.y};
  return f;
}

namespace {

// `root` is the outermost canvas object above `o`, or null outside any canvas.
UiFrame FrameBelow(const SceneObject& o, const SceneObject* root) {
  // The climb through the parents ends here, and the frames are then built on the way back down.
  // With a null root it goes on to the topmost object.
  if (&o == root) return root->FindComponent<Canvas>()->RootFrame();
  UiFrame parent;  // outside any canvas: an empty rectangle at the origin
  if (const SceneObject* p = o.Parent()) parent = FrameBelow(*p, root);
  if (const UiRect* r = o.FindComponent<UiRect>())
    return UiRect::ChildFrame(parent, *r, Vec2(o.LocalScale()));
  // Without a UiRect the parent's frame passes through and the local scale is ignored. WalkObject
  // follows the same rule, and the two must agree or drawing and the getters would differ.
  return parent;
}

}  // namespace

const SceneObject* OutermostCanvasObject(const SceneObject& object) {
  const SceneObject* root = nullptr;
  // The climb does not stop at the first canvas, so a nested canvas is placed by its UiRect inside
  // the outer one.
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent())
    if (o->FindComponent<Canvas>() != nullptr) root = o;
  return root;
}

UiFrame UiRect::FrameOf(const SceneObject& object) {
  return FrameBelow(object, OutermostCanvasObject(object));
}

UiFrame UiRect::Frame() const {
  return FrameOf(Object());
}

Rect2D UiRect::GetRect() const {
  return Frame().rect;
}

Rect2D UiRect::WorldRect() const {
  // In screen pixels, whereas GetRect stays in local units around the pivot.
  return Frame().ScreenRect();
}

void UiRect::GetWorldCorners(std::array<Vec3, 4>& corners) const {
  UiFrame f = Frame();
  Vec2 lo = f.rect.Min(), hi = f.rect.Max();
  auto at = [&](float x, float y) { return Vec3(f.ToScreen({x, y}), 0.0f); };
  // The order goes round the local rectangle from its minimum corner. Unlike ScreenRect, nothing
  // is sorted, so a mirrored object keeps its corner order.
  corners[0] = at(lo.x, lo.y);
  corners[1] = at(lo.x, hi.y);
  corners[2] = at(hi.x, hi.y);
  corners[3] = at(hi.x, lo.y);
}

// ---------------------------------------------------------------------------------------
// The walk

namespace {

unsigned ClassifyByCast(const Component& c) {
  // The bits combine, as one component can be of several kinds.
  unsigned kind = 0;
  if (dynamic_cast<const UiRect*>(&c) != nullptr) kind |= kUiRect;
  if (dynamic_cast<const RectMask*>(&c) != nullptr) kind |= kUiMask;
  if (dynamic_cast<const Graphic*>(&c) != nullptr) kind |= kUiGraphic;
  if (dynamic_cast<const Control*>(&c) != nullptr) kind |= kUiControl;
  if (dynamic_cast<const PointerHandler*>(&c) != nullptr) kind |= kUiPointerHandler;
  if (dynamic_cast<const Canvas*>(&c) != nullptr) kind |= kUiCanvas;
  return kind;
}

}  // namespace

unsigned UiKindOf(const Component& c) {
  // Casting every component on every walk is most of a raycast's cost; a component's
  // registered type says the same once and for all.
  const ComponentType* type = c.Type();
  if (type == nullptr) return ClassifyByCast(c);
  // Holds one entry per registered type, so components sharing a type must share a class. It is
  // filled without a lock, which ties the walks to one thread.
  static std::unordered_map<const ComponentType*, unsigned> kinds;
  auto it = kinds.find(type);
  if (it == kinds.end()) it = kinds.emplace(type, ClassifyByCast(c)).first;
  return it->second;
}

namespace {

// `frame` is the object's own frame.
void WalkObject(SceneObject& o, const UiFrame& frame, bool clipped, const Rect2D& clip, UiVisitor& visitor,
                int& depth) {
  // An object's own graphics come before its children's, and `depth` is shared by the whole walk,
  // so a higher number means drawn later. The object's own mask does not clip its own graphics,
  // only what is below it.
  const RectMask* mask = nullptr;
  for (const auto& c : o.Components()) {
    unsigned kind = UiKindOf(*c);
    if ((kind & kUiGraphic) != 0 && c->ActiveAndEnabled())
      visitor.Visit(static_cast<Graphic&>(*c), frame, clipped, clip, depth++);
    if ((kind & kUiMask) != 0 && mask == nullptr && c->ActiveAndEnabled())
      mask = static_cast<const RectMask*>(c.get());
  }
  bool childClipped = clipped;
  Rect2D childClip = clip;
  if (mask != nullptr) {
    Rect2D r = mask->ClipRect(frame);
    // Nested masks can only shrink the visible area. Without an outer mask `clip` is an empty
    // rectangle, so it is replaced, not intersected.
    childClip = clipped ? Rect2D::Intersect(clip, r) : r;
    childClipped = true;
  }
  for (size_t i = 0; i < o.ChildCount(); ++i) {
    SceneObject& child = *o.Child(i);
    // Skips everything below the child too.
    if (!child.ActiveInHierarchy()) continue;
    const UiRect* r = nullptr;
    for (const auto& c : child.Components())
      if ((UiKindOf(*c) & kUiRect) != 0) {
        r = static_cast<const UiRect*>(c.get());
        break;
      }
    UiFrame childFrame = r != nullptr ? UiRect::ChildFrame(frame, *r, Vec2(child.LocalScale())) : frame;
    WalkObject(child, childFrame, childClipped, childClip, visitor, depth);
  }
}

class DrawCollector final : public UiVisitor {
 public:
  explicit DrawCollector(std::vector<UiDrawItem>& out) : out_(out) {}
  void Visit(Graphic& g, const UiFrame& frame, bool clipped, const Rect2D& clip, int) override {
    UiDrawItem item;
    item.graphic = &g;
    item.rect = frame.ScreenRect();
    // Done before the visibility test, so that an image is judged by its filled part alone.
    if (g.Kind() == GraphicKind::Image) item.rect = static_cast<const Image&>(g).FilledPart(item.rect);
    item.clipped = clipped;
    item.clip = clip;
    if (clipped) {
      // Only items wholly outside the clip are dropped; one partly inside keeps its full rectangle
      // and carries the clip along.
      Rect2D visible = Rect2D::Intersect(item.rect, clip);
      if (visible.width <= 0 || visible.height <= 0) return;
    }
    item.color = g.DrawColor();
    out_.push_back(item);
  }

 private:
  std::vector<UiDrawItem>& out_;
};

}  // namespace

void WalkCanvas(const Canvas& canvas, UiVisitor& visitor) {
  if (!canvas.ActiveAndEnabled()) return;
  // Each canvas counts from 0, so depths from different canvases cannot be compared.
  int depth = 0;
  WalkObject(canvas.Object(), UiRect::FrameOf(canvas.Object()), false, Rect2D{}, visitor, depth);
}

void CollectDrawItems(const Canvas& canvas, std::vector<UiDrawItem>& out) {
  // Cleared first, so a disabled canvas leaves the list empty and not with the items of an earlier
  // call.
  out.clear();
  DrawCollector collector(out);
  WalkCanvas(canvas, collector);
}

}  // namespace engine
