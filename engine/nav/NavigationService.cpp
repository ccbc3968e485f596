#include "engine/nav/NavigationService.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/Crowd.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshBuild.h"
#include "engine/nav/NavWalkable.h"

namespace engine {

namespace {

constexpr int kMaxPathPolygons = 255;  // fewer than the 256 a crowd agent's corridor holds
constexpr int kMaxStraightPoints = 256;
constexpr int kQueryNodes = 2048;
constexpr int kNearPoints = 5;  // enough straight-path points to see the end when it is near
// A destination that moved less than this far (horizontally) from the end of a good path
// extends that path along the mesh instead of planning it anew.
constexpr float kRetargetReach = 1.0f;
// An agent without stopping distance has arrived this close to the end of its path.
constexpr float kArriveDistance = 0.05f;
constexpr float kMinTurnSpeed = 0.05f;  // slower than this, the object keeps its heading
// Squared: farther than 1 mm from where the service left it, the object was moved by
// someone else (closer is the rounding of a parent's transform).
constexpr float kMovedEpsilon2 = 1e-6f;

const float* Ptr(const Vec3& v) {
  return &v.x;
}
Vec3 ToVec3(const float* p) {
  return {p[0], p[1], p[2]};
}
float Dist2D(const float* a, const float* b) {
  const float dx = a[0] - b[0], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dz * dz);
}

std::string Where(const Vec3& p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return text;
}

void SetAvoidance(nav::Crowd& crowd) {
  // Low, medium, good and high quality: how many ways round each other the agents weigh.
  const int directions[4] = {5, 7, 9, 11};
  for (int i = 0; i < 4; ++i) {
    nav::CrowdAvoidance a;
    a.directions = directions[i];
    a.spreadDegrees = 75;
    a.halfSpeed = true;
    // A short look ahead and a light fear of contact, so that agents walk right up to a
    // destination beside a wall instead of creeping the last metres.
    a.horizon = 1.5f;
    a.impactWeight = 1.0f;
    crowd.SetAvoidance(i, a);
  }
}

}  // namespace

struct NavigationService::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  std::unique_ptr<nav::Crowd> crowd;
  dtQueryFilter filter;
  int polygons = 0;
  // The last point snapped onto the mesh and where it went: agents chasing one target ask
  // for the same point many times a frame.
  bool snapValid = false;
  Vec3 snapPoint{0.0f}, snapExtents{0.0f}, snapResult{0.0f};
  dtPolyRef snapRef = 0;
  std::string lastError;
  std::uint64_t updates = 1;      // bumped at every update; stamps the agents' remaining distances
  std::uint64_t generation = 1;   // bumped at every build; stamps the agents' destination polygons
  std::vector<NavAgent*> agents;  // registered, in order of creation
  std::vector<NavAgent*> joined;  // in the crowd, in order of joining

  // Scratch buffers, sized once.
  std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxPathPolygons);
  std::vector<float> straight = std::vector<float>(kMaxStraightPoints * 3);
  std::vector<unsigned char> straightFlags = std::vector<unsigned char>(kMaxStraightPoints);
  std::vector<dtPolyRef> straightRefs = std::vector<dtPolyRef>(kMaxStraightPoints);
  std::vector<Vec3> vertices;
  std::vector<int> indices;

  ~Impl() { FreeMesh(); }

  void FreeMesh() {
    crowd.reset();
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    polygons = 0;
    snapValid = false;
  }

  // The length of the straight path from the agent along its corridor. With `enough`, a
  // short look ahead suffices once the path is known to be at least that long.
  float PathLength(const nav::CrowdAgent& ag, float enough) {
    const dtPathCorridor& c = ag.corridor;
    if (c.getPathCount() == 0) return 0;
    auto measure = [&](int maxPoints, bool& reachedEnd) {
      int n = 0;
      query->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(), straight.data(),
                              straightFlags.data(), straightRefs.data(), &n, maxPoints, 0);
      float sum = 0;
      const float* from = c.getPos();
      for (int i = 0; i < n; ++i) {
        sum += dtVdist(from, &straight[static_cast<size_t>(i) * 3]);
        from = &straight[static_cast<size_t>(i) * 3];
      }
      reachedEnd = n > 0 && (straightFlags[static_cast<size_t>(n) - 1] & DT_STRAIGHTPATH_END) != 0;
      if (!reachedEnd) sum += dtVdist(from, c.getTarget());  // what lies beyond, as the crow flies
      return sum;
    };
    bool end = false;
    // The path is no shorter than the straight line to its end.
    if (dtVdist(c.getPos(), c.getTarget()) >= enough) return enough;
    if (enough < std::numeric_limits<float>::infinity()) {
      float near = measure(kNearPoints, end);
      if (end || near >= enough) return near;
    }
    return measure(kMaxStraightPoints, end);
  }
};

NavigationService::NavigationService(const NavSettings& s) : settings(s), impl_(std::make_unique<Impl>()) {
  impl_->agents.reserve(64);
  impl_->joined.reserve(64);
}

NavigationService::~NavigationService() {
  // Agents that outlive the service forget it.
  for (NavAgent* a : impl_->agents) {
    a->service_ = nullptr;
    a->crowdIndex_ = -1;
    a->registered_ = false;
  }
}

bool NavigationService::HasMesh() const {
  return impl_->mesh != nullptr;
}
int NavigationService::PolygonCount() const {
  return impl_->polygons;
}
const std::string& NavigationService::LastBuildError() const {
  return impl_->lastError;
}
std::uint64_t NavigationService::UpdateStamp() const {
  return impl_->updates;
}
std::uint64_t NavigationService::MeshGeneration() const {
  return impl_->generation;
}
int NavigationService::CrowdSize() const {
  return static_cast<int>(impl_->joined.size());
}

// ---------------------------------------------------------------------------------------
// Building

void NavigationService::OnSceneBuilt(Engine& engine, Scene& scene) {
  BuildFrom({&scene, &engine.SurvivorScene()});
}

bool NavigationService::Rebuild(Engine& engine) {
  std::vector<Scene*> scenes;
  if (engine.ActiveScene() != nullptr) scenes.push_back(engine.ActiveScene());
  scenes.push_back(&engine.SurvivorScene());
  return BuildFrom(scenes);
}

namespace {

// Appends one component's triangles, or none (and an error) when they are broken.
void AppendChecked(const Component& c, const StaticGeometry& g, std::vector<Vec3>& vertices,
                   std::vector<int>& indices) {
  const size_t v0 = vertices.size(), i0 = indices.size();
  g.AppendWorldTriangles(vertices, indices);
  std::string problem;
  if ((indices.size() - i0) % 3 != 0) problem = "an index count that is not a multiple of 3";
  for (size_t i = i0; i < indices.size() && problem.empty(); ++i)
    if (indices[i] < static_cast<int>(v0) || indices[i] >= static_cast<int>(vertices.size()))
      problem = "triangle index " + std::to_string(indices[i] - static_cast<int>(v0)) + " out of range";
  for (size_t i = v0; i < vertices.size() && problem.empty(); ++i)
    if (!std::isfinite(vertices[i].x) || !std::isfinite(vertices[i].y) || !std::isfinite(vertices[i].z))
      problem = "a vertex that is not a finite number";
  if (problem.empty()) return;
  Log::Main().Error("navigation mesh: " + std::string(c.TypeName()) + " on " + c.Object().Path() + " gives " +
                    problem + "; its triangles are left out");
  vertices.resize(v0);
  indices.resize(i0);
}

// Objects count while they and their ancestors are active by their own flags (at the time
// a scene is built nothing is active in the hierarchy yet).
void Gather(const SceneObject& o, std::vector<Vec3>& vertices, std::vector<int>& indices) {
  if (!o.ActiveSelf() || o.IsDestroyed()) return;
  const NavWalkable* walkable = o.FindComponent<NavWalkable>();
  if (walkable != nullptr && !walkable->Enabled()) walkable = nullptr;
  if (walkable != nullptr && (walkable->size.x <= 0 || walkable->size.z <= 0 || walkable->size.y < 0)) {
    Log::Main().Error("navigation mesh: NavWalkable on " + o.Path() +
                      ": size must be above 0 in x and z and not below 0 in y (is " + Where(walkable->size) +
                      "); its box is left out");
  }
  if (o.IsStatic() || walkable != nullptr) {
    for (const auto& c : o.Components()) {
      if (!c->Enabled()) continue;
      if (const auto* g = dynamic_cast<const StaticGeometry*>(c.get()))
        AppendChecked(*c, *g, vertices, indices);
    }
  }
  for (size_t i = 0; i < o.ChildCount(); ++i) Gather(*o.Child(i), vertices, indices);
}

}  // namespace

bool NavigationService::BuildFrom(const std::vector<Scene*>& scenes) {
  Impl& m = *impl_;
  m.vertices.clear();
  m.indices.clear();
  for (Scene* scene : scenes)
    for (size_t i = 0; i < scene->RootCount(); ++i) Gather(*scene->Root(i), m.vertices, m.indices);
  return BuildMesh(m.vertices, m.indices);
}

bool NavigationService::BuildFromTriangles(const std::vector<Vec3>& vertices,
                                           const std::vector<int>& indices) {
  std::string problem;
  if (indices.size() % 3 != 0) problem = "an index count that is not a multiple of 3";
  for (size_t i = 0; i < indices.size() && problem.empty(); ++i)
    if (indices[i] < 0 || indices[i] >= static_cast<int>(vertices.size()))
      problem = "index " + std::to_string(indices[i]) + " at " + std::to_string(i) + " out of range";
  if (!problem.empty()) {
    impl_->lastError = "navigation mesh: the triangles have " + problem;
    Log::Main().Error(impl_->lastError);
    return false;
  }
  return BuildMesh(vertices, indices);
}

bool NavigationService::BuildMesh(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
  Impl& m = *impl_;
  // The agents in the crowd step out and come back onto the new mesh.
  std::vector<NavAgent*> rejoin = m.joined;
  for (NavAgent* a : rejoin) {
    bool hadDestination = a->hasDestination_;
    Detach(*a);
    a->hasDestination_ = hadDestination;
    a->pending_ = hadDestination;
  }
  m.FreeMesh();
  m.lastError.clear();

  NavMeshBuildResult built = BuildNavMesh(settings, vertices, indices);
  if (built.mesh == nullptr) {
    m.lastError = built.error;
    // A scene without static geometry (a menu) is no fault; broken input or settings are.
    if (indices.empty())
      Log::Main().Plain(built.error);
    else
      Log::Main().Error(built.error);
  } else {
    m.mesh = built.mesh;
    m.polygons = built.polygons;
    ++m.generation;
    m.query = dtAllocNavMeshQuery();
    m.crowd = std::make_unique<nav::Crowd>();
    if (m.query == nullptr || dtStatusFailed(m.query->init(m.mesh, kQueryNodes)) ||
        !m.crowd->Init(settings.maxAgents, m.query, &m.filter)) {
      m.lastError = "navigation mesh: out of memory for the path queries and the crowd";
      Log::Main().Error(m.lastError);
      m.FreeMesh();
    } else {
      SetAvoidance(*m.crowd);
    }
  }
  for (NavAgent* a : rejoin) Attach(*a);
  return m.mesh != nullptr;
}

bool NavigationService::Snap(const Vec3& point, Vec3& onMesh, std::uint64_t& polygon) const {
  Impl& m = *impl_;
  if (m.query == nullptr) return false;
  if (!m.snapValid || m.snapPoint != point || m.snapExtents != settings.searchExtents) {
    dtPolyRef ref = 0;
    float nearest[3] = {0, 0, 0};
    if (dtStatusFailed(
            m.query->findNearestPoly(Ptr(point), Ptr(settings.searchExtents), &m.filter, &ref, nearest)))
      ref = 0;
    m.snapValid = true;
    m.snapPoint = point;
    m.snapExtents = settings.searchExtents;
    m.snapResult = ToVec3(nearest);
    m.snapRef = ref;
  }
  if (m.snapRef == 0) return false;
  onMesh = m.snapResult;
  polygon = m.snapRef;
  return true;
}

bool NavigationService::SamplePosition(const Vec3& point, Vec3& onMesh) const {
  std::uint64_t ref = 0;
  return Snap(point, onMesh, ref);
}

// ---------------------------------------------------------------------------------------
// Agents in and out of the crowd

void NavigationService::Register(NavAgent& agent) {
  if (agent.registered_) return;
  agent.registered_ = true;
  impl_->agents.push_back(&agent);
}

void NavigationService::Unregister(NavAgent& agent) {
  if (!agent.registered_) return;
  Detach(agent);
  auto& list = impl_->agents;
  list.erase(std::remove(list.begin(), list.end(), &agent), list.end());
  agent.registered_ = false;
  agent.service_ = nullptr;
}

namespace {

nav::CrowdAgentParams ParamsOf(const NavAgent& a) {
  nav::CrowdAgentParams p;
  p.radius = std::max(0.0f, a.radius);
  p.height = std::max(0.01f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, a.speed);
  p.collisionQueryRange = std::max(1.0f, p.radius * 8);
  p.pathOptimizationRange = std::max(1.0f, p.radius * 30);
  p.separationWeight = 2;
  return p;
}

}  // namespace

void NavigationService::Attach(NavAgent& agent) {
  Impl& m = *impl_;
  if (agent.crowdIndex_ >= 0 || !agent.ActiveAndEnabled()) return;
  const Vec3 at = agent.Object().Position();
  agent.lastWritten_ = at;
  agent.simulated_ = at;
  agent.velocity_ = Vec3(0.0f);
  agent.wasUpdatingPosition_ = agent.updatePosition;
  if (m.crowd == nullptr) {
    if (!agent.warnedOffMesh_)
      Log::Main().Warning("NavAgent on " + agent.Object().Path() +
                          ": there is no navigation mesh; it stands still");
    agent.warnedOffMesh_ = true;
    return;
  }
  Vec3 onMesh;
  std::uint64_t ref = 0;
  if (!Snap(at, onMesh, ref)) {
    if (!agent.warnedOffMesh_)
      Log::Main().Warning("NavAgent on " + agent.Object().Path() + ": no navigation mesh near " + Where(at) +
                          "; it stands still until it is warped or enabled again");
    agent.warnedOffMesh_ = true;
    return;
  }
  int index =
      m.crowd->Add(Ptr(onMesh), static_cast<dtPolyRef>(ref), ParamsOf(agent), settings.avoidanceQuality);
  if (index < 0) {
    Log::Main().Error("NavAgent on " + agent.Object().Path() + ": the crowd is full (" +
                      std::to_string(settings.maxAgents) + " agents; raise NavSettings.maxAgents)");
    return;
  }
  agent.crowdIndex_ = index;
  agent.simulated_ = onMesh;
  agent.warnedOffMesh_ = false;
  m.joined.push_back(&agent);
  // A destination set while the agent was on its way in is planned at the next update.
  if (agent.hasDestination_) agent.pending_ = true;
}

void NavigationService::Detach(NavAgent& agent) {
  Impl& m = *impl_;
  if (agent.crowdIndex_ >= 0) {
    if (m.crowd != nullptr) m.crowd->Remove(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    m.joined.erase(std::remove(m.joined.begin(), m.joined.end(), &agent), m.joined.end());
  }
  agent.ClearPath();
}

void NavigationService::Teleport(NavAgent& agent, const Vec3& onMesh, std::uint64_t polygon) {
  Impl& m = *impl_;
  if (agent.crowdIndex_ < 0 || m.crowd == nullptr) return;
  // Out and in again at the new place: the slot just freed is taken again, so the agent
  // keeps its place in the crowd's order.
  m.crowd->Remove(agent.crowdIndex_);
  agent.crowdIndex_ =
      m.crowd->Add(Ptr(onMesh), static_cast<dtPolyRef>(polygon), ParamsOf(agent), settings.avoidanceQuality);
  agent.simulated_ = onMesh;
  agent.velocity_ = Vec3(0.0f);
  agent.hasPath_ = false;
  agent.partial_ = false;
  agent.arrived_ = false;
  if (agent.hasDestination_) agent.pending_ = true;
}

float NavigationService::RemainingDistanceOf(const NavAgent& agent) const {
  Impl& m = *impl_;
  if (agent.crowdIndex_ < 0 || m.crowd == nullptr) return 0;
  const nav::CrowdAgent* ag = m.crowd->Get(agent.crowdIndex_);
  if (ag == nullptr || !ag->active) return 0;
  return m.PathLength(*ag, std::numeric_limits<float>::infinity());
}

// ---------------------------------------------------------------------------------------
// The update

void NavigationService::OnFrameLate(Engine& engine) {
  Impl& m = *impl_;
  ++m.updates;
  if (m.crowd == nullptr || m.joined.empty()) return;
  const float dt = engine.DeltaTime();
  FollowMovedObjects();
  PlanNewDestinations();
  // Nothing moves while the game is paused.
  if (dt <= 0) return;
  SetStepSpeeds();
  m.crowd->Update(dt);
  MoveObjectsWithAgents(dt);
}

// Objects moved by someone else take their agents with them; an agent whose updatePosition
// was switched back on starts again from where its object stands.
void NavigationService::FollowMovedObjects() {
  Impl& m = *impl_;
  for (size_t i = 0; i < m.joined.size();) {
    NavAgent& a = *m.joined[i];
    if (a.updatePosition) {
      const Vec3 at = a.Object().Position();
      const Vec3 d = at - a.lastWritten_;
      if (!a.wasUpdatingPosition_ || glm::dot(d, d) > kMovedEpsilon2) {
        Vec3 onMesh;
        std::uint64_t ref = 0;
        a.lastWritten_ = at;
        if (!Snap(at, onMesh, ref)) {
          Log::Main().Warning("NavAgent on " + a.Object().Path() + ": moved off the navigation mesh to " +
                              Where(at) + "; it leaves the crowd");
          Detach(a);  // the next agent takes index i
          continue;
        }
        Teleport(a, onMesh, ref);
      }
    }
    a.wasUpdatingPosition_ = a.updatePosition;
    ++i;
  }
}

// Plans the destinations set since the last update: the corridor extended when the new end
// lies near the old one, else a new path.
void NavigationService::PlanNewDestinations() {
  Impl& m = *impl_;
  nav::Crowd& crowd = *m.crowd;
  for (NavAgent* agent : m.joined) {
    NavAgent& a = *agent;
    if (!a.pending_) continue;
    a.pending_ = false;
    if (a.destinationMesh_ != m.generation) {
      // Set on an older mesh: the destination snaps onto this one.
      std::uint64_t polygon = 0;
      Vec3 onMesh;
      if (!Snap(a.destination_, onMesh, polygon)) {
        crowd.ResetMoveTarget(a.crowdIndex_);
        a.ClearPath();
        continue;
      }
      a.destination_ = onMesh;
      a.destinationPolygon_ = polygon;
      a.destinationMesh_ = m.generation;
    }
    nav::CrowdAgent* ag = crowd.Get(a.crowdIndex_);
    const dtPolyRef end = static_cast<dtPolyRef>(a.destinationPolygon_);
    const float* goal = Ptr(a.destination_);
    const bool extend = a.hasPath_ && !a.partial_ && ag->corridor.getPathCount() > 0 &&
                        Dist2D(ag->corridor.getTarget(), goal) <= kRetargetReach;
    bool planned = false;
    if (extend && ag->corridor.moveTargetPosition(goal, m.query, &m.filter))
      planned = ag->corridor.getLastPoly() == end && Dist2D(ag->corridor.getTarget(), goal) < 1e-3f;
    bool partial = false;
    if (!planned) {
      int count = 0;
      const dtStatus status = m.query->findPath(ag->corridor.getFirstPoly(), end, ag->npos, goal, &m.filter,
                                                m.path.data(), &count, kMaxPathPolygons);
      if (dtStatusFailed(status) || count == 0) {
        crowd.ResetMoveTarget(a.crowdIndex_);
        a.hasPath_ = false;
        a.partial_ = false;
        continue;
      }
      float target[3];
      dtVcopy(target, goal);
      partial = m.path[static_cast<size_t>(count) - 1] != end;
      if (partial) m.query->closestPointOnPoly(m.path[static_cast<size_t>(count) - 1], goal, target, nullptr);
      ag->corridor.setCorridor(target, m.path.data(), count);
    }
    ag->partial = partial;
    crowd.SetMoveTarget(a.crowdIndex_, !planned);
    a.hasPath_ = true;
    a.partial_ = partial;
  }
}

// Speeds for this step: braking ahead of the end, standing still on arrival.
void NavigationService::SetStepSpeeds() {
  Impl& m = *impl_;
  nav::Crowd& crowd = *m.crowd;
  for (NavAgent* agent : m.joined) {
    NavAgent& a = *agent;
    nav::CrowdAgent* ag = crowd.Get(a.crowdIndex_);
    nav::CrowdAgentParams params = ParamsOf(a);
    if (a.hasPath_) {
      const float stop = std::max(a.stoppingDistance, kArriveDistance);
      const float accel = std::max(params.maxAcceleration, 1e-3f);
      const float brake = a.autoBraking ? params.maxSpeed * params.maxSpeed / (2 * accel) : 0;
      const float left = a.arrived_ ? 0 : m.PathLength(*ag, stop + brake + 0.5f);
      if (!a.arrived_ && left <= stop) a.arrived_ = true;
      if (a.arrived_)
        params.maxSpeed = 0;
      else if (a.autoBraking)
        params.maxSpeed = std::min(params.maxSpeed, std::sqrt(2 * accel * (left - stop)));
    }
    ag->params = params;
    crowd.SetQuality(a.crowdIndex_, settings.avoidanceQuality);
  }
}

// The objects follow their agents and turn towards where they go.
void NavigationService::MoveObjectsWithAgents(float dt) {
  Impl& m = *impl_;
  const nav::Crowd& crowd = *m.crowd;
  for (NavAgent* agent : m.joined) {
    NavAgent& a = *agent;
    const nav::CrowdAgent* ag = crowd.Get(a.crowdIndex_);
    a.simulated_ = ToVec3(ag->npos);
    a.velocity_ = ToVec3(ag->vel);
    SceneObject& o = a.Object();
    if (a.updatePosition && a.simulated_ != a.lastWritten_) {
      o.SetPosition(a.simulated_);
      a.lastWritten_ = a.simulated_;
    }
    if (a.updateRotation &&
        a.velocity_.x * a.velocity_.x + a.velocity_.z * a.velocity_.z > kMinTurnSpeed * kMinTurnSpeed) {
      const Quat now = o.Rotation();
      const Vec3 forward = now * kForward;
      float turn = std::atan2(a.velocity_.x, a.velocity_.z) - std::atan2(forward.x, forward.z);
      if (turn > kPi) turn -= 2 * kPi;
      if (turn < -kPi) turn += 2 * kPi;
      const float most = std::max(0.0f, a.angularSpeed) * kDegToRad * dt;
      turn = std::clamp(turn, -most, most);
      if (std::fabs(turn) > 1e-6f) o.SetRotation(glm::angleAxis(turn, kUp) * now);
    }
  }
}

}  // namespace engine
