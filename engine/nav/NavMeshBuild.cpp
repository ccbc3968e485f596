/*
 * Turns world-space triangles into a single-tile Detour navigation mesh. BuildNavMesh checks the
 * settings and the points, turns metres into cells and runs Recast's stages, each working on the
 * result of the one before: solid height field, compact height field, regions, contours, polygons
 * and height detail. Detour then packs the polygons into the mesh that is returned. A stage that
 * fails leaves the mesh null and puts the reason in the result's error, with the first message
 * Recast logged where there is one.
 */
#include "engine/nav/NavMeshBuild.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace engine {

namespace {

// Collects the first error Recast reports, so the build can say what went wrong.
class BuildContext final : public rcContext {
 public:
  // The base class starts with logging and timers both on; only the log is wanted here.
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string firstError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<size_t>(len));
  }
};

// Recast's objects must go back through its own free functions. These deleters let unique_ptr do
// that on every early return of the build.
struct FreeHeightfield {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// The largest grid one mesh may span (a 400 m square at the default cell size).
constexpr long long kMaxGridCells = 2000LL * 2000LL;
constexpr unsigned short kWalkFlag = 1;

std::string Fail(const char* step, const BuildContext& ctx) {
  std::string msg = std::string("navigation mesh: ") + step + " failed";
  if (!ctx.firstError.empty()) msg += " (" + ctx.firstError + ")";
  return msg;
}

}  // namespace

std::string CheckNavSettings(const NavSettings& s) {
  std::ostringstream err;
  // Written as !(v > 0) so that NaN, which fails every comparison, is refused too; infinity needs
  // the second test. Problems are gathered, so one message names them all.
  auto positive = [&](const char* name, float v) {
    if (!(v > 0) || !std::isfinite(v)) err << "NavSettings." << name << " must be above 0 (is " << v << "); ";
  };
  positive("cellSize", s.cellSize);
  positive("cellHeight", s.cellHeight);
  positive("agentHeight", s.agentHeight);
  if (!(s.agentRadius >= 0) || !std::isfinite(s.agentRadius))
    err << "NavSettings.agentRadius must not be below 0 (is " << s.agentRadius << "); ";
  if (!(s.maxClimb >= 0) || !std::isfinite(s.maxClimb))
    err << "NavSettings.maxClimb must not be below 0 (is " << s.maxClimb << "); ";
  if (!(s.maxSlopeDegrees >= 0 && s.maxSlopeDegrees < 90))
    err << "NavSettings.maxSlopeDegrees must be in [0, 90) (is " << s.maxSlopeDegrees << "); ";
  if (!(s.searchExtents.x > 0 && s.searchExtents.y > 0 && s.searchExtents.z > 0))
    err << "NavSettings.searchExtents must be above 0 on every axis; ";
  if (s.maxAgents < 1) err << "NavSettings.maxAgents must be at least 1 (is " << s.maxAgents << "); ";
  if (s.avoidanceQuality < 0 || s.avoidanceQuality > 3)
    err << "NavSettings.avoidanceQuality must be 0 to 3 (is " << s.avoidanceQuality << "); ";
  std::string text = err.str();
  if (!text.empty()) text.resize(text.size() - 2);
  return text;
}

// The indices must come in threes and lie inside vertices: nothing here checks that,
// NavigationService does so before it calls.
NavMeshBuildResult BuildNavMesh(const NavSettings& s, const std::vector<Vec3>& vertices,
                                const std::vector<int>& indices) {
  NavMeshBuildResult result;
  // Comes first because the cell sizes are divisors further down.
  if (std::string bad = CheckNavSettings(s); !bad.empty()) {
    result.error = "navigation mesh: " + bad;
    return result;
  }
  if (indices.empty()) {
    result.error = "navigation mesh: no static geometry to build from";
    return result;
  }
  const int nv = static_cast<int>(vertices.size());
  const int nt = static_cast<int>(indices.size() / 3);
  // Recast reads the points as a flat run of floats, so a Vec3 must be exactly x, y, z. The first
  // element exists because indices is not empty and each index has been checked against vertices.
  const float* verts = &vertices[0].x;

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlopeDegrees;
  // Height and radius round up and climb rounds down, so the grid never grants an agent more than
  // its settings do. With cells of 0.25, a height of 1.7 gives 7 cells (1.75 m), a climb of 0.4
  // gives 1 cell (0.25 m) and a radius of 0.4 gives 2 cells (0.5 m).
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Region areas count cells, so their real size follows the cell size: at 0.25 m, 64 cells are 4
  // square metres and 400 cells are 25.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Detour accepts at most 6 vertices per polygon, so this must not be raised.
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = 6 * cfg.cs;
  cfg.detailSampleMaxError = cfg.ch;
  for (const Vec3& v : vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      std::ostringstream msg;
      msg << "navigation mesh: the static geometry has a point that is not finite (" << v.x << ", " << v.y
          << ", " << v.z << "); no mesh is built";
      result.error = msg.str();
      return result;
    }
  }
  rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
  // The grid's size in doubles first: Recast's own int arithmetic overflows for a huge span,
  // and a wrapped size would slip past the limit.
  const double columns = std::floor((double{cfg.bmax[0]} - cfg.bmin[0]) / cfg.cs + 0.5);
  const double rows = std::floor((double{cfg.bmax[2]} - cfg.bmin[2]) / cfg.cs + 0.5);
  const double layers = (double{cfg.bmax[1]} - cfg.bmin[1]) / cfg.ch;
  // Both tests are negated so that a NaN is refused as well. For example, 500 m x 400 m at a cell
  // size of 0.2 gives 2500 x 2000 = 5,000,000 cells, above the limit of 4,000,000.
  if (!(columns * rows <= static_cast<double>(kMaxGridCells)) || !(layers <= RC_SPAN_MAX_HEIGHT)) {
    std::ostringstream msg;
    msg << "navigation mesh: the geometry spans " << (double{cfg.bmax[0]} - cfg.bmin[0]) << " x "
        << (double{cfg.bmax[1]} - cfg.bmin[1]) << " x " << (double{cfg.bmax[2]} - cfg.bmin[2])
        << " m, too much for one mesh at cell size " << cfg.cs << " and cell height " << cfg.ch
        << " (at most " << kMaxGridCells << " cells of ground and " << RC_SPAN_MAX_HEIGHT
        << " cells of height); no mesh is built";
    result.error = msg.str();
    return result;
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);  // within int now

  BuildContext ctx;
  std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
  if (!solid ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    result.error = Fail("the height field", ctx);
    return result;
  }
  // The marking below only touches triangles that are flat enough and face up, so the rest must
  // start out as not walkable. They are still rasterised and act as obstacles.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, indices.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nv, indices.data(), areas.data(), nt, *solid, cfg.walkableClimb)) {
    result.error = Fail("rasterising the triangles", ctx);
    return result;
  }
  // Order matters: the first filter makes low steps walkable again and would undo the ledge
  // filter's work if it ran after it.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, FreeCompact> compact(rcAllocCompactHeightfield());
  if (!compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact)) {
    result.error = Fail("the compact height field", ctx);
    return result;
  }
  // The compact field holds what the later stages need, so the large solid one is released early
  // to keep peak memory down.
  solid.reset();
  // Pulls the walkable area back from walls and edges by the agent radius, so that paths can treat
  // an agent as a point. It has to happen before the regions are cut from that area.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact)) {
    result.error = Fail("eroding by the agent radius", ctx);
    return result;
  }
  if (!rcBuildDistanceField(&ctx, *compact) ||
      !rcBuildRegions(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    result.error = Fail("the regions", ctx);
    return result;
  }
  std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    result.error = Fail("the contours", ctx);
    return result;
  }
  std::unique_ptr<rcPolyMesh, FreePolyMesh> polys(rcAllocPolyMesh());
  if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys)) {
    result.error = Fail("the polygons", ctx);
    return result;
  }
  // Recast counts an empty result as success, for example when everything is too steep or eroded
  // away, so it gets its own message.
  if (polys->npolys == 0) {
    result.error = "navigation mesh: the static geometry has no walkable area for an agent of radius " +
                   std::to_string(s.agentRadius) + " and height " + std::to_string(s.agentHeight);
    return result;
  }
  std::unique_ptr<rcPolyMeshDetail, FreeDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *compact, cfg.detailSampleDist,
                                        cfg.detailSampleMaxError, *detail)) {
    result.error = Fail("the height detail", ctx);
    return result;
  }
  // Detour stores vertex indices in 16 bits and refuses 0xffff vertices or more: 65,534 still
  // pass.
  if (polys->nverts >= 0xffff) {
    result.error = "navigation mesh: " + std::to_string(polys->nverts) +
                   " vertices, more than one mesh holds; use a larger cell size";
    return result;
  }
  // Recast leaves the flags at 0, and Detour's default query filter skips polygons without a flag,
  // so no path or nearest point would be found.
  for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = kWalkFlag;

  dtNavMeshCreateParams params{};
  params.verts = polys->verts;
  params.vertCount = polys->nverts;
  params.polys = polys->polys;
  params.polyAreas = polys->areas;
  params.polyFlags = polys->flags;
  params.polyCount = polys->npolys;
  params.nvp = polys->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // These three are in metres, unlike the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, polys->bmin);
  rcVcopy(params.bmax, polys->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
    result.error = "navigation mesh: Detour refused the polygon data";
    return result;
  }
  // With DT_TILE_FREE_DATA a successful init hands data over to the mesh, which frees it along
  // with itself. Until then it must be freed here.
  dtNavMesh* mesh = dtAllocNavMesh();
  if (mesh == nullptr || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    if (mesh != nullptr) dtFreeNavMesh(mesh);  // frees nothing of data unless it took it
    dtFree(data);
    result.error = "navigation mesh: Detour could not load the polygon data";
    return result;
  }
  result.mesh = mesh;
  result.polygons = polys->npolys;
  return result;
}

}  // namespace engine
