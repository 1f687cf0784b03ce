#pragma once
// Cuts the boxes of carving obstacles out of the navigation tiles they touch.
// Each frame: entries whose obstacle moved past its threshold take their new
// transform and bounds; every tile touched by a changed entry, or by a region
// an obstacle left, is restored from the baked tile set and carved again with
// every obstacle on it. Owned by the navigation manager. Main thread.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <vector>

class NavMesh;
class NavMeshObstacle;

class NavMeshCarving
{
public:
    struct CarveData
    {
        Matrix4x4f transform; // local axes scaled by the transform's scale, column 3 the position
        Vector3f size;        // half extents along those axes
        MinMaxAABB bounds;    // world box around the transformed box
        NavMeshObstacle* obstacle;
    };

    NavMeshCarving() = default;
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    void RemoveObstacle(int& handle);
    // True when at least one tile was restored or rebuilt.
    bool Carve();

    void UpdateCarveData(std::vector<int>& changed);
    bool UpdateTiles(NavMesh* asset, const std::vector<int>& changed);
    // 0 leave the tile, 1 restore it, 2 restore and carve it with the collected entries.
    int CollectCarveDataAndStatus(std::vector<Matrix4x4f>& transforms, std::vector<Vector3f>& sizes,
                                  std::vector<MinMaxAABB>& bounds, const MinMaxAABB& tileRegion,
                                  const std::vector<int>& changed) const;
    void CollectOverlappingCarveData(std::vector<Matrix4x4f>& transforms, std::vector<Vector3f>& sizes,
                                     std::vector<MinMaxAABB>& bounds, const MinMaxAABB& tileRegion) const;

    const std::vector<CarveData>& GetCarveData() const { return m_CarveData; }
    const std::vector<MinMaxAABB>& GetDirtyRegions() const { return m_DirtyRegions; }
    // The tile slots the last Carve restored or rebuilt.
    const std::vector<int>& GetRebuiltTiles() const { return m_RebuiltTiles; }

private:
    std::vector<CarveData> m_CarveData;
    std::vector<MinMaxAABB> m_DirtyRegions;
    std::vector<int> m_RebuiltTiles;
};

// The order in which a tile's obstacles are cut: by position x, then z, then
// y, then the larger box first; so the result does not depend on entry order.
struct CarveDataSorter
{
    const std::vector<NavMeshCarving::CarveData>& entries;
    bool operator()(int a, int b) const;
};

// Strict overlap: boxes that only touch do not overlap. Empty boxes overlap nothing.
bool CarveBoundsOverlap(const MinMaxAABB& a, const MinMaxAABB& b);
