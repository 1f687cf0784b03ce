#pragma once
// The neutral text form of navigation poly meshes: what the tile builder takes
// (vertices in cells, polygons with neighbour entries, flags, areas, optional
// detail meshes, off-mesh records) for every tile of one mesh, with the mesh
// parameters. Written and read by our tooling and by the comparison peer;
// it names nothing of either navigation core.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct NavOffMeshRecord
{
    float start[3] = {0, 0, 0};
    float end[3] = {0, 0, 0};
    float radius = 0;
    std::uint32_t userId = 0;
    std::uint16_t linkType = 0;
    std::uint8_t area = 0;
    std::uint8_t direction = 0; // bit 0: both ways
};

struct NavPolyMeshTile
{
    int tileX = 0, tileY = 0, layer = 0;
    std::uint32_t userId = 0;
    int nvp = 6;
    float cellSize = 0.5f, cellHeight = 0.2f;
    float bmin[3] = {0, 0, 0};
    float bmax[3] = {0, 0, 0};
    float walkableHeight = 2.0f, walkableRadius = 0.5f, walkableClimb = 0.5f;
    float flagsValue = 0; // integer part: the tile flags word
    bool buildBvTree = true;
    std::vector<std::uint16_t> verts; // x, y, z in cells
    std::vector<std::uint16_t> polys; // 2 * nvp per polygon
    std::vector<std::uint32_t> flags;
    std::vector<std::uint8_t> areas;
    std::vector<std::uint32_t> detailMeshes; // 4 per polygon, or empty
    std::vector<float> detailVerts;
    std::vector<std::uint16_t> detailTris; // 4 per triangle
    std::vector<NavOffMeshRecord> offMesh;

    int VertCount() const { return int(verts.size() / 3); }
    int PolyCount() const { return nvp > 0 ? int(polys.size() / (2 * size_t(nvp))) : 0; }
};

struct NavPolyMeshSet
{
    float origin[3] = {0, 0, 0};
    float tileWidth = 0, tileHeight = 0;
    int maxTiles = 1, maxPolys = 4096;
    std::vector<NavPolyMeshTile> tiles;
};

void WriteNavPolyMeshSet(const NavPolyMeshSet& set, std::ostream& out);
std::string NavPolyMeshSetToText(const NavPolyMeshSet& set);
// False with a message naming the first thing that did not parse.
bool ReadNavPolyMeshSet(std::istream& in, NavPolyMeshSet& set, std::string& error);
bool ReadNavPolyMeshSetFile(const std::string& path, NavPolyMeshSet& set, std::string& error);
bool WriteNavPolyMeshSetFile(const std::string& path, const NavPolyMeshSet& set);
