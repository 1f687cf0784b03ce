#pragma once
// Exact ground heights for the navigation queries: the height mesh of the
// tiles (their detail triangles) and the terrains under the mesh, whichever
// lies nearer the raised query point. Runs on crowd jobs while the main
// thread waits: it only reads tile data, the heightmap list and terrain
// heights, and never loads objects.
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "Runtime/NavMesh/HeightmapData.h"

#include <vector>

class HeightMeshQuery : public dtHeightQuery
{
public:
    HeightMeshQuery() = default;
    ~HeightMeshQuery() override = default;

    // The list is not owned and must not change while this query exists.
    void Init(const std::vector<HeightmapData>* heightmaps, float heightOffset);

    // Failure, and the position's own height, when neither source has one.
    dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const override;
    bool GetGeometryHeight(const dtMeshTile* tile, const dtPoly* poly, const Vector3f& pos, float* height) const;
    bool GetTerrainHeight(const Vector3f& pos, float* height) const;

    float GetHeightOffset() const { return m_HeightOffset; }

private:
    const std::vector<HeightmapData>* m_Heightmaps = nullptr;
    float m_HeightOffset = 0.0f;
};
