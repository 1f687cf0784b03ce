// The light pre-pass loop's device calls on the recording device: the order
// of base pass, depth copy (or redraw), light buffer and final pass; the
// combined depth-normals texture; and per light the stencil plan, the volume
// marking pass, culling and depth tests and the geometry drawn.

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/PrePassLighting.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/PrePassTestSupport.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/Tests/LightTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Has just the two pre-pass passes, so an object using it is drawn whole by this loop and nothing
// is left over for another.
const char* const kSequencePrePassShader = R"(Shader "Test/PrePass" {
    SubShader {
        Pass { Tags { "LightMode" = "PrePassBase" } Color (0.5,0.5,1,1) }
        Pass { Tags { "LightMode" = "PrePassFinal" } Color (1,1,1,1) }
    } })";

// Stand-ins for the built-in shaders: the loop's calls, not their programs,
// are under test here.
const char* const kLightingStandIn = R"(Shader "Hidden/Internal-PrePassLighting" {
    SubShader { Pass { Color (1,1,1,1) } Pass { Color (1,1,1,1) } } })";
// Not registered in SetUp: the depth-normals test adds it halfway to compare runs with and without
// it.
const char* const kCombineStandIn = R"(Shader "Hidden/Internal-CombineDepthNormals" {
    SubShader { Pass { Color (0.5,0.5,1,1) } } })";

class PrePassSequenceTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        // Capabilities are global and some tests change them, so they are set afresh before each
        // test.
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.buggyPackedDepthStencil = false;
        mapper = Make<ScriptMapper>();
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        mapper->AddBuiltinShader("Hidden/Internal-PrePassLighting", PPtr<Shader>(MakeShader(kLightingStandIn)));
        camera = &NewListeningCamera();
        // Asks for no depth textures, which keeps depthNormals null except in the test that turns
        // them on.
        camera->SetDepthTextureMode(0);
        loop = &camera->GetRenderLoop();
        loop->PrepareFrame(false, false);
        // 64 x 64 pixels, as the frame tests use.
        loop->GetContext().renderRect = Rectf(0, 0, 64, 64);
        m_SavedLightmaps = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    }
    void TearDown() override
    {
        // The managers go back first, so the context no longer points at this test's objects when
        // they are destroyed. The loop's temporary buffers, the lights and the light meshes
        // follow, all before the base fixture tears down.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_SavedLightmaps);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_SavedMapper);
        CleanupAfterRenderLoop(*loop);
        for (Light* light : lights)
            DestroyHierarchy(light->GetGameObject());
        meshes.reset();
        RenderLoopTest::TearDown();
    }

    // One pre-pass record per renderer; the nodes must outlive the loop.
    void AddObject(Tovix::Material* material, float z)
    {
        TestRenderer& renderer = NewRenderer(Vector3f(0, 0, z), {material});
        VisibleNode node;
        node.renderer = &renderer;
        node.transformInfo = renderer.GetTransformInfo();
        // Sets the world bounds by hand, a unit cube around the renderer's position, so they do
        // not depend on a mesh.
        node.transformInfo.worldAABB = AABB(Vector3f(0, 0, z), Vector3f(0.5f, 0.5f, 0.5f));
        node.lodFade = 0.0f;
        nodes.push_back(node);
        RenderObjectData r = {};
        r.material = material;
        r.shader = material->GetShader();
        r.queueIndex = 2000;
        r.subShaderIndex = -1;
        r.distanceAlongView = z;
        records.push_back(r);
    }

    void RunLoop(const ActiveLights& active)
    {
        // The node pointers are filled in here and not in AddObject because nodes may reallocate
        // while it grows, which would leave earlier records pointing at freed memory.
        for (size_t i = 0; i < records.size(); ++i)
            records[i].visibleNode = &nodes[i];
        // Drops the calls recorded while the scene was built, so the indices the tests compare
        // belong to this run alone.
        device.ClearCalls();
        // The textures, leftovers and the copied flag are members passed as outputs, so a test
        // reads them after the run. A test that runs the loop twice calls CleanupAfterRenderLoop
        // in between.
        DoPrePassRenderLoop(loop->GetContext(), records, leftovers, depthTexture, depthNormals, mainShadow, active, false,
                            depthWasCopied);
    }

    // The index of the first call starting with the text, or -1.
    int Find(const std::string& text, int from = 0) const
    {
        const std::vector<std::string>& calls = device.GetCalls();
        for (size_t i = size_t(std::max(0, from)); i < calls.size(); ++i)
            if (calls[i].rfind(text, 0) == 0)
                return int(i);
        return -1;
    }
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& call : device.GetCalls())
            n += call.rfind(text, 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<int> StencilReferences() const
    {
        std::vector<int> refs;
        for (const std::string& call : device.GetCalls())
        {
            int enabled = 0, ref = 0;
            // A result of 2 means that both numbers were read, so other calls drop out. Calls that
            // switch the stencil off are skipped as well, leaving the references in the order they
            // took effect.
            if (std::sscanf(call.c_str(), "SetStencilState %d %d", &enabled, &ref) == 2 && enabled == 1)
                refs.push_back(ref);
        }
        return refs;
    }
    // The last call starting with the prefix before the call at index.
    std::string LastBefore(const std::string& prefix, int index) const
    {
        // Device state holds until it is set again, so the last setting before a draw is the one
        // in force. The call at index itself is not looked at. An empty string comes back if there
        // is none, and it fails the callers' prefix checks.
        const std::vector<std::string>& calls = device.GetCalls();
        for (int i = std::min(index, int(calls.size())) - 1; i >= 0; --i)
            if (calls[size_t(i)].rfind(prefix, 0) == 0)
                return calls[size_t(i)];
        return "";
    }
    std::vector<int> Indices(const std::string& prefix) const
    {
        std::vector<int> out;
        const std::vector<std::string>& calls = device.GetCalls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0)
                out.push_back(int(i));
        return out;
    }
    std::vector<std::string> Matching(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : device.GetCalls())
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

    Light& AddLight(LightType type, const Vector3f& position, float range)
    {
        Light& light = NewLight(type, position, range);
        // Remembered so that TearDown can destroy it; lights from earlier cases of a loop
        // therefore stay alive until the test ends.
        lights.push_back(&light);
        return light;
    }

    // Builds by hand the record that culling would deliver, so a test picks the plane crossings
    // directly. The culling mask is copied here, so it must be set on the light beforehand. The
    // default height of 0.2 lies below the 0.25 limit for the fine sphere.
    ActiveLight Active(Light& light, bool intersectsNear, bool intersectsFar, float screenHeight = 0.2f)
    {
        ActiveLight a = {};
        a.light = &light;
        a.isVisible = true;
        a.lightType = light.GetType();
        a.cullingMask = light.GetCullingMask();
        a.intersectsNear = intersectsNear;
        a.intersectsFar = intersectsFar;
        a.screenRect = Rectf(0.4f, 0.4f, 0.2f, screenHeight);
        return a;
    }

    // Draws one light's volume with the lighting stage, after a base pass
    // tagged the object.
    void RunLighting(const ActiveLight& light, bool dualLightmaps = false)
    {
        LightmapSettings* settings = Make<LightmapSettings>();
        settings->SetLightmapsMode(dualLightmaps ? kDualLightmapsMode : 0);
        // Each run installs fresh settings, so the dual flag of an earlier case cannot leak into
        // this one.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        // Created on first use and then kept for later runs of the same test.
        if (meshes == nullptr)
            meshes = std::make_unique<ScopedPrePassLightMeshes>();
        ActiveLights active;
        active.lights.push_back(light);
        // Not the main light: drawn in the loop over the others.
        active.hasMainLight = false;
        // The layers come from this light alone, so a layer it leaves out is the lowest excluded
        // one and gets stencil bit 3, whatever its index.
        const uint32_t masks[] = {light.light->GetCullingMask()};
        const LightingLayers layers(masks, 1);
        MinMaxAABB receivers;
        RenderTexture* buffer = nullptr;
        device.ClearCalls();
        RenderPrePassLighting(loop->GetContext(), active, nullptr, nullptr, nullptr, buffer,
                              Vector4f(0.1f, 0.2f, 0.3f, 0.4f), layers, receivers);
        // Hands the light buffer to the loop, whose cleanup in TearDown then releases it.
        AddRenderLoopTempBuffer(loop, buffer);
    }

    ScriptMapper* mapper = nullptr;
    Camera* camera = nullptr;
    RenderLoop* loop = nullptr;
    std::vector<VisibleNode> nodes;
    RenderObjectDataContainer records;
    RenderObjectDataContainer leftovers;
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormals = nullptr;
    RenderTexture* mainShadow = nullptr;
    bool depthWasCopied = false;
    std::vector<Light*> lights;
    std::unique_ptr<ScopedPrePassLightMeshes> meshes;

private:
    Object* m_SavedMapper = nullptr;
    Object* m_SavedLightmaps = nullptr;
};

// The first number holds the clear flags: 1 is colour and 4 is stencil, so 7 covers colour, depth
// and stencil together.
const char* const kBaseClear = "Clear 7 0 0 0 0 1 0";
// A colour-only clear to four ones, the value of a pixel no light has reached. It leaves the
// stencil tags of the base pass alone, which the light passes still need.
const char* const kNoLightClear = "Clear 1 1 1 1 1 1 0";
} // namespace

TEST_F(PrePassSequenceTest, BaseThenDepthCopyThenLightBufferThenFinal)
{
    nodes.reserve(2);
    AddObject(MakeMaterial(MakeShader(kSequencePrePassShader)), 5);
    // Runs without lights, which still has to create and clear the light buffer because the final
    // pass reads it.
    RunLoop(ActiveLights());
    const int base = Find(kBaseClear);
    const int copy = Find("ResolveDepthIntoTexture");
    const int light = Find(kNoLightClear);
    const int flags = Find("SetSurfaceFlags 0 4294967292");
    ASSERT_GE(base, 0);
    // Find returns -1 for a missing call. With base at 0 or above, this rising chain therefore
    // also proves that each call was made.
    EXPECT_LT(base, copy);
    EXPECT_LT(copy, light) << "the lights read the copied depth";
    EXPECT_LT(light, flags);
    EXPECT_EQ(2, Count("SetSurfaceFlags 0 4294967292")) << "both surfaces of the light buffer";
    EXPECT_EQ(1, Count(kBaseClear)) << "no redraw of the depth";
    ASSERT_NE(nullptr, depthTexture);
    EXPECT_EQ(kRTFormatDepth, depthTexture->GetColorFormat());
    EXPECT_TRUE(depthWasCopied);
    EXPECT_EQ(nullptr, depthNormals) << "the camera did not ask for it";
    EXPECT_EQ(nullptr, mainShadow);
    EXPECT_TRUE(leftovers.empty());
    const std::vector<RenderTexture*>& kept = loop->GetTempBuffers();
    EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), depthTexture)) << "lives until the camera has rendered";
}

TEST_F(PrePassSequenceTest, TheStencilIsClearedAfterLightingOnlyWhenTheCameraAsks)
{
    nodes.reserve(2);
    AddObject(MakeMaterial(MakeShader(kSequencePrePassShader)), 5);
    const char* stencilOnly = "Clear 4 0 0 0 0 1 0";
    for (bool clear : {false, true})
    {
        SCOPED_TRACE(clear);
        camera->SetClearStencilAfterLightingPass(clear);
        // Releases the buffers of the previous run before the output pointers are written again.
        CleanupAfterRenderLoop(*loop);
        RunLoop(ActiveLights());
        const int at = Find(stencilOnly);
        if (!clear)
        {
            EXPECT_EQ(-1, at);
            continue;
        }
        // A missing clear would give -1, which cannot be greater than any result of Find, so this
        // also proves that the clear happened.
        EXPECT_GT(at, Find(kNoLightClear)) << "after the lights";
        EXPECT_LT(at, Find("SetSurfaceFlags 0 4294967292")) << "before the final pass hands the light buffer back";
    }
}

TEST_F(PrePassSequenceTest, AFaultyPackedDepthStencilRedrawsTheDepthInstead)
{
    gGraphicsCaps.buggyPackedDepthStencil = true;
    nodes.reserve(2);
    AddObject(MakeMaterial(MakeShader(kSequencePrePassShader)), 5);
    RunLoop(ActiveLights());
    EXPECT_EQ(-1, Find("ResolveDepthIntoTexture"));
    const int base = Find(kBaseClear);
    // Searching from just past the first match finds the second clear with the same text, which
    // belongs to the redraw target.
    const int redraw = Find(kBaseClear, base + 1);
    ASSERT_GE(base, 0);
    EXPECT_GT(redraw, base) << "the redraw target is cleared like the base pass";
    EXPECT_LT(redraw, Find(kNoLightClear));
    ASSERT_NE(nullptr, depthTexture);
    EXPECT_EQ(kRTFormatDepth, depthTexture->GetColorFormat());
    // The redraw renders into this texture, so it needs a real depth format of its own and not
    // just the depth colour format.
    EXPECT_EQ(kDepthFormat24, depthTexture->GetDepthFormat());
    // The flag is set on this route too: it tells that the depth texture is ready, not that it
    // came from a resolve.
    EXPECT_TRUE(depthWasCopied);
}

TEST_F(PrePassSequenceTest, DepthNormalsAreCombinedOnlyWithTheirShader)
{
    camera->SetDepthTextureMode(2);
    nodes.reserve(4);
    AddObject(MakeMaterial(MakeShader(kSequencePrePassShader)), 5);
    // Asking for the texture is not enough: with no combine shader the loop must leave the output
    // null and skip the clear, not fail.
    RunLoop(ActiveLights());
    EXPECT_EQ(nullptr, depthNormals) << "without the combine shader";
    EXPECT_EQ(-1, Find("Clear 1 0.5 0.5 1 1"));

    // Registered after a run that did not find it, so the second run also shows that the loop asks
    // the mapper again and does not remember the earlier miss.
    mapper->AddBuiltinShader("Hidden/Internal-CombineDepthNormals", PPtr<Shader>(MakeShader(kCombineStandIn)));
    CleanupAfterRenderLoop(*loop);
    RunLoop(ActiveLights());
    ASSERT_NE(nullptr, depthNormals);
    EXPECT_EQ(kRTFormatARGB32, depthNormals->GetColorFormat());
    EXPECT_GT(Find("Clear 1 0.5 0.5 1 1"), Find("SetSurfaceFlags 0 4294967292")) << "cleared to the no-normal value, last";
}

TEST_F(PrePassSequenceTest, StencilPlanPerLightmappingMode)
{
    struct Case
    {
        const char* name;
        int mode; // 0 realtime, 1 auto, 2 baked only
        bool dual;
        std::vector<int> references; // of the light passes, after any marking
    } cases[] = {
        {"realtime: every tagged pixel", 0, false, {128}},
        {"auto without dual lightmaps: unlightmapped pixels only", 1, false, {192}},
        {"auto with dual lightmaps: twice", 1, true, {192, 128}},
        {"baked only under dual lightmaps: twice", 2, true, {192, 128}},
        {"baked only, single lightmaps: twice", 2, false, {192, 128}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = AddLight(kLightDirectional, Vector3f(0, 0, 0), 10.0f);
        // The mode counts only once the light has been lightmapped; without this flag the auto and
        // baked cases would behave as realtime and give just 128.
        light.SetActuallyLightmapped(c.mode != 0);
        light.SetLightmappingMode(c.mode);
        RunLighting(Active(light, false, false), c.dual);
        EXPECT_EQ(c.references, StencilReferences());
        EXPECT_EQ(int(c.references.size()), Count("ImmediateBegin")) << "one screen rectangle per pass";
    }
}

TEST_F(PrePassSequenceTest, VolumesByPlaneCrossingAndSize)
{
    // The culling and depth test in force at each draw of the volume.
    const std::string cullBack = "SetRasterState 2", cullFront = "SetRasterState 1", cullOff = "SetRasterState 0";
    const std::string lessEqual = "SetDepthState 0 " + std::to_string(int(kFuncLEqual));
    const std::string greater = "SetDepthState 0 " + std::to_string(int(kFuncGreater));
    struct Case
    {
        const char* name;
        LightType type;
        bool nearPlane, farPlane;
        float screenHeight;
        std::vector<int> references;
        int indexCount; // of the mesh drawn, 0 for the screen rectangle
        bool marks;
        bool inside;
    } cases[] = {
        {"point between the planes: marked, coarse sphere", kLightPoint, false, false, 0.2f, {192, 144}, 60, true, false},
        {"a tall one takes the fine sphere", kLightPoint, false, false, 0.3f, {192, 144}, 240, true, false},
        {"point holding the camera: back faces, depth greater", kLightPoint, true, false, 0.2f, {128}, 60, false, true},
        {"point crossing both planes: a rectangle", kLightPoint, true, true, 0.2f, {128}, 0, false, false},
        {"spot between the planes: the pyramid", kLightSpot, false, false, 0.2f, {192, 144}, 18, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = AddLight(c.type, Vector3f(0, 0, 10), 3.0f);
        RunLighting(Active(light, c.nearPlane, c.farPlane, c.screenHeight));
        EXPECT_EQ(c.references, StencilReferences());
        const std::vector<int> draws = Indices("VBO.DrawVBO");
        // The rectangle goes through immediate mode, so no mesh draw may appear, and the mesh
        // checks below do not apply.
        if (c.indexCount == 0)
        {
            EXPECT_TRUE(draws.empty());
            EXPECT_EQ(1, Count("ImmediateBegin"));
            continue;
        }
        ASSERT_EQ(c.marks ? 2u : 1u, draws.size()) << "marking and light pass draw the same volume";
        for (int draw : draws)
        {
            unsigned first = 0, count = 0;
            ASSERT_EQ(2, std::sscanf(device.GetCalls()[size_t(draw)].c_str(), "VBO.DrawVBO %u %u", &first, &count));
            EXPECT_EQ(unsigned(c.indexCount), count);
        }
        // Marking, when there is any, comes first, so the last draw is the light pass and draws[0]
        // the marking.
        const int lightDraw = draws.back();
        if (c.marks)
        {
            EXPECT_EQ(0u, LastBefore("SetRasterState", draws[0]).rfind(cullOff, 0)) << "marking draws both faces";
            // With both faces drawn under less-or-equal, a pixel whose scene depth lies between
            // them passes the front face and fails the back one, and that difference makes the
            // mark.
            EXPECT_EQ(0u, LastBefore("SetDepthState", draws[0]).rfind(lessEqual, 0));
        }
        const std::string raster = LastBefore("SetRasterState", lightDraw);
        const std::string depth = LastBefore("SetDepthState", lightDraw);
        // With the camera inside, the near plane cuts away front faces, so the back faces are
        // drawn instead. Depth greater lets them through where the scene lies in front of them,
        // which is within the volume's far side.
        EXPECT_EQ(0u, raster.rfind(c.inside ? cullFront : cullBack, 0)) << raster;
        EXPECT_EQ(0u, depth.rfind(c.inside ? greater : lessEqual, 0)) << depth;
    }
}

TEST_F(PrePassSequenceTest, ALightLeavingOutATaggedLayerTestsItsBitAndMarksOnlyOtherPixels)
{
    // Light excluding layer 3, the only left-out layer: stencil bit 3 (8).
    Light& light = AddLight(kLightPoint, Vector3f(0, 0, 10), 3.0f);
    // Must come before Active and RunLighting, which both read the mask from the light.
    light.SetCullingMask(~(1u << 3));
    RunLighting(Active(light, false, false));
    // Marking refers to 192 + the layer bits; the light pass to 128 + bit 4.
    EXPECT_EQ((std::vector<int>{192 + 8, 144}), StencilReferences());
}

TEST_F(PrePassSequenceTest, ACameraOnThePrePassPathDrawsItsForwardObjectsForward)
{
    gGraphicsCaps.hasPrePassRenderLoop = true;
    camera->SetRenderingPath(kRenderPathPrePass);
    // Stops the test if the camera falls back to another path, since the draw counts below would
    // then say nothing about this loop.
    ASSERT_EQ(kRenderPathPrePass, camera->CalculateRenderingPath());
    TestRenderer& prePass = NewRenderer(Vector3f(0, 0, 5), {MakeMaterial(MakeShader(kSequencePrePassShader))});
    TestRenderer& forward = NewRenderer(Vector3f(1, 0, 5), {MakeMaterial(MakeShader(
        R"(Shader "Test/ForwardOnly" { SubShader { Pass { Tags { "LightMode" = "ForwardBase" } Color (1,1,1,1) } } })"))});
    Renderer::UpdateAllRenderersInternal();
    device.ClearCalls();
    camera->StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    // Two draws also show that the depth was resolved and not redrawn, as a redraw would render
    // the object a third time.
    EXPECT_EQ(2, prePass.renderCount) << "its base and final passes, and nothing forward";
    EXPECT_EQ(1, forward.renderCount) << "left over, drawn by the forward loop";
    EXPECT_GE(Find("ResolveDepthIntoTexture"), 0);
}

TEST_F(PrePassSequenceTest, TheLightMaterialFollowsTheShaderTheMapperGives)
{
    Light& light = AddLight(kLightDirectional, Vector3f(0, 0, 0), 10.0f);
    RunLighting(Active(light, false, false));
    EXPECT_EQ(0, Count("SetColor 0 1 0 1"));
    // A game's own lighting shader under the built-in name.
    mapper->AddBuiltinShader("Hidden/Internal-PrePassLighting", PPtr<Shader>(MakeShader(R"(Shader "Hidden/Internal-PrePassLighting" {
        SubShader { Pass { Color (0,1,0,1) } } })")));
    // The same light is drawn again after the name was registered anew. A material kept from the
    // first run without checking its shader would still set white here and never the green.
    RunLighting(Active(light, false, false));
    EXPECT_GE(Count("SetColor 0 1 0 1"), 1);
}
