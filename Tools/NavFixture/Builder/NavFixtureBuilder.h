#pragma once
// Our navigation core over the neutral poly meshes: tile data built by the
// tile builder, "MSET" tile sets assembled from them, and the comparison
// report of a loaded mesh.
#include "External/Recast/Detour/DetourNavMesh.h"
#include "Tools/NavFixture/Text/NavMeshReport.h"
#include "Tools/NavFixture/Text/NavPolyMeshText.h"

#include <string>
#include <vector>

struct dtNavMeshCreateParams;

// The builder input of a tile; valid while the tile lives.
void FillNavMeshCreateParams(const NavPolyMeshTile& tile, dtNavMeshCreateParams& params,
                             std::vector<struct dtOffMeshLinkCreateParams>& offMesh);
// A dtAlloc block, or null when the builder refuses the tile.
unsigned char* BuildNavTileData(const NavPolyMeshTile& tile, int* dataSize);

dtNavMeshParams NavMeshParamsOf(const NavPolyMeshSet& set);

// Every tile built and added in order to a mesh of that many slots; the set
// lists the slots with the references the mesh gave them.
bool BuildNavMeshSetBytes(const NavPolyMeshSet& set, std::vector<unsigned char>& bytes, std::string& error);

// Header counts of every loaded slot, link sets, and queryPolygons sets.
NavMeshReport MakeNavMeshReport(const dtNavMesh& mesh, const std::vector<NavReportQuery>& queries);
