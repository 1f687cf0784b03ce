// Dynamic off-mesh links and the overrides on baked connections.
#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourQueryFilter.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

using namespace DetourTest;

namespace
{
// Fixture for links added at run time beside one baked connection. The two-tile grid gives tile 0
// 57 ground polygons plus the baked connection, 58 in all, and tile 1 a full 64. The exact
// references, capacities and refusals tested below depend on those counts.
class DynamicLinks : public testing::Test
{
protected:
    void SetUp() override
    {
        NavGridLayout layout = TwoTileGridLayout();
        layout.walkableRadius = 0.3f;
        NavOffMeshRecord baked = OffMesh(1.5f, 1.5f, 3.5f, 5.5f, 0.5f, true, 3, 41);
        baked.linkType = 12;
        layout.offMesh = {baked};
        set = MakeNavGridSet(layout);
        mesh = LoadSet(set);
        const dtMeshTile* tile0 = mesh->getTileAt(0, 0, 0);
        // The base reference has its polygon bits at zero, so or-ing in the polygon index recorded
        // by the connection gives that polygon's full reference.
        bakedRef = mesh->getPolyRefBase(tile0) | dtPolyRef(tile0->offMeshCons[0].poly);
    }

    // Takes ends as x and z at height 0 and returns the new reference, or 0 when the mesh refuses
    // the link. The tests rely on the default area 2 and instance 9 where these don't matter.
    dtPolyRef Add(float sx, float sz, float ex, float ez, bool bidirectional = true, int instanceID = 9,
                  unsigned char area = 2)
    {
        const float start[] = {sx, 0.0f, sz};
        const float end[] = {ex, 0.0f, ez};
        return mesh->AddDynamicOffMeshLink(start, end, instanceID, bidirectional, area);
    }

    // Walks the chain of dynamic links hanging off one polygon, which may be a ground polygon or a
    // dynamic link itself. It copies them out, so a test can hold the result across later changes
    // to the mesh.
    std::vector<dtLink> DynamicLinksOf(dtPolyRef ref)
    {
        std::vector<dtLink> links;
        // Clearing the polygon bits leaves the tile's reference. With 6 bits the mask is ~63, so
        // reference 256 + 58 yields tile reference 256.
        const dtMeshTile* tile = mesh->getTileByRef(ref & ~((1u << mesh->getPolyBits()) - 1));
        for (const dtLink* l = mesh->GetFirstDynamicLink(tile, ref); l != nullptr; l = mesh->GetNextDynamicLink(tile, l))
            links.push_back(*l);
        return links;
    }

    // Tests one direction: a link from one polygon to the other says nothing about the way back.
    bool LinksTo(dtPolyRef from, dtPolyRef to)
    {
        for (const dtLink& l : DynamicLinksOf(from))
            if (l.ref == to)
                return true;
        return false;
    }

    // Kept after loading because one test builds a second mesh from it once the first has lost a
    // tile.
    NavPolyMeshSet set;
    MeshPtr mesh;
    dtPolyRef bakedRef = 0;
};
} // namespace

TEST_F(DynamicLinks, ALinkIsAPolygonPastItsTilesPolygons)
{
    const int counter = mesh->getChangeCounter();
    const dtPolyRef ref = Add(2.5f, 2.5f, 4.5f, 6.5f, true, 17, 2);
    ASSERT_NE(0u, ref);
    EXPECT_EQ(counter + 1, mesh->getChangeCounter());
    const dtMeshTile* tile0 = mesh->getTileAt(0, 0, 0);
    // The low six bits name the polygon; what remains must be the reference of the tile where the
    // link starts.
    EXPECT_EQ(mesh->getTileRef(tile0), ref & ~63u);
    EXPECT_EQ(unsigned(tile0->header->polyCount), mesh->decodePolyIdPoly(ref)) << "tile polygon count + data index 0";
    // The index lies beyond the tile's stored polygons, so the ordinary lookups refuse this
    // reference. A dynamic link has to be read through the dynamic accessors.
    EXPECT_FALSE(mesh->isValidPolyRef(ref));
    const dtMeshTile* t;
    const dtPoly* p;
    EXPECT_TRUE(dtStatusFailed(mesh->getTileAndPolyByRef(ref, &t, &p)));

    const dtDynamicOffMeshLinkData* data = mesh->GetDynamicOffMeshLinkData(ref);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(17, data->instanceID);
    // -1 stands for no override; zero would be a real cost.
    EXPECT_EQ(-1.0f, data->costOverride);
    EXPECT_EQ(kDtSideInside, data->side);
    // The flag bit comes from the area: area 2 gives 1 << 2 = 4.
    EXPECT_EQ(1u << 2, data->polyFlags);
    EXPECT_FLOAT_EQ(0.3f, data->rad) << "the start tile's walkable radius";
    int slot = -1, index = -1;
    EXPECT_TRUE(mesh->GetDynamicOffMeshLinkTileAndIndex(ref, &slot, &index));
    EXPECT_EQ(0, slot);
    EXPECT_EQ(0, index);
    EXPECT_EQ(nullptr, mesh->GetDynamicOffMeshLinkData(PolyAt(*mesh, 2.5f, 0, 2.5f)));

    // Leaving links: the end link first, then the start link.
    const std::vector<dtLink> leaving = DynamicLinksOf(ref);
    ASSERT_EQ(2u, leaving.size());
    EXPECT_EQ(1, leaving[0].edge);
    EXPECT_EQ(PolyAt(*mesh, 4.5f, 0, 6.5f), leaving[0].ref);
    EXPECT_EQ(0, leaving[1].edge);
    EXPECT_EQ(PolyAt(*mesh, 2.5f, 0, 2.5f), leaving[1].ref);

    int instanceID = 0, linkType = -1;
    bool activated = false;
    // This lookup serves baked and dynamic links alike. A dynamic one reports link type 0 and
    // counts as activated.
    EXPECT_TRUE(mesh->GetOffMeshLinkData(ref, &instanceID, &linkType, &activated));
    EXPECT_EQ(17, instanceID);
    EXPECT_EQ(0, linkType);
    EXPECT_TRUE(activated);

    float start[3], end[3];
    // The first argument is the polygon the traveller comes from. Coming from the polygon at the
    // link's end swaps the points, so travel runs from x 4.5 to x 2.5.
    EXPECT_EQ(kDtStatusSuccess, mesh->getOffMeshConnectionPolyEndPoints(PolyAt(*mesh, 4.5f, 0, 6.5f), ref, start, end));
    EXPECT_FLOAT_EQ(4.5f, start[0]) << "entered at its end";
    EXPECT_FLOAT_EQ(2.5f, end[0]);
    // The cell at (0.5, 0.5) has no link to this connection, so no direction of travel can be
    // chosen and the call fails.
    EXPECT_EQ(kDtStatusFailure, mesh->getOffMeshConnectionPolyEndPoints(PolyAt(*mesh, 0.5f, 0, 0.5f), ref, start, end));
}

TEST_F(DynamicLinks, OneWayLinksAreFoundFromTheirStartOnly)
{
    const dtPolyRef start = PolyAt(*mesh, 2.5f, 0, 2.5f);
    // Tiles are 8 cells wide, so x 12.5 lies in the second tile and the link crosses the border.
    const dtPolyRef end = PolyAt(*mesh, 12.5f, 0, 2.5f); // in tile 1
    const dtPolyRef oneWay = Add(2.5f, 2.5f, 12.5f, 2.5f, false);
    const dtPolyRef bothWays = Add(2.5f, 2.5f, 12.5f, 2.5f, true);
    ASSERT_NE(0u, oneWay);
    ASSERT_NE(0u, bothWays);
    EXPECT_TRUE(LinksTo(start, oneWay));
    EXPECT_FALSE(LinksTo(end, oneWay));
    EXPECT_TRUE(LinksTo(start, bothWays));
    EXPECT_TRUE(LinksTo(end, bothWays));
    // The end polygon holds just the reverse link of the two-way connection, which the check above
    // has shown to exist, so this loop can't pass by being empty.
    for (const dtLink& l : DynamicLinksOf(end))
        EXPECT_EQ(4, l.side) << "from the end tile back to the start tile: -x";
    // Side 0 is +x, seen from the start tile towards the end tile; it is the opposite of the
    // reverse link's side 4.
    EXPECT_EQ(0, mesh->GetDynamicOffMeshLinkData(oneWay)->side);
    // Connectedness follows the direction allowed: the end of a one-way link doesn't count as
    // connected to it.
    EXPECT_FALSE(mesh->IsPolyConnectedToDynamicOffMeshLink(end, oneWay));
    EXPECT_TRUE(mesh->IsPolyConnectedToDynamicOffMeshLink(end, bothWays));
    EXPECT_TRUE(mesh->IsPolyConnectedToDynamicOffMeshLink(end, bakedRef)) << "not a dynamic link";
}

TEST_F(DynamicLinks, EndsOffTheMeshRefuseTheLink)
{
    struct Row
    {
        const char* what;
        float start[3], end[3];
    };
    // Each row spoils one end and leaves the other usable. In the third, the end sits at the
    // centre of a blocked cell, 0.5 from the nearest ground, while the search radius is 0.3.
    const Row rows[] = {
        {"start over a cell without a tile", {-3.0f, 0, 2.5f}, {2.5f, 0, 2.5f}},
        {"end in a neighbouring cell without a tile", {2.5f, 0, 2.5f}, {2.5f, 0, 9.5f}},
        {"end inside the wall, farther than the radius", {2.5f, 0, 2.5f}, {6.5f, 0, 3.5f}},
        {"start above the climb", {2.5f, 0.6f, 2.5f}, {4.5f, 0, 4.5f}},
    };
    const int counter = mesh->getChangeCounter();
    for (const Row& row : rows)
        EXPECT_EQ(0u, mesh->AddDynamicOffMeshLink(row.start, row.end, 1, true, 0)) << row.what;
    // A refused link must leave the change counter alone, since nothing in the mesh changed.
    EXPECT_EQ(counter, mesh->getChangeCounter());
    // The same start as the refused row but 0.45 up instead of 0.6: together the two bracket the
    // climb limit.
    const float within[] = {2.5f, 0.45f, 2.5f}, end[] = {4.5f, 0, 4.5f};
    EXPECT_NE(0u, mesh->AddDynamicOffMeshLink(within, end, 1, true, 0)) << "within the climb";
    dtNavMesh empty;
    EXPECT_EQ(0u, empty.AddDynamicOffMeshLink(within, end, 1, true, 0)) << "no tile at all";
}

TEST_F(DynamicLinks, StorageDoublesFromFour)
{
    // Identical ends are no obstacle: every call here gets its own record and its own reference.
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(0u, Add(2.5f, 2.5f, 4.5f, 4.5f));
    EXPECT_EQ(4, mesh->getDynamicTileLinks(0).dataCapacity);
    const dtPolyRef fifth = Add(2.5f, 2.5f, 4.5f, 4.5f);
    ASSERT_NE(0u, fifth);
    EXPECT_EQ(8, mesh->getDynamicTileLinks(0).dataCapacity);
    // The fifth record has data index 4 and follows the tile's 58 polygons, giving polygon index
    // 62. Growing the storage must not renumber.
    EXPECT_EQ(mesh->decodePolyIdPoly(fifth), 58u + 4u);
    // Five links at four entries each need 20, which is more than 16, so the capacity becomes 32.
    EXPECT_EQ(32, mesh->getDynamicTileLinks(0).linkCapacity) << "four links each, doubled past 16";
}

TEST_F(DynamicLinks, ReferencesPastThePolygonBitsAreRefused)
{
    // Tile 0 holds 58 polygons of 64 references: six links fit, the seventh would name slot 1.
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(0u, Add(2.5f, 2.5f, 4.5f, 4.5f)) << i;
    const int counter = mesh->getChangeCounter();
    EXPECT_EQ(0u, Add(2.5f, 2.5f, 4.5f, 4.5f));
    EXPECT_EQ(counter, mesh->getChangeCounter());
    // The start tile owns the link. Tile 1 uses indices 0 to 63, so its first dynamic link would
    // need index 64, which six bits can't hold.
    EXPECT_EQ(0u, Add(12.5f, 2.5f, 13.5f, 4.5f)) << "tile 1's 64 polygons leave no reference at all";
}

TEST_F(DynamicLinks, RemovingALinkDropsEveryLinkToIt)
{
    const dtPolyRef start = PolyAt(*mesh, 2.5f, 0, 2.5f);
    const dtPolyRef end = PolyAt(*mesh, 12.5f, 0, 2.5f);
    const dtPolyRef ref = Add(2.5f, 2.5f, 12.5f, 2.5f, true);
    // A twin with the same ends, so the checks can tell removing one link from clearing everything
    // between the two polygons.
    const dtPolyRef other = Add(2.5f, 2.5f, 12.5f, 2.5f, true);
    int counter = mesh->getChangeCounter();
    mesh->RemoveDynamicOffMeshLink(ref);
    EXPECT_EQ(++counter, mesh->getChangeCounter());
    EXPECT_FALSE(LinksTo(start, ref));
    EXPECT_FALSE(LinksTo(end, ref));
    EXPECT_TRUE(LinksTo(start, other));
    EXPECT_TRUE(DynamicLinksOf(ref).empty());
    // The record can still be looked up after removal; a first link of -1 marks its chain as
    // empty.
    EXPECT_EQ(-1, mesh->GetDynamicOffMeshLinkData(ref)->firstLink);
    mesh->RemoveDynamicOffMeshLink(ref);
    EXPECT_EQ(++counter, mesh->getChangeCounter()) << "a second removal only advances the counter";
    // Reference 0 is ignored entirely, unlike the repeated removal above, which still counts as a
    // change.
    mesh->RemoveDynamicOffMeshLink(0);
    EXPECT_EQ(counter, mesh->getChangeCounter());
    // The freed record is taken again.
    EXPECT_EQ(ref, Add(2.5f, 2.5f, 4.5f, 4.5f));

    mesh->ClearDynamicOffMeshLinks();
    // The one step comes from adding the link just before, which the local counter didn't follow;
    // clearing adds nothing to it.
    EXPECT_EQ(counter + 1, mesh->getChangeCounter()) << "clearing leaves the counter";
    EXPECT_TRUE(DynamicLinksOf(start).empty());
    EXPECT_TRUE(DynamicLinksOf(end).empty());
    EXPECT_TRUE(DynamicLinksOf(other).empty());
}

TEST_F(DynamicLinks, RemovingATileDropsTheLinksBackIntoIt)
{
    const dtPolyRef end = PolyAt(*mesh, 12.5f, 0, 2.5f);
    const dtPolyRef local = PolyAt(*mesh, 4.5f, 0, 4.5f);
    const dtPolyRef across = Add(2.5f, 2.5f, 12.5f, 2.5f, true);
    const dtPolyRef inside = Add(2.5f, 2.5f, 4.5f, 4.5f, true);
    // A link starting in tile 1 and ending in tile 0.
    const dtPolyRef back = Add(12.5f, 4.5f, 4.5f, 4.5f, true);
    EXPECT_EQ(0u, back) << "tile 1 has no reference left for it";
    ASSERT_TRUE(LinksTo(end, across));

    // Removing tile 1 keeps tile 0's own links, reverse link included.
    ASSERT_EQ(kDtStatusSuccess, mesh->removeTile(320, nullptr, nullptr));
    // Reference 320 is 256 + 64, one tile step above tile 0, so it names tile 1. The link with
    // both ends in tile 0 must survive, and its far polygon must still lead back.
    EXPECT_TRUE(LinksTo(local, inside));
    EXPECT_EQ(0, mesh->getDynamicTileLinks(1).polyCount);

    // Removing tile 0 instead: tile 1 drops its reverse link into tile 0.
    MeshPtr second = LoadSet(set);
    const float s[] = {2.5f, 0, 2.5f}, e[] = {12.5f, 0, 2.5f};
    ASSERT_NE(0u, second->AddDynamicOffMeshLink(s, e, 1, true, 0));
    const dtMeshTile* tile1 = second->getTileAt(1, 0, 0);
    const dtPolyRef end2 = PolyAt(*second, 12.5f, 0, 2.5f);
    // Confirms the reverse link exists before tile 0 goes; otherwise the null afterwards would
    // prove nothing.
    ASSERT_NE(nullptr, second->GetFirstDynamicLink(tile1, end2));
    ASSERT_EQ(kDtStatusSuccess, second->removeTile(256, nullptr, nullptr));
    EXPECT_EQ(nullptr, second->GetFirstDynamicLink(tile1, end2));
}

TEST_F(DynamicLinks, BakedConnectionOverrides)
{
    const dtOffMeshConnection* con = nullptr;
    const dtPoly* poly = nullptr;
    ASSERT_TRUE(mesh->getOffMeshConnectionAndPoly(bakedRef, &con, &poly));
    // The index counts the tile's baked connections, not its polygons. Failures differ by
    // direction: an index past the end gives reference 0, a ground polygon gives index -1.
    EXPECT_EQ(0, mesh->GetStaticOffMeshLinkIndexFromPolyRef(bakedRef));
    EXPECT_EQ(bakedRef, mesh->GetPolyRefFromStaticOffMeshLinkIndex(0, 0));
    EXPECT_EQ(0u, mesh->GetPolyRefFromStaticOffMeshLinkIndex(0, 1));
    EXPECT_EQ(-1, mesh->GetStaticOffMeshLinkIndexFromPolyRef(PolyAt(*mesh, 2.5f, 0, 2.5f)));

    int instanceID = 0, linkType = 0;
    bool activated = false;
    ASSERT_TRUE(mesh->GetOffMeshLinkData(bakedRef, &instanceID, &linkType, &activated));
    EXPECT_EQ(41, instanceID);
    EXPECT_EQ(12, linkType);
    EXPECT_TRUE(activated);

    int counter = mesh->getChangeCounter();
    EXPECT_EQ(kDtStatusSuccess, mesh->setOffMeshPolyInstanceID(bakedRef, 99));
    // Renaming the instance leaves the counter alone, whereas the cost and access setters below
    // advance it.
    EXPECT_EQ(counter, mesh->getChangeCounter());
    EXPECT_EQ(kDtStatusSuccess, mesh->getOffMeshLinkInstanceIDByRef(bakedRef, &instanceID));
    EXPECT_EQ(99, instanceID);

    struct Row
    {
        float cost, stored;
    };
    // Negative costs are stored as exactly -1, the value for no override, while zero is kept as a
    // real cost.
    for (const Row& row : {Row{-5.0f, -1.0f}, Row{0.0f, 0.0f}, Row{7.0f, 7.0f}})
    {
        EXPECT_EQ(kDtStatusSuccess, mesh->setOffMeshPolyCostOverride(bakedRef, row.cost));
        // The pointer fetched at the top still sees the new value, so the setter writes into the
        // tile's own connection record.
        EXPECT_EQ(row.stored, con->costOverride) << row.cost;
        EXPECT_EQ(++counter, mesh->getChangeCounter());
    }

    EXPECT_EQ(kDtStatusSuccess, mesh->setOffMeshPolyAccess(bakedRef, false));
    EXPECT_EQ(0u, poly->flags);
    EXPECT_EQ(++counter, mesh->getChangeCounter());
    EXPECT_EQ(kDtStatusSuccess, mesh->setOffMeshPolyAccess(bakedRef, false));
    EXPECT_EQ(0u, poly->flags);
    EXPECT_EQ(++counter, mesh->getChangeCounter()) << "already off still advances the counter";
    EXPECT_EQ(kDtStatusSuccess, mesh->setOffMeshPolyAccess(bakedRef, true));
    // Switching access back on rebuilds the flags from the area, 1 << 3 = 8, as the earlier value
    // was wiped to 0.
    EXPECT_EQ(1u << 3, poly->flags);

    const dtPolyRef ground = PolyAt(*mesh, 2.5f, 0, 2.5f);
    EXPECT_EQ(kDtStatusFailure, mesh->setOffMeshPolyAccess(ground, true)) << "not an off-mesh polygon";
    // Same tile and polygon index as the baked connection, but with salt 2, so the reference no
    // longer matches the loaded tile.
    EXPECT_EQ(kDtStatusFailure, mesh->setOffMeshPolyCostOverride(mesh->encodePolyId(2, 0, 57), 1.0f)) << "stale";

    // A dynamic link's override lives in its record.
    const dtPolyRef dynamic = Add(2.5f, 2.5f, 4.5f, 4.5f);
    // The same setter accepts dynamic references and applies the same rule for negative values.
    EXPECT_EQ(kDtStatusSuccess, mesh->setOffMeshPolyCostOverride(dynamic, -5.0f));
    EXPECT_EQ(-1.0f, mesh->GetDynamicOffMeshLinkData(dynamic)->costOverride);
    EXPECT_EQ(kDtStatusSuccess, mesh->setOffMeshPolyCostOverride(dynamic, 2.5f));
    EXPECT_EQ(2.5f, mesh->GetDynamicOffMeshLinkData(dynamic)->costOverride);
}

TEST_F(DynamicLinks, BakedEndPointsFollowTheDirectionOfTravel)
{
    const dtPolyRef start = PolyAt(*mesh, 1.5f, 0, 1.5f);
    const dtPolyRef end = PolyAt(*mesh, 3.5f, 0, 5.5f);
    float a[3], b[3];
    // The polygon the traveller comes from picks the order of the points, just as for dynamic
    // links.
    ASSERT_EQ(kDtStatusSuccess, mesh->getOffMeshConnectionPolyEndPoints(start, bakedRef, a, b));
    EXPECT_FLOAT_EQ(1.5f, a[0]);
    EXPECT_FLOAT_EQ(3.5f, b[0]);
    ASSERT_EQ(kDtStatusSuccess, mesh->getOffMeshConnectionPolyEndPoints(end, bakedRef, a, b));
    EXPECT_FLOAT_EQ(3.5f, a[0]) << "reversed";
    EXPECT_FLOAT_EQ(1.5f, b[0]);
    // The second argument must be an off-mesh polygon; a ground polygon fails.
    EXPECT_EQ(kDtStatusFailure, mesh->getOffMeshConnectionPolyEndPoints(start, start, a, b));
}

TEST_F(DynamicLinks, TheChangeCounterSkipsZero)
{
    // From -1 the next step would be 0, so the counter moves on to 1. Access is already on here,
    // and setting it again still counts as a change.
    mesh->setChangeCounterForTests(-1);
    ASSERT_EQ(kDtStatusSuccess, mesh->setOffMeshPolyAccess(bakedRef, true));
    EXPECT_EQ(1, mesh->getChangeCounter());
}
