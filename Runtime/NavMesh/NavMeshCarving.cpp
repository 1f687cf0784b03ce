/*
 * Keeps the carve data of the scene's obstacles and brings the affected navigation tiles up to
 * date when Carve is called. UpdateCarveData refreshes entries whose obstacle asks for it and adds
 * their former bounds to m_DirtyRegions, as RemoveObstacle does for a removed one. UpdateTiles
 * then visits the occupied slots, restores the baked tile wherever a changed entry or dirty region
 * overlaps, and cuts out the obstacles that overlap it now. Since cutting starts from the baked
 * tile, earlier cuts do not pile up. m_RebuiltTiles lists the slots touched by the latest call.
 */
#include "Runtime/NavMesh/NavMeshCarving.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshCarveTile.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
const ProfilerInformation gCarveSite("CrowdManager.CarveNavmesh", kProfilerAI);

MinMaxAABB TileRegion(const dtMeshHeader& header)
{
    // Hulls grow by the agent's radius, so an obstacle just outside a tile can still cut it. With
    // bmax x = 10 and radius 0.5 the region ends at 10.5, and a box starting at 10.3 counts.
    const float r = header.walkableRadius;
    return MinMaxAABB(Vector3f(header.bmin[0] - r, header.bmin[1], header.bmin[2] - r),
                      Vector3f(header.bmax[0] + r, header.bmax[1] + r, header.bmax[2] + r));
}
// The baked entry whose reference names this slot, added back into it with
// the slot's new salt: for a set whose entries are not in slot order.
dtStatus ReloadTileFromSet(dtNavMesh& navmesh, const std::vector<std::uint8_t>& set, int slot)
{
    if (set.size() < size_t(kDtNavMeshSetHeaderSize))
        return kDtStatusFailure | kDtStatusInvalidParam;
    // The tile count sits at byte 8 of the set. Copying the bytes out avoids relying on the
    // alignment of the data.
    std::int32_t tileCount = 0;
    std::memcpy(&tileCount, &set[8], 4);
    size_t offset = kDtNavMeshSetHeaderSize;
    // The offset never passes the end of the set, because the entry header and the tile size are
    // both checked before it advances. The unsigned subtraction therefore cannot wrap.
    for (std::int32_t i = 0; i < tileCount && set.size() - offset >= size_t(kDtNavMeshSetEntryHeaderSize); ++i)
    {
        std::uint32_t ref = 0;
        std::int32_t size = 0;
        std::memcpy(&ref, &set[offset], 4);
        std::memcpy(&size, &set[offset + 4], 4);
        offset += kDtNavMeshSetEntryHeaderSize;
        // The negative test comes first, as the cast would turn such a size into a huge one.
        if (size < 0 || size_t(size) > set.size() - offset)
            return kDtStatusFailure | kDtStatusInvalidParam;
        const std::uint8_t* data = &set[offset];
        offset += size_t(size);
        if (ref == 0 || size == 0 || navmesh.decodePolyIdTile(ref) != unsigned(slot))
            continue;
        // The mesh will own and free the data it is given, so it gets a dtAlloc copy rather than a
        // pointer into the set.
        unsigned char* copy = static_cast<unsigned char*>(dtAlloc(size_t(size)));
        if (copy == nullptr)
            return kDtStatusFailure | kDtStatusOutOfMemory;
        std::memcpy(copy, data, size_t(size));
        const dtStatus status =
            navmesh.addTile(copy, size, kDtTileFreeData, navmesh.getTileRef(navmesh.getTile(slot)), nullptr);
        // A refused tile leaves the copy with this function, so it is freed here.
        if (dtStatusFailed(status))
            dtFree(copy);
        return status;
    }
    return kDtStatusFailure;
}

// Puts the baked tile back into the slot. A failed restore must not leave
// the slot empty: the tile is reloaded from the set by its reference.
bool RestoreTile(dtNavMesh& navmesh, const std::vector<std::uint8_t>& set, int slot)
{
    const dtStatus status = navmesh.restoreTile(set.data(), int(set.size()), slot);
    if (!dtStatusFailed(status))
        return true;
    ErrorString(Format("Restoring NavMesh tile %i failed%s", slot, DescribeNavMeshStatus(status).c_str()).c_str());
    if (navmesh.getTile(slot)->header != nullptr)
        return true; // refused before the old tile was taken out
    const dtStatus reloaded = ReloadTileFromSet(navmesh, set, slot);
    if (dtStatusFailed(reloaded))
        ErrorString(Format("Reloading NavMesh tile %i failed%s", slot, DescribeNavMeshStatus(reloaded).c_str()).c_str());
    return !dtStatusFailed(reloaded);
}
} // namespace

bool CarveBoundsOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Invalid bounds overlap nothing, which keeps an entry that has not yet been updated from
    // affecting any tile.
    if (!a.IsValid() || !b.IsValid())
        return false;
    return IntersectAABBAABB(MinMaxToAABB(a), MinMaxToAABB(b));
}

bool CarveDataSorter::operator()(int a, int b) const
{
    // Orders obstacles by x, then z, then y, and puts the larger first at equal positions: squared
    // sizes 9 and 4 come in that order. RemoveObstacle reshuffles the entries, so sorting by these
    // values keeps the order of cuts from depending on their indices.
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
    // The handle is the entry's index. It stays valid until a removal moves the entry, and
    // RemoveObstacle then rewrites it.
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
    // The obstacle's last bounds are kept so that the next Carve restores the tiles it had cut.
    m_DirtyRegions.push_back(m_CarveData[size_t(handle)].bounds);
    // The last entry fills the gap, keeping the array dense. Removing 1 from five entries moves
    // entry 4 to index 1 and sets that obstacle's handle to 1.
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
    // Without a mesh, neither the obstacles' rebuild requests nor the dirty regions are consumed,
    // so they wait for a later call.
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
        // The old bounds must be saved before they are overwritten. When an obstacle moves from
        // one tile to another, this region restores the tile it left, and its index in the changed
        // list marks the one it entered.
        m_DirtyRegions.push_back(entry.bounds);
        NavMeshCarveData data;
        entry.obstacle->WillRebuildNavmesh(data);
        entry.transform = data.transform;
        entry.size = data.size;
        AABB box;
        // The box spans size either side of the origin, so after the transform the world bounds
        // enclose it however it is turned.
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
        // 0 leaves the tile alone, 1 only restores it, and 2 restores it and cuts it again.
        const int status = CollectCarveDataAndStatus(transforms, sizes, bounds, TileRegion(*tile->header), changed);
        if (status == 0)
            continue;
        ++touched;
        m_RebuiltTiles.push_back(slot);
        // Restoring comes first because the tile in the slot may still carry the cuts of an
        // earlier call.
        if (!RestoreTile(*navmesh, set, slot) || status != 2)
            continue;
        CarveNavMeshTile(navmesh->getTile(slot), navmesh, int(transforms.size()), transforms.data(), sizes.data(),
                         bounds.data());
        // A carved tile the mesh refused leaves the slot empty: bring back the baked one.
        if (navmesh->getTile(slot)->header == nullptr)
            RestoreTile(*navmesh, set, slot);
    }
    // Cleared after the last slot, since one region can overlap several tiles.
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
            // No test for an empty result is needed here: the changed entry overlaps the tile and
            // so is collected itself.
            CollectOverlappingCarveData(transforms, sizes, bounds, tileRegion);
            return 2;
        }
    for (const MinMaxAABB& region : m_DirtyRegions)
        if (CarveBoundsOverlap(region, tileRegion))
        {
            CollectOverlappingCarveData(transforms, sizes, bounds, tileRegion);
            // Removing one of two obstacles in a tile gives 2, as the other must be cut again;
            // removing the last gives 1.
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
    // Unchanged obstacles are gathered too, because restoring the baked tile wipes out their cuts
    // as well.
    for (size_t i = 0; i < m_CarveData.size(); ++i)
        if (CarveBoundsOverlap(m_CarveData[i].bounds, tileRegion))
            overlapping.push_back(int(i));
    std::sort(overlapping.begin(), overlapping.end(), CarveDataSorter{m_CarveData});
    for (int index : overlapping)
    {
        // The three arrays are filled in step, so one index describes the same obstacle in each of
        // them.
        transforms.push_back(m_CarveData[size_t(index)].transform);
        sizes.push_back(m_CarveData[size_t(index)].size);
        bounds.push_back(m_CarveData[size_t(index)].bounds);
    }
}
