/*
 * Moves the main camera sideways once at scene start, by a value computed from the canvas height.
 * The canvas rectangle is looked up at creation and again at scene start if it was not there yet.
 */
#include "game/skins/CamAdaptivePosition.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace game {

BACKLINE_COMPONENT(CamAdaptivePosition) {
  type.Field("mainCanvas", &CamAdaptivePosition::mainCanvas);
  type.ReadOnly("newCenter", &CamAdaptivePosition::newCenter);
}

void CamAdaptivePosition::OnCreate() {
  if (engine::Canvas* canvas = mainCanvas.Get())
    canvasRect = canvas->Object().FindComponent<engine::UiRect>();
}

void CamAdaptivePosition::OnSceneStart() {
  // A canvas made after this object adds its rectangle in its own creation step.
  if (canvasRect == nullptr)
    if (engine::Canvas* canvas = mainCanvas.Get())
      canvasRect = canvas->Object().FindComponent<engine::UiRect>();
  if (canvasRect == nullptr) {
    engine::Log::Main().Error(
        Object().Path() +
        ": CamAdaptivePosition: mainCanvas names no canvas with a rectangle; the camera stays");
    return;
  }
  CenterShowCase(canvasRect->GetRect().height);
}

void CamAdaptivePosition::CenterShowCase(float x) {
  // The exact comparison affects 1440 alone; a height of 1200 follows the line to 2.016 - 1.90364
  // = 0.11236. The value is recorded even when no camera is found.
  newCenter = x == 1440.0f ? 0.4f : x * a + b;
  engine::Camera* camera = engine::Camera::Main(GetEngine());
  if (camera == nullptr) {
    engine::Log::Main().Error(Object().Path() + ": CamAdaptivePosition finds no main camera to move");
    return;
  }
  engine::SceneObject& o = camera->Object();
  // Starting from the current position keeps the camera's y and z.
  engine::Vec3 p = o.Position();
  p.x = newCenter;
  o.SetPosition(p);
}

}  // namespace game
