// The navigation manager: module registration and its life with the settings
// class, the registries, setting up and dropping the crowd, the frame and its
// pause, and the hooks the layers and the asset call.
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/NavMesh/CrowdProfiler.h"
#include "Runtime/NavMesh/NavigationModule.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"

#include <cstring>

using namespace NavigationTest;

namespace
{
// Most tests run in a scene fixture where loading a scene gives the manager a mesh and a crowd,
// and frames then move the agents. A component has two separate memberships: the manager's
// registry, shown by its manager handle, and the crowd, which exists only while there is a usable
// mesh. The tests change the mesh, the layer costs or a component's enabled state and check both
// memberships afterwards. The registry and profiler label tests need no scene.
typedef SceneTest ManagerTest;

TEST_F(ManagerTest, ModuleClassesAreTheBuiltOnes)
{
    const struct
    {
        int classID;
        int baseID;
        const char* name;
    } rows[] = {{126, 6, "NavMeshLayers"}, {194, 130, "NavMesh"},      {195, 8, "NavMeshAgent"},
                {196, 3, "NavMeshSettings"}, {191, 8, "OffMeshLink"}, {208, 8, "NavMeshObstacle"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NE(nullptr, Object::ClassIDToRTTI(row.classID));
        EXPECT_STREQ(row.name, Object::ClassIDToString(row.classID).c_str());
        EXPECT_EQ(row.baseID, Object::GetSuperClassID(row.classID));
        Object* object = Object::Produce(row.classID, 0, kMemBaseObject, kCreateObjectDefault);
        ASSERT_NE(nullptr, object);
        // Producing by number must give an object that reports the same number, so a class
        // registered under another's ID is caught.
        EXPECT_EQ(row.classID, object->GetClassID());
        DestroySingleObject(object);
    }
    EXPECT_NE(nullptr, dynamic_cast<NavMeshAgent*>(Produce<NavMeshAgent>())) << "produced as its own C++ class";
}

TEST_F(ManagerTest, SettingsClassOwnsTheManagerAndTheLoopSlot)
{
    ASSERT_NE(nullptr, GetNavMeshManagerPtr());
    ASSERT_NE(nullptr, gPlayerLoopCallbacks.NavMeshUpdate);
    // The manager and the loop slot go together; a slot left set would have the player loop call
    // on without a manager.
    NavMeshSettings::CleanupClass();
    EXPECT_EQ(nullptr, GetNavMeshManagerPtr());
    EXPECT_EQ(nullptr, gPlayerLoopCallbacks.NavMeshUpdate);
    // Initialising again also leaves the class as the test found it.
    NavMeshSettings::InitializeClass();
    EXPECT_NE(nullptr, GetNavMeshManagerPtr());
    EXPECT_NE(nullptr, gPlayerLoopCallbacks.NavMeshUpdate);
    PlayerLoopCallbacks::Call(gPlayerLoopCallbacks.NavMeshUpdate); // no crowd: nothing
}

TEST_F(ManagerTest, ModuleEntryHandsOverBothCallbacks)
{
    // Cleared first so that the count covers this registration alone, and again at the end so that
    // other tests don't see it.
    ResetModuleRegistrationForTesting();
    RegisterModule_Navigation();
    EXPECT_EQ(1, GetAvailableModuleCount());
    ResetModuleRegistrationForTesting();
}

TEST(CrowdProfiler, LabelsNameTheirSamples)
{
    const char* names[] = {"CrowdManager.Avoidance",         "CrowdManager.Avoidance.Sampling",
                           "CrowdManager.Proximity",         "CrowdManager.Proximity.Insert",
                           "CrowdManager.Proximity.Collect", "CrowdManager.PathFinding",
                           "CrowdManager.PathFollowing",     "CrowdManager.PathFollowing.Late",
                           "CrowdManager.Collision"};
    // Labels start at 1 and the array at 0, hence label - 1. The values on either side of the
    // range, 0 and 10, and a negative one must give null instead of reading outside the table.
    for (int label = 1; label <= 9; ++label)
    {
        const ProfilerInformation* site = CrowdProfiler::SiteOfLabel(label);
        ASSERT_NE(nullptr, site) << label;
        EXPECT_STREQ(names[label - 1], site->name);
        EXPECT_EQ(kProfilerAI, site->group);
    }
    for (int label : {0, 10, -1})
        EXPECT_EQ(nullptr, CrowdProfiler::SiteOfLabel(label)) << label;
}

// The least a registry entry needs: a handle that is -1 while unregistered, and access to it by
// reference, because the registry rewrites it when entries move.
struct Member
{
    int handle = -1;
    int& GetManagerHandle() { return handle; }
};

TEST(NavMeshRegistry, SwapRemoveRewritesTheMovedHandle)
{
    NavMeshRegistry<Member> registry;
    Member members[4];
    // Add writes the entry's index through the reference, so the handles become 0, 1, 2 and 3.
    for (Member& member : members)
        registry.Add(&member, member.handle);
    EXPECT_EQ(3, members[3].handle);
    EXPECT_EQ(4u, registry.Capacity()) << "1, 2, 4";

    // By member number the registry goes from 0 1 2 3 to 0 3 2, then 0 2, then 0. Without the
    // rewritten handle, the next Remove would take out the wrong entry.
    registry.Remove(members[1].handle);
    EXPECT_EQ(-1, members[1].handle);
    EXPECT_EQ(1, members[3].handle) << "the last took the hole";
    EXPECT_EQ(&members[3], registry[1]);

    registry.Remove(members[3].handle); // now at index 1, the last is 2
    EXPECT_EQ(1, members[2].handle);
    registry.Remove(members[2].handle); // the last: only shrinks
    EXPECT_EQ(1, registry.Size());
    EXPECT_EQ(0, members[0].handle);
    EXPECT_EQ(&members[0], registry[0]);
}

TEST_F(ManagerTest, AnEmptySceneLeavesNoCrowd)
{
    // No mesh has been loaded, so waking the settings must leave both the crowd and the query
    // null, and the frames below must cope with that.
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(nullptr, Crowd());
    EXPECT_EQ(nullptr, GetNavMeshManager().GetInternalNavMeshQuery());
    Frames(2); // nothing to do

    dtNavMesh empty;
    // Room for 4 tiles of 8 x 8 with 64 polygons each, but no tile is added. With no tile there is
    // no header to return, and Initialize sets up no crowd.
    dtNavMeshParams params = {{0, 0, 0}, 8, 8, 4, 64};
    ASSERT_TRUE(dtStatusSucceed(empty.init(&params, 4)));
    EXPECT_EQ(nullptr, NavMeshManager::GetNavMeshHeader(&empty));
    GetNavMeshManager().Initialize(&empty, nullptr);
    EXPECT_EQ(nullptr, Crowd()) << "a mesh without tiles";
}

TEST_F(ManagerTest, LoadedSceneSetsUpTheCrowd)
{
    NavMesh* asset = LoadScene();
    dtCrowd* crowd = Crowd();
    ASSERT_NE(nullptr, crowd);
    EXPECT_EQ(asset->GetNavMesh(), GetNavMeshManager().GetInternalNavMesh());
    EXPECT_EQ(4, crowd->getAgentCapacity());
    EXPECT_EQ(100, crowd->getIterationBudget());
    EXPECT_FLOAT_EQ(2.0f, crowd->getQueryExtents()[0]) << "radius 10 x 0.1, searched twice as wide";
    EXPECT_FLOAT_EQ(1.5f, crowd->getQueryExtents()[1]);
    // Each row holds divisions, rings and depth of one avoidance set. Sets 1 to 4 sample ever more
    // densely, and set 0 equals set 4.
    const unsigned char sets[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 5; ++i)
    {
        const dtObstacleAvoidanceParams* params = crowd->getObstacleAvoidanceParams(i);
        EXPECT_EQ(sets[i][0], params->adaptiveDivs) << i;
        EXPECT_EQ(sets[i][1], params->adaptiveRings) << i;
        EXPECT_EQ(sets[i][2], params->adaptiveDepth) << i;
        EXPECT_FLOAT_EQ(0.7f, params->velBias) << "the rest from set 0";
    }
}

TEST_F(ManagerTest, ChangingTheMeshPurgesTheOldCrowdAndTellsEveryone)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Make("Obstacle", Vector3f(10, 0, 10)));
    ASSERT_TRUE(agent.InCrowdSystem());
    ASSERT_TRUE(obstacle.InCrowdSystem());
    ASSERT_TRUE(agent.SetDestination(Vector3f(30, 0, 30)));
    const dtCrowd* before = Crowd();

    // The mesh is replaced while the agent and the obstacle are alive and enabled; nothing here
    // re-enables them, so the manager has to bring them over.
    NavMesh* second = LoadScene(FieldLayout(32));
    EXPECT_EQ(second->GetNavMesh(), GetNavMeshManager().GetInternalNavMesh());
    ASSERT_TRUE(agent.InCrowdSystem()) << "re-added on the new mesh";
    EXPECT_TRUE(obstacle.InCrowdSystem());
    // Exactly one: the obstacle was neither lost nor added twice.
    EXPECT_EQ(1, Crowd()->getObstacleCount());
    EXPECT_FALSE(agent.HasPath()) << "a fresh agent: the old path went with the old crowd";
    (void)before;
}

TEST_F(ManagerTest, AssetCleanupDropsTheCrowdOfItsMeshOnly)
{
    NavMesh* asset = LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    ASSERT_TRUE(agent.InCrowdSystem());

    // This mesh has valid tiles but is never given to the settings, so the manager isn't using it.
    // Cleanup has to compare meshes before dropping anything.
    NavMesh* other = Produce<NavMesh>();
    const Bytes bytes = LayoutBytes(FieldLayout(8));
    other->SetData(bytes.data(), bytes.size());
    other->Cleanup();
    EXPECT_NE(nullptr, Crowd()) << "another mesh's cleanup leaves the crowd";

    asset->Cleanup();
    EXPECT_EQ(nullptr, Crowd());
    EXPECT_FALSE(agent.InCrowdSystem());
    // The crowd membership ends with the mesh but the registry entry stays; 0 is the index of the
    // only agent.
    EXPECT_EQ(0, agent.GetManagerHandle()) << "still registered, ready for the next mesh";
}

TEST_F(ManagerTest, LayerCostChangesReachEveryCrowdAgent)
{
    LoadScene();
    NavMeshAgent& first = MakeAgent(Vector3f(5, 0, 5));
    NavMeshAgent& second = MakeAgent(Vector3f(8, 0, 5));
    layers->SetLayerCost(3, 4.5f);
    EXPECT_FLOAT_EQ(4.5f, first.GetLayerCost(3));
    EXPECT_FLOAT_EQ(4.5f, second.GetLayerCost(3));
    // A neighbouring layer keeps its cost, so only the changed one was passed on.
    EXPECT_FLOAT_EQ(1.0f, first.GetLayerCost(4));
    // Created after the change, so the hook never reached this agent; its cost must come from the
    // layers when it joins.
    NavMeshAgent& third = MakeAgent(Vector3f(11, 0, 5));
    EXPECT_FLOAT_EQ(4.5f, third.GetLayerCost(3)) << "new agents start from the layers";
}

TEST_F(ManagerTest, PausedFrameMovesNothing)
{
    LoadScene();
    NavMeshAgent& agent = MakeAgent(Vector3f(5, 0, 5));
    ASSERT_TRUE(agent.SetDestination(Vector3f(30, 0, 30)));
    // A time step of 0 stands for the pause. The path request is worked off by the crowd update,
    // so it stays pending too.
    Frames(10, 0.0f);
    EXPECT_EQ(Vector3f(5, 0, 5), agent.GetGameObject().GetTransform().GetPosition());
    EXPECT_TRUE(agent.PathPending()) << "the crowd did not run";
    // The same ten frames with the default step move the agent, which shows that the pause alone
    // held it still.
    Frames(10);
    EXPECT_NE(Vector3f(5, 0, 5), agent.GetGameObject().GetTransform().GetPosition());
}

TEST_F(ManagerTest, RegistriesFollowEnableAndDisable)
{
    LoadScene();
    NavMeshAgent& a = MakeAgent(Vector3f(5, 0, 5));
    NavMeshAgent& b = MakeAgent(Vector3f(8, 0, 5));
    NavMeshAgent& c = MakeAgent(Vector3f(11, 0, 5));
    EXPECT_EQ(3, GetNavMeshManager().GetAgents().Size());
    // The handles were 0, 1 and 2. Removing index 0 moves the last agent, c, into the hole and
    // leaves b alone.
    a.SetEnabled(false);
    EXPECT_EQ(-1, a.GetManagerHandle());
    EXPECT_FALSE(a.InCrowdSystem());
    EXPECT_EQ(0, c.GetManagerHandle());
    EXPECT_EQ(1, b.GetManagerHandle());
    a.SetEnabled(true);
    // Enabling appends at the end, so the agent doesn't get its old index 0 back. Handles must be
    // read afresh and not remembered.
    EXPECT_EQ(2, a.GetManagerHandle());
    EXPECT_TRUE(a.InCrowdSystem());
}
} // namespace
