#pragma once
// The navigation service: builds the navigation mesh of a scene from its static geometry
// when the scene is built, plans the paths of the scene's NavAgents and moves them as a
// crowd that keeps its members apart, once per frame after the per-frame steps.
//
// Install it on an engine that outlives none of its agents' scenes:
//   engine::NavigationService nav;           // declared before the engine
//   engine.SetService<engine::NavigationService>(&nav);
//   engine.AddSystem(&nav);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"  // Scene.h needs it complete

namespace engine {

class NavAgent;

// How the mesh is built and how the crowd is sized. Read at every build.
struct NavSettings {
  float agentRadius = 0.4f;     // the mesh keeps this far from walls and ledges
  float agentHeight = 1.8f;     // the headroom a place needs to be walkable
  float maxClimb = 0.4f;        // the highest step an agent walks up or down
  float maxSlopeDegrees = 45;   // steeper surfaces are not walkable
  float cellSize = 0.2f;        // horizontal size of the voxels the geometry is sampled into
  float cellHeight = 0.1f;      // vertical size of those voxels
  Vec3 searchExtents{2, 4, 2};  // half size of the box in which a point off the mesh snaps onto it
  int maxAgents = 256;          // agents in the crowd at one time
  int avoidanceQuality = 0;     // 0 (cheapest) to 3 (best) steering around other agents
};

class NavigationService final : public System {
 public:
  static constexpr int kOrder = 100;  // after physics, before cameras, animation poses and sound

  explicit NavigationService(const NavSettings& settings = {});
  ~NavigationService() override;
  NavigationService(const NavigationService&) = delete;
  NavigationService& operator=(const NavigationService&) = delete;

  int Order() const override { return kOrder; }
  // Builds the mesh of the new scene (and of the objects that survive loads).
  void OnSceneBuilt(Engine& engine, Scene& scene) override;
  // Plans the destinations set since the last update and moves the crowd by the frame's
  // scaled time step.
  void OnFrameLate(Engine& engine) override;

  NavSettings settings;

  // Builds the mesh now from the loaded scenes: for objects made in code, or a changed
  // layout. Agents in the crowd stay where they are and plan their destinations again.
  // False when there is no walkable area (the reason is in the log and in LastBuildError).
  bool Rebuild(Engine& engine);
  // Builds the mesh from world triangles (normal cross(b - a, c - a) pointing out of the
  // solid). False and a message when the input or the settings are unusable.
  bool BuildFromTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices);

  bool HasMesh() const;
  int PolygonCount() const;
  const std::string& LastBuildError() const;
  // The point of the mesh nearest to `point` inside the settings' search box around it.
  bool SamplePosition(const Vec3& point, Vec3& onMesh) const;
  // Agents standing in the crowd now.
  int CrowdSize() const;

 private:
  friend class NavAgent;
  struct Impl;

  bool BuildFrom(const std::vector<Scene*>& scenes);
  bool BuildMesh(const std::vector<Vec3>& vertices, const std::vector<int>& indices);
  void Register(NavAgent& agent);
  void Unregister(NavAgent& agent);
  void Attach(NavAgent& agent);
  void Detach(NavAgent& agent);
  void Teleport(NavAgent& agent, const Vec3& onMesh, std::uint64_t polygon);
  bool Snap(const Vec3& point, Vec3& onMesh, std::uint64_t& polygon) const;
  float RemainingDistanceOf(const NavAgent& agent) const;
  std::uint64_t UpdateStamp() const;
  std::uint64_t MeshGeneration() const;

  // The steps of OnFrameLate, in order.
  void FollowMovedObjects();
  void PlanNewDestinations();
  void SetStepSpeeds();
  void MoveObjectsWithAgents(float dt);

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
