// The records of one camera render: the split at queue 2500, the nodes that
// give none, the replacement-tag choices, and the list of temporary buffers.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"

#include <cmath>
#include <limits>

namespace
{
// Build stops before any drawing, so a test can read the lists exactly as BuildRenderObjectLists
// left them. The loop belongs to the camera: a second Build on the same camera refills the same
// lists, so records have to be checked before the next call.
class RenderLoopRecordTest : public RenderLoopTest
{
protected:
    // Culls and builds the camera's two lists.
    RenderLoop& Build(Camera& camera, CullResults& results, void (*edit)(CullResults&) = nullptr)
    {
        camera.Cull(results);
        EXPECT_TRUE(results.isValid);
        // The edit has to fall between culling and building: the nodes exist only after Cull, and
        // a change made after BuildRenderObjectLists would no longer reach the records.
        if (edit != nullptr)
            edit(results);
        RenderLoop& loop = camera.GetRenderLoop();
        // Whether a replacement is active is read from the cull results, not from the camera, so
        // this too depends on Cull having run.
        loop.PrepareFrame(false, results.shaderReplaceData.replacementShader != nullptr);
        BuildRenderObjectLists(loop, results);
        return loop;
    }
};
} // namespace

TEST_F(RenderLoopRecordTest, QueuesUpTo2500AreOpaqueAndTheOnesAboveTransparent)
{
    Shader* shader = MakeUnlitShader("Test/Unlit", "\"RenderType\" = \"Opaque\"");
    struct Case
    {
        int customQueue;
        bool opaque;
    };
    // 2500 is the last opaque queue and 2501 the first transparent one. The 0 case shows that zero
    // counts as a queue that was set: the record has to carry 0 and not fall back to the shader's
    // queue.
    const Case cases[] = {{2000, true}, {2500, true}, {2501, false}, {3000, false}, {0, true}};
    Camera& camera = NewListeningCamera();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.customQueue);
        Tovix::Material* material = MakeMaterial(shader);
        material->SetCustomRenderQueue(c.customQueue);
        TestRenderer& renderer = NewRenderer(Vector3f(0, 0, 10), {material});
        CullResults results;
        RenderLoop& loop = Build(camera, results);
        RenderObjectDataContainer& expected = c.opaque ? loop.GetOpaqueObjects() : loop.GetTransparentObjects();
        RenderObjectDataContainer& other = c.opaque ? loop.GetTransparentObjects() : loop.GetOpaqueObjects();
        // An ASSERT, because expected[0] below would read past the end of an empty list.
        ASSERT_EQ(1u, expected.size());
        EXPECT_TRUE(other.empty());
        EXPECT_EQ(c.customQueue, expected[0].queueIndex);
        EXPECT_EQ(material, expected[0].material);
        EXPECT_EQ(shader, expected[0].shader);
        // Without a replacement shader the record names no sub-shader, hence -1; the replacement
        // cases further down get 0 or 1.
        EXPECT_EQ(-1, expected[0].subShaderIndex);
        // Each case starts from an empty scene. A renderer left over from the case before would
        // add a second record and break the size check of 1.
        DestroyHierarchy(renderer.GetGameObject());
        Renderer::UpdateAllRenderersInternal();
    }
}

TEST_F(RenderLoopRecordTest, ShaderQueueAppliesWithoutACustomQueueAndAnEmptySlotDrawsTheDefaultMaterial)
{
    Shader* transparent = MakeUnlitShader("Test/Transparent", "\"Queue\" = \"Transparent\"");
    Camera& camera = NewListeningCamera();
    // One renderer with two slots ends up in both lists: slot 0 goes to the transparent list
    // through its shader's queue, and the null in slot 1 is drawn with the default material in the
    // opaque one.
    NewRenderer(Vector3f(0, 0, 10), {MakeMaterial(transparent), nullptr});
    CullResults results;
    RenderLoop& loop = Build(camera, results);
    ASSERT_EQ(1u, loop.GetTransparentObjects().size());
    EXPECT_EQ(3000, loop.GetTransparentObjects()[0].queueIndex);
    ASSERT_EQ(1u, loop.GetOpaqueObjects().size());
    EXPECT_EQ(Tovix::Material::GetDefault(), loop.GetOpaqueObjects()[0].material);
    // The index is the renderer's material slot, not the position in the list: this record is the
    // first opaque one and still says 1.
    EXPECT_EQ(1, loop.GetOpaqueObjects()[0].sourceMaterialIndex);
}

TEST_F(RenderLoopRecordTest, ANodeWithAnInfiniteOrNaNInverseScaleGivesNoRecord)
{
    Shader* shader = MakeUnlitShader("Test/Unlit", "\"RenderType\" = \"Opaque\"");
    Camera& camera = NewListeningCamera();
    NewRenderer(Vector3f(0, 0, 10), {MakeMaterial(shader), MakeMaterial(shader)});
    for (float scale : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(scale);
        // Build takes a plain function pointer, so the lambda may not capture anything. A static
        // local can be used without a capture and carries the value in.
        static float s_Scale;
        s_Scale = scale;
        CullResults results;
        RenderLoop& loop = Build(camera, results, [](CullResults& r) {
            // A failed ASSERT returns from the lambda only; Build still goes on to fill the lists.
            // One node stands for both materials, so rejecting it has to remove two records.
            ASSERT_EQ(1u, r.nodes.size());
            r.nodes[0].transformInfo.invScale = s_Scale;
        });
        EXPECT_TRUE(loop.GetOpaqueObjects().empty());
        EXPECT_TRUE(loop.GetTransparentObjects().empty());
    }
    // The counter-check: the same renderer, culled afresh and left unedited, gives its two
    // records, so the empty lists above come from the scale alone.
    CullResults results;
    EXPECT_EQ(2u, Build(camera, results).GetOpaqueObjects().size()) << "a finite scale gives one record per material";
}

TEST_F(RenderLoopRecordTest, ReplacementTagsChooseTheMaterialsAndTheReplacementSubShader)
{
    Shader* opaque = MakeUnlitShader("Test/Opaque", "\"RenderType\" = \"Opaque\"");
    Shader* untagged = MakeUnlitShader("Test/Untagged", "\"Queue\" = \"Geometry\"");
    Shader* cutout = MakeUnlitShader("Test/Cutout", "\"RenderType\" = \"TransparentCutout\"");
    // Sub-shader 0 answers to the cutout value and sub-shader 1 to the opaque one, the reverse of
    // the material order in the case that uses it, so a slot index mistaken for a sub-shader index
    // shows up.
    Shader* replacement = MakeShader(R"(Shader "Test/Replacement" {
        SubShader { Tags { "RenderType" = "TransparentCutout" } Pass { Color (0,0,1,1) } }
        SubShader { Tags { "RenderType" = "Opaque" "Queue" = "Transparent" } Pass { Color (0,1,0,1) } }
    })");
    Shader* onlyOpaque = MakeShader(R"(Shader "Test/OnlyOpaque" {
        SubShader { Tags { "RenderType" = "Opaque" } Pass { Color (0,1,0,1) } } })");

    // sourceIndices and subShaders run in parallel, one entry per expected record, with the opaque
    // list first and the transparent list after it.
    struct Case
    {
        const char* what;
        Shader* replacement;
        const char* tag;
        std::vector<Shader*> materials;
        std::vector<int> sourceIndices;
        std::vector<int> subShaders;
    };
    // In the second case slot 0 (opaque) matches sub-shader 1 and lands in the transparent list,
    // slot 1 (cutout) matches sub-shader 0 and stays opaque, and slot 2 has no RenderType and
    // gives nothing. Joined, the slots read {1, 0} and the sub-shaders {0, 1}.
    const Case cases[] = {
        {"only the second material carries the tag", onlyOpaque, "RenderType", {untagged, opaque, untagged}, {1}, {0}},
        // The opaque value's sub-shader is transparent: its record comes last.
        {"the sub-shader of the matching value", replacement, "RenderType", {opaque, cutout, untagged}, {1, 0}, {0, 1}},
        {"a value the replacement lacks", onlyOpaque, "RenderType", {cutout}, {}, {}},
        {"no tag takes every material", onlyOpaque, "", {untagged, cutout}, {0, 1}, {0, 0}},
    };
    Camera& camera = NewListeningCamera();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Tovix::Material*> materials;
        for (Shader* shader : c.materials)
            materials.push_back(MakeMaterial(shader));
        TestRenderer& renderer = NewRenderer(Vector3f(0, 0, 10), materials);
        camera.SetReplacementShader(c.replacement, c.tag);
        CullResults results;
        RenderLoop& loop = Build(camera, results);
        // Joining the lists lets one expected sequence check both the choice of materials and the
        // list each record went to.
        std::vector<RenderObjectData> records(loop.GetOpaqueObjects().begin(), loop.GetOpaqueObjects().end());
        records.insert(records.end(), loop.GetTransparentObjects().begin(), loop.GetTransparentObjects().end());
        std::vector<int> sources, subShaders;
        for (const RenderObjectData& record : records)
        {
            sources.push_back(record.sourceMaterialIndex);
            subShaders.push_back(record.subShaderIndex);
            // Only the shader is replaced; the record keeps the renderer's own material, found
            // again through its slot index.
            EXPECT_EQ(c.replacement, record.shader);
            EXPECT_EQ(materials[record.sourceMaterialIndex], record.material);
        }
        EXPECT_EQ(c.sourceIndices, sources);
        EXPECT_EQ(c.subShaders, subShaders);
        DestroyHierarchy(renderer.GetGameObject());
        Renderer::UpdateAllRenderersInternal();
    }
}

// The material's shader sets no queue, so the record would be opaque by itself. The Queue tag of
// the matching replacement sub-shader moves it to 3000 and so into the transparent list.
TEST_F(RenderLoopRecordTest, TheReplacementSubShaderGivesTheQueue)
{
    Shader* opaque = MakeUnlitShader("Test/Opaque", "\"RenderType\" = \"Opaque\"");
    Shader* replacement = MakeShader(R"(Shader "Test/Replacement" {
        SubShader { Tags { "RenderType" = "Opaque" "Queue" = "Transparent" } Pass { Color (0,1,0,1) } } })");
    Camera& camera = NewListeningCamera();
    NewRenderer(Vector3f(0, 0, 10), {MakeMaterial(opaque)});
    camera.SetReplacementShader(replacement, "RenderType");
    CullResults results;
    RenderLoop& loop = Build(camera, results);
    EXPECT_TRUE(loop.GetOpaqueObjects().empty());
    ASSERT_EQ(1u, loop.GetTransparentObjects().size());
    EXPECT_EQ(3000, loop.GetTransparentObjects()[0].queueIndex);
}

TEST_F(RenderLoopRecordTest, SortDistancesFollowTheTransparencySortMode)
{
    Shader* shader = MakeUnlitShader("Test/Unlit", "\"RenderType\" = \"Opaque\"");
    Camera& camera = NewListeningCamera();
    NewRenderer(Vector3f(3, 0, 4), {MakeMaterial(shader)});
    // Mode 0 goes by the projection: minus the squared distance, -(3 * 3 + 4 * 4) = -25, in
    // perspective and the view-space z of -4 in orthographic. Modes 1 and 2 keep one measure
    // against the projection, 1 the squared distance and 2 the view z. Values are negative, so the
    // greater one is nearer.
    struct Case
    {
        int mode;
        bool orthographic;
        float distance;
    };
    // View-space z of the centre is -4; its squared distance 25.
    const Case cases[] = {{0, false, -25.0f}, {0, true, -4.0f}, {2, false, -4.0f}, {1, true, -25.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.orthographic ? " orthographic" : " perspective"));
        camera.SetOrthographic(c.orthographic);
        camera.SetTransparencySortMode(c.mode);
        CullResults results;
        RenderLoop& loop = Build(camera, results);
        ASSERT_EQ(1u, loop.GetOpaqueObjects().size());
        EXPECT_NEAR(c.distance, loop.GetOpaqueObjects()[0].distance, 1e-4f);
        // This one is positive and stays at 4 whatever the mode or the projection.
        EXPECT_NEAR(4.0f, loop.GetOpaqueObjects()[0].distanceAlongView, 1e-4f);
    }
}

TEST_F(RenderLoopRecordTest, TheTemporaryBufferListGrowsPastEightAndGivesEveryBufferBack)
{
    gGraphicsCaps.hasRenderToTexture = true;
    Camera& camera = NewListeningCamera();
    RenderLoop& loop = camera.GetRenderLoop();
    RenderBufferManager& pool = GetRenderBufferManager();
    const size_t freeBefore = pool.GetFreeCount();
    std::vector<RenderTexture*> textures;
    for (int i = 0; i < 12; ++i)
    {
        // Sizes no earlier render leaves in the pool, so that each is new.
        RenderTexture* texture = pool.GetTempBuffer(100 + i, 17, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteDefault);
        ASSERT_NE(nullptr, texture);
        textures.push_back(texture);
        AddRenderLoopTempBuffer(&loop, texture);
    }
    // Compares pointers and order: growing the list may neither lose nor reorder the first
    // entries.
    EXPECT_EQ(textures, loop.GetTempBuffers());
    CleanupAfterRenderLoop(loop);
    EXPECT_TRUE(loop.GetTempBuffers().empty());
    // Holds only if all twelve textures were new. One taken from the free ones would lower the
    // count first, and the total would come to freeBefore + 11.
    EXPECT_EQ(freeBefore + 12, pool.GetFreeCount());
    // The pool created these textures, not the fixture, so their instance IDs are added to the
    // list by hand.
    for (RenderTexture* texture : textures)
        made.push_back(texture->GetInstanceID());
}
