#pragma once
// The crowd that moves the navigation agents: each agent follows its Detour path corridor,
// steers round its nearest neighbours by sampling a few velocities against them, and is
// pushed out of the agents it overlaps; the corridor keeps it on the mesh. Private to the
// navigation library (it includes Detour's headers).

#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <cstdint>
#include <vector>

namespace engine::nav {

struct CrowdAgentParams {
  float radius = 0.4f;
  float height = 1.8f;
  float maxAcceleration = 8;
  float maxSpeed = 3.5f;
  float collisionQueryRange = 3.2f;     // neighbours farther than this are not looked at
  float pathOptimizationRange = 12.0f;  // how far ahead the corridor is straightened
  float separationWeight = 2;
};

// How finely agents sample the velocities round each other (one set per quality level).
struct CrowdAvoidance {
  int directions = 5;        // directions sampled at full speed round the desired one
  float spreadDegrees = 75;  // the widest turn sampled, either side
  bool halfSpeed = true;     // the same directions at half speed as well
  float horizon = 1.5f;      // seconds ahead a contact counts
  float desiredWeight = 2;   // how much leaving the desired velocity costs
  float currentWeight = 0.75f;
  float impactWeight = 1;
};

struct CrowdAgent {
  static constexpr int kMaxNeighbours = 6;
  static constexpr int kMaxCorners = 4;
  static constexpr int kNoChoice = -2;

  bool active = false;
  bool hasTarget = false;
  bool partial = false;
  bool newCorridor = false;  // replaced since its corners were last found
  dtPathCorridor corridor;
  CrowdAgentParams params;
  float npos[3] = {0, 0, 0};
  float vel[3] = {0, 0, 0};
  float dvel[3] = {0, 0, 0};
  float nvel[3] = {0, 0, 0};
  float disp[3] = {0, 0, 0};
  float desiredSpeed = 0;
  float topologyTime = 0;
  int ncorners = 0;
  float cornerVerts[kMaxCorners * 3] = {};
  unsigned char cornerFlags[kMaxCorners] = {};
  dtPolyRef cornerPolys[kMaxCorners] = {};
  int nneis = 0;
  int neis[kMaxNeighbours] = {};
  // The last way round the neighbours chosen: 0 the desired velocity, -1 standing still,
  // else a sampled turn; kNoChoice before the first.
  int choice = kNoChoice;
};

class Crowd {
 public:
  static constexpr int kMaxPath = 256;

  // Sizes everything once: no allocation after this.
  bool Init(int maxAgents, dtNavMeshQuery* query, const dtQueryFilter* filter);
  void SetAvoidance(int quality, const CrowdAvoidance& avoidance);

  // A new agent at a point on polygon `ref`; -1 when the crowd is full.
  int Add(const float* pos, dtPolyRef ref, const CrowdAgentParams& params, int quality);
  void Remove(int index);
  CrowdAgent* Get(int index);
  const CrowdAgent* Get(int index) const;
  void SetQuality(int index, int quality);
  // The agent follows its corridor (set by the caller; `newCorridor` when it was replaced
  // rather than extended) / stands where it is.
  void SetMoveTarget(int index, bool newCorridor);
  void ResetMoveTarget(int index);

  // Moves every agent by dt.
  void Update(float dt);

 private:
  void FindNeighbours();
  void Steer(CrowdAgent& ag);
  void Avoid(int index, CrowdAgent& ag);
  void KeepChoice(int index, CrowdAgent& ag);
  // The steps of Update, in order (the neighbours are found between the first two).
  void OptimizeOneTopology(float dt);
  void SteerForCorners();
  void Separate(CrowdAgent& ag);
  void ChooseVelocities();
  void Accelerate(float dt);
  void PushApart();
  void MoveAlongCorridors();

  dtNavMeshQuery* query_ = nullptr;
  const dtQueryFilter* filter_ = nullptr;
  std::vector<CrowdAgent> agents_;
  std::vector<unsigned char> quality_;
  std::vector<int> live_;  // the active agents, in index order
  CrowdAvoidance avoidance_[4];
  // Per quality, the turns sampled (cosine, sine), in the order they are tried.
  static constexpr int kMaxTurns = 16;
  float turns_[4][kMaxTurns][2] = {};
  float turnOff_[4][2][kMaxTurns] = {};
  int turnCount_[4] = {};
  int topologyNext_ = 0;
  unsigned frame_ = 0;
  bool everyoneLooks_ = true;
  // The neighbour grid: agents sorted by cell.
  std::vector<int> cellOf_;
  std::vector<int> cellStart_;
  std::vector<int> sorted_;
  std::vector<float> sortedPos_;  // x, y, z and half height of each, in cell order
  // What an agent's neighbours read of it while velocities are chosen and overlaps pushed
  // apart, packed by agent index (the agents themselves are large).
  struct Near {
    float x, z, vx, vz, radius;
  };
  std::vector<Near> near_;
  void SnapshotNear();
};

}  // namespace engine::nav
