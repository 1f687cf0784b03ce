#pragma once
// The query object through which everything asks questions of a navigation
// mesh: point primitives (closest points, heights, portals), nearest-polygon
// and box searches, the sliced A* search for polygon corridors, and the local
// queries (straight paths, surface moves, raycasts, neighbourhoods, walls and
// the nearest edge). One thread at a time; the mesh is only read.
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourQueryFilter.h"

class dtNodePool;
class dtNodeQueue;
struct dtNode;

// Corner flags of a straight path.
enum dtStraightPathFlags
{
    kDtStraightPathStart = 1,
    kDtStraightPathEnd = 2,
    kDtStraightPathOffMeshConnection = 4 // the polygon entered after the corner is an off-mesh link
};

// Ground heights on polygons in place of the detail meshes (the asset's height mesh).
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() {}
    virtual dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const = 0;
};

class dtNavMeshQuery
{
public:
    dtNavMeshQuery();
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    // maxNodes 0: no A* pool (point and local queries only); else at least 4
    // and at most kDtMaxNodePoolSize. The mesh is not owned: it must outlive
    // the query (or the next initPools). Calling again replaces the pools.
    dtStatus initPools(const dtNavMesh* nav, int maxNodes);

    const dtNavMesh* getAttachedNavMesh() const { return m_nav; }
    // Not owned: must live until replaced or the query is freed; null uses
    // the detail meshes.
    void setHeightQuery(const dtHeightQuery* heightQuery) { m_heightQuery = heightQuery; }
    const dtHeightQuery* getHeightQuery() const { return m_heightQuery; }
    const dtNodePool* getNodePool() const { return m_nodePool; }

    bool passRef(dtPolyRef ref, const dtQueryFilter* filter) const { return dtPassRef(*m_nav, ref, *filter); }

    // ---- Point primitives --------------------------------------------------------
    dtStatus closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos,
                                      float* closest) const;
    // No height correction.
    dtStatus closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const;

    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus getPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    dtStatus getDetailMeshPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus getDetailMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    // Over the polygon's own fan of triangles.
    dtStatus getNavMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;

    // The portal from one polygon or dynamic link to the next; types are the
    // polygon types (1 for a dynamic link).
    dtStatus getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, unsigned char& fromType,
                             unsigned char& toType) const;
    // A null polygon stands for a dynamic off-mesh link of that tile.
    dtStatus getPortalPoints(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, dtPolyRef to,
                             const dtPoly* toPoly, const dtMeshTile* toTile, float* left, float* right) const;

    // ---- Searches ------------------------------------------------------------------
    // Outputs are written whatever the result: reference 0 when nothing was found.
    dtStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                             dtPolyRef* nearestRef, float* nearestPt) const;
    // Polygons past maxCount are dropped silently.
    dtStatus queryPolygons(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* polys,
                           int* polyCount, int maxCount) const;

    // The filter must outlive the search; only its address is kept.
    dtStatus initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                const dtQueryFilter* filter);
    dtStatus updateSlicedFindPath(int maxIter, int* doneIters);
    dtStatus finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath);
    // The path to the furthest polygon of an existing path that the search reached.
    dtStatus finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path,
                                           int* pathCount, int maxPath);

    // ---- Local queries ---------------------------------------------------------------
    // Corners from start to end through the corridor; maxCorners >= 2 for a
    // corridor of more than one polygon.
    dtStatus findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                              float* corners, unsigned char* cornerFlags, dtPolyRef* cornerRefs, int* cornerCount,
                              int maxCorners) const;
    dtStatus moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                              const dtQueryFilter* filter, float* resultPos, dtPolyRef* visited, int* visitedCount,
                              int maxVisited) const;
    // Accumulates filter costs along the ray; t 1 when it reaches the end.
    dtStatus simpleRaycast(dtPolyRef startRef, const float* startPos, const float* endPos,
                           const dtQueryFilter* filter, float* t, float* hitNormal, unsigned int* hitFlags,
                           float* pathCost, float* hitHeight) const;
    // Reports the crossed polygons; t is the largest float when the ray ends on the mesh.
    dtStatus raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                     float* t, float* hitPos, float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath) const;
    dtStatus findLocalNeighbourhood(dtPolyRef startRef, const float* center, float radius,
                                    const dtQueryFilter* filter, dtPolyRef* resultRefs, dtPolyRef* resultParents,
                                    int* resultCount, int maxResults) const;
    // Six floats per segment; with references, portals are listed too.
    dtStatus getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segments,
                                 dtPolyRef* segmentRefs, int* segmentCount, int maxSegments) const;
    // The nearest wall or excluded polygon by distance to the crossing edge;
    // outputs untouched when none is within the node pool.
    dtStatus findEdge(dtPolyRef startRef, const float* pos, const dtQueryFilter* filter, unsigned int* hitFlags,
                      float* hitNormal, float* hitPos);

    bool isInClosedList(dtPolyRef ref) const;
    // 0xffff for a reference that names nothing.
    unsigned int getPolygonFlags(dtPolyRef ref) const;
    // Edge i runs from vertex i to vertex i + 1.
    bool getPortalPoints(dtPolyRef ref, int edgeIndex, float* first, float* second) const;

private:
    // The expanded node: its reference, polygon (null for a dynamic link), tile and cost multiplier.
    struct Expanded
    {
        dtPolyRef ref;
        const dtPoly* poly;
        const dtMeshTile* tile;
        float costModifier;
        dtNode* node;
    };
    void updateNeighbourLink(const dtLink* link, dtPolyRef parentRef, const Expanded& best);
    dtStatus writePathFrom(dtNode* last, dtPolyRef* path, int* pathCount, int maxPath);
    // The path to the node (one polygon when start = end), and the search cleared.
    dtStatus finishPath(dtNode* last, dtPolyRef* path, int* pathCount, int maxPath);
    void clearQuery();

    struct SearchState
    {
        dtStatus status;
        dtNode* lastBestNode;
        float lastBestNodeCost; // its heuristic
        dtPolyRef startRef, endRef;
        float startPos[3], endPos[3];
        const dtQueryFilter* filter;
    };

    const dtNavMesh* m_nav;
    const dtHeightQuery* m_heightQuery;
    SearchState m_query;
    dtNodePool* m_tinyNodePool;
    dtNodePool* m_nodePool;
    dtNodeQueue* m_openList;
};

// Null when memory runs out (or maxNodes is out of range).
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes);
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
