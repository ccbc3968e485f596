#pragma once
// The base of every behaviour. The engine calls its steps (see docs/ARCHITECTURE.md for
// the order): creation, scene start, activation and deactivation, the per-frame and
// physics steps, trigger contacts, presses and releases, the application's focus, and its
// destruction.

#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/core/Pointer.h"
#include "engine/core/Routine.h"
#include "engine/core/Value.h"

namespace engine {

class Engine;
class SceneObject;
struct ComponentType;

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& Object() const { return *object_; }
  Engine& GetEngine() const;
  const ComponentType* Type() const { return type_; }
  std::string_view TypeName() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool ActiveAndEnabled() const { return activeAndEnabled_; }
  bool IsCreated() const { return created_; }
  bool IsStarted() const { return started_; }

  // Steps, overridden as needed.
  virtual void OnCreate() {}
  virtual void OnSceneStart() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnFrame() { unusedSteps_ |= kFrameStep; }
  virtual void OnPhysicsStep() { unusedSteps_ |= kPhysicsStep; }
  virtual void OnDestroy() {}
  // Another collider entered a trigger on this object, or this object's collider entered one.
  virtual void OnTriggerEnter(Component& /*otherCollider*/) {}
  virtual void OnPress(const PointerEvent& /*event*/) {}
  virtual void OnRelease(const PointerEvent& /*event*/) {}
  // The application lost the focus (sent to the background, another window raised over it)
  // or got it back. Called on every created, active and enabled component of the loaded
  // scenes when the focus changes (Engine::SetApplicationFocus): at once outside a frame,
  // else after the systems' frame-begin hooks, before the physics steps.
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}

  // Runs the named operation of this component's type after `delay` seconds of scaled time.
  // Never cancelled; runs even while the object is inactive; dropped with the component.
  void CallLater(std::string_view operation, float delay);
  // Calls a registered operation by name now; false (and a logged error) when there is none.
  bool Invoke(std::string_view operation, const Value& argument = Value());

  RoutineHandle StartRoutine(std::string_view name, Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

 private:
  friend class Engine;
  friend class SceneObject;
  friend class SceneBuilder;
  static constexpr unsigned char kFrameStep = 1, kPhysicsStep = 2;

  SceneObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool activeAndEnabled_ = false;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;
  bool runnable_ = false;  // active, enabled and started: takes the frame and physics steps
  unsigned char unusedSteps_ = 0;
  // Its places in the engine's step lists (-1: not there), where its runnable flag is mirrored
  // in a dense array, so the step loops skip idle components without touching them.
  int frameSlot_ = -1;
  int physicsSlot_ = -1;
};

}  // namespace engine
