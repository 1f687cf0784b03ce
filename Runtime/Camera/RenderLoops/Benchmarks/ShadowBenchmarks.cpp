// One camera frame of 1000 casting and receiving quads into a 640 x 480
// target through the forward loop, without shadows and with a directional
// light's hard shadow map (one cascade, then four): what drawing the map adds
// to the frame on the rendering thread. The last pair lets the loop draw the
// map itself and collect it into the screen-space texture, hard and then soft
// (blurred): what the blur adds.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderTextureServices.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Filters/Tests/TestRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLIncludes.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Tools/DataFolderWriter/BuiltinShaderTexts.h"
#include "External/tessaline/Library/Tessaline.h"

#include "Runtime/Camera/RenderLoops/Benchmarks/RenderLoopBenchSupport.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace
{
// With 40 columns this makes 25 rows, 0.25 apart, so x runs from -5 to 4.75 and y from -3 to 3.
const int kObjects = 1000;

// One scene shared by all five benchmarks. Whoever changes its material, light or quality levels
// has to put them back and cull again, because the next benchmark starts from what it finds.
struct Fixture
{
    bool ok = false;
    Camera* camera = nullptr;
    Light* light = nullptr;
    QualitySettings* quality = nullptr;
    Tovix::Material* material = nullptr;
    Tovix::Material* collected = nullptr; // with a collector pass for the loop's own shadows
    // Kept so that the material can be swapped on all quads and their draw counts added up.
    std::vector<TestRenderer*> renderers;
    // A cull's results live for one render: every cull gets new ones.
    std::unique_ptr<CullResults> results;

    Fixture()
    {
        if (!StartBenchGLDevice())
            return;
        // The managers are made just where none exists yet; the pool is needed before a shadow map
        // can be taken from it.
        if (GetRenderBufferManagerPtr() == nullptr)
            RenderBufferManager::InitRenderBufferManager();
        // The collector's size is the current camera's, through the pool.
        InstallCameraRenderTextureServices();
        if (GetRenderManagerPtr() == nullptr)
            RenderManager::InitializeClass();
        quality = Produce<QualitySettings>();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        // Walks the levels of the quality settings, so it has to come after they are made.
        SetCascades(1);
        material = Produce<Tovix::Material>();
        // Has a caster pass but no collector pass. RunFrames uses it and calls for the shadow map
        // itself.
        material->SetShader(ShaderFromText(R"(Shader "Bench/Caster" { SubShader {
            Pass { Tags { "LightMode" = "ShadowCaster" } Cull Off Color (1,1,1,1) }
            Pass { Lighting Off Cull Off Color (1,1,1,1) } } })"));
        collected = Produce<Tovix::Material>();
        // The pointer from c_str() holds until the end of this statement, as the temporary string
        // dies there.
        collected->SetShader(ShaderFromText(CollectedShaderText().c_str()));
        ScriptMapper* mapper = Produce<ScriptMapper>();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        mapper->AddBuiltinShader("Hidden/Shadow-ScreenBlur",
                                 PPtr<Shader>(ShaderFromText(FindBuiltinShaderText("Shadow-ScreenBlur.shader"))));
        mapper->AddBuiltinShader("Hidden/Shadow-ScreenBlurRotated",
                                 PPtr<Shader>(ShaderFromText(FindBuiltinShaderText("Shadow-ScreenBlurRotated.shader"))));

        RenderTexture* target = Produce<RenderTexture>();
        target->SetWidth(640);
        target->SetHeight(480);
        target->SetDepthFormat(kDepthFormat24);
        if (!target->Create())
            return;
        camera = NewBenchCamera(target);
        GetRenderManager().SetCurrentCamera(camera);

        for (int i = 0; i < kObjects; ++i)
        {
            TestRenderer* renderer =
                NewBenchQuad(material, Vector3f(float(i % 40) * 0.25f - 5.0f, float(i / 40) * 0.25f - 3.0f, 10.0f));
            // Casting is switched on for each quad, so the map draws all 1000 of them.
            renderer->SetCastShadows(true);
            renderers.push_back(renderer);
        }
        Renderer::UpdateAllRenderersInternal();

        Tovix::GameObject& lightObject = NewGameObject("Light");
        lightObject.GetTransform().SetPosition(Vector3f(0, 10, 10));
        lightObject.GetTransform().SetRotation(EulerToQuaternion(Vector3f(1.2f, 0.3f, 0)));
        light = Produce<Light>();
        lightObject.AddComponentInternal(light);
        light->SetType(kLightDirectional);
        light->SetShadows(1);
        light->AwakeFromLoad(kDefaultAwakeFromLoad);

        // Culled last, when the quads, the camera and the shadowed light are all in the scene.
        Recull();
        ok = results->isValid && results->nodes.size() == size_t(kObjects);
    }

    void Recull()
    {
        // The old results are destroyed here, and with them the nodes and shadow data a context
        // may still point to. The frame functions therefore clear those pointers after each draw.
        results = std::make_unique<CullResults>();
        camera->Cull(*results);
    }

    // A base pass, a caster pass and a collector pass comparing against the map.
    static std::string CollectedShaderText()
    {
        // Decides two lines of the shader, the sampler's type and the comparison, which have to
        // agree. The fixture asks for the text after the device has started.
        const bool native = gGraphicsCaps.hasNativeShadowMap;
        // In the manual comparison 0.005 is taken off the depth first: against a stored 0.5 a
        // depth of 0.504 is lit (0.499) and 0.52 is not (0.515). A raw string ends at the first
        // bracket followed by a quote, so the GLSL must not contain that pair.
        return std::string(R"(Shader "Bench/Collected" { SubShader {
            Pass { Tags { "LightMode" = "ForwardBase" } Lighting Off Cull Off Color (1,1,1,1) }
            Pass { Tags { "LightMode" = "ShadowCaster" } Cull Off Color (1,1,1,1) }
            Pass { Tags { "LightMode" = "ShadowCollector" } Cull Off Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
uniform mat4 _Object2World;
uniform vec4 _ProjectionParams;
varying vec4 world;
varying float depth;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    world = _Object2World * gl_Vertex;
    depth = gl_Position.w * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
uniform mat4 _World2Shadow;
)") + (native ? "uniform sampler2DShadow _ShadowMapTexture;\n" : "uniform sampler2D _ShadowMapTexture;\n") +
               R"(varying vec4 world;
varying float depth;
void main()
{
    vec4 coord = _World2Shadow * vec4(world.xyz, 1.0);
)" + (native ? "    float lit = shadow2D(_ShadowMapTexture, vec3(coord.xy, coord.z - 0.005)).r;\n"
             : "    float lit = coord.z - 0.005 <= texture2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;\n") +
               R"(    gl_FragColor = vec4(lit, depth, 0.0, 1.0);
}
#endif
" } } } } })";
    }

    long long TotalDraws() const
    {
        // Counts since the quads were made, not since the last frame; callers take the difference
        // of two sums.
        long long draws = 0;
        for (const TestRenderer* renderer : renderers)
            draws += renderer->renderCount;
        return draws;
    }

    // Replaces slot 0, the one slot NewBenchQuad sets up. The current cull results still stem from
    // the old material until Recull runs.
    void UseMaterial(Tovix::Material* m)
    {
        for (TestRenderer* renderer : renderers)
            renderer->SetMaterial(PPtr<Tovix::Material>(m), 0);
    }

    void SetCascades(int count, int shadows = 1)
    {
        // Written to every quality level, so it does not matter which one is current.
        for (QualitySettings::QualitySetting& level : quality->GetLevels())
        {
            level.shadows = shadows;
            level.shadowCascades = count;
            level.shadowProjection = 1;
            // The quads stand at z = 10, well inside this distance.
            level.shadowDistance = 50.0f;
        }
    }
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

void RunFrames(benchmark::State& state, int cascades)
{
    Fixture& f = GetFixture();
    if (!f.ok)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    // Zero cascades means that no map is drawn below; the quality levels still need a count of at
    // least one.
    f.SetCascades(cascades < 1 ? 1 : cascades);
    RenderLoop& loop = f.camera->GetRenderLoop();
    // The light is described by hand instead of taken from the cull, with a rectangle over the
    // whole screen.
    ActiveLight active{};
    active.light = f.light;
    active.screenRect = Rectf(0, 0, 1, 1);
    // The map has to cover what receives shadows, here the joint bounds of all visible quads. They
    // do not move, so this is worked out once before the timing.
    MinMaxAABB receivers;
    for (const VisibleNode& node : f.results->nodes)
        receivers.Encapsulate(MinMaxAABB(node.transformInfo.worldAABB));
    for (auto _ : state)
    {
        if (cascades > 0)
        {
            ShadowCameraData data(f.results->shadowCullData);
            // Room for one matrix per cascade; the largest count the benchmarks ask for is four.
            Matrix4x4f matrices[4];
            RenderTexture* map = RenderShadowMaps(data, active, receivers, false, matrices);
            if (map == nullptr)
            {
                state.SkipWithError("no shadow map");
                break;
            }
            // Goes back to the pool in every frame, so the next one can take it again instead of
            // piling up maps.
            GetRenderBufferManager().ReleaseTempBuffer(map);
        }
        // Drawing the map used another target, so the camera's own is set again before the quads
        // are drawn. In this benchmark the object lists are also rebuilt, and timed, in each
        // frame.
        f.camera->SetupRender(kRenderFlagSetRenderTarget);
        loop.PrepareFrame(false, false);
        BuildRenderObjectLists(loop, *f.results);
        RenderLoopContext& context = loop.GetContext();
        context.cullResults = f.results.get();
        context.renderQueueStart = kQueueIndexMin;
        context.renderQueueEnd = kGeometryQueueIndexMax + 1;
        DoForwardShaderRenderLoop(context, loop.GetOpaqueObjects(), true, false, nullptr, false, true);
        context.cullResults = nullptr;
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The loop draws the map, collects it and, for soft shadows, blurs it.
void RunCollectedFrames(benchmark::State& state, bool soft)
{
    Fixture& f = GetFixture();
    if (!f.ok)
    {
        state.SkipWithError("no OpenGL context on EGL surfaceless");
        return;
    }
    // Tested before anything in the shared scene changes, so leaving here needs no clean-up.
    if (!gGraphicsCaps.hasShadowCollectorPass || !f.collected->GetShader()->IsSupported())
    {
        state.SkipWithError("no screen-space shadow collection");
        return;
    }
    // The same number, 1 for hard and 2 for soft, goes into the quality levels and into the light.
    const int shadows = soft ? 2 : 1;
    f.SetCascades(1, shadows);
    f.light->SetShadows(shadows);
    // Culled again: the caster parts come from the materials of the cull.
    f.UseMaterial(f.collected);
    f.Recull();
    RenderLoop& loop = f.camera->GetRenderLoop();
    // Taken before the first frame: 10 iterations then have to add at least 30000 draws, three for
    // each of the 1000 quads per frame.
    const long long drawsBefore = f.TotalDraws();
    for (auto _ : state)
    {
        f.camera->SetupRender(kRenderFlagSetRenderTarget);
        loop.PrepareFrame(false, false);
        BuildRenderObjectLists(loop, *f.results);
        RenderLoopContext& context = loop.GetContext();
        context.cullResults = f.results.get();
        // This pointer makes the loop draw shadows on its own; without it the loop treats them as
        // switched off.
        context.shadowCullData = &f.results->shadowCullData;
        context.renderQueueStart = kQueueIndexMin;
        context.renderQueueEnd = kGeometryQueueIndexMax + 1;
        DoForwardShaderRenderLoop(context, loop.GetOpaqueObjects(), true, false, nullptr, false, true);
        // Both pointers lead into f.results, which the Recull at the end frees.
        context.cullResults = nullptr;
        context.shadowCullData = nullptr;
        glFinish();
    }
    // Base pass, map and collector: else the frame was not shadowed.
    if (state.iterations() > 0 && f.TotalDraws() - drawsBefore < 3LL * kObjects * state.iterations())
        state.SkipWithError("the loop drew no shadow");
    // Puts the scene back as the constructor left it, ending with a cull so that the results match
    // the plain material again.
    f.UseMaterial(f.material);
    f.light->SetShadows(1);
    f.SetCascades(1);
    f.Recull();
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The second argument is the cascade count, and 0 leaves the shadow map out, which makes this the
// frame the others are measured against.
void BM_Frame_NoShadow_1000Objects(benchmark::State& state) { RunFrames(state, 0); }
void BM_Frame_DirectionalShadow_1000Objects(benchmark::State& state) { RunFrames(state, 1); }
void BM_Frame_DirectionalShadow4Cascades_1000Objects(benchmark::State& state) { RunFrames(state, 4); }
void BM_Frame_CollectedHardShadow_1000Objects(benchmark::State& state) { RunCollectedFrames(state, false); }
void BM_Frame_CollectedSoftShadow_1000Objects(benchmark::State& state) { RunCollectedFrames(state, true); }
} // namespace

BENCHMARK(BM_Frame_NoShadow_1000Objects);
BENCHMARK(BM_Frame_DirectionalShadow_1000Objects);
BENCHMARK(BM_Frame_DirectionalShadow4Cascades_1000Objects);
BENCHMARK(BM_Frame_CollectedHardShadow_1000Objects);
BENCHMARK(BM_Frame_CollectedSoftShadow_1000Objects);
BENCHMARK_MAIN();
