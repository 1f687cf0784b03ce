#pragma once
// The baked navigation mesh asset of a scene: its tile set and the terrains
// under it, and the run-time mesh, query and height mesh built from them. On
// top of the query it answers the path, corner, raycast, sampling, edge and
// triangulation requests of agents and scripts. Main thread.
#include "External/Recast/Detour/DetourQueryFilter.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/NavMesh/HeightmapData.h"
#include "Runtime/NavMesh/NavMeshTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class HeightMeshQuery;

class NavMesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(NavMesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kQueryNodes = 2048, kPathSearchIterations = 65535 };
    typedef std::vector<HeightmapData> Heightmaps;

    struct Triangulation
    {
        std::vector<int> areas;   // one per triangle
        std::vector<int> indices; // three per triangle
        std::vector<Vector3f> vertices;
    };

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Builds the run-time objects from the stored fields; always cleans up first.
    void Create();
    void SetData(const std::uint8_t* data, size_t size);
    void Cleanup();

    // Polygons into the path; 0 (the path untouched) without a mesh, for
    // non-finite ends or ends off the mesh.
    int CalculatePolygonPath(NavMeshPath* path, const Vector3f& source, const Vector3f& target,
                             const dtQueryFilter& filter);
    // The path's corners; 0 unless the corners were found whole.
    int CalculatePathCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path) const;
    // True when something blocks the way from source to target.
    bool Raycast(NavMeshHit* hit, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter) const;
    bool SamplePosition(NavMeshHit* hit, const Vector3f& position, const dtQueryFilter& filter,
                        float maxDistance) const;
    bool DistanceToEdge(NavMeshHit* hit, const Vector3f& position, const dtQueryFilter& filter) const;
    bool MapPosition(std::uint32_t* nearestRef, Vector3f* nearestPos, const Vector3f& position,
                     const Vector3f& extents, const dtQueryFilter& filter) const;
    // Into an empty triangulation.
    void Triangulate(Triangulation& triangulation) const;

    const std::vector<std::uint8_t>& GetMeshData() const { return m_MeshData; }
    const Heightmaps& GetHeightmaps() const { return m_Heightmaps; }
    // The run-time height mesh points into the list: call Create after changing it.
    void SetHeightmaps(const Heightmaps& heightmaps);
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }
    dtNavMesh* GetNavMesh() const { return m_NavMesh; }
    dtNavMeshQuery* GetNavMeshQuery() const { return m_NavMeshQuery; }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }

private:
    Vector3f m_QueryExtents;
    std::vector<std::uint8_t> m_MeshData;
    Heightmaps m_Heightmaps;
    dtNavMesh* m_NavMesh = nullptr;
    dtNavMeshQuery* m_NavMeshQuery = nullptr;
    HeightMeshQuery* m_HeightMeshQuery = nullptr;
};

// Converts a tile set read in the other byte order; logs when it cannot.
void SwapNavMeshDataAfterReading(std::vector<std::uint8_t>& data);
// " (status: wrong version, invalid parameter)" for a status word with
// details, empty without; appended to navigation error messages.
std::string DescribeNavMeshStatus(unsigned int status);

template<class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MeshData, "m_MeshData");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        if (transfer.ConvertEndianess())
            SwapNavMeshDataAfterReading(m_MeshData);
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}

// The navigation manager's CleanupMeshDependencies: drops everything built on
// a mesh before the asset frees it. Installed by the manager; until then
// nothing depends on a mesh.
typedef void CleanupMeshDependenciesFunction(const dtNavMesh* mesh);
void SetCleanupMeshDependenciesHook(CleanupMeshDependenciesFunction* hook);
