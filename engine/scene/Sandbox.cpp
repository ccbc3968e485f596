/*
 * Runs three small components by frame steps and timers. Spinner and Wanderer move their object in
 * OnFrame by an amount scaled with DeltaTime, while Blinker loops in a routine. Wanderer's
 * PickGoal sets the goal OnFrame heads for and schedules itself again by its registered operation
 * name.
 */
#include "engine/scene/Sandbox.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

BACKLINE_COMPONENT(Spinner) {
  type.Field("axis", &Spinner::axis);
  type.Field("degreesPerSecond", &Spinner::degreesPerSecond);
}

void Spinner::OnFrame() {
  float step = degreesPerSecond * GetEngine().DeltaTime();
  // The step multiplies from the left, so the axis is taken in the parent's space and does not
  // turn with the object.
  Object().SetLocalRotation(AngleAxisDegrees(step, axis) * Object().LocalRotation());
}

BACKLINE_COMPONENT(Blinker) {
  type.Field("target", &Blinker::target);
  type.Field("period", &Blinker::period);
  type.ReadOnly("blinks", &Blinker::blinks);
}

void Blinker::OnSceneStart() { StartRoutine("Blink", Blink()); }

Routine Blinker::Blink() {
  while (true) {
    co_await WaitSeconds(period);
    // A missing target skips the switch and the count, but the loop goes on waiting.
    if (SceneObject* o = target.Get()) {
      o->SetActive(!o->ActiveSelf());
      ++blinks;
    }
  }
}

BACKLINE_COMPONENT(Wanderer) {
  type.Field("halfSize", &Wanderer::halfSize);
  type.Field("speed", &Wanderer::speed);
  type.Field("pause", &Wanderer::pause);
  type.ReadOnly("goal", &Wanderer::goal);
  type.ReadOnly("picks", &Wanderer::picks);
  type.Operation("PickGoal", &Wanderer::PickGoal);
}

void Wanderer::OnSceneStart() { PickGoal(); }

void Wanderer::PickGoal() {
  Random& random = GetEngine().GetRandom();
  goal = {random.Range(-halfSize, halfSize), Object().Position().y, random.Range(-halfSize, halfSize)};
  ++picks;
  // Travel time plus the pause: 5 units at speed 2 with pause 1 gives 3.5 seconds. A speed of 0 or
  // less divides by 1 instead.
  float travel = glm::length(goal - Object().Position()) / (speed > 0 ? speed : 1);
  CallLater("PickGoal", travel + pause);
}

void Wanderer::OnFrame() {
  Object().SetPosition(MoveTowards(Object().Position(), goal, speed * GetEngine().DeltaTime()));
}

}  // namespace engine
