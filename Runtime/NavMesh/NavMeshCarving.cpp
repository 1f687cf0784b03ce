#include "Runtime/NavMesh/NavMeshCarving.h"

#include "External/Recast/Detour/DetourNavMesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshCarveTile.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Profiler/Profiler.h"

#include <algorithm>

namespace
{
const ProfilerInformation gCarveSite("CrowdManager.CarveNavmesh", kProfilerAI);

MinMaxAABB TileRegion(const dtMeshHeader& header)
{
    const float r = header.walkableRadius;
    return MinMaxAABB(Vector3f(header.bmin[0] - r, header.bmin[1], header.bmin[2] - r),
                      Vector3f(header.bmax[0] + r, header.bmax[1] + r, header.bmax[2] + r));
}
} // namespace

bool CarveBoundsOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    if (!a.IsValid() || !b.IsValid())
        return false;
    return IntersectAABBAABB(MinMaxToAABB(a), MinMaxToAABB(b));
}

bool CarveDataSorter::operator()(int a, int b) const
{
    const NavMeshCarving::CarveData& ea = entries[size_t(a)];
    const NavMeshCarving::CarveData& eb = entries[size_t(b)];
    const Vector3f pa = ea.transform.GetPosition();
    const Vector3f pb = eb.transform.GetPosition();
    if (pa.x != pb.x)
        return pa.x < pb.x;
    if (pa.z != pb.z)
        return pa.z < pb.z;
    if (pa.y != pb.y)
        return pa.y < pb.y;
    return SqrMagnitude(ea.size) > SqrMagnitude(eb.size);
}

void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    CarveData entry;
    for (int i = 0; i < 16; ++i)
        entry.transform[i] = 0.0f;
    entry.size = Vector3f(0, 0, 0);
    // Empty until the first cut, so the first update restores nothing for it.
    entry.bounds = MinMaxAABB();
    entry.obstacle = &obstacle;
    handle = int(m_CarveData.size());
    m_CarveData.push_back(entry);
}

void NavMeshCarving::RemoveObstacle(int& handle)
{
    if (handle < 0 || handle >= int(m_CarveData.size()))
    {
        handle = -1;
        return;
    }
    m_DirtyRegions.push_back(m_CarveData[size_t(handle)].bounds);
    if (handle != int(m_CarveData.size()) - 1)
    {
        m_CarveData[size_t(handle)] = m_CarveData.back();
        m_CarveData[size_t(handle)].obstacle->GetCarveHandle() = handle;
    }
    m_CarveData.pop_back();
    handle = -1;
}

bool NavMeshCarving::Carve()
{
    profiler_begin(&gCarveSite, nullptr);
    m_RebuiltTiles.clear();
    bool changed = false;
    NavMesh* asset = GetSceneNavMeshAsset();
    if (asset != nullptr && asset->GetNavMesh() != nullptr)
    {
        std::vector<int> entries;
        UpdateCarveData(entries);
        if (!entries.empty() || !m_DirtyRegions.empty())
            changed = UpdateTiles(asset, entries);
    }
    profiler_end();
    return changed;
}

void NavMeshCarving::UpdateCarveData(std::vector<int>& changed)
{
    for (size_t i = 0; i < m_CarveData.size(); ++i)
    {
        CarveData& entry = m_CarveData[i];
        if (!entry.obstacle->NeedsRebuild())
            continue;
        m_DirtyRegions.push_back(entry.bounds);
        NavMeshCarveData data;
        entry.obstacle->WillRebuildNavmesh(data);
        entry.transform = data.transform;
        entry.size = data.size;
        AABB box;
        TransformAABBSlow(AABB(Vector3f(0, 0, 0), entry.size), entry.transform, box);
        entry.bounds = MinMaxAABB(box.GetCenter() - box.GetExtent(), box.GetCenter() + box.GetExtent());
        changed.push_back(int(i));
    }
}

bool NavMeshCarving::UpdateTiles(NavMesh* asset, const std::vector<int>& changed)
{
    dtNavMesh* navmesh = asset->GetNavMesh();
    const std::vector<std::uint8_t>& set = asset->GetMeshData();
    std::vector<Matrix4x4f> transforms;
    std::vector<Vector3f> sizes;
    std::vector<MinMaxAABB> bounds;
    int touched = 0;
    for (int slot = 0; slot < navmesh->getMaxTiles(); ++slot)
    {
        const dtMeshTile* tile = navmesh->getTile(slot);
        if (tile->header == nullptr)
            continue;
        const int status = CollectCarveDataAndStatus(transforms, sizes, bounds, TileRegion(*tile->header), changed);
        if (status == 0)
            continue;
        ++touched;
        m_RebuiltTiles.push_back(slot);
        navmesh->restoreTile(set.data(), int(set.size()), slot);
        if (status == 2)
            CarveNavMeshTile(navmesh->getTile(slot), navmesh, int(transforms.size()), transforms.data(), sizes.data(),
                             bounds.data());
    }
    m_DirtyRegions.clear();
    return touched > 0;
}

int NavMeshCarving::CollectCarveDataAndStatus(std::vector<Matrix4x4f>& transforms, std::vector<Vector3f>& sizes,
                                              std::vector<MinMaxAABB>& bounds, const MinMaxAABB& tileRegion,
                                              const std::vector<int>& changed) const
{
    for (int index : changed)
        if (CarveBoundsOverlap(m_CarveData[size_t(index)].bounds, tileRegion))
        {
            CollectOverlappingCarveData(transforms, sizes, bounds, tileRegion);
            return 2;
        }
    for (const MinMaxAABB& region : m_DirtyRegions)
        if (CarveBoundsOverlap(region, tileRegion))
        {
            CollectOverlappingCarveData(transforms, sizes, bounds, tileRegion);
            return transforms.empty() ? 1 : 2;
        }
    return 0;
}

void NavMeshCarving::CollectOverlappingCarveData(std::vector<Matrix4x4f>& transforms, std::vector<Vector3f>& sizes,
                                                 std::vector<MinMaxAABB>& bounds, const MinMaxAABB& tileRegion) const
{
    transforms.clear();
    sizes.clear();
    bounds.clear();
    std::vector<int> overlapping;
    for (size_t i = 0; i < m_CarveData.size(); ++i)
        if (CarveBoundsOverlap(m_CarveData[i].bounds, tileRegion))
            overlapping.push_back(int(i));
    std::sort(overlapping.begin(), overlapping.end(), CarveDataSorter{m_CarveData});
    for (int index : overlapping)
    {
        transforms.push_back(m_CarveData[size_t(index)].transform);
        sizes.push_back(m_CarveData[size_t(index)].size);
        bounds.push_back(m_CarveData[size_t(index)].bounds);
    }
}
