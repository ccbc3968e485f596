/*
 * Gives behaviours their own side of the engine's bookkeeping: the enabled switch, operations
 * called by name, and routines. Delayed calls and routines are forwarded to the Engine, which
 * keeps their queues, while Invoke looks the operation up in the component's type and runs it at
 * once.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

Component::~Component() = default;

Engine& Component::GetEngine() const { return object_->GetEngine(); }

std::string_view Component::TypeName() const { return type_ != nullptr ? std::string_view(type_->name) : "?"; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || destroyed_) return;
  enabled_ = enabled;
  // Before creation, or under an inactive object, just the flag is recorded and no activation step
  // runs here.
  if (!created_ || object_ == nullptr || !object_->ActiveInHierarchy()) return;
  Engine& engine = GetEngine();
  if (enabled) {
    activeAndEnabled_ = true;
    engine.OnComponentRunnableChanged(*this);
    OnActivate();
    if (!started_) engine.QueueSceneStart(*this);
  } else {
    // The runnable flag is refreshed before the step, so the component is already out of the step
    // loops when OnDeactivate runs.
    activeAndEnabled_ = false;
    engine.OnComponentRunnableChanged(*this);
    OnDeactivate();
  }
}

void Component::CallLater(std::string_view operation, float delay) {
  GetEngine().ScheduleCall(*this, operation, delay);
}

bool Component::Invoke(std::string_view operation, const Value& argument) {
  const OperationInfo* op = type_ != nullptr ? type_->FindOperation(operation) : nullptr;
  if (op == nullptr) {
    Log::Main().Error("no operation " + std::string(operation) + " on " + std::string(TypeName()) + " of " +
                      object_->Path());
    return false;
  }
  NoReferences ctx;
  std::string err;
  if (!op->call(*this, argument, ctx, err)) {
    Log::Main().Error("operation " + std::string(operation) + " on " + object_->Path() + ": argument " + err);
    return false;
  }
  return true;
}

RoutineHandle Component::StartRoutine(std::string_view name, Routine routine) {
  return GetEngine().StartRoutine(*this, name, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
  GetEngine().StopRoutine(handle);
  handle = {};
}

void Component::StopAllRoutines() { GetEngine().StopRoutinesOf(*this); }

}  // namespace engine
