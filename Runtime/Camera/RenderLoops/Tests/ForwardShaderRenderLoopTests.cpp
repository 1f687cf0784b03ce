// The forward loop on the recording device: one additive draw per add light,
// equal objects batched under one pass set-up, the vertex-lit fallback, and
// its two pass orders with sort distances that are not numbers.

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"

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
