// The off-mesh link component: dynamic links between two transforms, their
// re-creation when an end moves, the layer and activation rules, costs, and
// agents crossing one link one at a time; the link states kept across a
// rebuild of the mesh.
#include "Runtime/NavMesh/OffMeshLinkOccupancy.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"

using namespace NavigationTest;

namespace
{
// Fixture that keeps the transforms of the link's two ends, so a test can move an end after the
// link is made.
class LinkTest : public SceneTest
{
protected:
    // A link across the blocked column, from (11.5, 0, 5.5) to (13.5, 0, 5.5).
    OffMeshLink& MakeLink(bool autoUpdate = true, std::uint32_t layer = 0)
    {
        // SceneTest's TearDown destroys the objects behind these pointers, which are valid only
        // within one test.
        start = &Make("Start", Vector3f(11.5f, 0, 5.5f)).GetTransform();
        end = &Make("End", Vector3f(13.5f, 0, 5.5f)).GetTransform();
        Tovix::GameObject& go = Make("Link", Vector3f(12.5f, 0, 5.5f));
        // The component is added and configured on an inactive object, so the activation at the
        // end finds both ends, the layer and the update mode already set.
        go.SetSelfActive(false);
        OffMeshLink& link = Add<OffMeshLink>(go);
        link.SetStartTransform(start);
        link.SetEndTransform(end);
        link.SetAutoUpdatePositions(autoUpdate);
        link.SetNavMeshLayer(layer);
        go.SetSelfActive(true);
        return link;
    }

    const dtDynamicOffMeshLinkData* Data(const OffMeshLink& link) const
    {
        // Looked up afresh on each call, because re-creation can give the link another reference.
        // LoadScene must have run first, since the internal mesh is dereferenced here.
        return settings->GetInternalNavMesh()->GetDynamicOffMeshLink(link.GetDynamicPolyRef());
    }

    Transform* start = nullptr;
    Transform* end = nullptr;
};

// The column at x = 12 is blocked, so the link is the only way to the destinations at x = 20. The
// agents start about 1.0 m and 1.12 m from its start, close enough in time to compete for it.
TEST_F(LinkTest, AgentsCrossTheIslandsOneAtATime)
{
    LoadScene(IslandsLayout());
    OffMeshLink& link = MakeLink();
    ASSERT_NE(0u, link.GetDynamicPolyRef());
    NavMeshAgent& first = MakeAgent(Vector3f(10.5f, 0, 5.5f));
    NavMeshAgent& second = MakeAgent(Vector3f(11.0f, 0, 4.5f));
    ASSERT_TRUE(first.SetDestination(Vector3f(20, 0, 5.5f)));
    ASSERT_TRUE(second.SetDestination(Vector3f(20, 0, 3.5f)));
    bool sawOccupied = false, sawWaiting = false;
    // At the default 1/30 s step, 900 frames give the agents 30 simulated seconds.
    for (int frame = 0; frame < 900; ++frame)
    {
        // One frame per pass, so that a shared crossing lasting a single frame would still be
        // noticed.
        Frames(1);
        EXPECT_FALSE(first.IsOnOffMeshLink() && second.IsOnOffMeshLink()) << "frame " << frame;
        // Occupied and waiting are passing states, so they are collected over the run. Without
        // them the exclusion check would also hold if no agent ever used the link.
        sawOccupied |= link.GetOccupied();
        sawWaiting |= first.GetInternalAgent()->state == kDtCrowdAgentWaitingForLink ||
                      second.GetInternalAgent()->state == kDtCrowdAgentWaitingForLink;
    }
    EXPECT_TRUE(sawOccupied);
    EXPECT_TRUE(sawWaiting) << "one waited for the other";
    // Beyond x = 19 an agent has left the first island and is within a metre of its goal's x.
    EXPECT_GT(first.GetGameObject().GetTransform().GetPosition().x, 19.0f);
    EXPECT_GT(second.GetGameObject().GetTransform().GetPosition().x, 19.0f);
}

TEST_F(LinkTest, MovingAnEndByTheRadiusRemakesTheLink)
{
    LoadScene(IslandsLayout());
    OffMeshLink& link = MakeLink();
    ASSERT_NE(nullptr, Data(link));
    // The threshold is taken from the live link, so the test follows whatever radius the component
    // gives it.
    const float radius = Data(link)->rad;
    ASSERT_GT(radius, 0.0f);
    Frames(1); // the update a loaded link asks for
    ASSERT_FLOAT_EQ(11.5f, Data(link)->pos[0]);

    start->SetPosition(Vector3f(11.5f - radius * 0.9f, 0, 5.5f));
    Frames(1);
    EXPECT_FLOAT_EQ(11.5f, Data(link)->pos[0]) << "slightly less than the radius: unchanged";

    // This is only a tenth of the radius beyond the last position. The link is remade because the
    // distance counts from where it was created, 11.5, and not from where the transform was last
    // seen.
    start->SetPosition(Vector3f(11.5f - radius, 0, 5.5f));
    Frames(1);
    ASSERT_NE(nullptr, Data(link));
    EXPECT_FLOAT_EQ(11.5f - radius, Data(link)->pos[0]) << "re-created at the next update";
}

TEST_F(LinkTest, NotWalkableLayerNeverGetsALink)
{
    LoadScene(IslandsLayout());
    // Layer 1 blocks the link itself but not the registration, so a later layer change can still
    // produce one.
    OffMeshLink& link = MakeLink(true, 1);
    Frames(3);
    EXPECT_EQ(0u, link.GetDynamicPolyRef());
    EXPECT_TRUE(link.IsRegistered());
    // No frame runs between this call and the checks: the setter itself creates the link, and the
    // layer number becomes the polygon's area.
    link.SetNavMeshLayer(2);
    EXPECT_NE(0u, link.GetDynamicPolyRef());
    EXPECT_EQ(2, Data(link)->area);
}

TEST_F(LinkTest, DeactivationRemovesAndActivationRemakes)
{
    LoadScene(IslandsLayout());
    OffMeshLink& link = MakeLink();
    link.SetActivated(false);
    EXPECT_EQ(0u, link.GetDynamicPolyRef());
    EXPECT_FALSE(link.IsRegistered()) << "no longer follows its transforms";
    // Moved while unregistered: the two frames must not bring the link back.
    start->SetPosition(Vector3f(11.0f, 0, 5.5f));
    Frames(2);
    EXPECT_EQ(0u, link.GetDynamicPolyRef());
    // Activation creates the link at once from the present transforms, hence 11.0 below without
    // another frame.
    link.SetActivated(true);
    EXPECT_TRUE(link.IsRegistered());
    ASSERT_NE(0u, link.GetDynamicPolyRef());
    EXPECT_FLOAT_EQ(11.0f, Data(link)->pos[0]);

    link.SetEnabled(false);
    EXPECT_EQ(0u, link.GetDynamicPolyRef());
    EXPECT_FALSE(link.IsRegistered());
}

TEST_F(LinkTest, CostsAreSentOnceAndKeptUntilTheLinkExists)
{
    // Made before LoadScene, so there is no mesh to hold a link yet.
    OffMeshLink& link = MakeLink();
    link.SetCostOverride(3.0f); // no mesh yet: stored
    EXPECT_EQ(0u, link.GetDynamicPolyRef());
    LoadScene(IslandsLayout());
    Frames(1);
    ASSERT_NE(0u, link.GetDynamicPolyRef());
    EXPECT_FLOAT_EQ(3.0f, Data(link)->costOverride) << "applied on creation";

    // Writes 9 straight into the mesh, unknown to the component. Sending 3 again would overwrite
    // it, so a surviving 9 shows that nothing was sent.
    settings->GetInternalNavMesh()->setOffMeshPolyCostOverride(link.GetDynamicPolyRef(), 9.0f);
    link.SetCostOverride(3.0f);
    EXPECT_FLOAT_EQ(9.0f, Data(link)->costOverride) << "the same cost is not sent again";
    link.SetCostOverride(4.0f);
    EXPECT_FLOAT_EQ(4.0f, Data(link)->costOverride);
}

TEST_F(LinkTest, DirectionChangesWaitForTheNextLink)
{
    LoadScene(IslandsLayout());
    OffMeshLink& link = MakeLink();
    ASSERT_TRUE(Data(link)->flags & kDtOffMeshConBidir);
    // The direction is only stored here; the flag in the mesh is set when a link is created.
    link.SetBiDirectional(false);
    EXPECT_TRUE(Data(link)->flags & kDtOffMeshConBidir) << "the live link is unchanged";
    link.SetNavMeshLayer(3); // re-created
    EXPECT_FALSE(Data(link)->flags & kDtOffMeshConBidir);
}

TEST_F(LinkTest, LinkStatesOfAMissingTileLeaveTheAgentAlone)
{
    NavGridLayout layout = FieldLayout(8);
    layout.tilesX = 2;
    LoadScene(layout);
    NavMeshAgent& agent = MakeAgent(Vector3f(3, 0, 3));
    // An arbitrary marker that the test only compares: any write by UpdateAgentLinkStates would
    // show.
    agent.SetInternalAnimationPolyRef(12345u);
    dtNavMesh* navmesh = settings->GetInternalNavMesh();
    ASSERT_EQ(2, navmesh->getMaxTiles());
    // Removing the tile empties its slot while the mesh keeps room for two.
    ASSERT_TRUE(dtStatusSucceed(navmesh->removeTile(navmesh->getTileRef(navmesh->getTile(1)), nullptr, nullptr)));
    std::vector<NavMeshAgent*> agents{&agent};
    UpdateAgentLinkStates({{0, 1, 0, 0}}, agents);
    EXPECT_EQ(12345u, agent.GetInternalAnimationPolyRef()) << "a static state of a slot without a tile";

    Tovix::GameObject& notALink = Make("Plain", Vector3f(0, 0, 0));
    // A staticIndex of -1 selects the lookup by instance ID, which here finds a plain game object.
    UpdateAgentLinkStates({{0, 0, -1, notALink.GetInstanceID()}}, agents);
    EXPECT_EQ(12345u, agent.GetInternalAnimationPolyRef()) << "an instance that is not a link";
}

TEST_F(LinkTest, DynamicLinkStatesFollowTheRemadeLink)
{
    LoadScene(IslandsLayout());
    OffMeshLink& link = MakeLink();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    // Sets the reference directly, so the agent counts as being on the link without walking there.
    agent.SetInternalAnimationPolyRef(link.GetDynamicPolyRef());
    std::vector<AgentLinkState> states;
    ExtractAgentLinkStates(GetNavMeshManager().GetAgents().Members(), states);
    ASSERT_EQ(1u, states.size());
    EXPECT_EQ(-1, states[0].staticIndex);
    // The state holds the component's instance ID, which outlives the polygon reference when the
    // link is remade.
    EXPECT_EQ(link.GetInstanceID(), states[0].instanceID);

    GetNavMeshManager().InvalidateDynamicLinks();
    // A frame of zero length lets the manager remake the link without advancing time.
    Frames(1, 0.0f);
    ASSERT_NE(0u, link.GetDynamicPolyRef());
    // The stored instance ID leads back to the component, and the agent receives its new
    // reference.
    UpdateAgentLinkStates(states, GetNavMeshManager().GetAgents().Members());
    EXPECT_EQ(link.GetDynamicPolyRef(), agent.GetInternalAnimationPolyRef());
}
} // namespace
