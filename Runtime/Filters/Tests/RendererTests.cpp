// The renderer component: stored form, scene membership through the update
// list, transform information of scaled objects and sorting data.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Assets/Material.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Appends a 16-bit value in the chosen order: 2 becomes 00 02 in big-endian and 02 00 in
// little-endian.
void PutShort(Bytes& b, uint16_t v, bool bigEndian)
{
    if (bigEndian)
        b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
    else
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
}

void PutFloat(Bytes& b, float f, bool bigEndian)
{
    // The float goes through its bit pattern so that the byte order can be applied to an integer.
    // 0.5f is 0x3F000000, written as 00 00 00 3F in little-endian.
    uint32_t bits;
    __builtin_memcpy(&bits, &f, 4);
    (bigEndian ? PutBE : PutLE)(b, bits);
}

// Enabled, no shadows cast, lightmap 3 at (0.5, 0.25, 0.125, 1), materials
// 3000 and 3002, subsets 1 and 0, light probes on, sorting layer ID 20,
// order -1. The sorting-layer field is replaced by the older value form when
// asked (layer value 2).
Bytes RendererGolden(bool bigEndian, bool oldSortingLayer = false)
{
    auto put = bigEndian ? PutBE : PutLE;
    Bytes b;
    put(b, 0); // m_GameObject
    put(b, 0);
    // Enabled, cast shadows, receive shadows and lightmap index are single bytes, so they are the
    // same in both byte orders.
    b.insert(b.end(), {1, 0, 1, 3});
    for (float f : {0.5f, 0.25f, 0.125f, 1.0f})
        PutFloat(b, f, bigEndian);
    // The material list is a count followed by eight bytes for each reference: the ID and a zero
    // word.
    put(b, 2);
    for (uint32_t id : {3000u, 3002u})
    {
        put(b, id);
        put(b, 0);
    }
    // Subset count, then one four-byte index for each material. The indices 1 and 0 are the
    // reverse of the default order, so a reader that ignored them would be noticed.
    put(b, 2);
    put(b, 1);
    put(b, 0);
    put(b, 0); // m_StaticBatchRoot
    put(b, 0);
    // The light probe flag takes one byte; the three zeros bring the next field back to a multiple
    // of four.
    b.insert(b.end(), {1, 0, 0, 0});
    put(b, 0); // m_LightProbeAnchor
    put(b, 0);
    if (oldSortingLayer)
        PutShort(b, 2, bigEndian);
    else
        put(b, 20);
    // 0xFFFF is -1 as a signed 16-bit order.
    PutShort(b, 0xFFFF, bigEndian);
    // Pads the end to a multiple of four. The current form reaches 86 bytes and grows to 88, while
    // the older form, with its two-byte layer, ends at 84 and needs no padding.
    while (b.size() % 4 != 0)
        b.push_back(0);
    return b;
}

class RendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        // Sorting layers Back (value -1), Default, Front (1), Top (2, unique ID 20).
        m_Tags = static_cast<TagManager*>(Object::Produce(ClassID(TagManager), 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<SortingLayerEntry>& layers = m_Tags->GetSortingLayers();
        layers.clear();
        // A layer's value is its position relative to Default, while its user and unique IDs are
        // free numbers. Top has value 2, user ID 5 and unique ID 20, so mixing up any two of them
        // gives a wrong result.
        const struct { const char* name; UInt32 userID, uniqueID; } entries[] = {
            {"Back", 3, 30}, {"Default", 0, 0}, {"Front", 4, 40}, {"Top", 5, 20}};
        for (const auto& e : entries)
        {
            SortingLayerEntry entry;
            entry.name = e.name;
            entry.userID = e.userID;
            entry.uniqueID = e.uniqueID;
            layers.push_back(entry);
        }
        // Needed after the list is filled, since layer values count from the position of Default,
        // here index 1.
        m_Tags->FindDefaultLayerIndex();
        // Renderers look up sorting layers through the manager context, so the test's own tag
        // manager has to be installed there.
        SetManagerPtrInContext(ManagerContext::kTagManager, m_Tags);
    }

    void ExpectGolden(const TestRenderer& r)
    {
        EXPECT_TRUE(r.GetEnabled());
        EXPECT_FALSE(r.GetCastShadows());
        EXPECT_TRUE(r.GetReceiveShadows());
        EXPECT_EQ(3, r.GetLightmapIndexInt());
        EXPECT_EQ(0.125f, r.GetLightmapST().z);
        // A failed assertion leaves only this helper, not the calling test, but it does keep slot
        // 1 from being read in a list that is too short.
        ASSERT_EQ(2, r.GetMaterialCount());
        // Only the stored ID is compared; no material with ID 3002 is made for this test.
        EXPECT_EQ(3002, r.GetMaterial(1).GetInstanceID());
        EXPECT_EQ(1, r.GetSubsetIndex(0));
        EXPECT_TRUE(r.GetUseLightProbes());
        EXPECT_EQ(20u, r.GetSortingLayerID());
        EXPECT_EQ(2, r.GetSortingLayer()) << "derived from the unique ID on every read";
        EXPECT_EQ(-1, r.GetSortingOrder());
    }

    TagManager* m_Tags = nullptr;
};
} // namespace

TEST_F(RendererTest, GoldenBytesInBothByteOrders)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "byte-swapped" : "plain");
        TestRenderer& r = NewTestRenderer();
        const Bytes golden = RendererGolden(big);
        const size_t read = big ? ReadStored<true>(r, golden) : ReadStored<false>(r, golden);
        // The read must end exactly at the last byte. A field of the wrong width or missing
        // padding would shift this number even if the values checked looked right.
        EXPECT_EQ(golden.size(), read);
        ExpectGolden(r);
        if (!big)
        {
            EXPECT_EQ(golden, WriteStored(r)) << "writing gives back the bytes read";
        }
    }
}

TEST_F(RendererTest, HostileOrUnevenListsReadSafely)
{
    // Two materials but one subset index: the second material draws its own index.
    Bytes uneven = RendererGolden(false);
    // Offset of the subset count: game object reference 8, flag bytes 4, tiling 16, material count
    // 4, two material references 16, which makes 48.
    const size_t subsetCount = 8 + 4 + 16 + 4 + 16;
    // Guards the offset: if the layout changes, the test stops here instead of altering some other
    // field.
    ASSERT_EQ(2u, uneven[subsetCount]);
    uneven[subsetCount] = 1;
    // Removes the second index, bytes 56 to 59, so that the data matches the lowered count and the
    // fields after it still line up.
    uneven.erase(uneven.begin() + long(subsetCount + 8), uneven.begin() + long(subsetCount + 12));
    TestRenderer& r = NewTestRenderer();
    ReadStored<false>(r, uneven);
    EXPECT_EQ(1, r.GetSubsetIndex(0));
    // Material 1 has no stored index and falls back to its own number, which is also 1.
    EXPECT_EQ(1, r.GetSubsetIndex(1));
    // The load pass writes that fallback into the list, so afterwards there is one entry for each
    // material.
    r.CheckConsistency();
    EXPECT_EQ((std::vector<uint32_t>{1, 1}), r.GetSubsetIndices());

    // A material count far past the data reads nothing and grows nothing.
    Bytes hostile = RendererGolden(false);
    const size_t materialCount = 8 + 4 + 16;
    // The count is little-endian, so its fourth byte is the highest: 2 becomes 0x7F000002, over
    // two thousand million entries.
    hostile[materialCount + 3] = 0x7f;
    TestRenderer& h = NewTestRenderer();
    LogCapture log;
    ReadStored<false>(h, hostile);
    EXPECT_EQ(0, h.GetMaterialCount());
}

TEST_F(RendererTest, TolerantReaderTakesTheOlderSortingLayerValue)
{
    TestRenderer& source = NewTestRenderer();
    // The type tree describes the layout of the stored bytes. It starts as the current layout, and
    // the one field is then renamed and narrowed to two bytes, to agree with the older golden
    // form.
    TypeTree tree;
    BuildTypeTree(source, tree);
    bool renamed = false;
    for (TypeTree& child : tree.m_Children)
        if (std::string(child.m_Name.c_str()) == "m_SortingLayerID")
        {
            child.m_Name = "m_SortingLayer";
            child.m_Type = "SInt16";
            child.m_ByteSize = 2;
            renamed = true;
        }
    // Without this check a renamed field in the renderer would leave the tree unedited, and the
    // later failures would be hard to explain.
    ASSERT_TRUE(renamed);

    TestRenderer& r = NewTestRenderer();
    ReadSafe(r, tree, RendererGolden(false, true));
    EXPECT_EQ(20u, r.GetSortingLayerID()) << "the unique ID of the layer at value 2";
    EXPECT_EQ(2, r.GetSortingLayer());
    EXPECT_EQ(-1, r.GetSortingOrder());
}

TEST_F(RendererTest, SortingOrderAndLayerValueMakeTheLayeringData)
{
    TestRenderer& r = NewTestRenderer();
    r.SetSortingLayerUniqueID(20);
    r.SetSortingOrder(-1);
    // The order fills the high 16 bits, where -1 is 0xFFFF, and the layer value the low 16. Unique
    // ID 20 resolves to value 2, giving 0xFFFF0002.
    EXPECT_EQ(0xFFFF0002u, r.GetLayeringData());
}

TEST_F(RendererTest, JoinsTheSceneInTheUpdateStepAndLeavesWhenDisabled)
{
    TestRenderer& r = NewTestRenderer();
    EXPECT_TRUE(r.IsQueuedForUpdate());
    EXPECT_FALSE(r.IsInScene());

    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(r.IsInScene());
    EXPECT_FALSE(r.IsQueuedForUpdate());
    Tovix::Scene& scene = Tovix::GetScene();
    // The node stores a base-class pointer, so the renderer is converted to the same type before
    // the comparison.
    EXPECT_EQ(static_cast<BaseRenderer*>(&r), scene.GetRendererNode(r.GetSceneHandle()).renderer);

    // Visible, then disabled: out of the scene with a became-invisible call.
    r.RendererBecameVisible();
    r.SetEnabled(false);
    EXPECT_FALSE(r.IsInScene());
    EXPECT_EQ(1, r.becameInvisibleCount);

    // Enabling only queues the renderer again; it is in the scene after the next update step, not
    // at once.
    r.SetEnabled(true);
    EXPECT_TRUE(r.IsQueuedForUpdate());
    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(r.IsInScene());
}

TEST_F(RendererTest, ScriptsHearBecameVisibleAndInvisible)
{
    TestRenderer& r = NewTestRenderer("Watched", true);
    Renderer::UpdateAllRenderersInternal();
    // Drops whatever was recorded during set-up, so the list compared below holds only the calls
    // made from here on.
    ReceivedMessages().clear();
    const int index = r.GetSceneHandle();
    // Reports the node as visible directly, without a camera or a cull. The scene handle serves as
    // the node index.
    Tovix::GetScene().NotifyVisible(nullptr, 0, &index, 1);
    r.SetEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}), RecordedMessageNames());
    EXPECT_FALSE(r.IsVisibleInScene());
}

TEST_F(RendererTest, InstantiatedMaterialGrowsTheListToItsSlot)
{
    TestRenderer& r = NewTestRenderer();
    r.SetMaterialCount(1);
    Tovix::Material* copy = r.GetAndAssignInstantiatedMaterial(3);
    ASSERT_NE(nullptr, copy);
    // Asking for slot 3 on a list of one grows it to four, and the skipped slots 1 and 2 stay
    // empty with ID 0.
    ASSERT_EQ(4, r.GetMaterialCount());
    EXPECT_EQ(0, r.GetMaterial(1).GetInstanceID());
    EXPECT_EQ(0, r.GetMaterial(2).GetInstanceID());
    EXPECT_EQ(copy->GetInstanceID(), r.GetMaterial(3).GetInstanceID());
    EXPECT_EQ(copy, r.GetAndAssignInstantiatedMaterial(3)) << "made once";
    DestroySingleObject(copy);
}

TEST_F(RendererTest, InactiveGameObjectsKeepTheirRenderersOut)
{
    TestRenderer& r = NewTestRenderer();
    // The renderer was queued when it was made, so the update step has to leave it out although it
    // was waiting to be added.
    r.GetGameObject().Deactivate(kNormalDeactivate);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_FALSE(r.IsInScene());

    r.GetGameObject().Activate();
    // The test runs the awake step for activation itself before the next update.
    r.AwakeFromLoad(kActivateAwakeFromLoad);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(r.IsInScene());
}

TEST_F(RendererTest, AdditionRefusedWhileTheSceneCallsOutIsTriedAgain)
{
    TestRenderer& r = NewTestRenderer();
    Tovix::Scene& scene = Tovix::GetScene();
    scene.SetPreventAddRemoveRenderer(true);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_FALSE(r.IsInScene());
    EXPECT_TRUE(r.IsQueuedForUpdate()) << "still queued for the next update step";
    // The scene is shared by the tests, so the flag must be cleared again or later additions would
    // be refused too.
    scene.SetPreventAddRemoveRenderer(false);

    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(r.IsInScene());
}

TEST_F(RendererTest, NonUniformScaleMovesIntoTheLocalBounds)
{
    TestRenderer& r = NewTestRenderer();
    const AABB bounds(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.5f, 0.25f));
    r.SetLocalBounds(bounds);
    Transform& t = r.GetGameObject().GetTransform();
    t.SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    t.SetLocalEulerAngles(Vector3f(0.0f, 0.0f, 30.0f));

    // The world matrix leaves out the non-uniform scale, which is applied to the local bounds
    // instead. With x scaled by 2, the centre moves from 1 to 2 and the x extent grows from 1 to
    // 2.
    const TransformInfo& info = r.GetTransformInfo();
    Matrix4x4f full, noNonUniform, scale;
    float uniform = 0.0f;
    t.CalculateTransformMatrix(full);
    t.CalculateTransformMatrixDisableNonUniformScale(noNonUniform, scale, uniform);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(noNonUniform[i], info.worldMatrix[i]) << i;
    AABB expectedLocal, expectedWorld;
    TransformAABB(bounds, scale, expectedLocal);
    TransformAABB(bounds, full, expectedWorld);
    EXPECT_EQ(expectedLocal, info.localAABB);
    EXPECT_EQ(expectedWorld, info.worldAABB) << "the world bounds of the fully scaled object";
    EXPECT_EQ(2.0f, info.localAABB.GetExtent().x);
    // Fetching the transform information brings it up to date and clears the dirty state.
    EXPECT_FALSE(r.IsTransformDirty());
}

TEST_F(RendererTest, SubsetIndicesAndMaterialCount)
{
    TestRenderer& r = NewTestRenderer();
    r.SetMaterialCount(3);
    r.SetSubsetIndex(1, 7);
    // Setting one index creates the whole list; the other materials get their own numbers, hence
    // 0, 7, 2.
    EXPECT_EQ((std::vector<uint32_t>{0, 7, 2}), r.GetSubsetIndices());
    r.SetSubsetIndex(5, 9);
    EXPECT_EQ(3u, r.GetSubsetIndices().size()) << "an index past the materials stores nothing";
    EXPECT_TRUE(r.IsBoundsDirty());

    r.SetMaterialCount(5);
    // Growing the count extends an existing list with each new material's own number and keeps the
    // 7.
    EXPECT_EQ((std::vector<uint32_t>{0, 7, 2, 3, 4}), r.GetSubsetIndices());
    r.ClearSubsetIndices();
    r.SetMaterialCount(6);
    // A cleared list stays empty when the count grows, so a renderer without stored indices does
    // not gain any by itself.
    EXPECT_TRUE(r.GetSubsetIndices().empty());
}

TEST_F(RendererTest, StaticBatchWithoutRootDrawsWithTheIdentity)
{
    TestRenderer& r = NewTestRenderer();
    r.GetGameObject().GetTransform().SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    r.SetMaterialCount(1);
    // Index 0 is what material 0 would use anyway. Storing it is what matters: a renderer with
    // subset indices counts as statically batched, so its own position of 5 is left out of the
    // matrix.
    r.SetSubsetIndex(0, 0);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), r.GetTransformInfo().worldMatrix.GetPosition());
}

TEST_F(RendererTest, LightmapTilingAndLightProbePosition)
{
    TestRenderer& r = NewTestRenderer();
    r.SetLightmapST(Vector4f(1.0f, 1.0f, 0.0f, 0.5f));
    EXPECT_EQ(0.5f, r.GetLightmapST().w);
    EXPECT_EQ(1.0f, r.GetLightmapST().x);

    r.GetGameObject().GetTransform().SetLocalPosition(Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3f(2.0f, 0.0f, 0.0f), r.GetLightProbeInterpolationPosition()) << "the bounds' centre";
    // World bounds saturate: an infinite extent still has its centre.
    r.SetLocalBounds(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(INFINITY, 1.0f, 1.0f)));
    EXPECT_EQ(Vector3f(2.0f, 0.0f, 0.0f), r.GetLightProbeInterpolationPosition()) << "an infinite extent";
    r.SetLocalBounds(AABB(Vector3f(NAN, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    // With NaN in the centre there is no position to use, so the result is the origin and not the
    // object's position.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), r.GetLightProbeInterpolationPosition()) << "unusable bounds";
}
