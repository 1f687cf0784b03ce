/*
 * Builds tiled polygon meshes from a grid description, one quad per open cell. MakeNavGridSet
 * first scans the vertex heights of all floors for a common vertical range, then calls MakeTile
 * for each grid position and floor and keeps the tiles with at least one open cell. Layout
 * callbacks get global cell or vertex coordinates, while stored vertices are quantised offsets
 * from the tile's lower corner. The named layouts sit in one table that serves both the lookup and
 * the list of names.
 */
#include "Tools/NavFixture/Text/NavGridLayout.h"

#include <cmath>
#include <map>

namespace
{
const std::uint16_t kNull = 0xffff;
// Neighbour entries of the builder input.
const std::uint16_t kPortal = 0x8000;
// Has the portal bit too, but 0xf in the low bits where a portal carries its direction 0 to 3.
const std::uint16_t kBorder = 0x800f;

// The smallest power of two not below v, and 1 for an empty set: nine tiles give 16.
int NextPow2(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

struct FloorCells
{
    const NavGridLayout& layout;
    const NavGridFloor& floor;
    // Takes global cell coordinates. The callbacks are tested first because calling an empty
    // std::function throws. blocked applies to all floors alike, present only to its own.
    bool Open(int gx, int gz) const
    {
        const int cellsX = layout.tilesX * layout.cellsPerTile;
        const int cellsZ = layout.tilesZ * layout.cellsPerTile;
        if (gx < 0 || gz < 0 || gx >= cellsX || gz >= cellsZ)
            return false;
        if (floor.present && !floor.present(gx, gz))
            return false;
        return !(layout.blocked && layout.blocked(gx, gz));
    }
};

// Fills tile with one floor's cells at one grid position; false when none is open. minHeight must
// not lie above any vertex, since heights are stored as unsigned offsets from it.
bool MakeTile(const NavGridLayout& layout, const NavGridFloor& floor, int tx, int tz, float minHeight,
              float maxHeight, NavPolyMeshTile& tile)
{
    const FloorCells cells{layout, floor};
    const int n = layout.cellsPerTile;
    const float tileSize = n * layout.cellMetres;
    // cellMetres must be a whole multiple of cellSize, or the quantised vertices no longer match
    // the tile bounds. 1.0 over 0.5 gives 2; rounding absorbs float error in the quotient.
    const int cellsPerGrid = int(std::lround(layout.cellMetres / layout.cellSize)); // quantised cells per grid cell

    tile.tileX = tx;
    tile.tileY = tz;
    tile.layer = floor.layer;
    tile.nvp = 6;
    tile.cellSize = layout.cellSize;
    tile.cellHeight = layout.cellHeight;
    tile.bmin[0] = layout.origin[0] + tx * tileSize;
    // The vertex heights below are stored relative to this same minHeight, so the two must change
    // together.
    tile.bmin[1] = layout.origin[1] + minHeight;
    tile.bmin[2] = layout.origin[2] + tz * tileSize;
    tile.bmax[0] = tile.bmin[0] + tileSize;
    tile.bmax[1] = layout.origin[1] + maxHeight + layout.walkableHeight;
    tile.bmax[2] = tile.bmin[2] + tileSize;
    tile.walkableHeight = layout.walkableHeight;
    tile.walkableRadius = layout.walkableRadius;
    tile.walkableClimb = layout.walkableClimb;
    tile.buildBvTree = layout.buildBvTree;
    tile.offMesh = layout.offMesh;

    std::map<std::pair<int, int>, std::uint16_t> vertexIndex; // local (vx, vz) -> index
    // Returns the index of a tile-local corner and adds it at first use, so cells that share a
    // corner share a vertex. With 2 quantised cells per grid cell, corner (3, 5) is stored as x 6,
    // z 10.
    auto vertex = [&](int lx, int lz) {
        const auto key = std::make_pair(lz, lx);
        auto found = vertexIndex.find(key);
        if (found != vertexIndex.end())
            return found->second;
        const int gx = tx * n + lx, gz = tz * n + lz;
        const float h = floor.baseHeight + (layout.vertexHeight ? layout.vertexHeight(gx, gz) : 0.0f);
        const std::uint16_t index = std::uint16_t(tile.verts.size() / 3);
        tile.verts.push_back(std::uint16_t(lx * cellsPerGrid));
        tile.verts.push_back(std::uint16_t(std::lround((h - minHeight) / layout.cellHeight)));
        tile.verts.push_back(std::uint16_t(lz * cellsPerGrid));
        vertexIndex[key] = index;
        return index;
    };

    // All open cells are numbered before any polygon is written, because the +x and +z neighbours
    // of a cell come later in row order. Numbering from 0 needs the size read before the new key
    // is inserted, an order C++17 guarantees.
    std::map<std::pair<int, int>, int> polyIndex;
    for (int lz = 0; lz < n; ++lz)
        for (int lx = 0; lx < n; ++lx)
            if (cells.Open(tx * n + lx, tz * n + lz))
                polyIndex[{lx, lz}] = int(polyIndex.size());
    if (polyIndex.empty())
        return false;
    // Vertices in the order of first use, polygons row by row.
    for (int lz = 0; lz < n; ++lz)
        for (int lx = 0; lx < n; ++lx)
        {
            auto found = polyIndex.find({lx, lz});
            if (found == polyIndex.end())
                continue;
            // Winding (x0,z0), (x0,z1), (x1,z1), (x1,z0): edges -x, +z, +x, -z.
            const std::uint16_t v[4] = {vertex(lx, lz), vertex(lx, lz + 1), vertex(lx + 1, lz + 1), vertex(lx + 1, lz)};
            const int dx[4] = {-1, 0, 1, 0};
            const int dz[4] = {0, 1, 0, -1};
            const std::uint16_t portalDir[4] = {0, 1, 2, 3};
            std::uint16_t neis[4];
            for (int e = 0; e < 4; ++e)
            {
                const int nx = lx + dx[e], nz = lz + dz[e];
                if (nx >= 0 && nz >= 0 && nx < n && nz < n)
                {
                    auto nei = polyIndex.find({nx, nz});
                    neis[e] = nei != polyIndex.end() ? std::uint16_t(nei->second) : kBorder;
                    continue;
                }
                // A tile border edge becomes a portal wherever the grid goes on; the cell across
                // is not looked at. With two tiles along x, the last column of tile 0 gets 0x8002
                // on its +x edges.
                const int ntx = tx + dx[e], ntz = tz + dz[e];
                const bool neighbourTile = ntx >= 0 && ntz >= 0 && ntx < layout.tilesX && ntz < layout.tilesZ;
                neis[e] = neighbourTile ? std::uint16_t(kPortal | portalDir[e]) : kBorder;
            }
            // The six slots match nvp: a quad fills four and pads the rest, giving twelve values
            // per polygon.
            for (int j = 0; j < 6; ++j)
                tile.polys.push_back(j < 4 ? v[j] : kNull);
            for (int j = 0; j < 6; ++j)
                tile.polys.push_back(j < 4 ? neis[j] : std::uint16_t(0));
            tile.flags.push_back(layout.polyFlags);
            tile.areas.push_back(layout.area ? layout.area(tx * n + lx, tz * n + lz) : 0);
        }
    return true;
}
} // namespace

NavPolyMeshSet MakeNavGridSet(const NavGridLayout& layout)
{
    NavPolyMeshSet set;
    const float tileSize = layout.cellsPerTile * layout.cellMetres;
    set.origin[0] = layout.origin[0];
    set.origin[1] = layout.origin[1];
    set.origin[2] = layout.origin[2];
    set.tileWidth = tileSize;
    set.tileHeight = tileSize;
    set.maxPolys = layout.maxPolys;

    std::vector<NavGridFloor> floors = layout.floors;
    if (floors.empty())
        floors.push_back(NavGridFloor());
    // Starting from 0 keeps height 0 in the range even when all vertices lie above it. The loops
    // include the far edge, as there is one more vertex than cells in a row.
    float minHeight = 0.0f, maxHeight = 0.0f;
    for (const NavGridFloor& floor : floors)
        for (int vz = 0; vz <= layout.tilesZ * layout.cellsPerTile; ++vz)
            for (int vx = 0; vx <= layout.tilesX * layout.cellsPerTile; ++vx)
            {
                const float h = floor.baseHeight + (layout.vertexHeight ? layout.vertexHeight(vx, vz) : 0.0f);
                minHeight = std::fmin(minHeight, h);
                maxHeight = std::fmax(maxHeight, h);
            }
    for (int tz = 0; tz < layout.tilesZ; ++tz)
        for (int tx = 0; tx < layout.tilesX; ++tx)
            for (const NavGridFloor& floor : floors)
            {
                NavPolyMeshTile tile;
                if (MakeTile(layout, floor, tx, tz, minHeight, maxHeight, tile))
                    set.tiles.push_back(std::move(tile));
            }
    set.maxTiles = layout.maxTiles > 0 ? layout.maxTiles : NextPow2(int(set.tiles.size()));
    return set;
}

NavOffMeshRecord MakeNavOffMeshRecord(float sx, float sz, float ex, float ez, float radius, bool bidirectional,
                                      std::uint8_t area, std::uint32_t userId)
{
    // Both y values and linkType stay at the record's defaults.
    NavOffMeshRecord con;
    con.start[0] = sx;
    con.start[2] = sz;
    con.end[0] = ex;
    con.end[2] = ez;
    con.radius = radius;
    con.direction = bidirectional ? 1 : 0;
    con.area = area;
    con.userId = userId;
    return con;
}

NavGridLayout TwoTileGridLayout()
{
    NavGridLayout layout;
    layout.tilesX = 2;
    layout.maxTiles = 4;
    layout.maxPolys = 64;
    // Cell (6, 7) stays open as the one way past the wall. This leaves 57 polygons in the first
    // tile and 64 in the second, just as many as maxPolys.
    layout.blocked = [](int gx, int gz) { return gx == 6 && gz < 7; };
    return layout;
}

namespace
{
struct NamedLayout
{
    const char* name;
    std::function<NavGridLayout()> make;
};

const std::vector<NamedLayout>& Layouts()
{
    static const std::vector<NamedLayout> layouts = {
        {"two-tile-grid", TwoTileGridLayout},
        {"ramp-3x3", [] {
             NavGridLayout layout;
             layout.tilesX = layout.tilesZ = 3;
             // Rises by one default cellHeight per vertex, from 0 to 2.4 over the 24 cells.
             layout.vertexHeight = [](int vx, int) { return 0.1f * float(vx); };
             return layout;
         }},
        {"two-floors", [] {
             NavGridLayout layout;
             layout.tilesX = 2;
             layout.floors.resize(2);
             layout.floors[1].layer = 1;
             layout.floors[1].baseHeight = 3.0f;
             // These 32 cells straddle the tile border at x = 8, 16 on each side, so both tiles
             // get a second layer and the set has four tiles.
             layout.floors[1].present = [](int gx, int gz) { return gx >= 4 && gx < 12 && gz >= 2 && gz < 6; };
             return layout;
         }},
    };
    return layouts;
}
} // namespace

bool MakeNamedNavLayout(const std::string& name, NavPolyMeshSet& set)
{
    for (const NamedLayout& layout : Layouts())
        if (name == layout.name)
        {
            set = MakeNavGridSet(layout.make());
            return true;
        }
    return false;
}

std::vector<std::string> NamedNavLayouts()
{
    std::vector<std::string> names;
    for (const NamedLayout& layout : Layouts())
        names.push_back(layout.name);
    return names;
}
