// The tile builder: counts and layout of the blocks, refused input, detail
// meshes, off-mesh connections and the BV tree.
#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNavMeshBuilder.h"
#include "External/Recast/Detour/DetourStatus.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

#include <cstring>

using namespace DetourTest;

namespace
{
// Builds tile blocks from small generated grids and reads the raw bytes back to check what the
// builder stored, then checks the plane geometry helpers and the status bits. A typical builder
// test alters a NavPolyMeshTile, calls Build, lets dtComputeTileLayout turn the header's counts
// into offsets, and reads typed arrays through HeaderOf and BlockAt. Those two return views into
// the block, so they must not be used after the test passes its data to dtFree.
const dtMeshHeader& HeaderOf(const TileBlock& block)
{
    return *reinterpret_cast<const dtMeshHeader*>(block.data);
}

// The offset counts bytes from the start of the block, not elements of T, so it is added before
// the cast.
template<class T>
const T* BlockAt(const TileBlock& block, std::int64_t offset)
{
    return reinterpret_cast<const T*>(block.data + offset);
}

// One tile of w x h open cells.
NavPolyMeshTile SmallTile(int cells = 2)
{
    NavGridLayout layout;
    // Cells along one side of a square tile: 2 gives four polygons and nine vertices.
    layout.cellsPerTile = cells;
    return MakeNavGridSet(layout).tiles[0];
}
} // namespace

TEST(DetourBuilder, TwoTileGridCountsAndSize)
{
    const NavPolyMeshSet set = MakeNavGridSet(TwoTileGridLayout());
    ASSERT_EQ(2u, set.tiles.size());
    TileBlock tile0 = Build(set.tiles[0]);
    TileBlock tile1 = Build(set.tiles[1]);
    const dtMeshHeader& h0 = HeaderOf(tile0);
    EXPECT_EQ(kDtNavMeshMagic, h0.magic);
    EXPECT_EQ(13, h0.version);
    // The counts depend on each other: 57 quads make 114 detail triangles at two each and 114 tree
    // nodes at two each. Their 228 edges plus two links for each of eight portal edges make 244
    // links. The second tile has 64 quads, so 256 + 16 = 272.
    EXPECT_EQ(57, h0.polyCount);
    EXPECT_EQ(81, h0.vertCount);
    EXPECT_EQ(244, h0.maxLinkCount);
    EXPECT_EQ(57, h0.detailMeshCount);
    EXPECT_EQ(0, h0.detailVertCount);
    EXPECT_EQ(114, h0.detailTriCount);
    EXPECT_EQ(114, h0.bvNodeCount);
    EXPECT_EQ(57, h0.offMeshBase);
    EXPECT_FLOAT_EQ(2.0f, h0.bvQuantFactor);
    // Pins the whole block's size, so a change to the size or padding of any stored struct shows
    // up here.
    EXPECT_EQ(9476, tile0.size);
    EXPECT_EQ(64, HeaderOf(tile1).polyCount);
    EXPECT_EQ(272, HeaderOf(tile1).maxLinkCount);
    EXPECT_EQ(1, HeaderOf(tile1).x);
    dtFree(tile0.data);
    dtFree(tile1.data);
}

TEST(DetourBuilder, VerticesAndPolygonsAreTranslatedFromCells)
{
    NavPolyMeshTile tile = SmallTile(2);
    // Moving bmin alone must move the stored vertices, since the input holds them as cell counts
    // from that corner. The y of vertex 0 becomes -1 + 5 * 0.1 = -0.5.
    tile.bmin[0] = 10.0f;
    tile.bmin[1] = -1.0f;
    tile.verts[1] = 5; // y of vertex 0, in cell heights
    // An input polygon takes twelve entries, six vertex indices and then six neighbours, so 6 + 1
    // is the neighbour across edge 1 of polygon 0.
    tile.polys[6 + 1] = 0x8000 | 1; // edge 1 of polygon 0: portal towards +z
    tile.polys[6 + 3] = 0x8000 | 3; // edge 3: towards -z
    // The highest and lowest bits are both set to show that flags keep their full 32 bits.
    tile.flags[0] = 0x80000001u;
    // 0x47 is 64 + 7. Only the 7 may come back as the area, and the type must still read as
    // ground.
    tile.areas[0] = 0x47;
    tile.flagsValue = 1.75f;
    TileBlock block = Build(tile);
    dtTileLayout layout;
    ASSERT_TRUE(dtComputeTileLayout(HeaderOf(block), layout));
    const float* v = BlockAt<float>(block, layout.verts);
    EXPECT_FLOAT_EQ(10.0f, v[0]);
    EXPECT_FLOAT_EQ(-1.0f + 5 * 0.1f, v[1]);
    const dtPoly* polys = BlockAt<dtPoly>(block, layout.polys);
    EXPECT_EQ(4, polys[0].vertCount);
    EXPECT_EQ(0x80000001u, polys[0].flags);
    EXPECT_EQ(7, polys[0].getArea());
    EXPECT_EQ(kDtPolyTypeGround, polys[0].getType());
    EXPECT_EQ(0, polys[0].neis[0]) << "a plain border";
    // Input direction 1, towards +z, becomes side 2 and direction 3, towards -z, becomes side 6;
    // the high bit marks a portal. An inner neighbour is stored as its index plus one, so that 0
    // can mean a border.
    EXPECT_EQ(0x8002, polys[0].neis[1]);
    EXPECT_EQ(2, polys[0].neis[2]) << "polygon 1 of the tile, plus one";
    EXPECT_EQ(0x8006, polys[0].neis[3]);
    EXPECT_EQ(1, HeaderOf(block).flags) << "the integer part of the flags value";
    dtFree(block.data);
}

TEST(DetourBuilder, FanTrianglesWithoutDetailMeshes)
{
    NavPolyMeshTile tile = SmallTile(1);
    // One hexagon-shaped entry: six vertices of a single polygon.
    tile.verts = {0, 0, 0, 0, 0, 2, 1, 0, 3, 2, 0, 2, 2, 0, 0, 1, 0, 0};
    tile.polys = {0, 1, 2, 3, 4, 5, 0x800f, 0x800f, 0x800f, 0x800f, 0x800f, 0x800f};
    TileBlock block = Build(tile);
    dtTileLayout layout;
    dtComputeTileLayout(HeaderOf(block), layout);
    // A polygon without a detail mesh is cut into a fan from its vertex 0: six vertices give 6 - 2
    // = 4 triangles.
    EXPECT_EQ(4, HeaderOf(block).detailTriCount);
    const unsigned short* tris = BlockAt<unsigned short>(block, layout.detailTris);
    // The fourth entry holds two bits per triangle edge, set to 1 where that edge lies on the
    // polygon's border. The middle edge of a fan triangle is on the border, which gives 4. The
    // first triangle adds its first edge, 0-1, as 1, and the last adds its closing edge, 5-0, as
    // 16.
    const unsigned short expected[4][4] = {{0, 1, 2, 4 | 1}, {0, 2, 3, 4}, {0, 3, 4, 4}, {0, 4, 5, 4 | 16}};
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(expected[t][k], tris[t * 4 + k]) << "triangle " << t << " entry " << k;
    dtFree(block.data);
}

TEST(DetourBuilder, DetailMeshesKeepTheirExtraVerticesAndTriangles)
{
    NavPolyMeshTile tile = SmallTile(2);
    const int polys = tile.PolyCount();
    // Polygon i: its four vertices plus i extra ones, two triangles each.
    tile.detailVerts.clear();
    tile.detailMeshes.clear();
    tile.detailTris.clear();
    unsigned int vertBase = 0;
    for (int i = 0; i < polys; ++i)
    {
        // The four values are first vertex, vertex count, first triangle and triangle count.
        tile.detailMeshes.insert(tile.detailMeshes.end(), {vertBase, unsigned(4 + i), unsigned(i * 2), 2u});
        // x holds the polygon and y the vertex number, so a value read back tells which input
        // vertex it was.
        for (int k = 0; k < 4 + i; ++k)
            tile.detailVerts.insert(tile.detailVerts.end(), {float(i), float(k), 0.0f});
        vertBase += unsigned(4 + i);
        tile.detailTris.insert(tile.detailTris.end(), {0, 1, 2, 0, 0, 2, 3, 0});
    }
    TileBlock block = Build(tile);
    const dtMeshHeader& h = HeaderOf(block);
    // The first four vertices of each detail mesh repeat the polygon's own and are not stored
    // again, so only the i extra ones count.
    EXPECT_EQ(0 + 1 + 2 + 3, h.detailVertCount);
    EXPECT_EQ(2 * polys, h.detailTriCount);
    dtTileLayout layout;
    dtComputeTileLayout(h, layout);
    const dtPolyDetail* meshes = BlockAt<dtPolyDetail>(block, layout.detailMeshes);
    const float* dverts = BlockAt<float>(block, layout.detailVerts);
    // Polygons 0 and 1 bring 0 + 1 extra vertices, so polygon 2 starts at 1, and its triangles
    // start at 2 * 2 = 4.
    EXPECT_EQ(1u, meshes[2].vertBase) << "running total of the extra vertices";
    EXPECT_EQ(2, meshes[2].vertCount);
    EXPECT_EQ(4u, meshes[2].triBase);
    // Polygon 3's extra vertices are its input vertices 4, 5 and 6.
    EXPECT_FLOAT_EQ(3.0f, dverts[meshes[3].vertBase * 3 + 0]);
    EXPECT_FLOAT_EQ(4.0f, dverts[meshes[3].vertBase * 3 + 1]);
    EXPECT_FLOAT_EQ(6.0f, dverts[(meshes[3].vertBase + 2) * 3 + 1]);
    dtFree(block.data);
}

TEST(DetourBuilder, RefusedInput)
{
    struct Row
    {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*change)(NavPolyMeshTile&, dtNavMeshCreateParams&);
        bool accepted;
    };
    // The first row changes nothing and must be accepted, which shows that the other rows are
    // refused for their own change and not for the shared input.
    const Row rows[] = {
        {"nvp 6", [](NavPolyMeshTile&, dtNavMeshCreateParams&) {}, true},
        {"nvp 7", [](NavPolyMeshTile&, dtNavMeshCreateParams& p) { p.nvp = 7; }, false},
        {"no vertices", [](NavPolyMeshTile&, dtNavMeshCreateParams& p) { p.vertCount = 0; }, false},
        {"no vertex array", [](NavPolyMeshTile&, dtNavMeshCreateParams& p) { p.verts = nullptr; }, false},
        {"no polygon array", [](NavPolyMeshTile&, dtNavMeshCreateParams& p) { p.polys = nullptr; }, false},
        {"no polygons", [](NavPolyMeshTile&, dtNavMeshCreateParams& p) { p.polyCount = 0; }, false},
        {"vertex index past the vertices", [](NavPolyMeshTile&, dtNavMeshCreateParams& p) { p.vertCount = 3; }, false},
    };
    for (const Row& row : rows)
    {
        NavPolyMeshTile tile = SmallTile(1);
        dtNavMeshCreateParams params;
        std::vector<dtOffMeshLinkCreateParams> offMesh;
        FillNavMeshCreateParams(tile, params, offMesh);
        row.change(tile, params);
        // Any recognisable non-null pointer would do. It is only compared after a refusal, and is
        // replaced by the new block before dtFree sees it.
        unsigned char* data = reinterpret_cast<unsigned char*>(&tile);
        int size = -7;
        EXPECT_EQ(row.accepted, dtCreateNavMeshTileData(&params, &data, &size)) << row.what;
        if (row.accepted)
            dtFree(data);
        else
        {
            EXPECT_EQ(reinterpret_cast<unsigned char*>(&tile), data) << row.what << ": outputs untouched";
            EXPECT_EQ(-7, size) << row.what;
        }
    }
}

TEST(DetourBuilder, VertexCountLimit)
{
    // Polygons store vertex indices in 16 bits, and the builder stops one short of 65535. The
    // added vertices belong to no polygon and only raise the count.
    for (const int count : {65534, 65535})
    {
        NavPolyMeshTile tile = SmallTile(1);
        tile.verts.resize(size_t(count) * 3, 0);
        TileBlock block;
        dtNavMeshCreateParams params;
        std::vector<dtOffMeshLinkCreateParams> offMesh;
        FillNavMeshCreateParams(tile, params, offMesh);
        const bool built = dtCreateNavMeshTileData(&params, &block.data, &block.size);
        EXPECT_EQ(count == 65534, built) << count << " vertices";
        dtFree(block.data);
    }
}

TEST(DetourBuilder, BVTreeUsesOneNodeFewerThanItsCount)
{
    NavPolyMeshTile tile = SmallTile(3);
    TileBlock block = Build(tile);
    const dtMeshHeader& h = HeaderOf(block);
    // Nine polygons reserve 2 * 9 = 18 nodes, but a binary tree with nine leaves needs only 17.
    // The spare one at index 17 must be all zero.
    EXPECT_EQ(18, h.bvNodeCount);
    dtTileLayout layout;
    dtComputeTileLayout(h, layout);
    const dtBVNode* nodes = BlockAt<dtBVNode>(block, layout.bvTree);
    // A negative i marks an inner node and gives the number of nodes to skip to pass its subtree;
    // zero or more is a leaf's polygon index.
    EXPECT_EQ(-17, nodes[0].i) << "the root's subtree holds 2P - 1 nodes";
    const dtBVNode& last = nodes[17];
    EXPECT_EQ(0, last.i);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(0, last.bmin[k]);
        EXPECT_EQ(0, last.bmax[k]);
    }
    // Every polygon appears in exactly one leaf; leaves hold quantised vertex bounds.
    std::vector<int> seen(9, 0);
    // Stops before the spare node, whose i of 0 would count as a second leaf for polygon 0.
    for (int n = 0; n < 17; ++n)
        if (nodes[n].i >= 0)
        {
            seen[size_t(nodes[n].i)]++;
            EXPECT_EQ(nodes[n].bmin[0] + 2, nodes[n].bmax[0]) << "one-metre cells are two quantised cells";
        }
    EXPECT_EQ(std::vector<int>(9, 1), seen);

    tile.buildBvTree = false;
    TileBlock flat = Build(tile);
    EXPECT_EQ(0, HeaderOf(flat).bvNodeCount);
    // Leaving out the tree removes exactly 18 nodes of 16 bytes, 288 in all, and changes no other
    // block's size.
    EXPECT_EQ(block.size - 18 * 16, flat.size);
    dtFree(block.data);
    dtFree(flat.data);
}

TEST(DetourBuilder, BVHeightsRoundTheWorldDifferenceBeforeDividing)
{
    NavPolyMeshTile tile = SmallTile(1);
    tile.cellHeight = 0.25f;
    tile.bmin[1] = 0.5f;
    // The heights are 0.5 + 3 * 0.25 and 0.5 + 9 * 0.25, chosen so that the order of rounding and
    // dividing changes both results.
    for (int v = 0; v < tile.VertCount(); ++v)
        tile.verts[size_t(v) * 3 + 1] = std::uint16_t(v == 0 ? 3 : 9); // heights 1.25 and 2.75
    TileBlock block = Build(tile);
    dtTileLayout layout;
    dtComputeTileLayout(HeaderOf(block), layout);
    const dtBVNode& leaf = *BlockAt<dtBVNode>(block, layout.bvTree);
    EXPECT_EQ(0, leaf.i);
    // Dividing first would give floor(1.5) = 1 for the lower bound and ceil(4.5) = 5 for the upper
    // one, instead of 0 and 6.
    EXPECT_EQ(0, leaf.bmin[1]) << "floor(1.25 - 0.5) / 0.5";
    EXPECT_EQ(6, leaf.bmax[1]) << "ceil(2.75 - 0.5) / 0.5";
    dtFree(block.data);
}

TEST(DetourBuilder, OffMeshConnectionsAreStoredInTheTileOfTheirStart)
{
    NavPolyMeshTile tile = SmallTile(2); // bounds 0..2 in x and z
    NavOffMeshRecord inside;
    inside.start[0] = 0.5f;
    inside.start[2] = 0.5f;
    // A tile owns its lower border but not its upper one, so x = 2 already belongs to the +x
    // neighbour while x = 0 below is inside.
    inside.end[0] = 2.0f; // on bmax.x: outside, +x
    inside.end[2] = 0.5f;
    inside.radius = 0.25f;
    inside.userId = 77;
    inside.linkType = 9;
    inside.area = 34;
    inside.direction = 1;
    NavOffMeshRecord fromNeighbour;
    fromNeighbour.start[0] = -0.5f; // in the -x neighbour
    fromNeighbour.start[2] = 1.0f;
    fromNeighbour.end[0] = 0.0f; // on bmin.x: inside
    fromNeighbour.end[2] = 1.0f;
    tile.offMesh = {inside, fromNeighbour};
    TileBlock block = Build(tile);
    const dtMeshHeader& h = HeaderOf(block);
    // The second record starts in the neighbour, so it is not stored here; it only reserves links
    // for its end inside this tile.
    EXPECT_EQ(1, h.offMeshConCount);
    // The stored connection adds one polygon after the four ground ones and two vertices, its
    // start and its end, after the nine shared ones.
    EXPECT_EQ(4 + 1, h.polyCount);
    EXPECT_EQ(9 + 2, h.vertCount);
    // 16 edges, no portals, and two links for each of the two ends inside.
    EXPECT_EQ(16 + 2 * 2, h.maxLinkCount);
    // Detail meshes and tree nodes cover ground polygons only, so the connection adds to neither
    // count.
    EXPECT_EQ(4, h.detailMeshCount);
    EXPECT_EQ(2 * 4, h.bvNodeCount);

    dtTileLayout layout;
    dtComputeTileLayout(h, layout);
    const dtPoly& poly = BlockAt<dtPoly>(block, layout.polys)[4];
    EXPECT_EQ(kDtPolyTypeOffMeshConnection, poly.getType());
    EXPECT_EQ(2, poly.vertCount);
    EXPECT_EQ(9, poly.verts[0]);
    EXPECT_EQ(10, poly.verts[1]);
    EXPECT_EQ(0, poly.verts[4]);
    EXPECT_EQ(9, poly.verts[5]) << "the link type";
    // Area 34 gives 34 mod 32 = 2, hence bit 2, while the area itself is stored unreduced.
    EXPECT_EQ(1u << 2, poly.flags) << "1 << (area mod 32)";
    EXPECT_EQ(34, poly.getArea());
    const dtOffMeshConnection& con = *BlockAt<dtOffMeshConnection>(block, layout.offMeshCons);
    EXPECT_EQ(4, con.poly);
    EXPECT_EQ(0, con.side) << "the end on bmax.x lies +x";
    EXPECT_EQ(1, con.flags);
    EXPECT_EQ(77u, con.userId);
    EXPECT_FLOAT_EQ(0.25f, con.rad);
    EXPECT_EQ(-1.0f, con.costOverride) << "built connections start without an override";
    const float* v = BlockAt<float>(block, layout.verts);
    // Vertex 10 is the connection's end, kept where the record put it although it lies on the
    // outer border.
    EXPECT_FLOAT_EQ(2.0f, v[10 * 3 + 0]);
    dtFree(block.data);
}

TEST(DetourCommon, PointInPolygonTakesTheMeshWinding)
{
    // (x0,z0), (x0,z1), (x1,z1), (x1,z0): the winding the tooling writes.
    const float quad[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    const float inside[] = {0.5f, 0, 0.5f};
    const float onEdge[] = {0.0f, 0, 0.5f};
    const float outside[] = {1.5f, 0, 0.5f};
    EXPECT_TRUE(dtPointInPolygon(inside, quad, 4));
    // A point exactly on an edge counts as inside.
    EXPECT_TRUE(dtPointInPolygon(onEdge, quad, 4));
    EXPECT_FALSE(dtPointInPolygon(outside, quad, 4));
    const float reversed[] = {1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0};
    // The same square listed the other way round rejects its own centre, so callers must keep the
    // winding.
    EXPECT_FALSE(dtPointInPolygon(inside, reversed, 4));
}

TEST(DetourCommon, ClassifyPointAgainstTileBounds)
{
    const float bmin[] = {0, 0, 0};
    const float bmax[] = {8, 1, 8};
    struct Row
    {
        float x, z;
        unsigned char side;
    };
    // Sides count in eighths of a turn from +x towards +z: even for the four borders, odd for the
    // corners, and 0xff for inside. The lower bound is inside and the upper one outside, so (0, 4)
    // gives 0xff while (8, 4) gives 0.
    const Row rows[] = {{4, 4, 0xff}, {0, 4, 0xff}, {8, 4, 0}, {8, 8, 1}, {4, 8, 2}, {-1, 8, 3},
                        {-0.001f, 4, 4}, {-1, -1, 5}, {4, -1, 6}, {9, -1, 7}};
    for (const Row& row : rows)
    {
        const float p[] = {row.x, 0, row.z};
        EXPECT_EQ(row.side, classifyPoint(p, bmin, bmax)) << row.x << ", " << row.z;
    }
}

TEST(DetourCommon, PlaneGeometry)
{
    const float a[] = {0, 0, 0}, b[] = {0, 0, 2}, c[] = {2, 2, 0};
    float h = 0;
    // The triangle lies on the plane y = x, so the height at x = 0.5 is 0.5; the point's own y of
    // 9 plays no part.
    const float p[] = {0.5f, 9, 0.5f};
    ASSERT_TRUE(dtClosestHeightPointTriangle(p, a, b, c, h));
    EXPECT_FLOAT_EQ(0.5f, h);
    const float far[] = {5, 0, 5};
    EXPECT_FALSE(dtClosestHeightPointTriangle(far, a, b, c, h));

    float t = -1;
    const float q[] = {1, 0, 1};
    // Both ends are the same point, so t must come out as 0 and the squared distance is 1 + 1 = 2.
    EXPECT_FLOAT_EQ(2.0f, dtDistancePtSegSqr2D(q, a, a, t)) << "a point segment";
    EXPECT_EQ(0.0f, t);
    EXPECT_FLOAT_EQ(1.0f, dtDistancePtSegSqr2D(q, a, b, t));
    EXPECT_FLOAT_EQ(0.5f, t);

    const float square[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
    const float touching[] = {1.00005f, 0, 0, 1.00005f, 0, 1, 2, 0, 1, 2, 0, 0};
    const float overlapping[] = {0.5f, 0, 0, 0.5f, 0, 1, 2, 0, 1, 2, 0, 0};
    EXPECT_FALSE(dtOverlapPolyPoly2D(square, 4, touching, 4)) << "closer than 0.0001 is no overlap";
    EXPECT_TRUE(dtOverlapPolyPoly2D(square, 4, overlapping, 4));

    float tmin, tmax;
    int segMin, segMax;
    const float p0[] = {-1, 0, 0.5f}, p1[] = {2, 0, 0.5f};
    ASSERT_TRUE(dtIntersectSegmentPoly2D(p0, p1, square, 4, tmin, tmax, segMin, segMax));
    // The segment is 3 long and starts 1 before the square, so it enters at 1/3 and leaves at 2/3.
    EXPECT_FLOAT_EQ(1.0f / 3.0f, tmin);
    EXPECT_FLOAT_EQ(2.0f / 3.0f, tmax);
    const float q0[] = {-1, 0, 2}, q1[] = {2, 0, 2};
    EXPECT_FALSE(dtIntersectSegmentPoly2D(q0, q1, square, 4, tmin, tmax, segMin, segMax)) << "parallel, outside";

    const float closestTo[] = {1, 5, 1};
    const float ta[] = {0, 0, 0}, tb[] = {0, 0, 2}, tc[] = {2, 0, 0};
    float closest[3];
    dtClosestPtPointTriangle(closest, closestTo, ta, tb, tc);
    // In x and z the point lies on the slanted edge, where x + z = 2, so only its height changes.
    EXPECT_FLOAT_EQ(1.0f, closest[0]);
    EXPECT_FLOAT_EQ(0.0f, closest[1]);
    EXPECT_FLOAT_EQ(1.0f, closest[2]);
}

TEST(DetourStatus, WordKindsAndDetails)
{
    const dtStatus failed = kDtStatusFailure | kDtStatusOutOfMemory;
    EXPECT_TRUE(dtStatusFailed(failed));
    EXPECT_FALSE(dtStatusSucceed(failed));
    EXPECT_TRUE(dtStatusDetail(failed, kDtStatusOutOfMemory));
    EXPECT_FALSE(dtStatusDetail(failed, kDtStatusInvalidParam));
    // Failure is the top bit of the word, so the value turns negative as a signed int.
    EXPECT_LT(int(failed), 0) << "callers test the sign";
    EXPECT_TRUE(dtStatusInProgress(kDtStatusInProgress | kDtStatusPartialResult));
    EXPECT_EQ(0x40u, kDtStatusPartialResult);
    // No bit may lie above the low 24, or a detail could be mistaken for a kind.
    EXPECT_EQ(0u, kDtStatusPartialResult & ~kDtStatusDetailMask);
}
