#pragma once
// A navigation agent: walks the object it sits on over the navigation mesh to a
// destination, keeping clear of the other agents. The NavigationService plans and moves
// every agent once per frame, after the per-frame steps (see docs/ARCHITECTURE.md,
// Navigation, for what each value reads frame by frame).
//
// Scene fields (camelCase as in scene files): speed, acceleration, angularSpeed,
// stoppingDistance, autoBraking, radius, height, updatePosition, updateRotation.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class NavigationService;

class NavAgent : public Component {
 public:
  float speed = 3.5f;          // top speed, metres per second
  float acceleration = 8;      // metres per second squared, speeding up and braking
  float angularSpeed = 120;    // degrees per second the object turns towards its velocity
  float stoppingDistance = 0;  // the agent stops this far (along its path) from the destination
  bool autoBraking = true;     // slow down ahead of the destination so as to stop there
  float radius = 0.4f;         // the room it keeps from other agents
  float height = 1.8f;
  bool updatePosition = true;  // off: it plans and moves on its own, but no longer moves its object
  bool updateRotation = true;  // off: its object's rotation is left alone

  // Sets the point to walk to; a point off the mesh snaps to the nearest place on it inside
  // the service's search box. False (and nothing changes) when there is none, the agent is
  // disabled or there is no navigation service. The path is planned at the next update.
  bool SetDestination(const Vec3& target);
  // Puts the agent and its object at a point (snapped onto the mesh) at once; a destination
  // is planned again from there at the next update. False when there is no place near it.
  bool Warp(const Vec3& position);

  // True from an accepted SetDestination (or a Warp with a destination) until the next
  // update has planned the path.
  bool PathPending() const { return pending_; }
  // Whether the agent follows a planned path (to its destination, or to the reachable
  // point nearest to it); it stays planned after arrival.
  bool HasPath() const { return hasPath_; }
  // The path cannot reach the destination; it ends at the nearest reachable point.
  bool PathPartial() const { return hasPath_ && partial_; }
  // The length of the planned path from the agent to its end. Infinity while a path is
  // pending; 0 without a path.
  float RemainingDistance() const;
  // The agent's velocity in the crowd (also while updatePosition is off); zero outside it.
  Vec3 Velocity() const { return velocity_; }
  // The destination as snapped onto the mesh.
  Vec3 Destination() const { return destination_; }
  // Where the crowd has the agent: its object's position unless updatePosition is off.
  Vec3 SimulatedPosition() const;
  // Whether the agent stands in the crowd (enabled, active, placed on the mesh).
  bool IsOnNavMesh() const { return crowdIndex_ >= 0; }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  friend class NavigationService;
  NavigationService* FindService();
  void ClearPath();

  NavigationService* service_ = nullptr;
  bool registered_ = false;
  int crowdIndex_ = -1;
  bool hasDestination_ = false;
  bool pending_ = false;
  bool hasPath_ = false;
  bool partial_ = false;
  bool arrived_ = false;
  bool wasUpdatingPosition_ = true;
  bool warnedNoService_ = false;
  bool warnedOffMesh_ = false;
  bool warnedDisabled_ = false;
  std::uint64_t destinationPolygon_ = 0;
  std::uint64_t destinationMesh_ = 0;  // the mesh the polygon belongs to
  Vec3 destination_{0.0f};
  Vec3 velocity_{0.0f};
  Vec3 simulated_{0.0f};
  Vec3 lastWritten_{0.0f};  // the object's position as the service last left it
  mutable float remaining_ = 0;
  mutable std::uint64_t remainingStamp_ = 0;
};

}  // namespace engine
