#include "engine/nav/Crowd.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::nav {

namespace {

constexpr int kMaxCells = 4096;
constexpr float kNearRadii = 3;            // the neighbour grid's cells, in agent radii
constexpr float kTopologyInterval = 0.5f;  // seconds between topology checks of one agent
constexpr int kCollisionIterations = 4;
constexpr float kCollisionResolve = 0.7f;
constexpr float kPi = 3.14159265358979f;

float Dist2D(const float* a, const float* b) {
  const float dx = a[0] - b[0], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

bool Crowd::Init(int maxAgents, dtNavMeshQuery* query, const dtQueryFilter* filter) {
  query_ = query;
  filter_ = filter;
  agents_ = std::vector<CrowdAgent>(static_cast<size_t>(std::max(0, maxAgents)));
  for (CrowdAgent& ag : agents_)
    if (!ag.corridor.init(kMaxPath)) return false;
  quality_.assign(agents_.size(), 0);
  live_.reserve(agents_.size());
  cellOf_.resize(agents_.size());
  sorted_.resize(agents_.size());
  sortedPos_.resize(agents_.size() * 4);
  near_.resize(agents_.size());
  cellStart_.resize(kMaxCells + 1);
  return true;
}

void Crowd::SetAvoidance(int quality, const CrowdAvoidance& avoidance) {
  if (quality < 0 || quality >= 4) return;
  avoidance_[quality] = avoidance;
  // 0, +1, -1, +2, -2, ... steps of the spread, either side.
  const int sides = std::clamp((avoidance.directions - 1) / 2, 0, (kMaxTurns - 1) / 2);
  const float step = sides > 0 ? avoidance.spreadDegrees * kPi / 180.0f / static_cast<float>(sides) : 0.0f;
  int n = 0;
  for (int k = 0; k <= 2 * sides; ++k) {
    const int turn = k == 0 ? 0 : ((k + 1) / 2) * (k % 2 == 1 ? 1 : -1);
    const float angle = step * static_cast<float>(turn);
    turns_[quality][n][0] = std::cos(angle);
    turns_[quality][n][1] = std::sin(angle);
    // How far the turn, at full and half speed, leaves the desired velocity (per unit of it).
    for (int level = 0; level < 2; ++level) {
      const float scale = level == 0 ? 1.0f : 0.5f;
      turnOff_[quality][level][n] =
          std::sqrt(std::max(0.0f, scale * scale + 1 - 2 * scale * std::cos(angle)));
    }
    ++n;
  }
  turnCount_[quality] = n;
}

int Crowd::Add(const float* pos, dtPolyRef ref, const CrowdAgentParams& params, int quality) {
  for (size_t i = 0; i < agents_.size(); ++i) {
    CrowdAgent& ag = agents_[i];
    if (ag.active) continue;
    ag.active = true;
    ag.hasTarget = false;
    ag.partial = false;
    ag.params = params;
    ag.corridor.reset(ref, pos);
    dtVcopy(ag.npos, pos);
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.disp, 0, 0, 0);
    ag.desiredSpeed = 0;
    ag.topologyTime = 0;
    ag.ncorners = 0;
    ag.nneis = 0;
    ag.choice = CrowdAgent::kNoChoice;
    ag.newCorridor = false;
    everyoneLooks_ = true;
    quality_[i] = static_cast<unsigned char>(std::clamp(quality, 0, 3));
    return static_cast<int>(i);
  }
  return -1;
}

void Crowd::Remove(int index) {
  if (CrowdAgent* ag = Get(index)) {
    ag->active = false;
    everyoneLooks_ = true;
  }
}

CrowdAgent* Crowd::Get(int index) {
  if (index < 0 || static_cast<size_t>(index) >= agents_.size()) return nullptr;
  return &agents_[static_cast<size_t>(index)];
}

const CrowdAgent* Crowd::Get(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= agents_.size()) return nullptr;
  return &agents_[static_cast<size_t>(index)];
}

void Crowd::SetQuality(int index, int quality) {
  if (Get(index) != nullptr)
    quality_[static_cast<size_t>(index)] = static_cast<unsigned char>(std::clamp(quality, 0, 3));
}

void Crowd::SetMoveTarget(int index, bool newCorridor) {
  if (CrowdAgent* ag = Get(index)) {
    if (!ag->hasTarget) newCorridor = true;
    ag->hasTarget = true;
    ag->newCorridor = ag->newCorridor || newCorridor;
    if (newCorridor) ag->topologyTime = 0;
  }
}

void Crowd::ResetMoveTarget(int index) {
  if (CrowdAgent* ag = Get(index)) {
    ag->hasTarget = false;
    ag->partial = false;
    dtVset(ag->dvel, 0, 0, 0);
    ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
  }
}

// Every agent's nearest neighbours (up to six within its query range), from a grid of
// cells of three radii filled by counting sort in index order. In a packed crowd the six
// nearest lie in the 3 x 3 cells round an agent; the rings of cells beyond are looked at
// only while fewer than six have been found that near, up to the agent's query range, so
// that agents far apart still see each other coming.
void Crowd::FindNeighbours() {
  float range = 0.1f;
  float minX = agents_[static_cast<size_t>(live_[0])].npos[0], maxX = minX;
  float minZ = agents_[static_cast<size_t>(live_[0])].npos[2], maxZ = minZ;
  for (int i : live_) {
    const CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    range = std::max(range, ag.params.radius * kNearRadii);
    minX = std::min(minX, ag.npos[0]);
    maxX = std::max(maxX, ag.npos[0]);
    minZ = std::min(minZ, ag.npos[2]);
    maxZ = std::max(maxZ, ag.npos[2]);
  }
  float cell = range;
  int w = 0, h = 0;
  for (;;) {
    w = static_cast<int>((maxX - minX) / cell) + 1;
    h = static_cast<int>((maxZ - minZ) / cell) + 1;
    if (static_cast<long long>(w) * h <= kMaxCells) break;
    cell *= 2;
  }
  const int cells = w * h;
  std::fill(cellStart_.begin(), cellStart_.begin() + cells + 1, 0);
  auto cellX = [&](const float* p) { return std::min(w - 1, static_cast<int>((p[0] - minX) / cell)); };
  auto cellZ = [&](const float* p) { return std::min(h - 1, static_cast<int>((p[2] - minZ) / cell)); };
  for (int i : live_) {
    const CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    const int c = cellX(ag.npos) + cellZ(ag.npos) * w;
    cellOf_[static_cast<size_t>(i)] = c;
    ++cellStart_[static_cast<size_t>(c) + 1];
  }
  for (int c = 0; c < cells; ++c)
    cellStart_[static_cast<size_t>(c) + 1] += cellStart_[static_cast<size_t>(c)];
  // cellStart_[c] now counts up as the cell fills; shifted back afterwards.
  for (int i : live_) {
    const int k = cellStart_[static_cast<size_t>(cellOf_[static_cast<size_t>(i)])]++;
    sorted_[static_cast<size_t>(k)] = i;
    // The positions in cell order too, so that the scans below read them in a row.
    const CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    float* o = &sortedPos_[static_cast<size_t>(k) * 4];
    o[0] = ag.npos[0];
    o[1] = ag.npos[1];
    o[2] = ag.npos[2];
    o[3] = ag.params.height * 0.5f;
  }
  for (int c = cells; c > 0; --c) cellStart_[static_cast<size_t>(c)] = cellStart_[static_cast<size_t>(c) - 1];
  cellStart_[0] = 0;

  const float* positions = sortedPos_.data();
  const int* ids = sorted_.data();
  const int* starts = cellStart_.data();
  const bool everyone = everyoneLooks_;
  everyoneLooks_ = false;
  for (int i : live_) {
    CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    // Half of the agents look for their neighbours each frame; the others keep the ones
    // they found the frame before (everyone looks again after an agent came or went).
    if (!everyone && ((frame_ + static_cast<unsigned>(i)) & 1u) != 0) continue;
    float nearest[CrowdAgent::kMaxNeighbours];
    int found[CrowdAgent::kMaxNeighbours];
    int count = 0;
    const float ax = ag.npos[0], ay = ag.npos[1], az = ag.npos[2];
    const float r2 = ag.params.collisionQueryRange * ag.params.collisionQueryRange;
    const int cx = cellX(ag.npos), cz = cellZ(ag.npos);
    const float halfHeight = ag.params.height * 0.5f;
    const int reach = static_cast<int>(std::ceil(ag.params.collisionQueryRange / cell));
    for (int ring = 0; ring <= reach; ++ring) {
      // Everything beyond this ring lies farther than `ring` cells.
      if (ring >= 2 && count == CrowdAgent::kMaxNeighbours) {
        const float edge = static_cast<float>(ring - 1) * cell;
        if (nearest[count - 1] <= edge * edge) break;
      }
      for (int z = std::max(0, cz - ring); z <= std::min(h - 1, cz + ring); ++z) {
        const bool edgeRow = z == cz - ring || z == cz + ring;
        for (int x = std::max(0, cx - ring); x <= std::min(w - 1, cx + ring); ++x) {
          if (!edgeRow && x != cx - ring && x != cx + ring) continue;  // inside: done before
          const int c = x + z * w;
          for (int k = starts[c], end = starts[c + 1]; k < end; ++k) {
            const float* o = positions + static_cast<size_t>(k) * 4;
            const float dx = o[0] - ax, dz = o[2] - az;
            const float d2 = dx * dx + dz * dz;
            if (d2 > r2) continue;
            if (count == CrowdAgent::kMaxNeighbours && d2 >= nearest[count - 1]) continue;
            const int j = ids[k];
            if (j == i || std::fabs(o[1] - ay) >= halfHeight + o[3]) continue;
            int at = count < CrowdAgent::kMaxNeighbours ? count++ : count - 1;
            while (at > 0 && nearest[at - 1] > d2) {
              nearest[at] = nearest[at - 1];
              found[at] = found[at - 1];
              --at;
            }
            nearest[at] = d2;
            found[at] = j;
          }
        }
      }
    }
    ag.nneis = count;
    for (int n = 0; n < count; ++n) ag.neis[n] = found[n];
  }
}

// The desired velocity: towards the next corners of the path, turning early towards the
// one after, easing in over the last two radii.
void Crowd::Steer(CrowdAgent& ag) {
  dtVset(ag.dvel, 0, 0, 0);
  ag.desiredSpeed = 0;
  if (!ag.hasTarget || ag.ncorners == 0) return;
  const float* p0 = &ag.cornerVerts[0];
  const float* p1 = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
  float dir0[3], dir1[3];
  dtVsub(dir0, p0, ag.npos);
  dtVsub(dir1, p1, ag.npos);
  dir0[1] = 0;
  dir1[1] = 0;
  const float len0 = dtVlen(dir0), len1 = dtVlen(dir1);
  if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
  float dir[3] = {dir0[0] - dir1[0] * len0 * 0.5f, 0, dir0[2] - dir1[2] * len0 * 0.5f};
  const float len = dtVlen(dir);
  if (len < 1e-6f) return;
  dtVscale(dir, dir, 1.0f / len);
  const float slowDown = ag.params.radius * 2;
  float toGoal = slowDown;
  if (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)
    toGoal = std::min(Dist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), slowDown);
  ag.desiredSpeed = ag.params.maxSpeed;
  const float scale = slowDown > 0 ? toGoal / slowDown : 1.0f;
  dtVscale(ag.dvel, dir, ag.desiredSpeed * scale);
}

// Picks the new velocity among a few turns of the desired one, by how far each leaves the
// desired and the current velocity and how soon it would meet a neighbour (each agent
// takes half of the way out, as the neighbour does the same). Turns one way are tried
// before the other, so that two agents meeting head on pass each other.
void Crowd::Avoid(int index, CrowdAgent& ag) {
  dtVcopy(ag.nvel, ag.dvel);
  ag.choice = 0;
  const float speed = dtVlen(ag.dvel);
  if (ag.nneis == 0 || speed < 1e-4f) return;
  const int quality = quality_[static_cast<size_t>(index)];
  const CrowdAvoidance& av = avoidance_[quality];
  const float invHorizon = 1.0f / std::max(av.horizon, 1e-3f);
  const float invSpan = 1.0f / (2 * speed);

  // Each neighbour as seen from the agent: where it is, how near it may come, and its part
  // of the relative velocity (the candidate's part is twice the candidate). Neighbours that
  // cannot come near within the horizon, whatever the agent does, are left out.
  struct Seen {
    float px, pz, c, wx, wz;
  };
  Seen seen[CrowdAgent::kMaxNeighbours];
  int nseen = 0;
  for (int n = 0; n < ag.nneis; ++n) {
    const Near& nei = near_[static_cast<size_t>(ag.neis[n])];
    const float px = nei.x - ag.npos[0], pz = nei.z - ag.npos[2];
    const float r = ag.params.radius + nei.radius;
    const float wx = -ag.vel[0] - nei.vx, wz = -ag.vel[2] - nei.vz;
    const float reach = (2 * speed + std::sqrt(wx * wx + wz * wz)) * av.horizon + r;
    const float d2 = px * px + pz * pz;
    if (d2 > reach * reach) continue;
    seen[nseen++] = {px, pz, d2 - r * r, wx, wz};
  }
  auto soonest = [&](const float* vc) {
    float tmin = av.horizon;
    for (int n = 0; n < nseen; ++n) {
      const Seen& o = seen[n];
      const float vx = 2 * vc[0] + o.wx, vz = 2 * vc[2] + o.wz;
      const float b = o.px * vx + o.pz * vz;
      if (b <= 0) continue;      // moving apart
      if (o.c < 0) return 0.0f;  // already touching, and pressing on
      const float a = vx * vx + vz * vz;
      const float disc = b * b - a * o.c;
      if (disc < 0) continue;
      const float t = (b - std::sqrt(disc)) / a;
      if (t < tmin) tmin = t;
    }
    return tmin;
  };
  const float leastImpact = av.impactWeight / (0.1f + 1.0f);  // nothing met within the horizon
  // The cost of a candidate that leaves the desired velocity by `off` (in units of its
  // speed), or more than `best` when it cannot beat it.
  auto cost = [&](const float* vc, float off, float best) {
    const float dx = vc[0] - ag.vel[0], dz = vc[2] - ag.vel[2];
    const float move =
        av.desiredWeight * off * speed * invSpan + av.currentWeight * std::sqrt(dx * dx + dz * dz) * invSpan;
    if (move + leastImpact >= best) return best;
    return move + av.impactWeight / (0.1f + soonest(vc) * invHorizon);
  };

  // The desired velocity itself wins whenever it meets nothing within the horizon.
  const float tDesired = soonest(ag.dvel);
  if (tDesired >= av.horizon) return;
  float best = std::numeric_limits<float>::max();
  best = cost(ag.dvel, 0, best);
  for (int level = 0; level < (av.halfSpeed ? 2 : 1); ++level) {
    const float scale = level == 0 ? 1.0f : 0.5f;
    for (int k = level == 0 ? 1 : 0; k < turnCount_[quality]; ++k) {
      const float cs = turns_[quality][k][0] * scale, sn = turns_[quality][k][1] * scale;
      const float vc[3] = {ag.dvel[0] * cs - ag.dvel[2] * sn, 0, ag.dvel[0] * sn + ag.dvel[2] * cs};
      const float p = cost(vc, turnOff_[quality][level][k], best);
      if (p < best) {
        best = p;
        dtVcopy(ag.nvel, vc);
        ag.choice = 1 + level * kMaxTurns + k;
      }
    }
  }
  // Standing still.
  const float zero[3] = {0, 0, 0};
  if (cost(zero, 1.0f, best) < best) {
    dtVset(ag.nvel, 0, 0, 0);
    ag.choice = -1;
  }
}

// Between two choices, the agent keeps the turn it chose, applied to its desired velocity.
void Crowd::KeepChoice(int index, CrowdAgent& ag) {
  dtVcopy(ag.nvel, ag.dvel);
  if (ag.choice < 0) {
    dtVset(ag.nvel, 0, 0, 0);
  } else if (ag.choice > 0 && ag.nneis > 0) {
    const int quality = quality_[static_cast<size_t>(index)];
    const int level = (ag.choice - 1) / kMaxTurns, k = (ag.choice - 1) % kMaxTurns;
    const float scale = level == 0 ? 1.0f : 0.5f;
    const float cs = turns_[quality][k][0] * scale, sn = turns_[quality][k][1] * scale;
    ag.nvel[0] = ag.dvel[0] * cs - ag.dvel[2] * sn;
    ag.nvel[2] = ag.dvel[0] * sn + ag.dvel[2] * cs;
  }
}

void Crowd::SnapshotNear() {
  for (int i : live_) {
    const CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    near_[static_cast<size_t>(i)] = {ag.npos[0], ag.npos[2], ag.vel[0], ag.vel[2], ag.params.radius};
  }
}

void Crowd::Update(float dt) {
  ++frame_;
  live_.clear();
  for (size_t i = 0; i < agents_.size(); ++i)
    if (agents_[i].active) live_.push_back(static_cast<int>(i));
  if (live_.empty() || dt <= 0) return;

  OptimizeOneTopology(dt);
  FindNeighbours();
  SnapshotNear();  // positions and velocities stay as they are until the velocities are chosen
  SteerForCorners();
  ChooseVelocities();
  Accelerate(dt);
  PushApart();
  MoveAlongCorridors();
}

// The corridor of one agent a frame is checked for shortcuts further on.
void Crowd::OptimizeOneTopology(float dt) {
  for (int i : live_) {
    CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    if (ag.hasTarget) ag.topologyTime += dt;
  }
  for (size_t n = 0; n < live_.size(); ++n) {
    const int i = live_[(static_cast<size_t>(topologyNext_) + n) % live_.size()];
    CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    if (!ag.hasTarget || ag.topologyTime < kTopologyInterval) continue;
    ag.corridor.optimizePathTopology(query_, filter_);
    ag.topologyTime = 0;
    topologyNext_ = static_cast<int>((static_cast<size_t>(topologyNext_) + n + 1) % live_.size());
    break;
  }
}

// Each agent steers for the corners of its corridor ahead, pushed away from its neighbours.
void Crowd::SteerForCorners() {
  for (int i : live_) {
    CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    const bool turn = ((frame_ + static_cast<unsigned>(i)) & 1u) == 0;
    if (!ag.hasTarget) {
      ag.ncorners = 0;
    } else if (turn || ag.newCorridor) {
      // The corners ahead, found for half of the agents each frame (and for a new path at
      // once); in between, the agent steers for the corners it found the frame before.
      ag.newCorridor = false;
      ag.ncorners = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys,
                                            CrowdAgent::kMaxCorners, query_, filter_);
      // A shortcut to the corner after the next one, when it can be seen: looked for every
      // fourth frame.
      if (ag.ncorners > 0 && ((frame_ + static_cast<unsigned>(i)) & 3u) == 0)
        ag.corridor.optimizePathVisibility(&ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3],
                                           ag.params.pathOptimizationRange, query_, filter_);
    } else if (ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) {
      // The end follows a destination that moves.
      dtVcopy(&ag.cornerVerts[(ag.ncorners - 1) * 3], ag.corridor.getTarget());
    }
    Steer(ag);
    Separate(ag);
  }
}

// Separation: a push away from the neighbours, fading out at the query range.
void Crowd::Separate(CrowdAgent& ag) {
  if (ag.params.separationWeight > 0 && ag.nneis > 0 && ag.desiredSpeed > 0) {
    const float range = ag.params.collisionQueryRange;
    float disp[3] = {0, 0, 0};
    float w = 0;
    for (int n = 0; n < ag.nneis; ++n) {
      const Near& nei = near_[static_cast<size_t>(ag.neis[n])];
      float diff[3] = {ag.npos[0] - nei.x, 0, ag.npos[2] - nei.z};
      const float d2 = dtVlenSqr(diff);
      if (d2 < 1e-5f || d2 > range * range) continue;
      const float d = std::sqrt(d2);
      const float weight = ag.params.separationWeight * (1.0f - d2 / (range * range));
      dtVmad(disp, disp, diff, weight / d);
      w += 1;
    }
    if (w > 0) {
      dtVmad(ag.dvel, ag.dvel, disp, 1.0f / w);
      const float s2 = dtVlenSqr(ag.dvel), d2 = ag.desiredSpeed * ag.desiredSpeed;
      if (s2 > d2) dtVscale(ag.dvel, ag.dvel, d2 / s2);
    }
  }
}

// Half of the agents choose their way round the others each frame; the other half keep
// the choice they made the frame before.
void Crowd::ChooseVelocities() {
  for (int i : live_) {
    CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    if (((frame_ + static_cast<unsigned>(i)) & 1u) == 0 || ag.choice == CrowdAgent::kNoChoice)
      Avoid(i, ag);
    else
      KeepChoice(i, ag);
  }
}

// Velocities change by at most the acceleration; positions follow.
void Crowd::Accelerate(float dt) {
  for (int i : live_) {
    CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    const float maxDelta = ag.params.maxAcceleration * dt;
    float dv[3];
    dtVsub(dv, ag.nvel, ag.vel);
    const float ds = dtVlen(dv);
    if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
    dtVadd(ag.vel, ag.vel, dv);
    if (dtVlen(ag.vel) > 1e-4f)
      dtVmad(ag.npos, ag.npos, ag.vel, dt);
    else
      dtVset(ag.vel, 0, 0, 0);
  }
}

// Agents that overlap push each other apart, each taking half of the way.
void Crowd::PushApart() {
  SnapshotNear();
  for (int iter = 0; iter < kCollisionIterations; ++iter) {
    for (int i : live_) {
      CrowdAgent& ag = agents_[static_cast<size_t>(i)];
      dtVset(ag.disp, 0, 0, 0);
      for (int n = 0; n < ag.nneis; ++n) {
        const int j = ag.neis[n];
        const Near& nei = near_[static_cast<size_t>(j)];
        float diff[3] = {ag.npos[0] - nei.x, 0, ag.npos[2] - nei.z};
        const float r = ag.params.radius + nei.radius;
        float d2 = dtVlenSqr(diff);
        if (d2 > r * r) continue;
        const float d = std::sqrt(d2);
        float pen;
        if (d < 1e-4f) {
          // On top of each other: apart sideways to their way, in opposite senses.
          if (i > j)
            dtVset(diff, -ag.dvel[2], 0, ag.dvel[0]);
          else
            dtVset(diff, ag.dvel[2], 0, -ag.dvel[0]);
          if (dtVlenSqr(diff) < 1e-8f) dtVset(diff, i > j ? 1.0f : -1.0f, 0, 0);
          pen = 0.01f;
        } else {
          pen = (r - d) * 0.5f * kCollisionResolve / d;
        }
        dtVmad(ag.disp, ag.disp, diff, pen);
      }
      // Never more than a radius a pass.
      const float len = dtVlen(ag.disp);
      if (len > ag.params.radius) dtVscale(ag.disp, ag.disp, ag.params.radius / len);
    }
    for (int i : live_) {
      CrowdAgent& ag = agents_[static_cast<size_t>(i)];
      dtVadd(ag.npos, ag.npos, ag.disp);
      near_[static_cast<size_t>(i)].x = ag.npos[0];
      near_[static_cast<size_t>(i)].z = ag.npos[2];
    }
  }
}

// Back onto the mesh, along the corridor.
void Crowd::MoveAlongCorridors() {
  for (int i : live_) {
    CrowdAgent& ag = agents_[static_cast<size_t>(i)];
    ag.corridor.movePosition(ag.npos, query_, filter_);
    dtVcopy(ag.npos, ag.corridor.getPos());
    if (!ag.hasTarget) {
      ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
      ag.partial = false;
    }
  }
}

}  // namespace engine::nav
