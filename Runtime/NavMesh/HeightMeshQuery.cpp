/*
 * Finds the ground height at a point from two sources, the detail triangles of a tile's polygon
 * and the terrain height fields, and keeps the one nearest a raised reference height. getHeight
 * lifts the point by the offset given to Init, asks both sources with the lifted point, then
 * weighs their two answers. Within a source, NearestHeight makes the same choice among the
 * candidates. Until Init supplies a list, only the triangles can answer.
 */
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include "External/Recast/Detour/DetourCommon.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/ITerrainManager.h"

#include <cmath>
#include <limits>

namespace
{
// Keeps the candidate height nearest the reference height; a later one only when strictly nearer.
class NearestHeight
{
public:
    explicit NearestHeight(float reference) : m_Reference(reference) {}
    void Offer(float h)
    {
        // The infinite start loses to the first finite height, and a NaN height fails the
        // comparison. With reference 2, offers of 5, 1 and 3 leave 1: 3 is just as near, so it
        // does not replace it.
        if (std::fabs(h - m_Reference) < std::fabs(m_Best - m_Reference))
        {
            m_Best = h;
            m_Found = true;
        }
    }
    bool Take(float* height) const
    {
        if (m_Found)
            *height = m_Best;
        return m_Found;
    }

private:
    float m_Reference;
    float m_Best = std::numeric_limits<float>::infinity();
    bool m_Found = false;
};
} // namespace

void HeightMeshQuery::Init(const std::vector<HeightmapData>* heightmaps, float heightOffset)
{
    m_Heightmaps = heightmaps;
    m_HeightOffset = heightOffset;
}

bool HeightMeshQuery::GetGeometryHeight(const dtMeshTile* tile, const dtPoly* poly, const Vector3f& pos,
                                        float* height) const
{
    // poly must point into this tile's polys, since the index comes from pointer subtraction.
    const int ip = int(poly - tile->polys);
    if (ip < 0 || ip >= tile->header->detailMeshCount)
        return false;
    const dtPolyDetail* detail = &tile->detailMeshes[ip];
    NearestHeight nearest(pos.y);
    for (int j = 0; j < detail->triCount; ++j)
    {
        // Four entries per triangle, of which three pick the corners: triBase 10 and j 2 start at
        // entry 48.
        const unsigned short* tri = &tile->detailTris[(detail->triBase + unsigned(j)) * 4];
        float h;
        if (dtClosestHeightPointTriangle(pos.GetPtr(), dtDetailTriVertex(tile, poly, detail, tri[0]),
                                         dtDetailTriVertex(tile, poly, detail, tri[1]),
                                         dtDetailTriVertex(tile, poly, detail, tri[2]), h))
            nearest.Offer(h);
    }
    return nearest.Take(height);
}

bool HeightMeshQuery::GetTerrainHeight(const Vector3f& pos, float* height) const
{
    ITerrainManager* terrains = GetITerrainManager();
    if (m_Heightmaps == nullptr || terrains == nullptr)
        return false;
    NearestHeight nearest(pos.y);
    for (const HeightmapData& heightmap : *m_Heightmaps)
    {
        // A terrain that is not loaded counts as none: loading here could wait on the main thread.
        const Object* terrainData = InstanceIDToObjectThreadSafeNoLoad(heightmap.terrainData.GetInstanceID());
        float h;
        if (terrainData != nullptr && terrains->GetInterpolatedHeight(terrainData, heightmap.position, pos, h))
            nearest.Offer(h);
    }
    return nearest.Take(height);
}

dtStatus HeightMeshQuery::getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    // Lifting favours the surface above: floors at 0 and 1 with the point at 0.4 and offset 0.2
    // give 1, not 0.
    const Vector3f raised(pos[0], pos[1] + m_HeightOffset, pos[2]);
    float geometry = 0.0f, terrain = 0.0f;
    const bool hasGeometry = GetGeometryHeight(tile, poly, raised, &geometry);
    const bool hasTerrain = GetTerrainHeight(raised, &terrain);
    // On a tie the terrain wins.
    if (hasGeometry && hasTerrain)
        *height = std::fabs(geometry - raised.y) < std::fabs(terrain - raised.y) ? geometry : terrain;
    else if (hasGeometry)
        *height = geometry;
    else if (hasTerrain)
        *height = terrain;
    else
    {
        *height = pos[1];
        return kDtStatusFailure;
    }
    return kDtStatusSuccess;
}
