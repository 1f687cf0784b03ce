// The light pre-pass base pass on the recording device: each object's stencil
// tag, the clears, and objects without pre-pass passes handed back.

#include "Runtime/Camera/RenderLoops/PrePassBasePass.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
// Feeds hand-built render records straight to RenderPrePassBasePass and checks the results: the
// device's call log, the leftover records and the shadow receiver bounds. Each test creates
// renderers, queues them with Add, then calls Run, which links records to nodes, empties the log
// and draws in the order of the Add calls. StencilReferences and Clears then pick the wanted calls
// out of the log's text.
const char* const kPrePassShader = R"(Shader "Test/PrePass" {
    SubShader {
        Pass { Tags { "LightMode" = "PrePassBase" } Color (0.5,0.5,1,1) }
        Pass { Tags { "LightMode" = "PrePassFinal" } Color (1,1,1,1) }
    } })";

const char* const kForwardOnlyShader = R"(Shader "Test/ForwardOnly" {
    SubShader { Pass { Tags { "LightMode" = "ForwardBase" } Color (1,1,1,1) } } })";

class PrePassBasePassTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        prePass = MakeMaterial(MakeShader(kPrePassShader));
        forwardOnly = MakeMaterial(MakeShader(kForwardOnlyShader));
        camera = &NewListeningCamera();
        loop = CreateRenderLoop(*camera);
        loop->PrepareFrame(false, false);
    }
    void TearDown() override
    {
        // Takes the loop itself, so it has to come before the delete; the base fixture goes down
        // last because it came up first.
        CleanupAfterRenderLoop(*loop);
        DeleteRenderLoop(loop);
        RenderLoopTest::TearDown();
    }

    // One record per renderer at view depth z; the nodes must outlive the pass.
    void Add(TestRenderer& renderer, Tovix::Material* material, float z)
    {
        VisibleNode node;
        node.renderer = &renderer;
        node.transformInfo = renderer.GetTransformInfo();
        // Replaces the renderer's own bounds with a box on the view axis of half-size 0.5, so z =
        // 20 spans 19.5 to 20.5 whatever position the renderer was given.
        node.transformInfo.worldAABB = AABB(Vector3f(0, 0, z), Vector3f(0.5f, 0.5f, 0.5f));
        nodes.push_back(node);
        // visibleNode is left for Run to fill in, because a later push_back may move the nodes and
        // leave an earlier pointer dangling.
        RenderObjectData r = {};
        r.material = material;
        r.shader = material->GetShader();
        r.queueIndex = 2000;
        r.subShaderIndex = -1;
        r.distanceAlongView = z;
        records.push_back(r);
    }

    // Returns the texture the pass hands back. The leftovers and receivers members are not emptied
    // here, so a test that calls Run more than once cannot count on fresh ones.
    RenderTexture* Run(const LightingLayers& layers, float shadowDistance = 50.0f)
    {
        std::vector<int32_t> order;
        for (size_t i = 0; i < records.size(); ++i)
        {
            records[i].visibleNode = &nodes[i];
            // The identity order makes draws follow the Add calls, which lets a test list its
            // expected stencil references in that same order.
            order.push_back(int32_t(i));
        }
        // Drops what fixture set-up and earlier runs recorded, so the counts below cover this pass
        // alone.
        device.ClearCalls();
        return RenderPrePassBasePass(loop->GetContext(), records, order, nullptr, layers, shadowDistance, leftovers, receivers);
    }

    // The references of the stencil states set, in order.
    std::vector<int> StencilReferences() const
    {
        std::vector<int> refs;
        for (const std::string& call : device.GetCalls())
        {
            int enabled = 0, ref = 0;
            // A result of 2 means the call began with this name and both numbers were read; other
            // calls stop at the literal text and are skipped.
            if (std::sscanf(call.c_str(), "SetStencilState %d %d", &enabled, &ref) == 2)
                refs.push_back(ref);
        }
        return refs;
    }

    std::vector<std::string> Clears() const
    {
        std::vector<std::string> clears;
        for (const std::string& call : device.GetCalls())
            if (call.rfind("Clear ", 0) == 0)
                clears.push_back(call);
        return clears;
    }

    Tovix::Material* prePass = nullptr;
    Tovix::Material* forwardOnly = nullptr;
    Camera* camera = nullptr;
    RenderLoop* loop = nullptr;
    std::vector<VisibleNode> nodes;
    RenderObjectDataContainer records;
    RenderObjectDataContainer leftovers;
    MinMaxAABB receivers;
};
} // namespace

TEST_F(PrePassBasePassTest, ObjectsAreTaggedByLightmapShadowRangeAndLayer)
{
    nodes.reserve(8);
    TestRenderer& near = NewRenderer(Vector3f(0, 0, 10), {prePass});
    TestRenderer& lightmapped = NewRenderer(Vector3f(0, 1, 10), {prePass});
    lightmapped.SetLightmapIndexIntNoDirty(0);
    // Depth 80 lies past Run's default shadow distance of 50, which adds 32 to the plain 192 and
    // gives 224.
    TestRenderer& far = NewRenderer(Vector3f(0, 2, 80), {prePass});
    TestRenderer& layered = NewRenderer(Vector3f(0, 3, 10), {prePass});
    layered.GetGameObject().SetLayer(5);
    Add(near, prePass, 10);
    Add(lightmapped, prePass, 10);
    Add(far, prePass, 80);
    Add(layered, prePass, 10);

    // Every bit but 5 is set, so the only mask leaves out layer 5, and the object on that layer
    // gets 192 + 8 = 200.
    const uint32_t masks[] = {~(1u << 5)};
    RenderTexture* normals = Run(LightingLayers(masks, 1));
    ASSERT_NE(nullptr, normals);
    // 192 unlightmapped, 128 lightmapped, +32 beyond the shadow distance,
    // +8 for the first lighting layer.
    EXPECT_EQ((std::vector<int>{192, 128, 224, 200}), StencilReferences());
    EXPECT_TRUE(leftovers.empty());
    // Counting, rather than finding, also catches a texture that was registered twice.
    EXPECT_EQ(1u, std::count(loop->GetTempBuffers().begin(), loop->GetTempBuffers().end(), normals));
}

TEST_F(PrePassBasePassTest, ForwardOnlyObjectsAreLeftOverAndStillGrowTheReceivers)
{
    nodes.reserve(4);
    TestRenderer& lit = NewRenderer(Vector3f(0, 0, 10), {prePass});
    TestRenderer& forward = NewRenderer(Vector3f(0, 0, 20), {forwardOnly});
    forward.SetReceiveShadows(true);
    // With the pre-pass object not receiving, the bounds can only come from the forward one;
    // otherwise their minimum would be 9.5 instead of 19.5.
    lit.SetReceiveShadows(false);
    Add(lit, prePass, 10);
    Add(forward, forwardOnly, 20);

    Run(LightingLayers(nullptr, 0));
    ASSERT_EQ(1u, leftovers.size());
    EXPECT_EQ(forwardOnly, leftovers[0].material);
    // A single reference shows that the forward-only object set no stencil state in this pass.
    EXPECT_EQ((std::vector<int>{192}), StencilReferences());
    ASSERT_TRUE(receivers.IsValid());
    EXPECT_FLOAT_EQ(19.5f, receivers.GetMin().z);
    EXPECT_FLOAT_EQ(20.5f, receivers.GetMax().z);
}

TEST_F(PrePassBasePassTest, ClearFlagsNothingKeepsTheDepth)
{
    nodes.reserve(2);
    TestRenderer& lit = NewRenderer(Vector3f(0, 0, 10), {prePass});
    Add(lit, prePass, 10);
    struct Case
    {
        unsigned clearFlags;
        unsigned deviceClear;
    };
    // The colour is cleared in both cases, since the target holds this pass's own output; only the
    // depth clear depends on the camera's flags.
    for (const Case c : {Case{kCameraClearNothing, kGfxClearColor}, Case{kCameraClearSkybox, kGfxClearAll}})
    {
        SCOPED_TRACE(c.clearFlags);
        camera->SetClearFlags(c.clearFlags);
        Run(LightingLayers(nullptr, 0));
        const std::vector<std::string> clears = Clears();
        ASSERT_EQ(1u, clears.size());
        // After the flags come four colour components, depth 1 and stencil 0. Only the start of
        // the call is compared, so text after these values does not matter.
        EXPECT_EQ(0u, clears[0].rfind("Clear " + std::to_string(c.deviceClear) + " 0 0 0 0 1 0", 0)) << clears[0];
    }
}

TEST_F(PrePassBasePassTest, OnlyStaticBatchRunsShareOnePassSetUp)
{
    nodes.reserve(4);
    TestRenderer& a = NewRenderer(Vector3f(0, 0, 10), {prePass});
    TestRenderer& b = NewRenderer(Vector3f(1, 0, 10), {prePass});
    Add(a, prePass, 10);
    Add(b, prePass, 10);
    struct Case
    {
        int staticBatch;
        int setUps;
    };
    // Index 0 means no static batch, so two records that both hold 0 still need two set-ups, while
    // two that hold 3 share one.
    for (const Case c : {Case{0, 2}, Case{3, 1}})
    {
        SCOPED_TRACE(c.staticBatch);
        records[0].staticBatchIndex = records[1].staticBatchIndex = c.staticBatch;
        // The render counts carry over from one case to the next, so each case measures from its
        // own starting point. Both objects must be drawn even when they share a set-up.
        const int drawnBefore = a.renderCount + b.renderCount;
        Run(LightingLayers(nullptr, 0));
        EXPECT_EQ(c.setUps, device.CountCalls("SetColor"));
        EXPECT_EQ(drawnBefore + 2, a.renderCount + b.renderCount);
    }
}
