#pragma once
// Internal to the UI library: one walk over a canvas in draw order (back to front), shared by
// the raycaster and the draw list.

#include "engine/ui/Canvas.h"

namespace engine {

class Component;
class Graphic;
class SceneObject;

// What a component is to the interface, as bits; worked out once per component type.
enum UiKind : unsigned {
  kUiRect = 1,
  kUiMask = 2,
  kUiGraphic = 4,
  kUiControl = 8,
  kUiPointerHandler = 16,
  kUiCanvas = 32,
};
unsigned UiKindOf(const Component& component);

class UiVisitor {
 public:
  virtual ~UiVisitor() = default;
  // An active, enabled graphic with its object's frame, the clip of the masks above it
  // (when `clipped`) and its draw index within the canvas.
  virtual void Visit(Graphic& graphic, const UiFrame& frame, bool clipped, const Rect2D& clip, int depth) = 0;
};

// The object of the outermost canvas on or above `object` (null outside any canvas). A canvas
// inside another is laid out, hit and drawn as a part of the outer one.
const SceneObject* OutermostCanvasObject(const SceneObject& object);

// Visits the graphics of an active, enabled canvas; inactive objects are skipped with their
// subtrees.
void WalkCanvas(const Canvas& canvas, UiVisitor& visitor);

}  // namespace engine
