/*
 * Checks how skinned renderers are queued, prepared, skinned, bounded and animated. A renderer
 * enters a shared queue when it becomes visible, and UpdateAllSkinnedMeshes skins those queued.
 * One that enters after the update is skinned by its own Render call instead. Several tests stop
 * at the prepared SkinMeshInfo and run the kernels on a buffer of their own, to see exactly which
 * bytes are written. Others read the finished stream back and compare it with a baked mesh,
 * another run or the computed bounds.
 */
#include "Runtime/Filters/Mesh/BlendShapeAnimationBinding.h"
#include "Runtime/Filters/Mesh/MeshBlendShaping.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/Filters/Mesh/Tests/SkinnedMeshTestSupport.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GraphicsTypes/SkinMeshInfo.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Support/ConsoleLineCapture.h"

#include <zlib.h>

#include <cstring>
#include <random>

namespace
{
// The animator module's part, answering from a fixed skeleton.
class FakeAnimation : public IAnimation
{
public:
    const void* GetGlobalSpaceSkeletonPose(const Tovix::Component&) override { return nullptr; }
    // Places each node at x = its index, so a pose tells which skeleton node it came from.
    bool CalculateWorldSpaceMatricesMainThread(Tovix::Component&, const unsigned short* indices, unsigned long count, Matrix4x4f* out) override
    {
        for (unsigned long i = 0; i < count; ++i)
            out[i].SetTranslate(Vector3f(float(indices[i]), 0, 0));
        ++poseCalls;
        return true;
    }
    CalculateSkinMatricesFunc GetCalculateAnimatorSkinMatricesFunc() override { return nullptr; }
    // Ignores the hash values and answers by position: two hashes give nodes 10 and 11. The offset
    // keeps skeleton indices from being confused with bone indices.
    bool PathHashesToIndices(Tovix::Component&, const unsigned int*, unsigned long count, unsigned short* out) override
    {
        for (unsigned long i = 0; i < count; ++i)
            out[i] = (unsigned short)(10 + i);
        return true;
    }
    int poseCalls = 0;
};

ChannelAssigns PositionNormalChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    return channels;
}
} // namespace

// Visibility, the enabled flag and the active state of the game object together decide who is
// queued. The three do not act alike: disabling takes effect at the renderer's next update, while
// turning invisible or being deactivated removes it at once.
TEST_F(SkinnedMeshTest, TheVisibleQueueKeepsItsInvariantAndItsOrderOfEntry)
{
    Mesh& mesh = BarMesh();
    SkinnedMeshRenderer& a = NewSkinned(mesh);
    SkinnedMeshRenderer& b = NewSkinned(mesh);
    SkinnedMeshRenderer& c = NewSkinned(mesh);
    EXPECT_FALSE(a.IsInVisibleQueue()) << "not visible yet";

    // Entered as b, a, c, unlike the order of creation, so the batch order can only come from
    // entry.
    b.BecameVisible();
    a.BecameVisible();
    c.BecameVisible();
    std::vector<SkinnedMeshRenderer*> prepared;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, &prepared);
    EXPECT_EQ((std::vector<SkinnedMeshRenderer*>{&b, &a, &c}), prepared) << "skinned in order of entry";
    // The update leaves the renderers queued; they are not taken out by being skinned.
    EXPECT_EQ(3, SkinnedMeshRenderer::GetVisibleSkinnedMeshRendererCount());

    a.SetEnabled(false);
    EXPECT_TRUE(a.IsInVisibleQueue()) << "a disabled renderer leaves at its next update";
    a.UpdateRenderer();
    EXPECT_FALSE(a.IsInVisibleQueue());
    a.BecameVisible();
    EXPECT_FALSE(a.IsInVisibleQueue()) << "disabled renderers never enter, even when visible";

    b.BecameInvisible();
    EXPECT_FALSE(b.IsInVisibleQueue());
    c.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_FALSE(c.IsInVisibleQueue()) << "deactivation leaves the queue";
    c.BecameVisible();
    EXPECT_FALSE(c.IsInVisibleQueue()) << "an inactive game object never enters";
    // The queue is shared by all renderers, so one left behind would also be skinned in later
    // updates.
    EXPECT_EQ(0, SkinnedMeshRenderer::GetVisibleSkinnedMeshRendererCount());
}

// The bar has one blend-shape channel, so 0 is the sole valid index. Reading past it quietly gives
// 0, while writing past it logs an error.
TEST_F(SkinnedMeshTest, BlendShapeWeightsAreCheckedAgainstTheMeshChannels)
{
    Mesh& mesh = BarMesh();
    SkinnedMeshRenderer& r = NewSkinned(mesh);
    ASSERT_EQ(1u, r.GetBlendShapeWeights().size());
    r.SetBlendShapeWeight(0, 40.0f);
    EXPECT_EQ(40.0f, r.GetBlendShapeWeight(0));
    EXPECT_EQ(1, r.GetValidBlendShapeWeightCount());
    EXPECT_EQ(0.0f, r.GetBlendShapeWeight(7));
    {
        ConsoleLineCapture log;
        r.SetBlendShapeWeight(1, 5.0f);
        EXPECT_TRUE(log.Contains("Array index (1) is out of bounds (size=1)"));
    }
    // 0.00005 lies under the threshold of 0.0001, so the shape counts as off although its weight
    // is not zero.
    r.SetBlendShapeWeight(0, 0.00005f);
    EXPECT_EQ(0, r.GetValidBlendShapeWeightCount()) << "weights at or below 1e-4 take no part";
}

TEST_F(SkinnedMeshTest, BoneIndicesOutsideTheBindPosesRefuseTheMesh)
{
    // One vertex names a bone past the last bind pose, or a negative one;
    // either would make the kernels read outside the matrices.
    for (int bad : {2, -1})
    {
        SCOPED_TRACE(bad);
        // Each pass takes a new bar, so the bad index of one pass does not reach the next.
        Mesh& mesh = BarMesh();
        std::vector<BoneInfluence> weights = mesh.GetBoneWeights();
        // The bar has two bind poses, so 0 and 1 are valid; 2 is the first index past the end and
        // -1 lies before the start. A single bad slot in a single vertex is enough to refuse the
        // mesh.
        weights[3].boneIndex[1] = bad;
        mesh.SetBoneWeights(weights.data(), uint32_t(weights.size()));
        SkinnedMeshRenderer& r = NewSkinned(mesh);
        SkinMeshInfo info;
        ConsoleLineCapture log;
        // Preparation has to refuse before any kernel runs, because the kernels index the matrices
        // without a check of their own.
        EXPECT_FALSE(r.PrepareSkinCommon(mesh.GetAvailableChannels(), 0, info, nullptr));
        EXPECT_TRUE(log.Contains("Bone influences do not match bones."));
        MinMaxAABB bounds;
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        poses[1].SetIdentity();
        // The bounds are computed on a path of their own, which must refuse the same mesh even
        // when it is handed two good matrices.
        EXPECT_FALSE(r.CalculateBoneBasedBounds(poses, 2, bounds));
    }
}

// Takes a bone count per vertex of 3 and a bone list longer than the bind poses, as loaded data
// might hold. Preparation still succeeds, but without influences, so the deform step has nothing
// to do.
TEST_F(SkinnedMeshTest, LoadedSettingsIndexNothingUnchecked)
{
    Mesh& mesh = BarMesh();
    SkinnedMeshRenderer& r = NewSkinned(mesh);
    r.BecameVisible();
    r.SkinMeshImmediate(mesh.GetAvailableChannels());
    // Serves as the size for the output buffer, and shows that this mesh does skin with its normal
    // settings.
    const std::vector<uint8_t> before = SkinnedStream(r, mesh);
    ASSERT_FALSE(before.empty());

    // Three bones a vertex: no influences exist for it, nothing is skinned.
    r.SetQuality(3);
    r.SetBones({r.GetBones()[0], r.GetBones()[1], PPtr<Transform>()}); // a surplus bone is ignored
    SkinMeshInfo info;
    ASSERT_TRUE(r.PrepareSkinCommon(mesh.GetAvailableChannels(), 0, info, nullptr));
    EXPECT_EQ(nullptr, info.influences);
    // Filled with a marker byte, so that even a single write by the kernels would show.
    std::vector<uint8_t> out(before.size(), 0xEE);
    info.dstVertices = out.data();
    MeshSkinning::DeformSkinnedMesh(info);
    // Each successful preparation is paired with a Release once the kernels are done with the
    // info.
    info.Release();
    EXPECT_EQ(std::vector<uint8_t>(before.size(), 0xEE), out);
}

// With no bones of its own, the renderer asks the animator's skeleton for its poses. The mesh's
// bone name hashes are mapped to skeleton nodes, and there must be one hash for each bind pose.
TEST_F(SkinnedMeshTest, AnimatorModePosesComeFromTheSkeletonWhenTheHashesMatch)
{
    FakeAnimation animation;
    SetAnimationInterface(&animation);
    // The class may already be registered in this process, so it is registered only when the
    // lookup finds nothing.
    if (Object::ClassIDToRTTI(95) == nullptr)
        CallRegisterClassCallback(95);
    Mesh& mesh = BarMesh();
    SkinnedMeshRenderer& r = NewSkinned(mesh);
    Tovix::Component* animator = static_cast<Tovix::Component*>(Object::Produce(95, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, animator);
    r.GetGameObject().AddComponentInternal(animator);
    r.SetBones({});
    Matrix4x4f poses[2];

    // One hash against two bind poses: the binding cannot cover every bone, so the poses are
    // refused.
    const uint32_t oneHash[1] = {7};
    mesh.SetBoneNameHashes(std::vector<uint32_t>(oneHash, oneHash + 1));
    r.SetMesh(&mesh);
    {
        ConsoleLineCapture log;
        EXPECT_FALSE(r.CalculateAnimatedPoses(poses, 2));
        EXPECT_TRUE(log.Contains("Bones do not match bindpose."));
    }
    const uint32_t twoHashes[2] = {7, 8};
    mesh.SetBoneNameHashes(std::vector<uint32_t>(twoHashes, twoHashes + 2));
    // The renderer is given the mesh again after the hashes changed, so that the new ones are
    // bound.
    r.SetMesh(&mesh);
    ASSERT_TRUE(r.CalculateAnimatedPoses(poses, 2));
    // The second hash maps to node 11, and the fake places that node at x = 11.
    EXPECT_EQ(11.0f, poses[1].Get(0, 3)) << "the skeleton node the hash maps to";
    EXPECT_EQ(animator, r.GetAnimator());

    animator->InvokeEvent(3);
    EXPECT_TRUE(r.GetSkeletonIndices().size() == 2) << "the binding is made again after the animator cleared it";

    // A destroyed animator is forgotten, never called again.
    DestroyObjectHighLevel(animator);
    EXPECT_EQ(nullptr, r.GetAnimator());
    // Setting the mesh once more with the interface still in place shows that nothing reaches for
    // the destroyed animator. The interface is cleared next, because the fake is local to this
    // test.
    r.SetMesh(&mesh);
    SetAnimationInterface(nullptr);
}

// The update runs before the renderer turns visible, so the batch misses it. Entering the queue
// marks it to be skinned before drawing, and Render does that work once and clears the mark.
TEST_F(SkinnedMeshTest, ARendererFirstVisibleThisFrameIsSkinnedWhenDrawn)
{
    Mesh& mesh = BarMesh();
    std::vector<Transform*> bones;
    SkinnedMeshRenderer& r = NewSkinned(mesh, &bones);
    bones[1]->SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 0.7f)));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
    EXPECT_EQ(nullptr, r.GetVBO()) << "not in this frame's batch";

    r.BecameVisible();
    EXPECT_TRUE(r.GetSkinBeforeDraw());
    r.Render(0, PositionNormalChannels());
    EXPECT_FALSE(r.GetSkinBeforeDraw());
    ASSERT_NE(nullptr, r.GetVBO());
    EXPECT_EQ(1, static_cast<MemoryVBO*>(r.GetVBO())->draws);

    // The drawn stream is what baking captures of the same pose.
    Mesh& baked = NewMesh("baked");
    r.BakeMesh(baked);
    // The baked mesh holds the finished pose. Bone weights left on it would let it be deformed a
    // second time.
    EXPECT_TRUE(baked.GetBoneWeights().empty());
    EXPECT_EQ(mesh.GetVertexCount(), baked.GetVertexCount());
    const VertexData& bakedData = baked.GetVertexData();
    const std::vector<uint8_t> drawn = SkinnedStream(r, mesh);
    ASSERT_EQ(drawn.size(), size_t(baked.GetVertexCount()) * bakedData.m_Streams[0].stride);
    // Compared byte for byte, so baking must give the same layout as the drawn stream and not
    // merely close values.
    EXPECT_EQ(0, std::memcmp(drawn.data(), bakedData.m_Data + bakedData.m_Streams[0].offset, drawn.size()));
    EXPECT_EQ(mesh.GetSubMeshCount(), baked.GetSubMeshCount());

    // The far end moved off the axis; the near end stayed.
    std::vector<Vector3f> positions(baked.GetVertexCount());
    baked.ExtractVertexArray(positions.data());
    EXPECT_NEAR(0.0f, positions[0].x, 1e-6f);
    // Guards against both streams being equal because neither was bent.
    EXPECT_GT(positions.back().y, 0.2f);
}

// Bone weights and blend shapes are both taken away; either one alone would be enough to draw. The
// refusal comes before a vertex buffer is made.
TEST_F(SkinnedMeshTest, RenderRefusesMeshesWithNothingToDeform)
{
    Mesh& mesh = BarMesh();
    mesh.SetBoneWeights(nullptr, 0);
    BlendShapeData none;
    mesh.SwapBlendShapeData(none);
    SkinnedMeshRenderer& r = NewSkinned(mesh);
    r.BecameVisible();
    ConsoleLineCapture log;
    r.Render(0, PositionNormalChannels());
    EXPECT_TRUE(log.Contains("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."));
    EXPECT_EQ(nullptr, r.GetVBO());
}

TEST_F(SkinnedMeshTest, BlendShapesOnlyGiveTheBlendedStream)
{
    Mesh& mesh = BarMesh();
    // Without weights no bone takes part, so the stream shows the blend alone.
    mesh.SetBoneWeights(nullptr, 0);
    SkinnedMeshRenderer& r = NewSkinned(mesh);
    r.SetBlendShapeWeight(0, 100.0f);
    r.BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
    const std::vector<uint8_t> stream = SkinnedStream(r, mesh);
    ASSERT_FALSE(stream.empty());
    const size_t stride = mesh.GetVertexData().m_Streams[0].stride;
    // The position is the first 12 bytes of a vertex. It is copied out because the stream is a
    // byte array and must not be read as floats in place.
    float first[3], last[3];
    std::memcpy(first, stream.data(), 12);
    std::memcpy(last, stream.data() + (mesh.GetVertexCount() - 1) * stride, 12);
    EXPECT_FLOAT_EQ(0.1f, first[1]) << "untouched by the shape";
    EXPECT_FLOAT_EQ(0.5f, last[1]) << "lifted by the full weight";
}

// "Smile" moves vertices 16 to 19 of the bar. A script that keeps the first
// vertices only (triangles first, then a shorter vertex array) leaves the
// blend shapes as loaded: their records past the new count are skipped.
// The blend writes only inside vertexCount x stride bytes, and the vertices
// left are blended as before.
TEST_F(SkinnedMeshTest, BlendShapeRecordsPastAShortenedVertexArrayAreSkipped)
{
    Mesh& control = BarMesh();
    ASSERT_EQ(20u, control.GetVertexCount());
    // Prepares a renderer at full weight and blends into a plain buffer instead of a vertex
    // buffer. Results leave through references, because the fatal test assertions need a function
    // that returns void. inside is the number of bytes the blend is allowed to write.
    auto blend = [&](Mesh& mesh, std::vector<uint8_t>& out, size_t& inside) {
        SkinnedMeshRenderer& r = NewSkinned(mesh);
        r.SetBlendShapeWeight(0, 100.0f);
        SkinMeshInfo info;
        ASSERT_TRUE(r.PrepareSkinCommon(mesh.GetAvailableChannels(), 0, info, nullptr));
        ASSERT_EQ(int(mesh.GetVertexCount()), info.vertexCount);
        inside = size_t(info.vertexCount) * size_t(info.srcStride);
        // Zeros behind the buffer, up to the full bar's size and more: an
        // offset added there shows.
        out.assign(20 * size_t(info.srcStride) + 256, 0);
        ApplyBlendShapes(info, out.data());
        info.Release();
    };
    std::vector<uint8_t> full;
    size_t fullInside = 0;
    blend(control, full, fullInside);

    // 20 keeps every vertex, 16 drops exactly those the shape moves, and 4 leaves a buffer far
    // shorter than the offsets of the shape's records.
    for (uint32_t kept : {20u, 16u, 4u})
    {
        SCOPED_TRACE(std::to_string(kept) + " vertices kept");
        Mesh& mesh = BarMesh();
        std::vector<Vector3f> vertices(mesh.GetVertexCount());
        mesh.ExtractVertexArray(vertices.data());
        const uint16_t triangle[3] = {0, 1, 2};
        // The indices shrink first: the full bar's indices name later vertices, and SetVertices
        // refuses a count below an index in use. This triangle needs three vertices, so even 4 is
        // accepted.
        ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles));
        mesh.SetVertices(vertices.data(), kept);
        ASSERT_EQ(kept, mesh.GetVertexCount());
        std::vector<uint8_t> out;
        size_t inside = 0;
        blend(mesh, out, inside);
        // For 4 kept vertices this covers the room of the other 16 and the 256 bytes behind it.
        // All of it must still be zero.
        for (size_t i = inside; i < out.size(); ++i)
            ASSERT_EQ(0, out[i]) << "written at byte " << i << ", past " << inside;
        const size_t stride = inside / kept;
        for (uint32_t v = 0; v < kept; ++v)
        {
            float blended[3], expected[3];
            std::memcpy(blended, out.data() + v * stride, 12);
            // The control bar is stepped by its own stride, so the comparison does not rely on
            // both meshes having the same layout.
            std::memcpy(expected, full.data() + v * (fullInside / 20), 12);
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(expected[k], blended[k]) << "vertex " << v;
        }
    }
}

TEST_F(SkinnedMeshTest, WorkersSkinByteForByteLikeTheMainThread)
{
    // 100 renderers in random poses: the batch on four workers writes the
    // same bytes as with none.
    Mesh& mesh = BarMesh(12);
    // A fixed seed gives the same poses on each run, so a difference can be reproduced.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> angle(-1.5f, 1.5f);
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < 100; ++i)
    {
        std::vector<Transform*> bones;
        SkinnedMeshRenderer& r = NewSkinned(mesh, &bones);
        bones[0]->SetLocalRotation(EulerToQuaternion(Vector3f(angle(rng), angle(rng), angle(rng))));
        bones[1]->SetLocalRotation(EulerToQuaternion(Vector3f(angle(rng), angle(rng), angle(rng))));
        // Weights run from 0 to 99, so the batch mixes one renderer without an active shape with
        // others that blend and skin.
        r.SetBlendShapeWeight(0, float(i));
        r.BecameVisible();
        renderers.push_back(&r);
    }
    std::vector<std::vector<uint8_t>> results[2];
    // The renderers stay queued between the passes and their bones do not move, so both passes do
    // the same work and only the scheduler differs.
    for (int workers : {0, 4})
    {
        JobScheduler scheduler(workers, JobScheduler::kProcessGroupCount, -1);
        // The scheduler is local to the loop body. The previous one is put back before it is
        // destroyed, so the global pointer never outlives it.
        JobScheduler* previous = ExchangeJobScheduler(&scheduler);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth);
        ExchangeJobScheduler(previous);
        for (SkinnedMeshRenderer* r : renderers)
            results[workers ? 1 : 0].push_back(SkinnedStream(*r, mesh));
    }
    ASSERT_EQ(100u, results[0].size());
    // Two empty results would compare equal as well, so the first stream must hold data.
    EXPECT_FALSE(results[0][0].empty());
    for (size_t i = 0; i < results[0].size(); ++i)
        EXPECT_EQ(results[0][i], results[1][i]) << "renderer " << i;
}

// Random poses are skinned for real, and each vertex is then tested against the box the renderer
// worked out from its bones. A box that is too small would let a visible renderer be culled.
TEST_F(SkinnedMeshTest, BoneBasedBoundsContainEverySkinnedVertex)
{
    Mesh& mesh = BarMesh(6);
    std::vector<Transform*> bones;
    SkinnedMeshRenderer& r = NewSkinned(mesh, &bones);
    // Makes the renderer take its box from the current bones instead of the stored one.
    r.SetUpdateWhenOffscreen(true);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f), offset(-2.0f, 2.0f);
    for (int trial = 0; trial < 20; ++trial)
    {
        SCOPED_TRACE(trial);
        bones[0]->SetLocalPosition(Vector3f(offset(rng), offset(rng), offset(rng)));
        bones[0]->SetLocalRotation(EulerToQuaternion(Vector3f(angle(rng), angle(rng), angle(rng))));
        // The second bone is only turned, so the bar bends but stays in one piece, while the first
        // carries the whole bar about.
        bones[1]->SetLocalRotation(EulerToQuaternion(Vector3f(angle(rng), angle(rng), angle(rng))));
        r.BecameVisible();
        r.SkinMeshImmediate(mesh.GetAvailableChannels());
        // Refreshes the world matrix and box for this trial's pose. Without it the vertices would
        // be compared with the box of the previous trial.
        r.UpdateRenderer();
        const TransformInfo& info = r.GetTransformInfo();
        const std::vector<uint8_t> stream = SkinnedStream(r, mesh);
        const size_t stride = mesh.GetVertexData().m_Streams[0].stride;
        for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        {
            Vector3f p;
            std::memcpy(&p, stream.data() + v * stride, 12);
            // The stream is in the renderer's local space, so the point goes through the same
            // matrix that is used to draw it.
            const Vector3f world = info.worldMatrix.MultiplyPoint3(p);
            // A margin of 0.0001 on every side absorbs rounding, because the box and the vertices
            // come from different sums.
            const Vector3f lo = info.worldAABB.GetMin() - Vector3f(1e-4f, 1e-4f, 1e-4f);
            const Vector3f hi = info.worldAABB.GetMax() + Vector3f(1e-4f, 1e-4f, 1e-4f);
            EXPECT_TRUE(world.x >= lo.x && world.y >= lo.y && world.z >= lo.z && world.x <= hi.x && world.y <= hi.y && world.z <= hi.z)
                << "vertex " << v;
        }
    }
}

// With no weight on any bone, no bone has vertices to enclose. An empty box or a division by a
// zero sum could then turn into infinities or NaN, which must not reach the transform info.
TEST_F(SkinnedMeshTest, AllZeroBoneWeightsGiveFiniteBoundsOnBothPaths)
{
    // false takes the stored box, true the one worked out from the bones.
    for (bool offscreen : {false, true})
    {
        SCOPED_TRACE(offscreen);
        Mesh& mesh = BarMesh();
        const std::vector<BoneInfluence> zero(mesh.GetVertexCount());
        ASSERT_TRUE(mesh.SetBoneWeights(zero.data(), uint32_t(zero.size())));
        SkinnedMeshRenderer& r = NewSkinned(mesh);
        r.SetUpdateWhenOffscreen(offscreen);
        r.BecameVisible();
        r.UpdateRenderer();
        const TransformInfo& info = r.GetTransformInfo();
        EXPECT_TRUE(IsFinite(info.worldAABB.GetCenter()));
        EXPECT_TRUE(IsFinite(info.worldAABB.GetExtent()));
        EXPECT_TRUE(IsFinite(info.localAABB.GetCenter()));
        EXPECT_TRUE(IsFinite(info.localAABB.GetExtent()));
    }
}

// The stored box has extent (1, 2, 3). The root's scale goes into the box and not into the drawn
// matrix: scale 2 gives (2, 4, 6) for both the world and the local box. Mirroring x flips a sign,
// which leaves the extent as it was.
TEST_F(SkinnedMeshTest, ScaledAndMirroredRootsPlaceTheStoredBox)
{
    Mesh& mesh = BarMesh();
    struct Case
    {
        const char* what;
        Vector3f scale;
        int transformType;
        Vector3f worldExtent;
    } cases[] = {{"unscaled", Vector3f(1, 1, 1), 0, Vector3f(1, 2, 3)},
                 {"scaled by 2", Vector3f(2, 2, 2), 1, Vector3f(2, 4, 6)},
                 {"mirrored", Vector3f(-1, 1, 1), 4, Vector3f(1, 2, 3)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SkinnedMeshRenderer& r = NewSkinned(mesh);
        r.GetGameObject().QueryComponent<Transform>()->SetLocalScale(c.scale);
        r.SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)));
        r.UpdateRenderer();
        const TransformInfo& info = r.GetTransformInfo();
        // Of the types 0, 1 and 4, the mask keeps just the 4: the uniformly scaled root reports 0,
        // the mirrored one 4.
        EXPECT_EQ(c.transformType & 4, info.transformType) << "the drawn matrix keeps only the mirror bit";
        EXPECT_NEAR(c.worldExtent.x, info.worldAABB.GetExtent().x, 1e-5f);
        EXPECT_NEAR(c.worldExtent.z, info.worldAABB.GetExtent().z, 1e-5f);
        EXPECT_NEAR(c.worldExtent.z, info.localAABB.GetExtent().z, 1e-5f) << "local box in the unscaled root space";
        EXPECT_FALSE(r.IsStoredAABBDirty());
    }
}

// Follows a curve from its name to the renderer's weight. GenerateBinding hashes the name and
// needs no renderer, BindValue looks the hash up among the mesh's channels and stores the slot,
// and the float calls then use that slot alone.
TEST_F(SkinnedMeshTest, BlendShapeCurvesBindByTheChannelNameHash)
{
    IAnimationBinding* binding = GetBlendShapeAnimationBinding();
    ASSERT_NE(nullptr, binding);
    Mesh& mesh = BarMesh();
    SkinnedMeshRenderer& r = NewSkinned(mesh);

    IAnimationBinding::GenericBinding generic;
    ASSERT_TRUE(binding->GenerateBinding("blendShape.Smile", false, generic));
    // The hash is the CRC-32 of the five bytes of "Smile"; the prefix "blendShape." is cut off
    // first.
    EXPECT_EQ(uint32_t(crc32(0, reinterpret_cast<const Bytef*>("Smile"), 5)), generic.attribute);
    EXPECT_FALSE(binding->GenerateBinding("blendShape.Smile", true, generic)) << "object-reference curves are not ours";
    EXPECT_FALSE(binding->GenerateBinding("m_Enabled", false, generic));

    IAnimationBinding::BoundCurve bound;
    bound.targetObject = &r;
    // Generated again, because the refused calls above were given the same struct.
    ASSERT_TRUE(binding->GenerateBinding("blendShape.Smile", false, generic));
    EXPECT_EQ(kBindFloatValueType, binding->BindValue(r, generic, bound));
    // The slot is the index of the channel in the mesh, here the first.
    EXPECT_EQ(0u, TovixEngine::Animation::GetBoundCurveSlot(bound));
    binding->SetFloatValue(bound, 30.0f);
    EXPECT_EQ(30.0f, r.GetBlendShapeWeight(0));
    EXPECT_EQ(30.0f, binding->GetFloatValue(bound));

    // Generating succeeds for a name no channel has, since just the name is hashed. The mismatch
    // shows when binding, as -1.
    ASSERT_TRUE(binding->GenerateBinding("blendShape.Frown", false, generic));
    EXPECT_EQ(-1, binding->BindValue(r, generic, bound)) << "a channel the mesh does not have";

    // Index 0 is the one channel there is. 1 is past the end, x is not a number, and the last path
    // belongs to another property; these three give an empty string.
    struct PathCase
    {
        const char* path;
        const char* attribute;
    } paths[] = {{"m_BlendShapeWeights.Array.data[0]", "blendShape.Smile"},
                 {"m_BlendShapeWeights.Array.data[1]", ""},
                 {"m_BlendShapeWeights.Array.data[x]", ""},
                 {"m_Materials.Array.data[0]", ""}};
    for (const PathCase& p : paths)
        EXPECT_EQ(p.attribute, binding->SerializedPropertyPathToCurveAttribute(r, p.path)) << p.path;
    // The way back from slot to property path needs nothing but the slot, so it is set by hand
    // here.
    TovixEngine::Animation::SetBoundCurveSlot(bound, 0);
    EXPECT_EQ("m_BlendShapeWeights.Array.data[0]", binding->CurveAttributeToSerializedPath(bound));

    // Channel names live in the mesh, so without one both lookups must fail cleanly instead of
    // reading through null.
    r.SetMesh(nullptr);
    ASSERT_TRUE(binding->GenerateBinding("blendShape.Smile", false, generic));
    EXPECT_EQ(-1, binding->BindValue(r, generic, bound)) << "no mesh";
    EXPECT_EQ("", binding->SerializedPropertyPathToCurveAttribute(r, "m_BlendShapeWeights.Array.data[0]"));
}
