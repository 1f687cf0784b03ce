/*
 * Keeps an agent's polygon path in step with both of its ends. The array runs from the polygon
 * under m_pos at index 0 to the target's end at m_npath - 1. Moves and shortcuts ask the navmesh
 * query which polygons were crossed, then a merge function splices that list into the array in
 * place and returns the new count. init has to supply the buffer before a path can be stored, and
 * path operations give up early while m_npath is 0. m_stamp holds the mesh change counter the path
 * belongs to, which is how staleness is detected.
 */
#include "External/Recast/DetourCrowd/DetourPathCorridor.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourCommon.h"

#include <cmath>
#include <cstring>

namespace
{
const int kMaxRaycastPolys = 32;
const int kMaxMoveVisited = 16;
const int kMaxTopologyIterations = 8;
const int kMaxTopologyPolys = 8;
const float kSameCornerSqr = 0.0001f; // 0.01 squared

// Both indexes are set together or both stay -1, so callers test pathIndex alone.
struct CommonPolygon
{
    int pathIndex = -1;
    int visitedIndex = -1;
};

// The first path entry (from the end or from the start) found among the
// visited polygons, with the lowest visited index that matches it.
CommonPolygon FindCommon(const dtPolyRef* path, int npath, const dtPolyRef* visited, int nvisited, bool fromEnd)
{
    CommonPolygon common;
    for (int k = 0; k < npath; ++k)
    {
        const int i = fromEnd ? npath - 1 - k : k;
        // There is no break: j counts down and later matches overwrite earlier ones, which leaves
        // the lowest matching visited index.
        for (int j = nvisited - 1; j >= 0; --j)
            if (path[i] == visited[j])
            {
                common.pathIndex = i;
                common.visitedIndex = j;
            }
        if (common.pathIndex != -1)
            break;
    }
    return common;
}

// The two ranges may overlap, which memmove allows and memcpy does not.
void MoveEntries(dtPolyRef* path, int to, int from, int count)
{
    if (count > 0)
        std::memmove(path + to, path + from, sizeof(dtPolyRef) * size_t(count));
}
} // namespace

// Writes the visited polygons newest first, back to the shared one, and puts the rest of the old
// path behind them. With path A B C D and visited A B E, the shared polygon is B, keep is 2, tail
// is 2 and the result is E B C D.
int dtMergeCorridorStartMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    if (nvisited <= 0)
        return npath;
    const CommonPolygon common = FindCommon(path, npath, visited, nvisited, true);
    if (common.pathIndex == -1)
        return npath;
    // More visited polygons than the corridor holds keep the newest.
    const int keep = dtMin(nvisited - common.visitedIndex, maxPath);
    // The shared polygon is written again from visited, so the old path is kept only from the
    // entry after it.
    const int firstKept = dtMin(common.pathIndex + 1, npath);
    int tail = dtMax(0, npath - firstKept);
    if (keep + tail > maxPath)
        tail = maxPath - keep;
    // The tail has to move before the loop below writes the front, or a longer front would
    // overwrite entries that are still needed.
    MoveEntries(path, keep, firstKept, tail);
    for (int i = 0; i < keep; ++i)
        path[i] = visited[(nvisited - 1) - i];
    return keep + tail;
}

// Keeps the path up to its first shared polygon and appends what was visited after it. Path A B C
// with visited C D becomes A B C D; with visited C B the target moved back, nothing is copied and
// the path shrinks to A B.
int dtMergeCorridorEndMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    if (nvisited <= 0)
        return npath;
    const CommonPolygon common = FindCommon(path, npath, visited, nvisited, false);
    if (common.pathIndex == -1)
        return npath;
    const int pathPos = common.pathIndex + 1;
    const int visitedPos = common.visitedIndex + 1;
    const int copy = dtMax(0, dtMin(nvisited - visitedPos, maxPath - pathPos));
    if (copy > 0)
        std::memcpy(path + pathPos, visited + visitedPos, sizeof(dtPolyRef) * size_t(copy));
    return pathPos + copy;
}

// Replaces everything before the shared polygon nearest the target with the visited polygons that
// lead to it. Path A B C D with visited A E D gives keep 2 and tail 1, so the result is A E D.
int dtMergeCorridorStartShortcut(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    if (nvisited <= 0)
        return npath;
    const CommonPolygon common = FindCommon(path, npath, visited, nvisited, true);
    if (common.pathIndex == -1)
        return npath;
    // The shared polygon is not counted because the tail brings it along. If it is the first
    // visited one, there is nothing to put in front and the path stays as it is.
    const int keep = dtMin(common.visitedIndex, maxPath);
    if (keep <= 0)
        return npath;
    // When front and tail do not fit together, the cut falls on the target end: with maxPath 4,
    // keep 3 and tail 2, the tail becomes 1.
    int tail = dtMax(0, npath - common.pathIndex);
    if (keep + tail > maxPath)
        tail = maxPath - keep;
    MoveEntries(path, keep, common.pathIndex, tail);
    for (int i = 0; i < keep; ++i)
        path[i] = visited[i];
    return keep + tail;
}

// ---- Corridor -------------------------------------------------------------------

dtPathCorridor::dtPathCorridor()
    : m_navmesh(nullptr), m_path(nullptr), m_npath(0), m_maxPath(0), m_stateFlags(0), m_stamp(0)
{
    dtVset(m_pos, 0.0f, 0.0f, 0.0f);
    dtVset(m_target, 0.0f, 0.0f, 0.0f);
}

dtPathCorridor::dtPathCorridor(dtPathCorridor&& other) noexcept
    : m_navmesh(other.m_navmesh), m_path(other.m_path), m_npath(other.m_npath), m_maxPath(other.m_maxPath),
      m_stateFlags(other.m_stateFlags), m_stamp(other.m_stamp)
{
    dtVcopy(m_pos, other.m_pos);
    dtVcopy(m_target, other.m_target);
    // Without this both destructors would free the same buffer.
    other.m_path = nullptr;
    other.m_npath = 0;
    other.m_maxPath = 0;
}

dtPathCorridor::~dtPathCorridor()
{
    freePath();
}

void dtPathCorridor::freePath()
{
    dtFree(m_path);
    m_path = nullptr;
    m_npath = 0;
    m_maxPath = 0;
}

// Without a mesh the stamp is 0, the value that isPathStale reads as stale.
unsigned int dtPathCorridor::currentStamp() const
{
    return m_navmesh != nullptr ? unsigned(m_navmesh->getChangeCounter()) : 0u;
}

// Drops any earlier buffer first, so a failed call leaves a corridor with capacity 0. After
// success the path is still empty until reset or setCorridor fills it.
bool dtPathCorridor::init(const dtNavMesh* navmesh, int maxPath)
{
    freePath();
    m_navmesh = navmesh;
    if (maxPath < 1)
        return false;
    m_path = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * size_t(maxPath)));
    if (m_path == nullptr)
        return false;
    m_npath = 0;
    m_maxPath = maxPath;
    m_stateFlags = kPathValid;
    m_stamp = currentStamp();
    return true;
}

// Both positions are set even without a buffer; only the path part needs one.
void dtPathCorridor::reset(dtPolyRef ref, const float* pos)
{
    dtVcopy(m_pos, pos);
    dtVcopy(m_target, pos);
    if (m_path == nullptr)
        return;
    m_path[0] = ref;
    m_npath = 1;
    m_stateFlags = kPathValid;
    m_stamp = currentStamp();
}

void dtPathCorridor::setToEnd()
{
    if (m_npath < 1)
        return;
    dtVcopy(m_pos, m_target);
    m_path[0] = m_path[m_npath - 1];
    m_npath = 1;
}

dtStatus dtPathCorridor::findCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys,
                                     int* cornerCount, int maxCorners, const dtNavMeshQuery* navquery) const
{
    int n = 0;
    const dtStatus status = m_npath > 0 && cornerFlags != nullptr
                                ? navquery->findStraightPath(m_pos, m_target, m_path, m_npath, cornerVerts,
                                                             cornerFlags, cornerPolys, &n, maxCorners)
                                : kDtStatusFailure | kDtStatusInvalidParam;
    // A failed search and an empty corridor also end here as success, so callers have to look at
    // the corner count and not at the status.
    if (n == 0)
    {
        *cornerCount = 0;
        return kDtStatusSuccess;
    }

    // Corners the agent already stands on, unless they begin an off-mesh link.
    int drop = 0;
    // The distance ignores height. A corner 0.005 away gives 0.000025, below the 0.0001 limit, and
    // is dropped.
    while (drop < n && (cornerFlags[drop] & kDtStraightPathOffMeshConnection) == 0 &&
           dtVdist2DSqr(&cornerVerts[drop * 3], m_pos) <= kSameCornerSqr)
        drop++;
    if (drop > 0)
    {
        n -= drop;
        std::memmove(cornerVerts, cornerVerts + drop * 3, sizeof(float) * 3 * size_t(n));
        std::memmove(cornerFlags, cornerFlags + drop, size_t(n));
        if (cornerPolys != nullptr)
            std::memmove(cornerPolys, cornerPolys + drop, sizeof(dtPolyRef) * size_t(n));
    }
    // Nothing past an off-mesh link's start: the agent stops there to cross it.
    for (int i = 0; i < n; ++i)
        if ((cornerFlags[i] & kDtStraightPathOffMeshConnection) != 0)
        {
            n = i + 1;
            break;
        }
    *cornerCount = n;
    // Of the search's detail bits only the partial one is passed on.
    return kDtStatusSuccess | (status & kDtStatusPartialResult);
}

void dtPathCorridor::optimizePathVisibility(const float* next, float pathOptimizationRange,
                                            const dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    const float d = std::sqrt(dtVdist2DSqr(m_pos, next));
    // So close to the corner, the difference vector gives no useful direction for a ray.
    if (d < 0.01f || m_npath < 1)
        return;
    // Look past the next corner, up to the optimisation range.
    const float scale = pathOptimizationRange / dtMin(d + 0.01f, pathOptimizationRange);
    float goal[3], delta[3];
    dtVsub(delta, next, m_pos);
    dtVmad(goal, m_pos, delta, scale);
    optimizePathVisibilitySimple(goal, navquery, filter);
}

void dtPathCorridor::optimizePathVisibilitySimple(const float* next, const dtNavMeshQuery* navquery,
                                                  const dtQueryFilter* filter)
{
    if (m_npath < 1)
        return;
    dtPolyRef res[kMaxRaycastPolys];
    int nres = 0;
    float t = 0.0f, normal[3];
    navquery->raycast(m_path[0], m_pos, next, filter, &t, nullptr, normal, res, &nres, kMaxRaycastPolys);
    // One polygon means the ray never left the first one, and a smaller t means a wall stopped it
    // short of the goal. Both counters start at 0, so a raycast that writes nothing changes
    // nothing.
    if (nres > 1 && t > 0.99f)
        m_npath = dtMergeCorridorStartShortcut(m_path, m_npath, m_maxPath, res, nres);
}

bool dtPathCorridor::optimizePathTopology(dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    if (m_npath < 3)
        return false;
    dtPolyRef res[kMaxTopologyPolys];
    int nres = 0;
    // This takes over the query's sliced search state, so navquery must not be in the middle of
    // another sliced search.
    dtStatus status = navquery->initSlicedFindPath(m_path[0], m_path[m_npath - 1], m_pos, m_target, filter);
    if (!dtStatusFailed(status))
        status = navquery->updateSlicedFindPath(kMaxTopologyIterations, nullptr);
    if (!dtStatusSucceed(status))
        return false; // failed, or not finished within the budget
    status = navquery->finalizeSlicedFindPathPartial(m_path, m_npath, res, &nres, kMaxTopologyPolys);
    if (!dtStatusSucceed(status) || nres <= 0)
        return false;
    // The result true says that a search result was merged, not that the path became different.
    m_npath = dtMergeCorridorStartShortcut(m_path, m_npath, m_maxPath, res, nres);
    return true;
}

bool dtPathCorridor::moveOverOffmeshConnection(dtPolyRef offMeshConRef, float* startPos, float* endPos,
                                               const dtNavMeshQuery* navquery)
{
    int index = -1;
    for (int i = 0; i < m_npath; ++i)
        if (m_path[i] == offMeshConRef)
        {
            index = i;
            break;
        }
    // A link in last place has no polygon behind it to land on.
    if (index < 0 || index == m_npath - 1)
        return false;
    // Read before the entries move, because the shift below overwrites this slot. For path A B L D
    // and link L, prevRef is B and only D remains.
    const dtPolyRef prevRef = index > 0 ? m_path[index - 1] : 0;
    if (index > 0)
    {
        MoveEntries(m_path, 0, index + 1, m_npath - (index + 1));
        m_npath -= index + 1;
    }
    const dtNavMesh* nav = navquery->getAttachedNavMesh();
    if (dtStatusFailed(nav->getOffMeshConnectionPolyEndPoints(prevRef, offMeshConRef, startPos, endPos)))
        return false;
    dtVcopy(m_pos, endPos);
    return true;
}

bool dtPathCorridor::containsPolyByRef(dtPolyRef ref) const
{
    for (int i = 0; i < m_npath; ++i)
        if (m_path[i] == ref)
            return true;
    return false;
}

// A change of height alone is ignored. If the surface move fails, position and path stay as they
// were and the path is marked invalid.
void dtPathCorridor::movePosition(const float* npos, const dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    if (m_npath < 1 || (npos[0] == m_pos[0] && npos[2] == m_pos[2]))
        return;
    float result[3];
    dtPolyRef visited[kMaxMoveVisited];
    int nvisited = 0;
    if (dtStatusFailed(navquery->moveAlongSurface(m_path[0], m_pos, npos, filter, result, visited, &nvisited,
                                                  kMaxMoveVisited)))
    {
        SetPathValid(false);
        return;
    }
    m_npath = dtMergeCorridorStartMoved(m_path, m_npath, m_maxPath, visited, nvisited);
    float h;
    // The height is asked of m_path[0] after the merge, since that entry is now the polygon the
    // move ended in. If it has no height there, the old one is kept.
    result[1] = dtStatusSucceed(navquery->getPolyHeight(m_path[0], result, &h)) ? h : m_pos[1];
    dtVcopy(m_pos, result);
}

// Mirrors movePosition at the other end of the path, starting from the last polygon and m_target.
void dtPathCorridor::moveTargetPosition(const float* npos, const dtNavMeshQuery* navquery,
                                        const dtQueryFilter* filter)
{
    if (m_npath < 1)
        return;
    float result[3];
    dtPolyRef visited[kMaxMoveVisited];
    int nvisited = 0;
    if (dtStatusFailed(navquery->moveAlongSurface(m_path[m_npath - 1], m_target, npos, filter, result, visited,
                                                  &nvisited, kMaxMoveVisited)))
    {
        SetPathValid(false);
        return;
    }
    m_npath = dtMergeCorridorEndMoved(m_path, m_npath, m_maxPath, visited, nvisited);
    float h;
    result[1] = dtStatusSucceed(navquery->getPolyHeight(m_path[m_npath - 1], result, &h)) ? h : m_target[1];
    dtVcopy(m_target, result);
}

// Copies the polygons into the corridor's own buffer; polys must not overlap it, as memcpy is
// used. m_stamp is left alone, so the caller sets it with setStamp.
void dtPathCorridor::setCorridor(const float* target, const dtNavMeshQuery* navquery, const dtPolyRef* polys,
                                 int npath, bool partial)
{
    dtVcopy(m_target, target);
    npath = dtClamp(npath, 0, m_maxPath);
    if (npath > 0)
        std::memcpy(m_path, polys, sizeof(dtPolyRef) * size_t(npath));
    m_npath = npath;
    // Replaces all flags at once. An empty path is never marked valid.
    m_stateFlags = (npath > 0 ? kPathValid : 0) | (partial ? kPathPartial : 0);
    float h;
    if (npath > 0 && dtStatusSucceed(navquery->getPolyHeight(m_path[npath - 1], m_target, &h)))
        m_target[1] = h;
}

bool dtPathCorridor::isPathStale() const
{
    return m_stamp == 0 || m_stamp != currentStamp();
}

// Passing false declares the path good for the mesh as it is now, without checking it.
void dtPathCorridor::SetPathStale(bool stale)
{
    m_stamp = stale ? 0u : currentStamp();
}
