// The pass test and the cost rule of the query filter.
#include "External/Recast/Detour/DetourQueryFilter.h"
#include "External/Recast/Detour/Tests/DetourTestSupport.h"

#include <cfloat>
#include <cmath>

using namespace DetourTest;

namespace
{
// Fixture over the two-tile grid with ground of area 0 for x below 3 and area 5 elsewhere, plus
// one baked connection of area 2. Area i costs 1 + i, so areas 0, 2 and 5 cost 1, 3 and 6, and a
// wrong area shows up as a wrong cost.
class Filter : public testing::Test
{
protected:
    void SetUp() override
    {
        NavGridLayout layout = TwoTileGridLayout();
        layout.area = [](int gx, int) { return std::uint8_t(gx < 3 ? 0 : 5); };
        // Ground polygons carry just flag bit 0, so a mask of 1 accepts them and a mask of 2 does
        // not.
        layout.polyFlags = 1;
        layout.offMesh = {OffMesh(1.5f, 1.5f, 4.5f, 4.5f, 0.5f, false, 2)};
        mesh = LoadLayout(layout);
        const dtMeshTile* tile0 = mesh->getTileAt(0, 0, 0);
        // The base reference has its polygon bits at zero, so the connection's polygon index can
        // be combined with it by a plain or.
        bakedRef = mesh->getPolyRefBase(tile0) | dtPolyRef(tile0->offMeshCons[0].poly);
        for (int i = 0; i < kDtQueryFilterAreaCount; ++i)
            filter.areaCosts[i] = 1.0f + i;
    }

    MeshPtr mesh;
    dtPolyRef bakedRef = 0;
    dtQueryFilter filter;
};
} // namespace

TEST_F(Filter, DefaultFilterPassesEverythingAtCostOne)
{
    const dtQueryFilter plain;
    EXPECT_EQ(0xffffffffu, plain.includeMask);
    for (float cost : plain.areaCosts)
        EXPECT_EQ(1.0f, cost);
    EXPECT_TRUE(dtPassRef(*mesh, PolyAt(*mesh, 0.5f, 0, 0.5f), plain));
}

TEST_F(Filter, PolygonsPassOnTheirFlags)
{
    const dtPolyRef ground = PolyAt(*mesh, 0.5f, 0, 0.5f);
    filter.includeMask = 1;
    EXPECT_TRUE(dtPassRef(*mesh, ground, filter));
    filter.includeMask = 2;
    EXPECT_FALSE(dtPassRef(*mesh, ground, filter));
    // The full mask is restored first, so the two refusals that follow come from the references
    // and not from the flags.
    filter.includeMask = 0xffffffffu;
    EXPECT_FALSE(dtPassRef(*mesh, 0, filter));
    // Salt 9 on slot 0 does not match the freshly loaded tile, so the reference does not resolve.
    EXPECT_FALSE(dtPassRef(*mesh, mesh->encodePolyId(9, 0, 0), filter)) << "stale";

    // A switched-off connection fails every mask.
    EXPECT_TRUE(dtPassRef(*mesh, bakedRef, filter));
    mesh->setOffMeshPolyAccess(bakedRef, false);
    EXPECT_FALSE(dtPassRef(*mesh, bakedRef, filter));
}

TEST_F(Filter, CostsComeFromTheAreaUnlessOverridden)
{
    EXPECT_EQ(1.0f, GetCostModifier(*mesh, filter, PolyAt(*mesh, 0.5f, 0, 0.5f)));
    EXPECT_EQ(6.0f, GetCostModifier(*mesh, filter, PolyAt(*mesh, 4.5f, 0, 0.5f))) << "area 5";
    EXPECT_EQ(3.0f, GetCostModifier(*mesh, filter, bakedRef)) << "built without an override: area 2";
    mesh->setOffMeshPolyCostOverride(bakedRef, 7.0f);
    EXPECT_EQ(7.0f, GetCostModifier(*mesh, filter, bakedRef)) << "whatever its layer's cost";
    // A negative override means none is set, so the cost falls back to the area: 1 + 2 = 3.
    mesh->setOffMeshPolyCostOverride(bakedRef, -3.0f);
    EXPECT_EQ(3.0f, GetCostModifier(*mesh, filter, bakedRef)) << "area 2 again";
    // A reference that does not resolve costs the largest float instead of some ordinary cost.
    EXPECT_EQ(FLT_MAX, GetCostModifier(*mesh, filter, 0));
    EXPECT_EQ(FLT_MAX, GetCostModifier(*mesh, filter, mesh->encodePolyId(9, 0, 0)));

    // An override that is not a number counts as set.
    const dtMeshTile* tile0 = mesh->getTileAt(0, 0, 0);
    const_cast<dtMeshTile*>(tile0)->offMeshCons[0].costOverride = std::nanf("");
    // NaN equals nothing, not even itself, so isnan is needed in place of an equality check.
    EXPECT_TRUE(std::isnan(GetCostModifier(*mesh, filter, bakedRef)));
}

TEST_F(Filter, DynamicLinksPassOnTheirAreaWhileConnected)
{
    const float start[] = {2.5f, 0, 2.5f}, end[] = {5.5f, 0, 5.5f};
    const dtPolyRef link = mesh->AddDynamicOffMeshLink(start, end, 3, true, 2);
    ASSERT_NE(0u, link);
    // Dynamic links are tested by the bit of their area, not by polygon flags: area 2 gives 1 << 2
    // = 4. Mask 1 would accept the ground here but refuses this link.
    filter.includeMask = 4;
    EXPECT_TRUE(dtPassRef(*mesh, link, filter));
    filter.includeMask = 1;
    EXPECT_FALSE(dtPassRef(*mesh, link, filter));
    EXPECT_EQ(3.0f, GetCostModifier(*mesh, filter, link));
    mesh->setOffMeshPolyCostOverride(link, 0.25f);
    EXPECT_EQ(0.25f, GetCostModifier(*mesh, filter, link));

    mesh->RemoveDynamicOffMeshLink(link);
    // Even the full mask must fail, which shows that the refusal no longer depends on the area.
    for (unsigned int mask : {4u, 1u, 0xffffffffu})
    {
        filter.includeMask = mask;
        EXPECT_FALSE(dtPassRef(*mesh, link, filter)) << "no first link, mask " << mask;
    }
    // Records waiting in the free list have no first link either.
    const dtPolyRef unused = link + 1;
    // The record after the removed link exists, so the refusal below is due to its missing first
    // link and not to an index out of range.
    ASSERT_NE(nullptr, mesh->GetDynamicOffMeshLinkData(unused));
    EXPECT_FALSE(dtPassRef(*mesh, unused, filter));
}
