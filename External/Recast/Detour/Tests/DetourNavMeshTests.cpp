// The mesh: initialisation limits, adding and removing tiles, references,
// links inside and across tiles and layers, off-mesh links, and the spatial
// queries.
#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

using namespace DetourTest;

namespace
{
// Origin, tile size and layout are fixed at 0 and 8 x 8, so a test varies just the two counts that
// decide how many bits a reference spends on tile and polygon.
dtNavMeshParams Params(int maxTiles, int maxPolys)
{
    dtNavMeshParams params = {{0, 0, 0}, 8.0f, 8.0f, maxTiles, maxPolys};
    return params;
}

// Takes what LinksOf returns and drops the entries marked as inside, keeping the rest in list
// order. Links within a tile vanish this way, and so do off-mesh links whose side is the inside
// mark.
std::vector<dtLink> PortalLinks(const dtNavMesh& mesh, dtPolyRef ref)
{
    std::vector<dtLink> links = LinksOf(mesh, ref);
    links.erase(std::remove_if(links.begin(), links.end(), [](const dtLink& l) { return l.side == kDtSideInside; }),
                links.end());
    return links;
}

// Two one-tile meshes side by side along x; the second tile's geometry moved by (dx, dy, dz).
NavPolyMeshSet ShiftedPair(float dx, float dz, std::function<float(int, int)> height = nullptr)
{
    NavGridLayout layout = TwoTileGridLayout();
    // The two-tile layout has a wall of blocked cells in tile 0. Clearing the predicate makes both
    // tiles full grids, so a missing link can come only from the shift or the heights.
    layout.blocked = nullptr;
    layout.vertexHeight = height;
    NavPolyMeshSet set = MakeNavGridSet(layout);
    // Only the bounds move. Vertices are stored relative to bmin, so the geometry goes with it,
    // while the tile coordinates stay as they were and the mesh still pairs the two as neighbours.
    set.tiles[1].bmin[0] += dx;
    set.tiles[1].bmax[0] += dx;
    set.tiles[1].bmin[2] += dz;
    set.tiles[1].bmax[2] += dz;
    return set;
}
} // namespace

TEST(DetourNavMesh, LookupSizeFollowsTheCapacity)
{
    for (int capacity = 1; capacity <= 16; ++capacity)
    {
        dtNavMesh mesh;
        // maxTiles stays at 16 throughout, which shows that the size follows the second argument
        // of init and not the parameter block.
        const dtNavMeshParams params = Params(16, 64);
        ASSERT_EQ(kDtStatusSuccess, mesh.init(&params, capacity));
        // The steps fit a quarter of the capacity, rounded down and then up to a power of two,
        // with 1 as the floor: 7 gives 1, 11 gives 2, and 12 gives 3, which becomes 4.
        const int expected = capacity < 8 ? 1 : (capacity < 12 ? 2 : 4);
        EXPECT_EQ(expected, mesh.getTileLookupSize()) << capacity << " slots";
    }
}

TEST(DetourNavMesh, ReferenceBitsLeaveAtLeastTenSaltBits)
{
    struct Row
    {
        int maxTiles, maxPolys, capacity;
        dtStatus status;
        unsigned int saltBits;
    };
    // Salt gets what is left of 32 bits once both counts are rounded up to powers of two. 4 tiles
    // and 64 polygons take 2 + 6 bits and leave 24; 3 and 100 take 2 + 7 and leave 23; 2048 and
    // 2048 leave exactly 10, while 4096 tiles would leave 9 and are refused. One tile with one
    // polygon would leave 32, but the result is held at 31.
    const Row rows[] = {
        {1 << 12, 1 << 11, 1, kDtStatusFailure | kDtStatusInvalidParam, 0},
        {1 << 11, 1 << 11, 1, kDtStatusSuccess, 10},
        {4, 64, 4, kDtStatusSuccess, 24},
        {1, 1, 1, kDtStatusSuccess, 31},
        {3, 100, 4, kDtStatusSuccess, 23},
        {2, 64, 3, kDtStatusFailure | kDtStatusInvalidParam, 0}, // three slots do not fit one tile bit
        {0, 64, 1, kDtStatusFailure | kDtStatusInvalidParam, 0},
    };
    for (const Row& row : rows)
    {
        dtNavMesh mesh;
        const dtNavMeshParams params = Params(row.maxTiles, row.maxPolys);
        EXPECT_EQ(row.status, mesh.init(&params, row.capacity)) << row.maxTiles << " x " << row.maxPolys;
        // On a refused init the saltBits column is just filler, so it is compared for successful
        // rows alone.
        if (dtStatusSucceed(row.status))
        {
            EXPECT_EQ(row.saltBits, mesh.getSaltBits()) << row.maxTiles << " x " << row.maxPolys;
        }
    }
}

// A block its writer vouches for (a carved tile) still has its header and
// size checked; a sound one links as any added tile.
TEST(DetourNavMesh, WrittenTilesKeepTheirHeaderCheck)
{
    const NavPolyMeshSet set = MakeNavGridSet(TwoTileGridLayout());
    MeshPtr mesh = EmptyMesh(set, 4);
    // The neighbour goes in first, so that the block written at the end has something to link to
    // as it arrives.
    AddOwned(*mesh, set.tiles[1]);
    TileBlock block = Build(set.tiles[0]);
    dtMeshHeader header;
    // A clean copy of the header is the base of each row, so that a row changes one thing and the
    // damage of the row before does not carry over.
    std::memcpy(&header, block.data, sizeof(header));
    const struct
    {
        const char* what;
        int magic, version, size;
        dtStatus status;
    } rows[] = {
        {"wrong magic", header.magic + 1, header.version, block.size, kDtStatusFailure | kDtStatusWrongMagic},
        {"wrong version", header.magic, header.version + 1, block.size, kDtStatusFailure | kDtStatusWrongVersion},
        {"cut short", header.magic, header.version, block.size - 4, kDtStatusFailure | kDtStatusInvalidParam},
    };
    for (const auto& row : rows)
    {
        dtMeshHeader changed = header;
        changed.magic = row.magic;
        changed.version = row.version;
        std::memcpy(block.data, &changed, sizeof(changed));
        // Flags of 0 leave the block with this test, so one buffer can serve all the rows and the
        // good attempt after them.
        EXPECT_EQ(row.status, mesh->addWrittenTile(block.data, row.size, 0, 0, nullptr)) << row.what;
        EXPECT_EQ(1, mesh->getLoadedTileCount()) << row.what;
    }
    std::memcpy(block.data, &header, sizeof(header));
    dtTileRef ref = 0;
    // With kDtTileFreeData the mesh takes the block over on success, which is why nothing frees it
    // below.
    ASSERT_EQ(kDtStatusSuccess, mesh->addWrittenTile(block.data, block.size, kDtTileFreeData, 0, &ref));
    const dtMeshTile* tile = mesh->getTileByRef(ref);
    ASSERT_NE(nullptr, tile);
    bool acrossTiles = false;
    // The polygon index sits in the lowest bits of a reference, so or-ing i into the tile's base
    // reference names polygon i. One polygon with a link across the border is enough.
    for (int i = 0; i < tile->header->polyCount; ++i)
        acrossTiles = acrossTiles || !PortalLinks(*mesh, mesh->getPolyRefBase(tile) | dtPolyRef(i)).empty();
    EXPECT_TRUE(acrossTiles) << "linked to its neighbour";
}

TEST(DetourNavMesh, AddingAndRemovingTiles)
{
    const NavPolyMeshSet set = MakeNavGridSet(TwoTileGridLayout());
    MeshPtr mesh = EmptyMesh(set, 4);
    const dtTileRef first = AddOwned(*mesh, set.tiles[0]);
    // Six polygon bits and two tile bits lie below the salt, so salt 1, slot 0, polygon 0 reads 1
    // << 8 = 256.
    EXPECT_EQ(256u, first);

    // The same cell and layer again: already occupied.
    TileBlock again = Build(set.tiles[0]);
    // The free flag takes effect only when the add succeeds. After this refusal the block still
    // belongs to the test, which frees it below.
    EXPECT_EQ(kDtStatusFailure | kDtStatusAlreadyOccupied,
              mesh->addTile(again.data, again.size, kDtTileFreeData, 0, nullptr));
    // Another layer of the cell is fine.
    NavPolyMeshTile layer1 = set.tiles[0];
    layer1.layer = 1;
    TileBlock upper = Build(layer1);
    dtTileRef upperRef = 0;
    EXPECT_EQ(kDtStatusSuccess, mesh->addTile(upper.data, upper.size, kDtTileFreeData, 0, &upperRef));
    EXPECT_EQ(1u, mesh->decodePolyIdTile(upperRef));
    const dtMeshTile* tiles[8];
    EXPECT_EQ(2, mesh->getTilesAt(0, 0, tiles, 8));
    EXPECT_EQ(1, mesh->getTilesAt(0, 0, tiles, 1)) << "at most the capacity";

    dtFree(again.data);
    // A requested reference whose slot is loaded: already occupied.
    NavPolyMeshTile layer2 = set.tiles[0];
    layer2.layer = 2;
    TileBlock third = Build(layer2);
    // Passing a reference asks for that exact slot. Layer 2 is not taken, so the refusal comes
    // from the slot and not from the cell.
    EXPECT_EQ(kDtStatusFailure | kDtStatusAlreadyOccupied, mesh->addTile(third.data, third.size, 0, first, nullptr));
    // Index 5 wraps to the two tile bits: slot 1, loaded too.
    EXPECT_EQ(kDtStatusFailure | kDtStatusAlreadyOccupied,
              mesh->addTile(third.data, third.size, 0, mesh->encodePolyId(1, 5, 0), nullptr));
    // A slot past the capacity: out of memory.
    MeshPtr small = EmptyMesh(set, 3);
    EXPECT_EQ(kDtStatusFailure | kDtStatusOutOfMemory,
              small->addTile(third.data, third.size, 0, small->encodePolyId(1, 3, 0), nullptr));
    dtFree(third.data);

    unsigned char* data = nullptr;
    int size = 0;
    // The outputs report a block only if it goes back to the caller. Here they come back null and
    // 0.
    EXPECT_EQ(kDtStatusSuccess, mesh->removeTile(upperRef, &data, &size));
    EXPECT_EQ(nullptr, data) << "the mesh owned the block and freed it";
    EXPECT_EQ(0, size);
    // Removal raised the slot's salt from 1 to 2, so the old reference no longer matches although
    // the slot number is right.
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, mesh->removeTile(upperRef, &data, &size))
        << "the salt has moved on";
    EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, mesh->removeTile(0, &data, &size));

    // A block the caller keeps comes back on removal; the slot is reused first, with salt 2.
    TileBlock kept = Build(layer1);
    dtTileRef keptRef = 0;
    ASSERT_EQ(kDtStatusSuccess, mesh->addTile(kept.data, kept.size, 0, 0, &keptRef));
    EXPECT_EQ(mesh->encodePolyId(2, 1, 0), keptRef);
    // Without the free flag, removal hands back the same pointer and size that were added, and
    // freeing them is again the caller's job.
    EXPECT_EQ(kDtStatusSuccess, mesh->removeTile(keptRef, &data, &size));
    EXPECT_EQ(kept.data, data);
    EXPECT_EQ(kept.size, size);
    dtFree(kept.data);
}

TEST(DetourNavMesh, FullMeshAndSaltWrap)
{
    const NavPolyMeshSet set = MakeNavGridSet(TwoTileGridLayout());
    dtNavMesh mesh;
    // One slot means that each add lands in the same place and raises the same salt. Ten bits is
    // the smallest salt init accepts, which keeps the run to a full wrap short.
    const dtNavMeshParams params = Params(1 << 11, 1 << 11); // ten salt bits
    ASSERT_EQ(kDtStatusSuccess, mesh.init(&params, 1));
    TileBlock block = Build(set.tiles[0]);
    dtTileRef ref = 0;
    // Round 0 gets salt 1 and round 1022 gets 1023. Round 1023 would get 1024, which is 0 in ten
    // bits, so it moves on to 1. The block is added with flags 0 and can be reused in each round.
    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_EQ(kDtStatusSuccess, mesh.addTile(block.data, block.size, 0, 0, &ref));
        ASSERT_NE(0u, mesh.decodePolyIdSalt(ref)) << "salt 0 is skipped";
        ASSERT_EQ(kDtStatusSuccess, mesh.removeTile(ref, nullptr, nullptr));
    }
    EXPECT_EQ(1u, mesh.decodePolyIdSalt(ref)) << "1023 then back to 1";
    // The single slot is filled again so that the next add finds no room.
    ASSERT_EQ(kDtStatusSuccess, mesh.addTile(block.data, block.size, 0, 0, &ref));
    TileBlock second = Build(set.tiles[1]);
    // maxTiles of 2048 does not help: the limit is the capacity of 1 given to init. If the build
    // fails, the plain failure code does not match and the test fails without passing a null block
    // on.
    EXPECT_EQ(kDtStatusFailure | kDtStatusOutOfMemory, second.data != nullptr
                  ? mesh.addTile(second.data, second.size, 0, 0, nullptr)
                  : kDtStatusFailure);
    // The mesh still points into the block, so the tile has to leave before the memory is freed.
    mesh.removeTile(ref, nullptr, nullptr);
    dtFree(block.data);
    dtFree(second.data);
}

TEST(DetourNavMesh, ReferenceLookups)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // Reference 0 stands for no polygon and gives the bare failure, without the invalid-parameter
    // bit that the malformed references below carry.
    EXPECT_EQ(kDtStatusFailure, mesh->getTileAndPolyByRef(0, &tile, &poly));
    // Tile 0 has 57 polygons, so 56 is the last valid index; the first row below tries 57.
    EXPECT_EQ(kDtStatusSuccess, mesh->getTileAndPolyByRef(256 | 56, &tile, &poly));
    EXPECT_EQ(&tile->polys[56], poly);
    struct Row
    {
        const char* what;
        dtPolyRef ref;
    };
    const Row rows[] = {{"polygon past the count", 256 | 57},
                        {"stale salt", mesh->encodePolyId(2, 0, 3)},
                        {"slot past the capacity", mesh->encodePolyId(1, 3, 0)}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(kDtStatusFailure | kDtStatusInvalidParam, mesh->getTileAndPolyByRef(row.ref, &tile, &poly)) << row.what;
        EXPECT_FALSE(mesh->isValidPolyRef(row.ref)) << row.what;
    }
    EXPECT_EQ(nullptr, mesh->getTileByRef(mesh->encodePolyId(2, 0, 0)));
    // 320 is 256 + 64: salt 1, slot 1, polygon 0.
    EXPECT_EQ(mesh->getTile(1), mesh->getTileByRef(320));
    EXPECT_EQ(0u, mesh->getTileRef(nullptr));
    int tx, ty;
    // 1e30 divided by the tile size does not fit an int, and converting it would be undefined. The
    // expected limits are plus and minus 2 to the power 24.
    const float far[] = {-1e30f, 0, 1e30f};
    mesh->calcTileLoc(far, &tx, &ty);
    EXPECT_EQ(-16777216, tx) << "the quotient is clamped before flooring";
    EXPECT_EQ(16777216, ty);
    // A point on a border belongs to the higher tile: 8.0 / 8 is 1. Negative values must round
    // down, as plain truncation would put -0.5 into row 0.
    const float p[] = {8.0f, 0, -0.5f};
    mesh->calcTileLoc(p, &tx, &ty);
    EXPECT_EQ(1, tx);
    EXPECT_EQ(-1, ty);
}

TEST(DetourNavMesh, InternalLinksFollowTheNeighbourCodes)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    // Cell (5, 3) of tile 0 borders the wall at x = 6: three internal links.
    const dtPolyRef ref = PolyAt(*mesh, 5.5f, 0, 3.5f);
    const std::vector<dtLink> links = LinksOf(*mesh, ref);
    // Edge 2 faces the wall on the +x side and has no neighbour, so the edge numbers below go from
    // 1 to 3.
    ASSERT_EQ(3u, links.size());
    EXPECT_EQ(0, links[0].edge) << "edges are linked from the last to the first, each in front";
    EXPECT_EQ(1, links[1].edge);
    EXPECT_EQ(3, links[2].edge);
    EXPECT_EQ(PolyAt(*mesh, 4.5f, 0, 3.5f), links[0].ref);
    for (const dtLink& link : links)
    {
        // The range fields describe a part of a portal edge. An internal link covers its whole
        // edge and leaves both at 0.
        EXPECT_EQ(kDtSideInside, link.side);
        EXPECT_EQ(0, link.bmin);
        EXPECT_EQ(0, link.bmax);
    }
}

TEST(DetourNavMesh, OneLinkPerPortalEdgeAcrossTheWholeEdge)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    for (int z = 0; z < 8; ++z)
    {
        const dtPolyRef left = PolyAt(*mesh, 7.5f, 0, z + 0.5f);
        const dtPolyRef right = PolyAt(*mesh, 8.5f, 0, z + 0.5f);
        // Column 7 of tile 0 and column 0 of tile 1 meet at x = 8. The corners match, so each
        // border polygon has one partner.
        const std::vector<dtLink> out = PortalLinks(*mesh, left);
        ASSERT_EQ(1u, out.size()) << "row " << z;
        EXPECT_EQ(right, out[0].ref);
        EXPECT_EQ(2, out[0].edge) << "the +x edge";
        EXPECT_EQ(0, out[0].side);
        EXPECT_EQ(0, out[0].bmin);
        // The shared part of an edge is stored in a byte, so 0 to 255 is its full length.
        EXPECT_EQ(255, out[0].bmax);
        const std::vector<dtLink> back = PortalLinks(*mesh, right);
        ASSERT_EQ(1u, back.size());
        EXPECT_EQ(left, back[0].ref);
        // Sides count eight directions, so the opposite of side 0 (+x) is 0 + 4 = 4 (-x).
        EXPECT_EQ(4, back[0].side);
    }
    // Removing tile 1 drops the links into it.
    ASSERT_EQ(kDtStatusSuccess, mesh->removeTile(320, nullptr, nullptr));
    EXPECT_TRUE(PortalLinks(*mesh, PolyAt(*mesh, 7.5f, 0, 0.5f)).empty());
}

TEST(DetourNavMesh, PortalEdgesMustShareTheirSlab)
{
    // Heights of a tile's vertices, in cell heights of 0.1.
    auto raise = [](NavPolyMeshTile& tile, std::function<int(int qx, int qz)> y) {
        for (size_t v = 0; v < tile.verts.size(); v += 3)
            tile.verts[v + 1] = std::uint16_t(y(tile.verts[v], tile.verts[v + 2]));
    };
    struct Row
    {
        const char* what;
        float dx, dz;
        std::function<void(NavPolyMeshSet&)> edit;
        size_t links;
    };
    const Row rows[] = {
        {"slab 0.009 apart", 0.009f, 0, nullptr, 1},
        {"slab 0.011 apart", 0.011f, 0, nullptr, 0},
        {"shifted half a cell along the edge", 0, 0.5f, nullptr, 2},
        {"touching only at an end point", 0, 8.0f, nullptr, 0},
        {"1.2 apart in height, more than twice the climb", 0, 0,
         [&](NavPolyMeshSet& set) { raise(set.tiles[1], [](int, int) { return 12; }); }, 0},
        {"0.9 apart in height", 0, 0, [&](NavPolyMeshSet& set) { raise(set.tiles[1], [](int, int) { return 9; }); }, 1},
        {"crossing in height", 0, 0,
         [&](NavPolyMeshSet& set) {
             raise(set.tiles[0], [](int, int) { return 15; });
             raise(set.tiles[1], [](int qx, int qz) { return qx != 0 ? 15 : ((qz / 2) % 2 ? 30 : 0); });
         },
         1},
    };
    for (const Row& row : rows)
    {
        NavPolyMeshSet set = ShiftedPair(row.dx, row.dz);
        if (row.edit)
            row.edit(set);
        MeshPtr mesh = LoadSet(set);
        const dtMeshTile* tile = mesh->getTileAt(0, 0, 0);
        const float pos[] = {7.5f, 1.5f, 4.5f};
        // The sideways extent of 0.1 stays within one cell, while the height extent of 5 reaches
        // the polygon however the row has raised it.
        const float ext[] = {0.1f, 5.0f, 0.1f};
        float nearest[3];
        const dtPolyRef left = mesh->findNearestPolyInTile(tile, pos, ext, nearest);
        ASSERT_NE(0u, left) << row.what;
        const std::vector<dtLink> links = PortalLinks(*mesh, left);
        EXPECT_EQ(row.links, links.size()) << row.what;
        if (row.links == 2)
        {
            // Half-cell overlaps: ranges 0..127 and 127..255 of the edge.
            const int lo = std::min(links[0].bmin, links[1].bmin);
            const int hi = std::max(links[0].bmax, links[1].bmax);
            EXPECT_EQ(0, lo);
            EXPECT_EQ(255, hi);
            EXPECT_EQ(127, std::min(links[0].bmax, links[1].bmax));
        }
        else if (row.links == 1)
        {
            EXPECT_EQ(0, links[0].bmin) << row.what;
            EXPECT_EQ(255, links[0].bmax) << row.what;
        }
    }
}

TEST(DetourNavMesh, LayersOfACellLinkThroughTheirPortals)
{
    NavPolyMeshSet set;
    ASSERT_TRUE(MakeNamedNavLayout("two-floors", set));
    MeshPtr mesh = LoadSet(set);
    const dtMeshTile* upper = mesh->getTileAt(0, 0, 1);
    ASSERT_NE(nullptr, upper);
    EXPECT_EQ(16, upper->header->polyCount);
    // The upper floor continues into tile 1's upper floor, not into its ground.
    const dtMeshTile* upperRight = mesh->getTileAt(1, 0, 1);
    ASSERT_NE(nullptr, upperRight);
    const float pos[] = {7.5f, 3.0f, 3.5f};
    // Half a unit up and down around 3.0 keeps the ground floor out of the search.
    const float ext[] = {0.1f, 0.5f, 0.1f};
    float nearest[3];
    const dtPolyRef ref = mesh->findNearestPolyInTile(upper, pos, ext, nearest);
    ASSERT_NE(0u, ref);
    const std::vector<dtLink> links = PortalLinks(*mesh, ref);
    ASSERT_EQ(1u, links.size());
    // Clearing the polygon bits leaves salt and slot, which can be compared with the tile's base
    // reference. With six polygon bits, for example, 325 becomes 320.
    EXPECT_EQ(mesh->getPolyRefBase(upperRight), links[0].ref & ~((1u << mesh->getPolyBits()) - 1));
}

namespace
{
// Links anywhere in the tile that lead into the slot of another tile.
int LinksIntoSlot(const dtNavMesh& mesh, const dtMeshTile* from, unsigned int slot)
{
    int count = 0;
    for (int i = 0; i < from->header->polyCount; ++i)
        for (unsigned int l = from->polys[i].firstLink; l != kDtNullLink; l = from->links[l].next)
            count += mesh.decodePolyIdTile(from->links[l].ref) == slot ? 1 : 0;
    return count;
}

// Returns a pointer into the set, or null if the set has no such tile. The set must stay alive and
// unchanged while the pointer is in use.
const NavPolyMeshTile* SetTile(const NavPolyMeshSet& set, int x, int y, int layer)
{
    for (const NavPolyMeshTile& tile : set.tiles)
        if (tile.tileX == x && tile.tileY == y && tile.layer == layer)
            return &tile;
    return nullptr;
}
} // namespace

TEST(DetourNavMesh, RemovingALayerDropsTheOffMeshLinksOfItsCellIntoIt)
{
    // A two-way connection from the upper floor of tile 0 down to its ground:
    // both ends lie in the same cell, so its links carry no border side.
    NavPolyMeshSet set;
    ASSERT_TRUE(MakeNamedNavLayout("two-floors", set));
    NavOffMeshRecord con = OffMesh(5.5f, 3.5f, 5.5f, 6.5f, 0.6f, true);
    // Raises the start to the upper floor; the end keeps the height OffMesh gave it and lands on
    // the ground.
    con.start[1] = 3.0f;
    for (NavPolyMeshTile& tile : set.tiles)
        tile.offMesh = {con};
    MeshPtr mesh = LoadSet(set);
    // Both lookups are checked here because the loop below dereferences the result of SetTile
    // directly.
    ASSERT_NE(nullptr, SetTile(set, 0, 0, 0));
    ASSERT_NE(nullptr, SetTile(set, 0, 0, 1));

    struct Row
    {
        const char* what;
        int removedLayer; // the other layer keeps links into it
    };
    const Row rows[] = {{"upper floor holding the connection removed", 1}, {"ground floor it lands on removed", 0}};
    for (const Row& row : rows)
    {
        const int keptLayer = 1 - row.removedLayer;
        // Fetched anew for each row, as the row before has removed a layer and added it back.
        const dtMeshTile* removed = mesh->getTileAt(0, 0, row.removedLayer);
        const dtMeshTile* kept = mesh->getTileAt(0, 0, keptLayer);
        ASSERT_NE(nullptr, removed);
        ASSERT_NE(nullptr, kept);
        const unsigned int slot = mesh->decodePolyIdTile(mesh->getPolyRefBase(removed));
        // The count in the intact mesh is the yardstick. It must be above 0, or the checks for
        // dropped links would pass without proving anything.
        const int linked = LinksIntoSlot(*mesh, kept, slot);
        ASSERT_GT(linked, 0) << row.what;
        // Several rounds make slow errors visible: a link left behind or made twice would push the
        // count away from the starting value.
        for (int round = 0; round < 6; ++round)
        {
            // The reference is looked up in each round because every removal changes the salt of
            // the slot.
            ASSERT_EQ(kDtStatusSuccess, mesh->removeTile(mesh->getTileRefAt(0, 0, row.removedLayer), nullptr, nullptr));
            EXPECT_EQ(0, LinksIntoSlot(*mesh, kept, slot)) << row.what << ", round " << round;

            // Nothing on the kept layer leads into the empty slot any more.
            QueryPtr query = MakeQuery(*mesh);
            dtQueryFilter filter;
            // The search starts at the end of the connection that lies on the kept layer, the
            // polygon whose links would lead into the empty slot.
            const float ground[3] = {5.5f, 0.0f, 6.5f};
            const float upper[3] = {5.5f, 3.0f, 3.5f};
            const float* center = keptLayer == 0 ? ground : upper;
            const float ext[3] = {0.2f, 0.5f, 0.2f};
            float nearest[3];
            const dtPolyRef start = mesh->findNearestPolyInTile(kept, center, ext, nearest);
            ASSERT_NE(0u, start) << row.what;
            dtPolyRef refs[64], parents[64];
            int count = 0;
            // The neighbourhood search follows links from polygon to polygon, so it must succeed
            // while the other layer is missing.
            EXPECT_TRUE(dtStatusSucceed(
                query->findLocalNeighbourhood(start, center, 2.0f, &filter, refs, parents, &count, 64)));

            // Puts the layer back into the slot it left, which also restores the mesh for the next
            // round and the next row.
            AddOwned(*mesh, *SetTile(set, 0, 0, row.removedLayer));
            EXPECT_EQ(linked, LinksIntoSlot(*mesh, kept, slot)) << row.what << ": re-adding links once, round " << round;
        }
    }
}

TEST(DetourNavMesh, BakedOffMeshConnectionsLinkBothEnds)
{
    NavGridLayout layout = TwoTileGridLayout();
    const NavOffMeshRecord inside = OffMesh(1.5f, 1.5f, 4.5f, 6.5f, 0.6f, true, 0, 5);
    const NavOffMeshRecord across = OffMesh(1.5f, 1.5f, 12.25f, 1.5f, 0.6f, false, 0, 6); // into tile 1, one way
    layout.offMesh = {inside, across};
    MeshPtr mesh = LoadLayout(layout);
    const dtMeshTile* tile0 = mesh->getTileAt(0, 0, 0);
    ASSERT_EQ(2, tile0->header->offMeshConCount);
    const dtPolyRef start = PolyAt(*mesh, 1.5f, 0, 1.5f);
    const dtPolyRef insideEnd = PolyAt(*mesh, 4.5f, 0, 6.5f);
    const dtPolyRef acrossEnd = PolyAt(*mesh, 12.25f, 0, 1.5f);
    // A connection is stored as a polygon of its own in the tile where it starts, so it has a
    // reference like any other.
    const dtPolyRef con0 = mesh->getPolyRefBase(tile0) | dtPolyRef(tile0->offMeshCons[0].poly);
    const dtPolyRef con1 = mesh->getPolyRefBase(tile0) | dtPolyRef(tile0->offMeshCons[1].poly);

    // Compares target, edge and side together, since a link to the right polygon with the wrong
    // edge or side would still be wrong.
    auto has = [&](dtPolyRef from, dtPolyRef to, int edge, int side) {
        for (const dtLink& l : LinksOf(*mesh, from))
            if (l.ref == to && l.edge == edge && l.side == side)
                return true;
        return false;
    };
    // For a connection, edge 0 is its start vertex and edge 1 its end vertex. The ground polygon
    // has no edge that belongs to the link, so its own entry carries 0xff.
    EXPECT_TRUE(has(con0, start, 0, 0xff));
    EXPECT_TRUE(has(con0, insideEnd, 1, 0xff));
    EXPECT_TRUE(has(start, con0, 0xff, 0xff));
    EXPECT_TRUE(has(insideEnd, con0, 0xff, 0xff)) << "both ways";
    EXPECT_TRUE(has(con1, start, 0, 0xff));
    EXPECT_TRUE(has(con1, acrossEnd, 1, 0)) << "the end's side from the start tile";
    for (const dtLink& l : LinksOf(*mesh, acrossEnd))
        EXPECT_NE(con1, l.ref) << "one way only";
    // The end vertices snap to the nearest ground point.
    EXPECT_FLOAT_EQ(0.0f, tile0->verts[tile0->polys[tile0->offMeshCons[1].poly].verts[1] * 3 + 1]);

    // Tile 1 removed and added again: the end link is made again from the neighbour's side.
    ASSERT_EQ(kDtStatusSuccess, mesh->removeTile(320, nullptr, nullptr));
    EXPECT_FALSE(has(con1, acrossEnd, 1, 0));
    NavPolyMeshSet set = MakeNavGridSet(layout);
    // The tile comes back with a new salt, so acrossEnd is stale from here on and the polygon must
    // be looked up again.
    AddOwned(*mesh, set.tiles[1]);
    EXPECT_TRUE(has(con1, PolyAt(*mesh, 12.25f, 0, 1.5f), 1, 0));
}

TEST(DetourNavMesh, QueryPolygonsIsInclusiveAndBatched)
{
    // Both ways of finding polygons, with the tree and by testing them one after another, must
    // give the same result.
    for (const bool bvTree : {true, false})
    {
        NavGridLayout layout = TwoTileGridLayout();
        layout.buildBvTree = bvTree;
        MeshPtr mesh = LoadLayout(layout);
        CollectPolys touching;
        const float center[] = {2.0f, 0.0f, 2.0f};
        const float ext[] = {1.0f, 0.5f, 1.0f}; // x and z 1..3: edges shared with the ring of cells around
        mesh->queryPolygons(center, ext, &touching);
        std::sort(touching.found.begin(), touching.found.end());
        // Cell 0 ends at 1 and cell 3 begins at 3, so both just touch the box: 4 x 4 cells. A
        // strict comparison would leave only cells 1 and 2, which is 4 in total.
        EXPECT_EQ(16u, touching.found.size()) << "cells 0..3 in x and z touch the box; bv " << bvTree;

        CollectPolys all;
        const float big[] = {100.0f, 10.0f, 100.0f};
        mesh->queryPolygons(center, big, &all);
        // Tile 0 lacks the seven wall cells, hence 57 and not 64.
        EXPECT_EQ(size_t(57 + 64), all.found.size());
        EXPECT_EQ(32, all.batches.front()) << "batches of 32";

        CollectPolys outside;
        // Far beyond what a tile coordinate can hold, so the query also has to cope with clamped
        // coordinates.
        const float far[] = {1e20f, 0, -1e20f};
        mesh->queryPolygons(far, ext, &outside);
        EXPECT_TRUE(outside.found.empty());
    }
}

TEST(DetourNavMesh, TreeWalkEndsWithTheTree)
{
    // Polygon 0 is cell (1, 0); a box at the tile's minimum corner overlaps nothing.
    NavGridLayout layout;
    layout.blocked = [](int gx, int gz) { return gx == 0 && gz == 0; };
    MeshPtr mesh = LoadLayout(layout);
    CollectPolys found;
    // The box covers -0.1 to 0.3 and lies over the blocked cell. A node of zeros has its bounds at
    // this corner and index 0, so a walk that read one node too many would report polygon 0.
    const float corner[] = {0.1f, 0.0f, 0.1f};
    const float ext[] = {0.2f, 0.1f, 0.2f};
    mesh->queryPolygons(corner, ext, &found);
    EXPECT_TRUE(found.found.empty()) << "the zero node past the tree names no polygon";
}

TEST(DetourNavMesh, NearestPolygonAndClosestPoint)
{
    MeshPtr mesh = LoadLayout(TwoTileGridLayout());
    const dtMeshTile* tile = mesh->getTileAt(0, 0, 0);
    const float pos[] = {2.5f, 0.3f, 2.5f};
    // The box from 2 to 3 also touches the cells around, so the right answer depends on distance
    // and not on the box alone.
    const float ext[] = {0.5f, 1.0f, 0.5f};
    float nearest[3];
    const dtPolyRef ref = mesh->findNearestPolyInTile(tile, pos, ext, nearest);
    EXPECT_EQ(PolyAt(*mesh, 2.5f, 0, 2.5f), ref);
    EXPECT_FLOAT_EQ(2.5f, nearest[0]);
    EXPECT_FLOAT_EQ(0.0f, nearest[1]);
    EXPECT_FLOAT_EQ(2.5f, nearest[2]);

    // On a shared corner four cells are at distance 0: the first of them found stays.
    const float corner[] = {2.0f, 0.0f, 2.0f};
    CollectPolys order;
    // Repeats the search by hand in the order the query delivers. A later polygon replaces the
    // best one only if it is strictly nearer, so the first at distance 0 must win.
    mesh->queryPolygonsInTile(tile, corner, ext, &order);
    dtPolyRef firstAtZero = 0;
    for (dtPolyRef candidate : order.found)
    {
        const dtMeshTile* t = nullptr;
        const dtPoly* p = nullptr;
        mesh->getTileAndPolyByRef(candidate, &t, &p);
        float c[3];
        mesh->closestPointOnPolyInTile(t, p, corner, c);
        if (firstAtZero == 0 && dtVdistSqr(c, corner) == 0.0f)
            firstAtZero = candidate;
    }
    ASSERT_NE(0u, firstAtZero);
    EXPECT_EQ(firstAtZero, mesh->findNearestPolyInTile(tile, corner, ext, nearest));

    const float above[] = {2.5f, 50.0f, 2.5f};
    const float tiny[] = {0.2f, 0.2f, 0.2f};
    // Filled with 9 so that the zeros below prove the miss has written to the output.
    nearest[0] = nearest[1] = nearest[2] = 9.0f;
    EXPECT_EQ(0u, mesh->findNearestPolyInTile(tile, above, tiny, nearest)) << "far above the tile";
    EXPECT_EQ(0.0f, nearest[0]);
    EXPECT_EQ(0.0f, nearest[2]);

    // With the fan flag the polygon's own fan is used; beside it the closest point is on its edge.
    const dtPoly* poly = nullptr;
    ASSERT_EQ(kDtStatusSuccess, mesh->getTileAndPolyByRef(ref, &tile, &poly));
    const float beside[] = {2.5f, 1.0f, 4.0f};
    float closest[3];
    mesh->closestPointOnPolyInTile(tile, poly, beside, closest);
    // The cell spans z 2 to 3, so z = 4 is pulled back to the edge at 3, and the height comes from
    // that edge.
    EXPECT_FLOAT_EQ(3.0f, closest[2]);
    EXPECT_FLOAT_EQ(0.0f, closest[1]);
}
