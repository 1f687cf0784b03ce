/*
 * Decides whether a reference may be entered and how strongly distances inside it count. Ordinary
 * polygons go by their flags and area, while dynamic off-mesh links, which have no polygon, go by
 * their own record.
 */
#include "External/Recast/Detour/DetourQueryFilter.h"

#include "External/Recast/Detour/DetourNavMesh.h"

#include <cfloat>

bool dtPassRef(const dtNavMesh& mesh, dtPolyRef ref, const dtQueryFilter& filter)
{
    // The area picks the mask bit, wrapped to 32: area 33 tests bit 1.
    if (const dtDynamicOffMeshLinkData* link = mesh.GetDynamicOffMeshLinkData(ref))
        return (filter.includeMask & (1u << (link->area & 31))) != 0 && link->firstLink != -1;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh.getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    return dtPassFilter(filter, *poly);
}

float GetPolyCostModifier(const dtMeshTile& tile, const dtPoly& poly, const dtQueryFilter& filter)
{
    if (poly.getType() == kDtPolyTypeOffMeshConnection)
    {
        // Off-mesh polygons are numbered from offMeshBase: with a base of 10, polygon 12 uses
        // connection 2.
        const int index = int(&poly - tile.polys) - tile.header->offMeshBase;
        if (index >= 0 && index < tile.header->offMeshConCount)
        {
            const float cost = tile.offMeshCons[index].costOverride;
            // Exactly -1 means no override is set, so the area's cost applies.
            if (cost != -1.0f)
                return cost;
        }
    }
    return dtAreaCost(filter, poly.getArea());
}

float GetCostModifier(const dtNavMesh& mesh, const dtQueryFilter& filter, dtPolyRef ref)
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusSucceed(mesh.getTileAndPolyByRef(ref, &tile, &poly)))
        return GetPolyCostModifier(*tile, *poly, filter);
    if (const dtDynamicOffMeshLinkData* link = mesh.GetDynamicOffMeshLinkData(ref))
        return link->costOverride != -1.0f ? link->costOverride : dtAreaCost(filter, link->area);
    return FLT_MAX;
}
