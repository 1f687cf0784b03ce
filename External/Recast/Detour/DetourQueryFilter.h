#pragma once
// What a query may walk on and what each step costs: 32 area costs and an
// include mask tested against polygon flags. A plain value record, copied
// freely (the crowd keeps one per agent).
#include "External/Recast/Detour/DetourNavMeshData.h"

class dtNavMesh;

static const int kDtQueryFilterAreaCount = 32;

struct dtQueryFilter
{
    float areaCosts[kDtQueryFilterAreaCount];
    unsigned int includeMask;

    // Every cost 1, every area included.
    dtQueryFilter()
    {
        for (float& cost : areaCosts)
            cost = 1.0f;
        includeMask = 0xffffffffu;
    }
};

// A polygon passes when the include mask shares a bit with its flags.
inline bool dtPassFilter(const dtQueryFilter& filter, const dtPoly& poly)
{
    return (filter.includeMask & poly.flags) != 0;
}

// Areas past the 32 layers share the layers' costs.
inline float dtAreaCost(const dtQueryFilter& filter, unsigned int area)
{
    return filter.areaCosts[area % kDtQueryFilterAreaCount];
}

// Any reference: a polygon by the filter, a dynamic off-mesh link by its area
// bit while a link leaves it. References that name nothing fail.
bool dtPassRef(const dtNavMesh& mesh, dtPolyRef ref, const dtQueryFilter& filter);

// The multiplier of distances travelled inside the polygon or link: an
// off-mesh connection's or dynamic link's cost override when set, else its
// area's cost; the largest float for a reference that names nothing.
float GetCostModifier(const dtNavMesh& mesh, const dtQueryFilter& filter, dtPolyRef ref);
// The same for a polygon already looked up.
float GetPolyCostModifier(const dtMeshTile& tile, const dtPoly& poly, const dtQueryFilter& filter);
