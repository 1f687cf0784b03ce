// The forward loop on the recording device: one additive draw per add light,
// equal objects batched under one pass set-up, shadow casters drawn one by
// one while a shadowed main light is on, the vertex-lit fallback, and its
// two pass orders with sort distances that are not numbers.

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/Tests/ShadowTestSupport.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RendererServices.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// The lit test shader: a base pass, an additive pass and a vertex-lit pass
// for cameras and objects that take no forward lighting.
const char* const kLitShader = R"(Shader "Test/Lit" {
    SubShader {
        Pass { Tags { "LightMode" = "ForwardBase" } Color (1,1,1,1) }
        Pass { Tags { "LightMode" = "ForwardAdd" } Blend One One Color (0.5,0.5,0.5,1) }
    }
    SubShader { Pass { Tags { "LightMode" = "Vertex" } Material { Diffuse (1,1,1,1) } Lighting On } } })";

const char* const kBaseOnlyShader = R"(Shader "Test/BaseOnly" {
    SubShader { Pass { Tags { "LightMode" = "ForwardBase" } Color (1,1,1,1) } } })";

const char* const kVertexOnlyShader = R"(Shader "Test/VertexOnly" {
    SubShader { Pass { Tags { "LightMode" = "Vertex" } Material { Diffuse (1,1,1,1) } Lighting On } } })";

class ForwardLoopTest : public RenderLoopTest
{
protected:
    void TearDown() override
    {
        for (Light* light : m_Lights)
            DestroyHierarchy(light->GetGameObject());
        m_Lights.clear();
        RenderLoopTest::TearDown();
    }

    Light& AddLight(LightType type, const Vector3f& position, int renderMode = kLightRenderModeImportant)
    {
        Tovix::GameObject& go = NewGameObject("Light");
        go.GetTransform().SetPosition(position);
        Light* light = static_cast<Light*>(Object::Produce(ClassID(Light), 0, kMemBaseObject, kCreateObjectDefault));
        light->Reset();
        go.AddComponentInternal(light);
        light->SetType(type);
        light->SetRenderMode(renderMode);
        light->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Lights.push_back(light);
        return *light;
    }

    Camera& ForwardCamera()
    {
        Camera& camera = NewListeningCamera();
        camera.SetRenderingPath(kRenderPathForward);
        return camera;
    }

    void Render(Camera& camera)
    {
        Renderer::UpdateAllRenderersInternal();
        device.ClearCalls();
        camera.StandaloneRender(kRenderFlagSetRenderTarget, nullptr, "");
    }

    std::vector<Light*> m_Lights;
};

TEST_F(ForwardLoopTest, AdditivePassDrawsOncePerAddLight)
{
    Camera& camera = ForwardCamera();
    Tovix::Material* lit = MakeMaterial(MakeShader(kLitShader));
    Tovix::Material* baseOnly = MakeMaterial(MakeShader(kBaseOnlyShader));
    TestRenderer& object = NewRenderer(Vector3f(0, 0, 10), {lit});
    TestRenderer& plain = NewRenderer(Vector3f(0, 2, 10), {baseOnly});
    struct Case { int lights; int draws; };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{3, 4}})
    {
        SCOPED_TRACE(c.lights);
        while (int(m_Lights.size()) < c.lights)
            AddLight(kLightPoint, Vector3f(float(m_Lights.size()) - 1.0f, 1, 9));
        object.renderCount = 0;
        plain.renderCount = 0;
        Render(camera);
        EXPECT_EQ(c.draws, object.renderCount);
        // No additive pass: its lights go to the base pass.
        EXPECT_EQ(1, plain.renderCount);
    }
}

TEST_F(ForwardLoopTest, EqualObjectsShareOnePassSetUp)
{
    Camera& camera = ForwardCamera();
    Tovix::Material* material = MakeMaterial(MakeShader(kBaseOnlyShader));
    TestRenderer& a = NewRenderer(Vector3f(-1, 0, 10), {material});
    TestRenderer& b = NewRenderer(Vector3f(1, 0, 10), {material});
    AddLight(kLightDirectional, Vector3f(0, 0, 0), kLightRenderModeAuto);
    Render(camera);
    EXPECT_EQ(1, device.CountCalls("SetColor"));
    EXPECT_EQ(1, a.renderCount);
    EXPECT_EQ(1, b.renderCount);

    // A point light reaching only one of them splits them.
    AddLight(kLightPoint, Vector3f(-1, 0, 9), kLightRenderModeNotImportant).SetRange(1.5f);
    Render(camera);
    EXPECT_EQ(2, device.CountCalls("SetColor"));
}

TEST_F(ForwardLoopTest, ShadersWithoutForwardPassesFallBackToVertexLighting)
{
    Camera& camera = ForwardCamera();
    TestRenderer& object = NewRenderer(Vector3f(0, 0, 10), {MakeMaterial(MakeShader(kVertexOnlyShader))});
    AddLight(kLightPoint, Vector3f(0, 1, 9));
    AddLight(kLightDirectional, Vector3f(0, 0, 0));
    Render(camera);
    EXPECT_EQ(1, object.renderCount);
    EXPECT_EQ(1, device.CountCalls("SetLight 1"));
    EXPECT_EQ(1, device.CountCalls("DisableLights 2"));
}

namespace
{
// The batches the loop hands over, with their sizes, told apart by whether
// they went into the camera's target or into a shadow map.
class BatchCountingServices : public IRendererServices
{
public:
    BatchCountingServices() : m_Inner(GetRendererServices()) { SetRendererServices(this); }
    ~BatchCountingServices() override { SetRendererServices(m_Inner); }
    BatchCountingServices(const BatchCountingServices&) = delete;
    BatchCountingServices& operator=(const BatchCountingServices&) = delete;

    int GetRendererType(const BaseRenderer& renderer) const override { return m_Inner->GetRendererType(renderer); }
    int GetParticleRenderMode(const BaseRenderer& renderer) const override
    {
        return m_Inner->GetParticleRenderMode(renderer);
    }
    void Render(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels) override
    {
        m_Inner->Render(renderer, subsetIndex, channels);
    }
    void RenderMultiple(int type, const BatchInstanceData* instances, size_t count,
                        const ChannelAssigns& channels) override
    {
        if (RenderTexture::GetActive() == nullptr)
            frameBatches.push_back(count);
        m_Inner->RenderMultiple(type, instances, count, channels);
    }
    void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType) override
    {
        m_Inner->SetupObjectMatrix(matrix, transformType);
    }

    std::vector<size_t> frameBatches;

private:
    IRendererServices* m_Inner;
};
} // namespace

TEST_F(ForwardLoopTest, ShadowCastersAreDrawnOneByOneUnderAShadowedMainLight)
{
    // Enough for shadow maps on the recording device; no screen-space
    // collection, so the main light's map is read directly.
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.supportsRenderTextureFormat[1] = true;
    gGraphicsCaps.npotRT = 1;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    gGraphicsCaps.maxCubeMapSize = 4096;
    gGraphicsCaps.videoMemoryMB = 64;
    gGraphicsCaps.hasShadowCollectorPass = false;
    const bool ownPool = GetRenderBufferManagerPtr() == nullptr;
    if (ownPool)
        RenderBufferManager::InitRenderBufferManager();
    {
        ScopedQualitySettings quality;
        quality.Level().shadows = 1;
        quality.Level().shadowCascades = 1;
        quality.Level().shadowDistance = 50.0f;
        Camera& camera = ForwardCamera();
        const char* const casterShader = R"(Shader "Test/LitCaster" { SubShader {
            Pass { Tags { "LightMode" = "ForwardBase" } Color (1,1,1,1) }
            Pass { Tags { "LightMode" = "ShadowCaster" } Color (1,1,1,1) } } })";
        Tovix::Material* material = MakeMaterial(MakeShader(casterShader));
        TestRenderer& a = NewRenderer(Vector3f(-1, 0, 10), {material});
        TestRenderer& b = NewRenderer(Vector3f(1, 0, 10), {material});
        // Casts onto the pair, so that the light has a map even when the
        // pair casts nothing; its own material keeps it out of their batch.
        TestRenderer& other = NewRenderer(Vector3f(0, 0, 8), {MakeMaterial(MakeShader(casterShader))});
        other.SetCastShadows(true);
        Light& light = AddLight(kLightDirectional, Vector3f(0, 0, 0));
        light.GetGameObject().GetTransform().SetRotation(Quaternionf::identity()); // along +z, onto the pair

        struct Case
        {
            const char* name;
            int lightShadows;
            bool pairCasts;
            std::vector<size_t> frameBatches;
            int drawsEach; // the base pass, plus the map when the pair casts into one
            int otherDraws; // the base pass, plus the map when the light has one
        };
        const Case cases[] = {
            {"unshadowed light", 0, true, {2}, 1, 1},
            {"shadowed light, the pair casting nothing", 1, false, {2}, 1, 2},
            {"shadowed light, the pair casting", 1, true, {}, 2, 2},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            light.SetShadows(c.lightShadows);
            a.SetCastShadows(c.pairCasts);
            b.SetCastShadows(c.pairCasts);
            a.renderCount = 0;
            b.renderCount = 0;
            other.renderCount = 0;
            BatchCountingServices counting;
            Render(camera);
            EXPECT_EQ(c.frameBatches, counting.frameBatches);
            EXPECT_EQ(c.drawsEach, a.renderCount);
            EXPECT_EQ(c.drawsEach, b.renderCount);
            EXPECT_EQ(c.otherDraws, other.renderCount);
        }
    }
    if (ownPool)
    {
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
    }
}

// Records that differ only in their sort distance, some not numbers.
struct SortFixture
{
    std::vector<RenderObjectData> records;
    std::vector<RenderPassData> passes;

    explicit SortFixture(const std::vector<float>& distances)
    {
        for (size_t i = 0; i < distances.size(); ++i)
        {
            RenderObjectData r{};
            r.distance = distances[i];
            records.push_back(r);
            passes.push_back(RenderPassData{int32_t(i), kFwdFirstPassFlag});
        }
    }
};

TEST(ForwardPassOrder, NotANumberHasAFixedRankInBothOrders)
{
    const float nan = std::nanf("");
    std::vector<float> distances;
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i)
        distances.push_back(i % 5 == 0 ? nan : float(random() % 50));
    for (bool opaque : {true, false})
    {
        SCOPED_TRACE(opaque);
        SortFixture f(distances);
        const ForwardPassOrder order{f.records.data(), opaque};
        // A strict weak order: irreflexive and asymmetric over every pair.
        for (const RenderPassData& a : f.passes)
            for (const RenderPassData& b : f.passes)
                ASSERT_FALSE(order(a, b) && order(b, a));
        std::sort(f.passes.begin(), f.passes.end(), order);
        // Numbers first (nearer first when opaque, farther first when
        // transparent), then every not-a-number.
        bool seenNaN = false;
        for (size_t k = 0; k < f.passes.size(); ++k)
        {
            const float d = f.records[size_t(f.passes[k].roIndex)].distance;
            seenNaN = seenNaN || std::isnan(d);
            EXPECT_EQ(seenNaN, std::isnan(d)) << k;
            if (k > 0 && !std::isnan(d))
            {
                const float before = f.records[size_t(f.passes[k - 1].roIndex)].distance;
                EXPECT_TRUE(opaque ? before >= d : before <= d) << k;
            }
        }
    }
}

TEST(ForwardPassOrder, OpaqueListsTakeFirstPassesFirstAndTransparentListsTheFarthest)
{
    RenderObjectData near{}, far{};
    near.distance = 10.0f;
    far.distance = 1.0f;
    const RenderObjectData records[] = {near, far};
    const RenderPassData nearSecond{0, 1u};
    const RenderPassData farFirst{1, kFwdFirstPassFlag};
    EXPECT_TRUE((ForwardPassOrder{records, true}(farFirst, nearSecond)));
    EXPECT_TRUE((ForwardPassOrder{records, false}(farFirst, nearSecond)));
    const RenderPassData farSecond{1, 1u};
    const RenderPassData nearFirst{0, kFwdFirstPassFlag};
    EXPECT_TRUE((ForwardPassOrder{records, false}(farSecond, nearFirst)));
    EXPECT_TRUE((ForwardPassOrder{records, true}(nearFirst, farSecond)));
}
} // namespace
