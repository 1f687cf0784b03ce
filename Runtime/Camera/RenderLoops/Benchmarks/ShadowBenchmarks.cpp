// One camera frame of 1000 casting and receiving quads into a 640 x 480
// target through the forward loop, without shadows and with a directional
// light's hard shadow map (one cascade, then four): what drawing the map adds
// to the frame on the rendering thread.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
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
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "External/tessaline/Library/Tessaline.h"

#include <benchmark/benchmark.h>

namespace
{
const int kObjects = 1000;

template<class T> T* Produce()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

Shader* ShaderFromText(const char* text)
{
    Shader* shader = Produce<Shader>();
    shader->SetScript(text);
    return shader;
}

struct Fixture
{
    bool ok = false;
    Camera* camera = nullptr;
    Light* light = nullptr;
    QualitySettings* quality = nullptr;
    CullResults results;

    Fixture()
    {
        if (!GetMasterGraphicsContext().IsValid())
            return;
        StartSceneForTests();
        GfxDeviceGL* device = CreateGLGfxDevice();
        if (device == nullptr)
            return;
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        Tessaline::InitTessaline();
        if (GetRenderBufferManagerPtr() == nullptr)
            RenderBufferManager::InitRenderBufferManager();
        quality = Produce<QualitySettings>();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        SetCascades(1);
        Shader::UseAsDefault(ShaderFromText(R"(Shader "Hidden/InternalErrorShader" { SubShader { Pass { Color (1,0,1,1) } } })"));
        Tovix::Material* material = Produce<Tovix::Material>();
        material->SetShader(ShaderFromText(R"(Shader "Bench/Caster" { SubShader {
            Pass { Tags { "LightMode" = "ShadowCaster" } Cull Off Color (1,1,1,1) }
            Pass { Lighting Off Cull Off Color (1,1,1,1) } } })"));

        RenderTexture* target = Produce<RenderTexture>();
        target->SetWidth(640);
        target->SetHeight(480);
        target->SetDepthFormat(kDepthFormat24);
        if (!target->Create())
            return;
        Tovix::GameObject& cameraObject = NewGameObject("Camera");
        camera = Produce<Camera>();
        cameraObject.AddComponentInternal(camera);
        camera->AwakeFromLoad(kDefaultAwakeFromLoad);
        camera->SetTargetTexture(target);

        for (int i = 0; i < kObjects; ++i)
        {
            Tovix::GameObject& go = NewGameObject("Quad");
            TestRenderer* renderer = static_cast<TestRenderer*>(
                Object::AllocateAndAssignInstanceID(ProduceObjectOfType<TestRenderer>(kMemBaseObject, kCreateObjectDefault)));
            go.AddComponentInternal(renderer);
            renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Tovix::Material>(material), 0);
            renderer->SetLocalBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.01f)));
            renderer->SetCastShadows(true);
            go.GetTransform().SetPosition(Vector3f(float(i % 40) * 0.25f - 5.0f, float(i / 40) * 0.25f - 3.0f, 10.0f));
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

        camera->Cull(results);
        ok = results.isValid && results.nodes.size() == size_t(kObjects);
    }

    void SetCascades(int count)
    {
        for (QualitySettings::QualitySetting& level : quality->GetLevels())
        {
            level.shadows = 1;
            level.shadowCascades = count;
            level.shadowProjection = 1;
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
    f.SetCascades(cascades < 1 ? 1 : cascades);
    RenderLoop& loop = f.camera->GetRenderLoop();
    ActiveLight active{};
    active.light = f.light;
    active.screenRect = Rectf(0, 0, 1, 1);
    MinMaxAABB receivers;
    for (const VisibleNode& node : f.results.nodes)
        receivers.Encapsulate(MinMaxAABB(node.transformInfo.worldAABB));
    for (auto _ : state)
    {
        if (cascades > 0)
        {
            ShadowCameraData data(f.results.shadowCullData);
            Matrix4x4f matrices[4];
            RenderTexture* map = RenderShadowMaps(data, active, receivers, false, matrices);
            if (map == nullptr)
            {
                state.SkipWithError("no shadow map");
                break;
            }
            GetRenderBufferManager().ReleaseTempBuffer(map);
        }
        f.camera->SetupRender(kRenderFlagSetRenderTarget);
        loop.PrepareFrame(false, false);
        BuildRenderObjectLists(loop, f.results);
        RenderLoopContext& context = loop.GetContext();
        context.cullResults = &f.results;
        context.renderQueueStart = kQueueIndexMin;
        context.renderQueueEnd = kGeometryQueueIndexMax + 1;
        DoForwardShaderRenderLoop(context, loop.GetOpaqueObjects(), true, false, nullptr, false, true);
        context.cullResults = nullptr;
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_Frame_NoShadow_1000Objects(benchmark::State& state) { RunFrames(state, 0); }
void BM_Frame_DirectionalShadow_1000Objects(benchmark::State& state) { RunFrames(state, 1); }
void BM_Frame_DirectionalShadow4Cascades_1000Objects(benchmark::State& state) { RunFrames(state, 4); }
} // namespace

BENCHMARK(BM_Frame_NoShadow_1000Objects);
BENCHMARK(BM_Frame_DirectionalShadow_1000Objects);
BENCHMARK(BM_Frame_DirectionalShadow4Cascades_1000Objects);
BENCHMARK_MAIN();
