#pragma once
// One agent's corridor: the chain of polygons from its position to its target,
// kept consistent while both ends move, with the next corners to steer to and
// shortcuts taken when a shorter way becomes visible. Used by the thread that
// works on the agent, with that thread's query.
#include "External/Recast/Detour/DetourNavMeshQuery.h"

// The merges return the new path count; the path is left as it was when no
// visited polygon is on it.
int dtMergeCorridorStartMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
int dtMergeCorridorEndMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
int dtMergeCorridorStartShortcut(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);

class dtPathCorridor
{
public:
    enum StateFlags
    {
        kPathValid = 1,
        kPathPartial = 2 // the search did not reach the requested target polygon
    };

    dtPathCorridor();
    ~dtPathCorridor();
    dtPathCorridor(const dtPathCorridor&) = delete;
    dtPathCorridor& operator=(const dtPathCorridor&) = delete;
    // Takes the other's path buffer (growing storage moves its corridors).
    dtPathCorridor(dtPathCorridor&& other) noexcept;

    bool init(const dtNavMesh* navmesh, int maxPath);
    void freePath();
    void reset(dtPolyRef ref, const float* pos);
    void setToEnd();

    // Corners from the position: those within 0.01 dropped unless off-mesh,
    // the list cut after the first off-mesh corner.
    dtStatus findCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys, int* cornerCount,
                         int maxCorners, const dtNavMeshQuery* navquery) const;
    void optimizePathVisibility(const float* next, float pathOptimizationRange, const dtNavMeshQuery* navquery,
                                const dtQueryFilter* filter);
    void optimizePathVisibilitySimple(const float* next, const dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    // A search of at most 8 iterations from the position towards the target.
    bool optimizePathTopology(dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    bool moveOverOffmeshConnection(dtPolyRef offMeshConRef, float* startPos, float* endPos,
                                   const dtNavMeshQuery* navquery);
    bool containsPolyByRef(dtPolyRef ref) const;

    void movePosition(const float* npos, const dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    void moveTargetPosition(const float* npos, const dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    // 1 <= npath <= the capacity.
    void setCorridor(const float* target, const dtNavMeshQuery* navquery, const dtPolyRef* polys, int npath,
                     bool partial);

    void SetPathValid(bool valid) { setStateFlag(valid, kPathValid); }
    void SetPathPartial(bool partial) { setStateFlag(partial, kPathPartial); }
    void setStateFlag(bool set, unsigned char mask) { m_stateFlags = set ? m_stateFlags | mask : m_stateFlags & ~mask; }
    bool isPathValid() const { return (m_stateFlags & kPathValid) != 0; }
    bool isPathPartial() const { return (m_stateFlags & kPathPartial) != 0; }
    unsigned char getStateFlags() const { return m_stateFlags; }
    // Stale: computed against another state of the mesh, or marked so.
    bool isPathStale() const;
    void SetPathStale(bool stale);
    unsigned int getStamp() const { return m_stamp; }
    // The mesh state a delivered search was made against (0: stale).
    void setStamp(unsigned int stamp) { m_stamp = stamp; }

    const float* getPos() const { return m_pos; }
    const float* getTarget() const { return m_target; }
    dtPolyRef getFirstPoly() const { return m_npath > 0 ? m_path[0] : 0; }
    dtPolyRef getLastPoly() const { return m_npath > 0 ? m_path[m_npath - 1] : 0; }
    const dtPolyRef* getPath() const { return m_path; }
    int getPathCount() const { return m_npath; }
    int getMaxPath() const { return m_maxPath; }

private:
    unsigned int currentStamp() const;

    float m_pos[3];
    float m_target[3];
    const dtNavMesh* m_navmesh;
    dtPolyRef* m_path;
    int m_npath;
    int m_maxPath;
    unsigned char m_stateFlags;
    unsigned int m_stamp;
};
