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

namespace
{
// Passes of random records in both orders, sorted by SortForwardPasses and by
// the comparison itself: the two must agree pass for pass.
struct RandomPasses
{
    std::vector<RenderObjectData> records;
    std::vector<RenderPassData> passes;
};

// Compact: few values per rule, as in most scenes. Wide: values over their
// whole range.
enum Spread
{
    kCompact,
    kMixed,
    kWide
};

RandomPasses MakeRandomPasses(std::mt19937& random, int recordCount, Spread spread, bool shuffled,
                              const std::vector<Shader*>& shaders, const std::vector<Tovix::Material*>& materials)
{
    auto below = [&random](unsigned n) { return random() % n; };
    const float nan = std::nanf("");
    const float distances[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, nan, 1e30f, -1e30f};
    RandomPasses out;
    for (int i = 0; i < recordCount; ++i)
    {
        RenderObjectData r{};
        const int16_t layer = int16_t(int(below(3)) - 1), order = int16_t(int(below(3)) - 1);
        r.layering = int32_t(uint32_t(uint16_t(layer)) | (uint32_t(uint16_t(order)) << 16));
        r.queueIndex = int16_t(2000 + below(2) * 450);
        r.lightmapIndex = uint16_t(below(2) == 0 ? 0xFFFF : below(3));
        r.staticBatchIndex = int32_t(below(3));
        r.sourceMaterialIndex = uint16_t(below(3));
        r.shader = shaders[below(unsigned(shaders.size()))];
        r.material = materials[below(unsigned(materials.size()))];
        r.distance = below(4) == 0 ? distances[below(8)] : float(below(50)) * 0.5f;
        r.distanceSortPriority = int16_t(int(below(3)) - 1);
        if (spread == kCompact)
        {
            r.layering = 0;
            r.queueIndex = 2000;
            r.lightmapIndex = uint16_t(below(3));
            r.distance = float(below(50)) * 0.5f;
            r.distanceSortPriority = 0;
        }
        if (spread == kWide)
        {
            r.staticBatchIndex = int32_t(random());
            r.sourceMaterialIndex = uint16_t(random());
            r.lightmapIndex = uint16_t(random());
            r.distance = float(random()) * (below(2) == 0 ? 1.0f : -1.0f);
            r.distanceSortPriority = int16_t(random());
            r.queueIndex = int16_t(random());
        }
        out.records.push_back(r);
        const int passCount = 1 + int(below(3));
        for (int p = 0; p < passCount; ++p)
            out.passes.push_back(RenderPassData{int32_t(i), uint32_t(p * 2 + int(below(2))) |
                                                                (p == 0 ? uint32_t(kFwdFirstPassFlag) : 0u)});
    }
    if (shuffled)
        std::shuffle(out.passes.begin(), out.passes.end(), random);
    return out;
}
} // namespace

TEST_F(ForwardLoopTest, KeyedPassSortKeepsTheOrderOfTheComparison)
{
    std::vector<Shader*> shaders = {nullptr, MakeShader(kBaseOnlyShader), MakeShader(kLitShader)};
    std::vector<Tovix::Material*> materials = {nullptr};
    for (int i = 0; i < 4; ++i)
        materials.push_back(MakeMaterial(shaders[size_t(1 + i % 2)]));
    // Records whose shader or material is null never meet one whose is not:
    // the comparison needs both objects or neither.
    const std::vector<Shader*> noShaders = {nullptr};
    const std::vector<Tovix::Material*> noMaterials = {nullptr};
    const std::vector<Shader*> someShaders(shaders.begin() + 1, shaders.end());
    const std::vector<Tovix::Material*> someMaterials(materials.begin() + 1, materials.end());

    std::mt19937 random(11);
    const struct
    {
        const char* what;
        int records;
        Spread spread; // keys of 64 bits, of 128, or longer
        bool shuffled; // passes not listed by record
        bool objects;
    } cases[] = {
        {"compact values, listed by record", 300, kCompact, false, false},
        {"compact values, shuffled", 300, kCompact, true, false},
        {"mixed values", 300, kMixed, false, false},
        {"mixed values, shuffled, with objects", 300, kMixed, true, true},
        {"wide values", 300, kWide, false, false},
        {"wide values, shuffled, with objects", 300, kWide, true, true},
        {"two records", 2, kMixed, true, false},
    };
    for (const auto& c : cases)
        for (bool opaque : {true, false})
        {
            RandomPasses f = MakeRandomPasses(random, c.records, c.spread, c.shuffled, c.objects ? someShaders : noShaders,
                                              c.objects ? someMaterials : noMaterials);
            std::vector<RenderPassData> expected = f.passes;
            std::sort(expected.begin(), expected.end(), ForwardPassOrder{f.records.data(), opaque});
            SortForwardPasses(f.passes.data(), f.passes.size(), f.records.data(), opaque);
            ASSERT_EQ(expected.size(), f.passes.size());
            for (size_t k = 0; k < expected.size(); ++k)
            {
                ASSERT_EQ(expected[k].roIndex, f.passes[k].roIndex) << c.what << (opaque ? ", opaque " : ", transparent ") << k;
                ASSERT_EQ(expected[k].data, f.passes[k].data) << c.what << k;
            }
        }

    // The two zeros are one distance: the priority decides between them.
    RenderObjectData zeros[2] = {};
    zeros[0].distance = -0.0f;
    zeros[0].distanceSortPriority = 1;
    zeros[1].distance = 0.0f;
    for (bool opaque : {true, false})
    {
        RenderPassData passes[2] = {{0, kFwdFirstPassFlag}, {1, kFwdFirstPassFlag}};
        SortForwardPasses(passes, 2, zeros, opaque);
        EXPECT_EQ(opaque ? 0 : 1, passes[0].roIndex) << "opaque lists take the larger priority first";
    }
}
