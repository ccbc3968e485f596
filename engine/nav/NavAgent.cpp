/*
 * Ties a scene object to the navigation service: the agent keeps the destination, path flags and
 * velocity, while the service snaps points to the mesh and measures the remaining path. Creation
 * registers the agent and destruction unregisters it, with attaching and detaching on activation
 * and deactivation in between. A new destination is only recorded here and marked pending.
 */
#include "engine/nav/NavAgent.h"

#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavigationService.h"

namespace engine {

NavigationService* NavAgent::FindService() {
  // Before its creation step (a destination set while its object is still inactive) the
  // agent looks for the service itself.
  if (service_ == nullptr && !IsCreated()) service_ = GetEngine().Service<NavigationService>();
  if (service_ == nullptr && !warnedNoService_) {
    Log::Main().Error("NavAgent on " + Object().Path() +
                      ": no NavigationService is installed; the agent stands still");
    warnedNoService_ = true;
  }
  return service_;
}

void NavAgent::OnCreate() {
  // Looked up directly, because FindService searches only before creation; the call below then
  // reports a missing service.
  service_ = GetEngine().Service<NavigationService>();
  if (FindService() != nullptr) service_->Register(*this);
}

void NavAgent::OnActivate() {
  // Each activation lets the disabled warning appear once more.
  warnedDisabled_ = false;
  if (service_ != nullptr) service_->Attach(*this);
}

void NavAgent::OnDeactivate() {
  if (service_ != nullptr) service_->Detach(*this);
}

void NavAgent::OnDestroy() {
  if (service_ != nullptr) service_->Unregister(*this);
}

// The old destination_ stays, but with hasDestination_ false the next SetDestination clears
// arrived_ however near the new point is.
void NavAgent::ClearPath() {
  hasDestination_ = false;
  pending_ = false;
  hasPath_ = false;
  partial_ = false;
  arrived_ = false;
  velocity_ = Vec3(0.0f);
}

bool NavAgent::SetDestination(const Vec3& target) {
  NavigationService* service = FindService();
  if (service == nullptr) return false;
  if (!Enabled()) {
    if (!warnedDisabled_)
      Log::Main().Warning("NavAgent on " + Object().Path() +
                          ": SetDestination on a disabled agent is ignored");
    warnedDisabled_ = true;
    return false;
  }
  Vec3 onMesh;
  std::uint64_t polygon = 0;
  // A failed snap returns before anything is changed, so the previous destination stays in force.
  if (!service->Snap(target, onMesh, polygon)) return false;
  const Vec3 moved = onMesh - destination_;
  // Repeating nearly the same target keeps the arrival: a shift of 0.0005 gives 2.5e-7, under the
  // limit, while 0.01 gives 1e-4 and clears it.
  if (!hasDestination_ || glm::dot(moved, moved) > 1e-6f) arrived_ = false;
  destination_ = onMesh;
  destinationPolygon_ = polygon;
  destinationMesh_ = service->MeshGeneration();
  hasDestination_ = true;
  pending_ = true;
  return true;
}

bool NavAgent::Warp(const Vec3& position) {
  NavigationService* service = FindService();
  if (service == nullptr || !Enabled()) return false;
  Vec3 onMesh;
  std::uint64_t polygon = 0;
  if (!service->Snap(position, onMesh, polygon)) return false;
  Object().SetPosition(onMesh);
  // Read back instead of copied from onMesh, so it matches what the object itself reports after
  // the write.
  lastWritten_ = Object().Position();
  simulated_ = onMesh;
  velocity_ = Vec3(0.0f);
  if (crowdIndex_ >= 0)
    service->Teleport(*this, onMesh, polygon);
  else
    service->Attach(*this);  // an agent that found no mesh where it stood tries again here
  return true;
}

float NavAgent::RemainingDistance() const {
  // Infinity while pending keeps a caller's distance check from taking a new destination as
  // reached; the 0 below can also mean no path at all.
  if (pending_) return std::numeric_limits<float>::infinity();
  if (!hasPath_ || service_ == nullptr) return 0;
  // Measured once per update, when first asked for.
  const std::uint64_t stamp = service_->UpdateStamp();
  if (remainingStamp_ != stamp) {
    remaining_ = service_->RemainingDistanceOf(*this);
    remainingStamp_ = stamp;
  }
  return remaining_;
}

Vec3 NavAgent::SimulatedPosition() const {
  return crowdIndex_ >= 0 ? simulated_ : Object().Position();
}

BACKLINE_COMPONENT(NavAgent) {
  type.Field("speed", &NavAgent::speed);
  type.Field("acceleration", &NavAgent::acceleration);
  type.Field("angularSpeed", &NavAgent::angularSpeed);
  type.Field("stoppingDistance", &NavAgent::stoppingDistance);
  type.Field("autoBraking", &NavAgent::autoBraking);
  type.Field("radius", &NavAgent::radius);
  type.Field("height", &NavAgent::height);
  type.Field("updatePosition", &NavAgent::updatePosition);
  type.Field("updateRotation", &NavAgent::updateRotation);
  type.Operation("SetDestination", &NavAgent::SetDestination);
  type.Operation("Warp", &NavAgent::Warp);
}

}  // namespace engine
