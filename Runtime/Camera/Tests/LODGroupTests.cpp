// The LOD group component: stored form, registration with the LOD group
// manager, the renderers' scene-node fields it writes, and the way records
// move when groups leave.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/LODUtility.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace
{
// Appends the four bytes of the float's own bit pattern, so values compare exactly. 0.5f, whose
// bits are 0x3F000000, goes in as that word, and memcpy takes the bits without breaking the
// aliasing rules as a pointer cast would.
void PutFloat(Bytes& b, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutLE(b, bits);
}

// Reference point (1, 2, 3), size 5, transition height 0.25, level 0 at 0.5
// drawn by renderer 3000, level 1 at 0.125 with no renderers, disabled.
Bytes LODGroupGolden()
{
    // The bytes must follow the order in which the component transfers its fields. They come to
    // 57: 8 for the game object, 20 for five floats, 4 for the level count, 16 for level 0, 8 for
    // level 1 and 1 for the flag.
    Bytes b;
    PutLE(b, 0); // m_GameObject
    PutLE(b, 0);
    for (float f : {1.0f, 2.0f, 3.0f, 5.0f, 0.25f})
        PutFloat(b, f);
    // The level count comes first, then for each level its height, its renderer count and two
    // words per reference. Level 0 therefore takes 4 + 4 + 8 bytes and the empty level 1 only 8.
    PutLE(b, 2);
    PutFloat(b, 0.5f);
    PutLE(b, 1);
    PutLE(b, 3000);
    PutLE(b, 0);
    PutFloat(b, 0.125f);
    PutLE(b, 0);
    b.push_back(0); // m_Enabled, not aligned
    return b;
}

// Makes one level for NewGroup or SetLODArray. A null pointer in the list still adds an entry,
// which is how a test gets a level that names a renderer and resolves to none.
LOD Level(float height, std::initializer_list<Renderer*> renderers = {})
{
    LOD lod;
    lod.screenRelativeHeight = height;
    for (Renderer* r : renderers)
        lod.renderers.push_back({PPtr<Renderer>(r)});
    return lod;
}

// Gives each test a scene and a LOD group manager. Record 0 of the manager belongs to no group, so
// the first enabled group gets index 1 and GetLODGroupCount is one more than the number of
// registered groups.
class LODGroupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        InitializeLODGroupManager();
        Renderer::UpdateAllRenderersInternal();
    }

    void TearDown() override
    {
        // Whatever is still in m_Objects is destroyed here, so a test that destroys an object
        // itself must keep it out of the list or erase it first.
        for (Tovix::GameObject* go : m_Objects)
            DestroyHierarchy(*go);
        // The count that remains is record 0 alone. A higher one means that a destroyed group kept
        // its record.
        ASSERT_EQ(1u, manager().GetLODGroupCount()) << "every group left the manager";
    }

    static LODGroupManager& manager() { return GetLODGroupManager(); }

    // A group on its own active game object, awoken with these levels.
    LODGroup& NewGroup(const char* name, const LODGroup::LODArray& lods, bool enabled = true)
    {
        Tovix::GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        LODGroup* group = static_cast<LODGroup*>(Object::Produce(ClassID(LODGroup), 0, kMemBaseObject, kCreateObjectDefault));
        // Levels and the enabled flag are set before the component joins the active object, so
        // that registration on awake already sees them. Setters called after this line act on a
        // group that has been through awake.
        group->Reset();
        group->SetLODArray(lods);
        group->SetEnabled(enabled);
        go.AddComponentInternal(group);
        return *group;
    }

    TestRenderer& NewRenderer(const char* name)
    {
        TestRenderer& r = NewRendererInScene(name);
        m_Objects.push_back(&r.GetGameObject());
        return r;
    }

    // Fetches the node through the current scene handle on each call, so that no check relies on a
    // handle from before the renderer left and re-entered the scene. The renderer must be in the
    // scene.
    static const SceneNode& NodeOf(const Renderer& r) { return Tovix::GetScene().GetRendererNode(r.GetSceneHandle()); }

    std::vector<Tovix::GameObject*> m_Objects;
};
} // namespace

TEST_F(LODGroupTest, StoredFormGoldenBytesAndFieldFlags)
{
    StartSceneForTests();
    LODGroup* group = static_cast<LODGroup*>(Object::Produce(ClassID(LODGroup), 0, kMemBaseObject, kCreateObjectDefault));
    group->Reset();
    const Bytes golden = LODGroupGolden();
    // The return value is the number of bytes consumed. Comparing it with the full 57 shows that
    // no field was skipped and that the flag is the last byte.
    EXPECT_EQ(golden.size(), ReadStored<false>(*group, golden));
    EXPECT_EQ(Vector3f(1, 2, 3), group->GetLocalReferencePoint());
    EXPECT_EQ(5.0f, group->GetSize());
    EXPECT_EQ(0.25f, group->GetScreenRelativeTransitionHeight());
    ASSERT_EQ(2, group->GetLODCount());
    EXPECT_EQ(0.125f, group->GetLOD(1).screenRelativeHeight);
    ASSERT_EQ(1u, group->GetLOD(0).renderers.size());
    // The reference keeps the stored ID although no renderer 3000 was created, so reading does not
    // depend on the target being there.
    EXPECT_EQ(3000, group->GetLOD(0).renderers[0].renderer.GetInstanceID());
    EXPECT_FALSE(group->GetEnabled());
    EXPECT_EQ(golden, WriteStored(*group)) << "writing gives back the bytes read";

    TypeTree tree;
    BuildTypeTree(*group, tree);
    const std::string text = DescribeTree(tree);
    // The first number in a line is the byte size, 12 for the three floats of the vector.
    EXPECT_NE(std::string::npos, text.find("  m_LocalReferencePoint Vector3f 12 200000\n")) << text;
    EXPECT_NE(std::string::npos, text.find("  m_Enabled bool 1 1\n")) << text;
    const char* order[] = {"m_GameObject", "m_LocalReferencePoint", "m_Size", "m_ScreenRelativeTransitionHeight", "m_LODs", "m_Enabled"};
    // Must stop the test on a mismatch, because the loop below indexes order once per child and
    // the array has six names.
    ASSERT_EQ(6u, tree.m_Children.size());
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
        EXPECT_STREQ(order[i++], child.m_Name.c_str());
    EXPECT_NE(std::string::npos, text.find("screenRelativeHeight float 4 0")) << text;
    EXPECT_NE(std::string::npos, text.find("renderer PPtr<Renderer> 8 0")) << text;

    // Remapping visits every renderer reference of every level.
    LODGroup::LODArray lods = {Level(0.5f), Level(0.25f)};
    lods[0].renderers.push_back({PPtr<Renderer>(3000)});
    lods[1].renderers.push_back({PPtr<Renderer>(3002)});
    lods[1].renderers.push_back({PPtr<Renderer>(3004)});
    group->SetLODArray(lods);
    RecordingRemap remap;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&remap);
    group->VirtualRedirectTransfer(transfer);
    std::vector<int> seen;
    // ID 0 is the null reference. The group was never added to a game object, so its m_GameObject
    // is such a reference and is left out of the comparison.
    for (const auto& entry : remap.seen)
        if (entry.first != 0)
            seen.push_back(entry.first);
    EXPECT_EQ((std::vector<int>{3000, 3002, 3004}), seen);
    // The recording functor answers 3002 with 2002, and the new ID must show up in the group's own
    // level array.
    EXPECT_EQ(2002, group->GetLOD(1).renderers[0].renderer.GetInstanceID()) << "references are rewritten in place";
    // This group is on no game object and not in m_Objects, so TearDown would not destroy it.
    DestroySingleObject(group);
}

TEST_F(LODGroupTest, HostileLevelCountsReadNothingPastTheData)
{
    // The fixed seed gives the same 200 mutations on each run, so a round number in a failure can
    // be reproduced.
    std::mt19937 random(40);
    for (int round = 0; round < 200; ++round)
    {
        LODGroup* group = static_cast<LODGroup*>(Object::Produce(ClassID(LODGroup), 0, kMemBaseObject, kCreateObjectDefault));
        group->Reset();
        const Bytes bytes = MutateStoredBytes(LODGroupGolden(), random);
        {
            // Keeps messages about malformed data out of the test output. The inner scope ends the
            // capture before the expectation reports.
            LogCapture quiet;
            ReadStored<false>(*group, bytes);
        }
        // A level takes at least 8 bytes, a height and a renderer count of zero. 57 bytes can thus
        // hold at most 7 levels, and a larger array would mean that a stored count was believed
        // without data behind it.
        EXPECT_LE(group->GetLODArray().size(), bytes.size() / 8) << "round " << round;
        DestroySingleObject(group);
    }
}

TEST_F(LODGroupTest, ResetsAndTheEightLevelLimit)
{
    LODGroup* group = static_cast<LODGroup*>(Object::Produce(ClassID(LODGroup), 0, kMemBaseObject, kCreateObjectDefault));
    group->Reset();
    EXPECT_EQ(0, group->GetLODCount());
    EXPECT_EQ(1.0f, group->GetSize());
    // -1 means that the group is not known to the manager, as distinct from 0, which a disabled
    // group on an active object carries.
    EXPECT_EQ(-1, group->GetLODGroupManagerIndex());
    // Unlike Reset, which leaves no levels, SmartReset fills in three default ones.
    group->SmartReset();
    ASSERT_EQ(3, group->GetLODCount());
    EXPECT_EQ(0.6f, group->GetLOD(0).screenRelativeHeight);
    EXPECT_EQ(0.3f, group->GetLOD(1).screenRelativeHeight);
    EXPECT_EQ(0.1f, group->GetLOD(2).screenRelativeHeight);

    // Stored data may carry more levels than a record holds.
    Bytes bytes;
    PutLE(bytes, 0);
    PutLE(bytes, 0);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f})
        PutFloat(bytes, f);
    PutLE(bytes, 10);
    // The heights fall from 1/2 to 1/11, so the order is valid and only the number of levels is
    // too high. Level 7 has the height 1/9, which the check below looks for.
    for (int i = 0; i < 10; ++i)
    {
        PutFloat(bytes, 1.0f / float(i + 2));
        PutLE(bytes, 0);
    }
    bytes.push_back(1);
    ReadStored<false>(*group, bytes);
    // Reading alone keeps all ten levels. The cut to eight is made by CheckConsistency, which has
    // to run before the levels go into a fixed-size record.
    EXPECT_EQ(10, group->GetLODCount());
    group->CheckConsistency();
    ASSERT_EQ(8, group->GetLODCount());
    EXPECT_EQ(1.0f / 9.0f, group->GetLOD(7).screenRelativeHeight) << "the first eight are kept";

    // A stored NaN height ends the levels there: the order holds for the rest.
    Bytes withNaN;
    PutLE(withNaN, 0);
    PutLE(withNaN, 0);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f})
        PutFloat(withNaN, f);
    PutLE(withNaN, 3);
    // The 0.1 after the NaN would be in order next to 0.6, but it is dropped as well: the array is
    // cut at the first bad height, which leaves one level.
    for (float height : {0.6f, NAN, 0.1f})
    {
        PutFloat(withNaN, height);
        PutLE(withNaN, 0);
    }
    withNaN.push_back(1);
    ReadStored<false>(*group, withNaN);
    group->CheckConsistency();
    ASSERT_EQ(1, group->GetLODCount());
    EXPECT_EQ(0.6f, group->GetLOD(0).screenRelativeHeight);
    DestroySingleObject(group);
}

TEST_F(LODGroupTest, AwakeRegistersAndTagsTheRenderersOfEachLevel)
{
    TestRenderer& near = NewRenderer("Near");
    TestRenderer& both = NewRenderer("Both");
    TestRenderer& far = NewRenderer("Far");
    // The renderer "Both" is listed in levels 0 and 1, to show that its mask collects both levels
    // and that it is cached once.
    LODGroup& group = NewGroup("Group", {Level(0.6f, {&near, &both}), Level(0.3f, {&both}), Level(0.1f, {&far})});

    ASSERT_EQ(1, group.GetLODGroupManagerIndex());
    const LODSelectionData& data = manager().GetSelectionData(1);
    EXPECT_EQ(&group, data.lodGroup);
    EXPECT_EQ(3, data.lodCount);
    EXPECT_NEAR(1.0f / 0.6f, data.lodDistances[0], 1e-5f) << "size 1 over height 0.6";

    const struct
    {
        const Renderer* renderer;
        // Bit i stands for level i: level 0 gives 1, levels 0 and 1 give 1 | 2 = 3, and level 2
        // gives 1 << 2 = 4.
        uint32_t mask;
    } cases[] = {{&near, 1}, {&both, 3}, {&far, 4}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(&group, c.renderer->GetLODGroup());
        EXPECT_EQ(1, NodeOf(*c.renderer).lodGroup);
        EXPECT_EQ(c.mask, NodeOf(*c.renderer).lodIndexMask) << c.renderer->GetName();
    }
    EXPECT_EQ(3u, group.GetCachedRenderers().size()) << "a renderer listed twice is cached once";

    // A renderer re-entering the scene asks its group for the same fields.
    both.SetEnabled(false);
    both.SetEnabled(true);
    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(both.IsInScene());
    EXPECT_EQ(1, NodeOf(both).lodGroup);
    EXPECT_EQ(3u, NodeOf(both).lodIndexMask);
}

TEST_F(LODGroupTest, DisabledGroupsCarryIndexZeroUntilEnabled)
{
    TestRenderer& r = NewRenderer("R");
    LODGroup& group = NewGroup("Group", {Level(0.5f, {&r})}, false);
    EXPECT_EQ(0, group.GetLODGroupManagerIndex());
    // The disabled group takes no record, so the count stays at the one for record 0.
    EXPECT_EQ(1u, manager().GetLODGroupCount());
    EXPECT_EQ(0, NodeOf(r).lodGroup) << "index 0 has mask 0 in every cull";
    // The level mask is written even while the group is disabled. A node with group 0 and a
    // non-zero mask belongs to a disabled group and is hidden, while group 0 with mask 0 belongs
    // to no group and is drawn without regard to LOD.
    EXPECT_EQ(1u, NodeOf(r).lodIndexMask);

    group.SetEnabled(true);
    EXPECT_EQ(1, group.GetLODGroupManagerIndex());
    EXPECT_EQ(1, NodeOf(r).lodGroup);

    // Deactivation leaves the manager and frees the renderers.
    group.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_EQ(-1, group.GetLODGroupManagerIndex());
    EXPECT_EQ(1u, manager().GetLODGroupCount());
    EXPECT_EQ(nullptr, r.GetLODGroup());
    EXPECT_EQ(0, NodeOf(r).lodGroup);
    EXPECT_EQ(0u, NodeOf(r).lodIndexMask);
    // On a registered group SetSize renews the record. Here it must not bring the inactive group
    // back into the manager.
    group.SetSize(3.0f);
    EXPECT_EQ(-1, group.GetLODGroupManagerIndex()) << "an inactive group stays out";
}

TEST_F(LODGroupTest, RemovalMovesTheLastRecordAndReTagsItsRenderers)
{
    TestRenderer& a = NewRenderer("A");
    TestRenderer& b = NewRenderer("B");
    TestRenderer& c = NewRenderer("C");
    LODGroup& first = NewGroup("First", {Level(0.5f, {&a})});
    LODGroup& second = NewGroup("Second", {Level(0.5f, {&b})});
    // Two levels, unlike the other groups, so that the level count shows whether the whole record
    // moved and not only the group pointer.
    LODGroup& third = NewGroup("Third", {Level(0.5f, {&c}), Level(0.2f)});
    ASSERT_EQ(3, third.GetLODGroupManagerIndex());

    // First holds index 1 of 1 to 3. The last record, Third's, fills the gap, so the records stay
    // contiguous, and Second keeps index 2.
    first.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_EQ(1, third.GetLODGroupManagerIndex());
    EXPECT_EQ(&third, manager().GetSelectionData(1).lodGroup);
    EXPECT_EQ(2, manager().GetSelectionData(1).lodCount);
    // The node holds the index by value, so the move has to rewrite it for each renderer of the
    // moved group. With the old 3, renderer C would refer to a record that no longer exists.
    EXPECT_EQ(1, NodeOf(c).lodGroup);
    EXPECT_EQ(2, second.GetLODGroupManagerIndex());
    EXPECT_EQ(2, NodeOf(b).lodGroup);
    EXPECT_EQ(3u, manager().GetLODGroupCount());
}

TEST_F(LODGroupTest, ARendererClaimedByTwoGroupsStaysWithTheFirst)
{
    TestRenderer& shared = NewRenderer("Shared");
    LODGroup& first = NewGroup("First", {Level(0.5f, {&shared})});
    LogCapture log;
    // Second lists the shared renderer in level 1, so a wrong takeover would show as index 2 and
    // mask 2 in place of First's 1 and 1.
    LODGroup& second = NewGroup("Second", {Level(0.5f), Level(0.25f, {&shared})});
    EXPECT_NE(std::string::npos,
              log.Stop().find("Renderer 'Shared' is registered with more than one LODGroup ('Second' and 'First')."))
        << log.Stop();
    EXPECT_EQ(&first, shared.GetLODGroup());
    EXPECT_EQ(1, NodeOf(shared).lodGroup);
    EXPECT_EQ(1u, NodeOf(shared).lodIndexMask);
    // The refused renderer is not cached by Second either, so the cache lists only renderers that
    // the group really holds.
    EXPECT_TRUE(second.GetCachedRenderers().empty());
}

TEST_F(LODGroupTest, DestroyingEitherSideLeavesNoPointerBehind)
{
    TestRenderer& kept = NewRenderer("Kept");
    Tovix::GameObject& doomedGO = NewGameObject("Doomed");
    // Built by hand and kept out of m_Objects, because the test destroys this object itself before
    // TearDown runs.
    TestRenderer* doomed = static_cast<TestRenderer*>(
        Object::AllocateAndAssignInstanceID(ProduceObjectOfType<TestRenderer>(kMemBaseObject, kCreateObjectDefault)));
    doomedGO.AddComponentInternal(doomed);
    Renderer::UpdateAllRenderersInternal();
    LODGroup& group = NewGroup("Group", {Level(0.5f, {&kept, doomed})});
    ASSERT_EQ(2u, group.GetCachedRenderers().size());

    // The renderer goes first: the group has to drop it from its cache, although the level's
    // stored reference still names it.
    DestroyHierarchy(doomedGO);
    ASSERT_EQ(1u, group.GetCachedRenderers().size());
    EXPECT_EQ(&kept, group.GetCachedRenderers()[0]);
    group.SetSize(2.0f); // re-registration skips the reference that no longer resolves
    EXPECT_EQ(1u, group.GetCachedRenderers().size());

    // A group destroyed without deactivation still frees its renderers and record.
    Tovix::GameObject& groupGO = group.GetGameObject();
    // Taken off the list before it is destroyed, or TearDown would use a dangling pointer.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &groupGO));
    DestroyHierarchy(groupGO);
    EXPECT_EQ(nullptr, kept.GetLODGroup());
    EXPECT_EQ(0, NodeOf(kept).lodGroup);
    EXPECT_EQ(1u, manager().GetLODGroupCount());
}

TEST_F(LODGroupTest, TransformChangesMoveTheRecordAndScaleResizesIt)
{
    LODGroup& group = NewGroup("Group", {Level(0.5f)});
    group.SetLocalReferencePoint(Vector3f(1, 0, 0));
    Transform& t = group.GetGameObject().GetTransform();
    t.SetPosition(Vector3f(10, 0, 0));
    const int index = group.GetLODGroupManagerIndex();
    // The local point (1, 0, 0) plus the position (10, 0, 0). The record has to follow the
    // transform without another call on the group.
    EXPECT_EQ(Vector3f(11, 0, 0), manager().GetSelectionData(index).worldReferencePoint);
    EXPECT_FLOAT_EQ(2.0f, manager().GetSelectionData(index).lodDistances[0]);

    // The world scale is the largest absolute component, here 3 from -3. The switch distance
    // becomes 1 * 3 / 0.5 = 6, and the reference point stays at 11 because the x scale is still 1.
    t.SetLocalScale(Vector3f(1, -3, 2));
    EXPECT_EQ(3.0f, group.GetWorldSpaceScale());
    EXPECT_FLOAT_EQ(6.0f, manager().GetSelectionData(index).lodDistances[0]);
    EXPECT_EQ(Vector3f(11, 0, 0), manager().GetSelectionData(index).worldReferencePoint);
}

TEST_F(LODGroupTest, BoundingBoxFromTheRenderersInTheGroupsSpace)
{
    TestRenderer& left = NewRenderer("Left");
    TestRenderer& right = NewRenderer("Right");
    left.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    right.SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 1)));
    // The boxes are given as centre and half size, so in world space x runs from -4 to 6 and y
    // from 8 to 12. Taking off the group's position (0, 10, 0) and halving for its scale gives the
    // ranges checked below.
    left.GetGameObject().GetTransform().SetPosition(Vector3f(-3, 10, 0));
    right.GetGameObject().GetTransform().SetPosition(Vector3f(5, 10, 0));
    LODGroup& group = NewGroup("Group", {Level(0.5f, {&left}), Level(0.25f, {&right})});
    Transform& t = group.GetGameObject().GetTransform();
    t.SetPosition(Vector3f(0, 10, 0));
    t.SetLocalScale(Vector3f(2, 2, 2));

    CalculateLODGroupBoundingBox(group);
    // In the group's space x spans -2 to 3 and y -1 to 1: the largest extent 5,
    // divided by the world scale 2.
    EXPECT_NEAR(0.5f, group.GetLocalReferencePoint().x, 1e-5f);
    EXPECT_NEAR(0.0f, group.GetLocalReferencePoint().y, 1e-5f);
    EXPECT_NEAR(2.5f, group.GetSize(), 1e-5f);
    // The distance is size times world scale over height, 2.5 * 2 / 0.5 = 10.
    EXPECT_NEAR(2.5f * 2.0f / 0.5f, manager().GetSelectionData(group.GetLODGroupManagerIndex()).lodDistances[0], 1e-4f)
        << "the setters re-register the group";

    LODGroup& empty = NewGroup("Empty", {Level(0.5f, {nullptr})});
    empty.GetGameObject().GetTransform().SetLocalScale(Vector3f(4, 4, 4));
    // A point other than zero, so that the check below proves that the fallback writes it and does
    // not merely leave it alone.
    empty.SetLocalReferencePoint(Vector3f(7, 7, 7));
    CalculateLODGroupBoundingBox(empty);
    EXPECT_EQ(Vector3f(0, 0, 0), empty.GetLocalReferencePoint());
    EXPECT_EQ(0.25f, empty.GetSize()) << "size 1 divided by the world scale";
}

TEST_F(LODGroupTest, ForcingALevelOverridesDistanceUntilCleared)
{
    LODGroup& group = NewGroup("Group", {Level(0.6f), Level(0.3f), Level(0.1f)});
    group.SetSize(10.0f);
    const int index = group.GetLODGroupManagerIndex();
    CullingParameters far;
    std::memset(static_cast<void*>(&far), 0, sizeof(far));
    far.fieldOfView = 60.0f;
    far.viewPosition = Vector3f(0, 0, 1000);
    // One mask and one fade per record, record 0 included, as the arrays are indexed by the
    // group's manager index. They are computed anew on each call, so a changed forced level shows
    // at once.
    auto select = [&]() {
        std::vector<uint8_t> masks(manager().GetLODGroupCount());
        std::vector<float> fades(manager().GetLODGroupCount());
        manager().CalculateLODMasks(far, masks.data(), fades.data());
        return std::make_pair(masks[size_t(index)], fades[size_t(index)]);
    };
    // With size 10 the last level ends at 10 / 0.1 = 100, far short of the camera at 1000, so no
    // bit is set.
    EXPECT_EQ(0, select().first) << "beyond the last threshold";
    ForceLODLevel(group, 2);
    // Level 2 is bit 1 << 2 = 4, at full fade, even though the distance alone would choose
    // nothing.
    EXPECT_EQ(4, select().first);
    EXPECT_EQ(1.0f, select().second);
    ForceLODLevel(group, -1);
    EXPECT_EQ(0, select().first);

    {
        LogCapture log;
        // Levels 0 to 2 exist, so 3 is refused with a message, and the selection by distance stays
        // in force.
        ForceLODLevel(group, 3);
        EXPECT_NE(std::string::npos, log.Stop().find("SetLODs: Attempting to force a LOD outside the number available LODs"));
    }
    EXPECT_EQ(0, select().first);

    group.GetGameObject().Deactivate(kNormalDeactivate);
    LogCapture log;
    // Level 0 exists in the group, but without a record there is nothing to force, so the same
    // message is expected.
    ForceLODLevel(group, 0);
    EXPECT_NE(std::string::npos, log.Stop().find("SetLODs: Attempting to force a LOD outside the number available LODs"))
        << "an unregistered group";
}

TEST_F(LODGroupTest, TheCullDrawsTheLevelOfTheDistanceAndNothingOfADisabledGroup)
{
    TestRenderer& detailed = NewRenderer("Detailed");
    TestRenderer& middle = NewRenderer("Middle");
    TestRenderer& coarse = NewRenderer("Coarse");
    TestRenderer& loose = NewRenderer("Loose");
    LODGroup& group = NewGroup("Group", {Level(0.6f, {&detailed}), Level(0.3f, {&middle}), Level(0.1f, {&coarse})});
    group.SetSize(10.0f);
    const TestRenderer* renderers[] = {&detailed, &middle, &coarse, &loose};

    // Which of the four a 60-degree camera at distance z draws.
    auto drawn = [&](float z) {
        SceneCullingParameters p;
        std::memset(static_cast<void*>(&p), 0, sizeof(p));
        p.fieldOfView = 60.0f;
        p.viewPosition = Vector3f(0, 0, z);
        p.cullingMask = ~0u;
        p.layerCullMode = kLayerCullNone;
        std::vector<uint8_t> masks(manager().GetLODGroupCount());
        std::vector<float> fades(manager().GetLODGroupCount());
        manager().CalculateLODMasks(p, masks.data(), fades.data());
        // The parameters only point at the local vector, so the nodes have to be tested before the
        // lambda returns.
        p.lodMasks = masks.data();
        p.lodGroupCount = masks.size();
        std::string seen;
        for (const TestRenderer* r : renderers)
            seen += IsNodeVisible(NodeOf(*r), AABB(), p) ? "1" : "0";
        return seen;
    };
    // The levels end at 10 / 0.6 = 16.7, 10 / 0.3 = 33.3 and 100. The results fit a distance
    // scaled by 2 * tan(30°), about 1.155: 10 counts as 11.5 for level 0, 50 as 57.7 for level 2,
    // and 90 as 103.9, past the last level. The loose renderer is always drawn.
    EXPECT_EQ("1001", drawn(10.0f));
    EXPECT_EQ("0011", drawn(50.0f));
    EXPECT_EQ("0001", drawn(90.0f));

    group.SetEnabled(false);
    EXPECT_EQ("0001", drawn(10.0f)) << "a disabled group's renderers are drawn in no camera";
    group.SetEnabled(true);
    EXPECT_EQ("1001", drawn(10.0f));
}
