// The navigation bindings as scripts use them: the records' layouts, paths
// and corners against the native ones, the main-thread rule, the null and
// missing-object raises, the agent's update flags, a scene without a mesh,
// the script filter, and the link and obstacle properties.
#include <gtest/gtest.h>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Tools/NavFixture/Builder/NavFixtureBuilder.h"
#include "Tools/NavFixture/Text/NavGridLayout.h"

namespace
{
// Loads a small navigation mesh into a pair of managers owned by the test, calls managed probe
// methods by name, and compares the text or objects they return with native state. The managers
// sit in the process-wide manager context for the length of one test, so set-up saves the previous
// ones and tear-down puts them back. Tests that need a mesh call LoadMesh before AddNew, so that
// agents, links and obstacles are created with a mesh to stand on. Probes report an exception as
// its type and message, which lets a refusal be compared as plain text.
class NavigationBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // The context outlives this test, so the earlier pointers are kept. Without them, later
        // tests would find managers that TearDown has destroyed.
        m_OldLayers = GetManagerPtrFromContext(ManagerContext::kNavMeshLayers);
        m_OldSettings = GetManagerPtrFromContext(ManagerContext::kNavMeshSettings);
        m_WasPlaying = IsWorldPlaying();
        layers = Produce<NavMeshLayers>();
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, layers);
        settings = Produce<NavMeshSettings>();
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, settings);
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        // The order matters: components go while the managers and mesh they were created with
        // still exist, and the context gets its old pointers back before the test's managers are
        // destroyed. The asset goes last because the settings refer to it, and it is null in tests
        // that did not call LoadMesh.
        for (Tovix::GameObject* go : objects)
            DestroyObjectHighLevel(go);
        SetIsWorldPlaying(m_WasPlaying);
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, m_OldSettings);
        SetManagerPtrInContext(ManagerContext::kNavMeshLayers, m_OldLayers);
        GetNavMeshManager().CleanupMeshDependencies();
        DestroySingleObject(settings);
        DestroySingleObject(layers);
        if (asset != nullptr)
            DestroySingleObject(asset);
    }

    // What this returns belongs to the fixture, which has to destroy it by hand: TearDown does so
    // for the layers, the settings and the mesh asset.
    template<class T>
    T* Produce()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return object;
    }

    // A 24 m field cut by a wall of blocked cells at x = 12.
    void LoadMesh()
    {
        NavGridLayout layout;
        layout.cellsPerTile = 24;
        layout.maxPolys = 1024;
        layout.walkableRadius = 0.1f;
        // The predicate ignores its second argument, so the whole column of cells with gx 12 is
        // blocked.
        layout.blocked = [](int gx, int) { return gx == 12; };
        std::vector<std::uint8_t> bytes;
        std::string error;
        // A failed build ends LoadMesh before the asset is produced, so asset stays null and
        // TearDown skips it.
        ASSERT_TRUE(BuildNavMeshSetBytes(MakeNavGridSet(layout), bytes, error)) << error;
        asset = Produce<NavMesh>();
        asset->SetData(bytes.data(), bytes.size());
        // The settings must hold the asset before they are awakened, or AwakeFromLoad would run
        // without a mesh.
        settings->SetNavMesh(asset);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    // The object is listed for TearDown before anything can fail, and moved before the component
    // is added, so the component starts at the given position and not where the object was
    // created.
    template<class T>
    T& AddNew(const char* name, const Vector3f& position)
    {
        Tovix::GameObject& go = CreateTestGameObject(name);
        objects.push_back(&go);
        go.GetTransform().SetPosition(position);
        std::string error;
        Tovix::Component* component = AddComponent(go, T::GetClassIDStatic(), &error);
        EXPECT_NE(nullptr, component) << error;
        return *static_cast<T*>(component);
    }

    // The wrapper of a component that is gone.
    MonoObject* DestroyedAgent()
    {
        NavMeshAgent& agent = AddNew<NavMeshAgent>("gone", Vector3f(2, 0, 2));
        // The wrapper has to be taken while the agent still exists; after the destruction the
        // reference to it dangles.
        MonoObject* wrapper = WrapperOf(&agent);
        // This relies on AddNew having put the new object last. Popping it afterwards keeps
        // TearDown from destroying it a second time.
        DestroyObjectHighLevel(objects.back());
        objects.pop_back();
        return wrapper;
    }

    NavMeshLayers* layers = nullptr;
    NavMeshSettings* settings = nullptr;
    NavMesh* asset = nullptr;
    std::vector<Tovix::GameObject*> objects;

private:
    Object* m_OldLayers = nullptr;
    Object* m_OldSettings = nullptr;
    bool m_WasPlaying = false;
};

// Builds the expected text with the formatting function instead of a literal, so a change of
// wording there does not break these tests; what they pin down is the exception type and the
// member named.
std::string NotOnMainThread(const char* member)
{
    char message[1024];
    FormatNotOnMainThreadMessage(member, message, sizeof(message));
    return std::string("System.ArgumentException: ") + message;
}

TEST_F(NavigationBindings, RecordsHaveTheEnginesLayout)
{
    // Per record this is the size and two field offsets, taken from the native compiler. If the
    // managed struct differed in any of them, data passed between the two sides would be read from
    // the wrong bytes.
    const std::string expected = std::to_string(sizeof(NavMeshHit)) + "," + std::to_string(offsetof(NavMeshHit, distance)) +
                                 "," + std::to_string(offsetof(NavMeshHit, hit)) + "|" +
                                 std::to_string(sizeof(OffMeshLinkData)) + "," +
                                 std::to_string(offsetof(OffMeshLinkData, m_InstanceID)) + "," +
                                 std::to_string(offsetof(OffMeshLinkData, m_EndPos));
    EXPECT_EQ(expected, CallProbeText("NavigationRecordLayouts", {}));
}

TEST_F(NavigationBindings, ScriptCornersAreTheNativeCorners)
{
    LoadMesh();
    Vector3f from(2, 0, 2), to(20, 0, 3);
    // Value arguments go to a probe by address and managed objects as their own pointers, which is
    // why the vectors need to be named variables.
    MonoArray* corners = reinterpret_cast<MonoArray*>(CallProbe("ScriptCorners", {&from, &to}));
    ASSERT_NE(nullptr, corners);
    NavMeshPath path;
    ASSERT_GT(asset->CalculatePolygonPath(&path, from, to, dtQueryFilter()), 0);
    // The two extra slots leave room for the start and end points beside one corner per polygon.
    Vector3f native[NavMeshPath::kMaxPathPolygons + 2];
    const int count = asset->CalculatePathCorners(native, NavMeshPath::kMaxPathPolygons + 2, path);
    // A straight path has just its start and end, 2 corners. Asking for more makes sure the
    // comparison below covers a path that bends.
    ASSERT_GT(count, 2) << "around the wall";
    ASSERT_EQ(uintptr_t(count), scripting_array_length(corners));
    // Elements are read in place with the native vector's size as the stride, and must match
    // exactly because both sides should have run the same calculation.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(native[i], *static_cast<Vector3f*>(scripting_array_element_ptr(corners, i, sizeof(Vector3f)))) << i;
}

TEST_F(NavigationBindings, AgentCallsCheckTheThreadAndTheirObjects)
{
    LoadMesh();
    NavMeshAgent& agent = AddNew<NavMeshAgent>("agent", Vector3f(2, 0, 2));
    {
        // The block limits the collector to this one call, so the log checked holds nothing from
        // the calls on the destroyed agent below.
        LogCollector log;
        EXPECT_EQ(NotOnMainThread("get_speed"), CallProbeText("SpeedOnOtherThread", {WrapperOf(&agent)}));
        EXPECT_NE(std::string::npos, log.Text().find("get_speed can only be called from the main thread."));
    }
    // Two different messages tell the checks apart: a missing agent gives an empty text, a null
    // argument gives \"(null)\". A call that is wrong in both ways therefore shows which check ran
    // first.
    MonoObject* gone = DestroyedAgent();
    EXPECT_EQ("System.NullReferenceException: ", CallProbeText("SpeedOf", {gone}));
    EXPECT_EQ("System.NullReferenceException: (null)", CallProbeText("SetNullPath", {gone}))
        << "the path is checked before the agent";
}

TEST_F(NavigationBindings, DestinationPropertyAndMethodReachOneOperation)
{
    LoadMesh();
    NavMeshAgent& agent = AddNew<NavMeshAgent>("agent", Vector3f(2, 0, 2));
    // Stops here if the agent did not join the crowd, so that a bad placement does not show up
    // below as a wrong destination.
    ASSERT_TRUE(agent.InCrowdSystem());
    Vector3f a(5, 0, 6), b(7, 0, 8);
    // The text holds x and z of each point: a gives 5,6 and b gives 7,8. As b is set last, it is
    // the one the native agent must hold afterwards.
    EXPECT_EQ("5,6|True|7,8", CallProbeText("DestinationBothWays", {WrapperOf(&agent), &a, &b}));
    EXPECT_EQ(b, agent.GetRequestedDestination());
    EXPECT_EQ("True,True|True,False|False,True|True", CallProbeText("UpdateFlags", {WrapperOf(&agent)}))
        << "updatePosition is state bit 1, updateRotation bit 2; Stop(true) clears the first";
}

TEST_F(NavigationBindings, AgentFloatsThatAreNotFiniteAreRefused)
{
    LoadMesh();
    NavMeshAgent& agent = AddNew<NavMeshAgent>("agent", Vector3f(2, 0, 2));
    ASSERT_TRUE(agent.InCrowdSystem());
    // There are two kinds of refusal: NaN and infinity raise the plain argument exception, finite
    // values beyond the limits raise the out-of-range one. The part after the bar is the value
    // read back.
    const std::string refused = "System.ArgumentException: NavMeshAgent.";
    const std::string outOfRange = "System.ArgumentOutOfRangeException: NavMeshAgent.";
    const std::string finite = ": the value must be finite (not NaN or infinite)";
    const float nan = std::nanf(""), inf = INFINITY;
    // All rows run on one agent, so their order counts. The three refused baseOffset rows expect
    // the untouched 0 and must come before the row that stores 1e6; placed after it, they would
    // read 1000000. The same holds for speed and its 3.5.
    struct Case
    {
        const char* member;
        float value;
        std::string expected;
    } cases[] = {
        {"speed", inf, refused + "speed" + finite + "|3.5"},
        {"speed", 1e6f, "ok|1000000"},
        {"baseOffset", nan, refused + "baseOffset" + finite + "|0"},
        {"baseOffset", -inf, refused + "baseOffset" + finite + "|0"},
        {"radius", nan, refused + "radius" + finite + "|0.5"},
        {"acceleration", inf, refused + "acceleration" + finite + "|8"},
        {"SetLayerCost", nan, refused + "SetLayerCost" + finite + "|1"},
        {"baseOffset", -3e38f, outOfRange + "baseOffset: every component must lie within -1e+06..1e+06|0"},
        {"baseOffset", 1e6f, "ok|1000000"},
        {"SetLayerCost", -1.0f, outOfRange + "SetLayerCost: -1 is outside 0..1e+15|1"},
        {"SetLayerCost", 3e38f, outOfRange + "SetLayerCost: 3e+38 is outside 0..1e+15|1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CallProbeText("AgentFloat", {WrapperOf(&agent), ManagedString(c.member), const_cast<float*>(&c.value)}))
            << c.member << " " << c.value;
}

TEST_F(NavigationBindings, ProjectLayerCostsAPathSearchCannotSumAreRefused)
{
    const std::string refused = "System.ArgumentException: NavMesh.SetLayerCost: the value must be finite (not NaN or infinite)";
    const std::string outOfRange = "System.ArgumentOutOfRangeException: NavMesh.SetLayerCost: ";
    const struct
    {
        // -1 and 3e38 are finite and so fail on the range, while NaN and infinity are caught
        // earlier by the finite check with its other exception type.
        float cost;
        std::string expected;
    } cases[] = {
        {std::nanf(""), refused + "|1"},
        {INFINITY, refused + "|1"},
        {-1.0f, outOfRange + "-1 is outside 0..1e+15|1"},
        {3e38f, outOfRange + "3e+38 is outside 0..1e+15|1"},
        {0.5f, "ok|0.5"},
    };
    for (const auto& c : cases)
    {
        // Starting each row from 1 makes the \"|1\" of a refused row prove that the old cost was
        // kept, whatever the row before it stored.
        layers->SetLayerCost(3, 1.0f);
        float cost = c.cost;
        EXPECT_EQ(c.expected, CallProbeText("ProjectLayerCost", {&cost})) << c.cost;
    }
    layers->SetLayerCost(3, 1.0f);
}

TEST_F(NavigationBindings, WithoutAMeshQueriesAnswerNothing)
{
    EXPECT_EQ("False,False,False,True|0,0,0,0", CallProbeText("WithoutMesh", {}));
    // With a mesh loaded, a failed query for the NaN point can no longer be put down to a missing
    // mesh.
    LoadMesh();
    EXPECT_EQ("False,True", CallProbeText("NonFiniteQuery", {})) << "a NaN point never reaches the query";
}

TEST_F(NavigationBindings, ScriptFilterIgnoresLayerCosts)
{
    LoadMesh();
    // The whole answer is compared between costs 1 and 5, not just whether something was hit, so a
    // cost that shifted any reported part of the hit would show.
    float one = 1.0f, five = 5.0f;
    const std::string plain = CallProbeText("RaycastWithLayerZeroCost", {&one});
    EXPECT_EQ("True", plain.substr(0, 4)) << "the wall blocks";
    EXPECT_EQ(plain, CallProbeText("RaycastWithLayerZeroCost", {&five}));
    // Leaves layer 0 at cost 1 again after the run with 5.
    layers->SetLayerCost(0, 1.0f);

    // The probe's answer is not compared here: a layer index out of range is expected to be
    // reported in the log.
    LogCollector log;
    CallProbeText("LayerCostOutOfRange", {});
    EXPECT_NE(std::string::npos, log.Text().find("Index out of bounds"));
}

TEST_F(NavigationBindings, LinkAndObstacleProperties)
{
    LoadMesh();
    OffMeshLink& link = AddNew<OffMeshLink>("link", Vector3f(2, 0, 2));
    // The link starts with a real transform, so the null set by the script is a visible change. An
    // instance ID of 0 below is the empty reference.
    link.SetStartTransform(PPtr<Transform>(&link.GetGameObject().GetTransform()));
    EXPECT_EQ("True,True", CallProbeText("LinkStartToNull", {WrapperOf(&link)}));
    EXPECT_EQ(0, link.GetStartTransform().GetInstanceID());

    // Both IDs name live objects on the same game object. The transform's must still give null,
    // which shows that the lookup checks the type and not just that the object exists.
    int transformID = link.GetGameObject().GetTransform().GetInstanceID();
    int linkID = link.GetInstanceID();
    EXPECT_EQ("null", CallProbeText("LinkOfInstance", {&transformID}));
    EXPECT_EQ("link", CallProbeText("LinkOfInstance", {&linkID}));

    NavMeshObstacle& obstacle = AddNew<NavMeshObstacle>("obstacle", Vector3f(4, 0, 4));
    EXPECT_EQ("1E-05,-2,True", CallProbeText("ObstacleCarving", {WrapperOf(&obstacle)}));
    EXPECT_NE(-1, obstacle.GetCarveHandle()) << "the setter reached the carving system";
}

TEST_F(NavigationBindings, LinkAndObstacleFloatsThatAreNotFiniteAreRefused)
{
    LoadMesh();
    OffMeshLink& link = AddNew<OffMeshLink>("link", Vector3f(2, 0, 2));
    NavMeshObstacle& obstacle = AddNew<NavMeshObstacle>("obstacle", Vector3f(4, 0, 4));
    const std::string refused = "System.ArgumentException: ";
    const std::string finite = ": the value must be finite (not NaN or infinite)";
    const float nan = std::nanf(""), inf = INFINITY;
    struct Case
    {
        // Held as the common base class so that links and obstacles can share one table.
        Object* subject;
        const char* member;
        float value;
        std::string expected;
    } cases[] = {
        {&link, "costOverride", nan, refused + "OffMeshLink.costOverride" + finite + "|-1"},
        {&link, "costOverride", inf, refused + "OffMeshLink.costOverride" + finite + "|-1"},
        {&link, "costOverride", 4.0f, "ok|4"},
        {&obstacle, "carvingMoveThreshold", nan, refused + "NavMeshObstacle.carvingMoveThreshold" + finite + "|0"},
        {&obstacle, "carvingMoveThreshold", -inf, refused + "NavMeshObstacle.carvingMoveThreshold" + finite + "|0"},
        {&obstacle, "carvingMoveThreshold", 0.25f, "ok|0.25"},
    };
    // The accepted value comes last for each member, so the refused rows before it read back the
    // untouched -1 or 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CallProbeText("LinkOrObstacleFloat", {WrapperOf(c.subject), ManagedString(c.member), const_cast<float*>(&c.value)}))
            << c.member << " " << c.value;
}
} // namespace
