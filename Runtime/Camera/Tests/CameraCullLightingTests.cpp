// What a camera's cull prepares for lighting by rendering path: on the light
// pre-pass path only the renderers the path cannot draw are lit forward and
// get per-object lights; on the forward path lightmapped casters are left out
// of the shadow maps unless dual lightmaps are used in forward.

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class CameraCullLightingTest : public ShaderAssetTest
{
protected:
    void SetUp() override
    {
        ShaderAssetTest::SetUp();
        StartSceneForTests();
        HideEarlierSceneRenderers();
        // Saved before the three assignments below, which make the pre-pass path available
        // whatever the test machine's device reports. TearDown restores the copy before the base
        // fixture shuts down.
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasPrePassRenderLoop = true;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.shaderLevel = 30;
    }
    void TearDown() override
    {
        gGraphicsCaps = m_SavedCaps;
        ShaderAssetTest::TearDown();
    }

    TestRenderer& RendererWith(Tovix::Material* material, const Vector3f& position)
    {
        TestRenderer& r = NewTestRenderer();
        r.SetMaterialCount(1);
        r.SetMaterial(PPtr<Tovix::Material>(material), 0);
        // The update runs before the move, so the position reaches the scene as a later transform
        // change, and the cull has to take the new position into account.
        Renderer::UpdateAllRenderersInternal();
        r.GetGameObject().GetTransform().SetPosition(position);
        return r;
    }

    // The per-object light count of the renderer's node; -1 when not visible
    // or when the cull built no lists.
    static int LightsOf(const CullResults& results, const BaseRenderer& renderer)
    {
        // There is one offset more than there are nodes: the lights of node i run from offset i up
        // to offset i + 1. Offsets 0, 0, 1 mean none for node 0 and one for node 1. Any other size
        // means the cull built no lists.
        if (results.forwardLightOffsets.size() != results.nodes.size() + 1)
            return -1;
        for (size_t i = 0; i < results.nodes.size(); ++i)
            if (results.nodes[i].renderer == &renderer)
                return int(results.forwardLightOffsets[i + 1] - results.forwardLightOffsets[i]);
        return -1;
    }

    GraphicsCaps m_SavedCaps;
};

// The first shader has the two pre-pass passes and no forward pass, the second just a forward base
// pass. That difference decides how a renderer is lit on the pre-pass path.
const char kPrePassShader[] = R"(Shader "Test/PrePassLit" { SubShader {
    Pass { Tags { "LightMode" = "PrePassBase" } Color (1,1,1,1) }
    Pass { Tags { "LightMode" = "PrePassFinal" } Color (1,1,1,1) } } })";
const char kForwardShader[] = R"(Shader "Test/ForwardLit" { SubShader {
    Pass { Tags { "LightMode" = "ForwardBase" } Color (1,1,1,1) } } })";
} // namespace

TEST_F(CameraCullLightingTest, OnThePrePassPathOnlyRenderersLitForwardGetPerObjectLights)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    Camera& camera = NewCamera();
    // The light sits midway between the two renderers, 1 unit from either and with a range of 20.
    // A count of 0 can thus come from the rendering path but not from distance.
    Light& light = NewLight(kLightPoint, Vector3f(0, 0, 10), 20.0f);
    TestRenderer& deferred = RendererWith(MakeMaterial(MakeShader(kPrePassShader)), Vector3f(-1, 0, 10));
    TestRenderer& forward = RendererWith(MakeMaterial(MakeShader(kForwardShader)), Vector3f(1, 0, 10));

    const struct
    {
        int path;
        // Path 2 is the light pre-pass path and path 1 the forward path. On path 1 the pre-pass
        // material gets its light too, since the lists there do not depend on the shader's passes.
        int deferredLights, forwardLights;
    } cases[] = {{2, 0, 1}, {1, 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        camera.SetRenderingPath(c.path);
        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.isValid);
        EXPECT_EQ(c.deferredLights, LightsOf(results, deferred));
        EXPECT_EQ(c.forwardLights, LightsOf(results, forward));
        if (c.path == 2)
        {
            EXPECT_FALSE(deferred.GetNeedsForwardLighting());
            EXPECT_TRUE(forward.GetNeedsForwardLighting());
        }
    }

    // With nothing to light forward the pre-pass cull builds no lists at all.
    forward.SetMaterial(deferred.GetMaterial(0), 0);
    // The loop ended on path 1, so the pre-pass path has to be chosen again. Both renderers now
    // share the pre-pass material, and the flag that was true for the second one on this path must
    // be false after the new cull.
    camera.SetRenderingPath(2);
    CullResults none;
    camera.Cull(none);
    EXPECT_FALSE(none.sceneCullParameters.cullPerObjectLights);
    EXPECT_FALSE(forward.GetNeedsForwardLighting());

    DestroyHierarchy(light.GetGameObject());
}

TEST_F(CameraCullLightingTest, TheForwardPathLeavesLightmappedCastersOutUnlessDualLightmapsAreUsed)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    Camera& camera = NewCamera();
    RendererWith(MakeMaterial(MakeShader(kForwardShader)), Vector3f(0, 0, 10));
    // New settings take the place of the current ones in the manager context for the length of the
    // test; the earlier pointer goes back at the end.
    LightmapSettings* settings = Make<LightmapSettings>();
    Object* saved = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    const struct
    {
        int path;
        int lightmapsMode;
        bool dualInForward;
        // Casters are left out on path 1 unless the mode is dual and its use in forward is on;
        // dual mode by itself is not enough. Paths 0 and 2 keep them even with single lightmaps.
        bool excluded;
    } cases[] = {{1, kSingleLightmapsMode, false, true},
                 {1, kDualLightmapsMode, true, false},
                 {1, kDualLightmapsMode, false, true},
                 {0, kSingleLightmapsMode, false, false},
                 {2, kSingleLightmapsMode, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "path " << c.path << ", lightmaps mode " << c.lightmapsMode << ", dual in forward "
                                        << c.dualInForward);
        camera.SetRenderingPath(c.path);
        settings->SetLightmapsMode(c.lightmapsMode);
        settings->SetUseDualLightmapsInForward(c.dualInForward);
        CullResults results;
        camera.Cull(results);
        // The check reads the flag handed to the scene cull. The renderer has no lightmap index
        // set, so its own visibility would show nothing here.
        EXPECT_EQ(c.excluded, results.sceneCullParameters.excludeLightmappedShadowCasters);
    }
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, saved);
}

// A directional light baked into the light probes (auto lightmapping) lights
// a probe-lit renderer through the probes only: the cull gives it no
// per-object light outside the vertex-lit path unless dual lightmaps are used,
// and its forward base pass takes no main light and the probes' SH.
TEST_F(CameraCullLightingTest, AProbeLitRendererIsNotLitAgainByALightBakedIntoTheProbes)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    Camera& camera = NewCamera();
    Light& light = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    // Both settings matter: the mode says the light may be baked, the second call that it has
    // been.
    light.SetLightmappingMode(kLightmappingAuto);
    light.SetActuallyLightmapped(true);
    TestRenderer& renderer = RendererWith(MakeMaterial(MakeShader(kForwardShader)), Vector3f(0, 0, 10));
    renderer.SetUseLightProbes(true);

    // One cell of four probes around the renderer, all holding the same SH.
    LightProbes* probes = Make<LightProbes>();
    LightProbeData data;
    // The renderer at (0, 0, 10) lies inside this cell, with weights 1/6, 1/6, 1/3 and 1/3 for the
    // four probes. They are positive and sum to 1.
    data.positions = {Vector3f(-5, -5, 5), Vector3f(5, -5, 5), Vector3f(0, 5, 5), Vector3f(0, 0, 20)};
    LightProbeCoefficients sh;
    // The coefficients run 0.01, 0.02, 0.03 and so on, all different, so one that ended up in the
    // wrong place would show.
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        sh.sh[i] = 0.01f * float(i + 1);
    data.coefficients.assign(4, sh);
    data.hullRays.assign(4, Vector3f(0, 0, 0));
    Tetrahedron cell{{0, 1, 2, 3}, {0, 0, 0, 0}, {}};
    // The edges run from probe 3 to the other three. The rows built from their cross products form
    // the inverse of the matrix with a, b and c as columns, so they turn a position relative to
    // probe 3 into the weights of probes 0 to 2. Here det is -1500, and the offset (0, 0, -10)
    // gives 1/6 for probe 0: -10 * 25 / -1500.
    const Vector3f a = data.positions[0] - data.positions[3], b = data.positions[1] - data.positions[3], c = data.positions[2] - data.positions[3];
    const float det = Dot(a, Cross(b, c));
    const Vector3f rows[3] = {Cross(b, c) / det, Cross(c, a) / det, Cross(a, b) / det};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            cell.matrix.m[r][k] = rows[r][k];
    data.tetrahedra = {cell};
    // An assertion, because without accepted probe data the cases below would not test a probe-lit
    // renderer.
    ASSERT_TRUE(probes->SetData(data));
    LightmapSettings* settings = Make<LightmapSettings>();
    settings->SetLightProbesInstanceID(probes->GetInstanceID());
    Object* saved = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);

    const struct
    {
        int path;
        int lightmapsMode;
        // A directional light reaches the renderer wherever it stands, so the count depends on the
        // path and the lightmaps mode alone. Path 0 is the vertex-lit one, and the last case shows
        // dual lightmaps bringing the light back on path 1.
        int lights;
    } cases[] = {{1, kSingleLightmapsMode, 0}, {2, kSingleLightmapsMode, 0}, {0, kSingleLightmapsMode, 1}, {1, kDualLightmapsMode, 1}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "path " << k.path << ", lightmaps mode " << k.lightmapsMode);
        camera.SetRenderingPath(k.path);
        settings->SetLightmapsMode(k.lightmapsMode);
        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.isValid);
        EXPECT_EQ(k.lights, LightsOf(results, renderer));
        // The forward block is examined just for the case in which the forward path dropped the
        // light.
        if (k.path != 1 || k.lightmapsMode != kSingleLightmapsMode)
            continue;

        size_t node = 0;
        while (node < results.nodes.size() && results.nodes[node].renderer != &renderer)
            ++node;
        // Guards the reads of entries node and node + 1 in the offsets that follow.
        ASSERT_LT(node, results.nodes.size());
        LightBlockBuffer blocks;
        const uint32_t first = results.forwardLightOffsets[node];
        // The count passed is the difference of two offsets, 0 in this case. The block must still
        // be filled, with the probes' SH and no main light.
        LightManager::FindForwardLightsForObject(blocks, results.forwardLightIndices.data() + first,
                                                 results.forwardLightOffsets[node + 1] - first, results.activeLights, results.nodes[node],
                                                 false, false, false, 4, false, ColorRGBAf(0, 0, 0, 0));
        // The size is checked before the buffer is read as a block, since the cast itself checks
        // nothing.
        ASSERT_GE(blocks.size(), sizeof(ForwardLightsBlock));
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(blocks.data());
        EXPECT_EQ(nullptr, block.mainLight);
        EXPECT_EQ(0, block.addLightCount);
        EXPECT_EQ(0, block.vertexLightCount);
        // The block holds the coefficients as rows of three: i = 4 is compared with row 1, column
        // 1, and should be 0.05. The four probes are equal, so blending them gives the same values
        // up to rounding, which the tolerance allows for.
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            EXPECT_NEAR(sh.sh[i], block.sh[i / 3][i % 3], 1e-5f) << i;
    }
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, saved);
    DestroyHierarchy(light.GetGameObject());
}

// The cull marks the on-screen lights whose shadows this camera draws:
// visible, casting shadows and inside the shadow range, each pointing at its
// own entry; with the quality level's shadows off none is marked.
TEST_F(CameraCullLightingTest, TheCullMarksTheShadowedLights)
{
    ScopedWindowRect window(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    ScopedQualitySettings quality;
    quality.Level().shadows = 2;
    // The first light, 10 units ahead, lies well inside this distance. The third, at 300 with a
    // range of 5, comes no closer than 295.
    quality.Level().shadowDistance = 50.0f;
    Camera& camera = NewCamera();
    RendererWith(MakeMaterial(MakeShader(kForwardShader)), Vector3f(0, 0, 10));
    Light& near = NewLight(kLightPoint, Vector3f(0, 0, 10), 20.0f);
    near.SetShadows(1);
    // In range like the first light but with shadows left off, so it shows that range alone does
    // not mark a light.
    Light& plain = NewLight(kLightPoint, Vector3f(2, 0, 10), 20.0f);
    Light& far = NewLight(kLightPoint, Vector3f(0, 0, 300), 5.0f);
    far.SetShadows(1);

    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    std::vector<const Light*> marked;
    for (const ActiveLight& active : results.activeLights.lights)
    {
        if (active.shadowedLight == nullptr)
            continue;
        marked.push_back(active.light);
        // shadowedLight points at an index into the active lights, and following it must lead back
        // to the very entry it was read from.
        EXPECT_EQ(&active, &results.activeLights.lights[size_t(*active.shadowedLight)]) << "its own entry";
    }
    EXPECT_EQ(std::vector<const Light*>{&near}, marked) << "not the one without shadows, nor the one beyond the shadow range";
    EXPECT_EQ(1u, results.shadowedLights.size());

    // The lights and the camera stay as they were, so the quality level alone accounts for the
    // empty result.
    quality.Level().shadows = 0;
    CullResults off;
    camera.Cull(off);
    EXPECT_TRUE(off.shadowedLights.empty());
    for (const ActiveLight& active : off.activeLights.lights)
        EXPECT_EQ(nullptr, active.shadowedLight);

    for (Light* light : {&near, &plain, &far})
        DestroyHierarchy(light->GetGameObject());
}
