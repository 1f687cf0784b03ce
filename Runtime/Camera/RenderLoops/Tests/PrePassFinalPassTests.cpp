// The light pre-pass final pass on the recording device: the light buffer it
// reads without lights, the HDR keyword, and which passes it draws.

#include "Runtime/Camera/RenderLoops/PrePassFinalPass.h"
#include "Runtime/Camera/RenderLoops/PrePassLightBuffer.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Library/TexEnv.h"

#include <gtest/gtest.h>

namespace
{
// Runs RenderPrePassFinalPass without a light buffer and checks the global shader state, the
// keyword and the draws that result. Add queues records and Run links them to their nodes, clears
// the call log and draws in queue order. One test instead calls MakePrePassEmptyLightBuffer
// directly, and the last compares the light probe constants of two runs. Global properties,
// keywords and managers outlive a single run, so tests that change them set or restore them
// explicitly.
const char* const kFinalPrePassShader = R"(Shader "Test/PrePass" {
    SubShader {
        Pass { Tags { "LightMode" = "PrePassBase" } Color (0.5,0.5,1,1) }
        Pass { Tags { "LightMode" = "PrePassFinal" } Color (1,1,1,1) }
    } })";

const char* const kFinalForwardOnlyShader = R"(Shader "Test/ForwardOnly" {
    SubShader { Pass { Tags { "LightMode" = "ForwardBase" } Color (1,1,1,1) } } })";

class PrePassFinalPassTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        camera = &NewListeningCamera();
        loop = CreateRenderLoop(*camera);
        loop->PrepareFrame(false, false);
        lightBufferName.Init("_LightBuffer");
        // The pass binds the built-in white or black texture when there are no lights, so these
        // must exist before a test asks for them.
        builtintex::GenerateBuiltinTextures();
    }
    void TearDown() override
    {
        builtintex::ReleaseBuiltinTextures();
        DeleteRenderLoop(loop);
        RenderLoopTest::TearDown();
    }

    void Add(TestRenderer& renderer, Tovix::Material* material)
    {
        VisibleNode node;
        node.renderer = &renderer;
        node.transformInfo = renderer.GetTransformInfo();
        nodes.push_back(node);
        RenderObjectData r = {};
        r.material = material;
        r.shader = material->GetShader();
        r.queueIndex = 2000;
        r.subShaderIndex = -1;
        records.push_back(r);
    }

    void Run(bool hdr)
    {
        std::vector<int32_t> order;
        for (size_t i = 0; i < records.size(); ++i)
        {
            // Linked only now, when no further Add can move the nodes.
            records[i].visibleNode = &nodes[i];
            order.push_back(int32_t(i));
        }
        device.ClearCalls();
        RenderPrePassFinalPass(loop->GetContext(), records, order, nullptr, nullptr, hdr, false);
    }

    Camera* camera = nullptr;
    RenderLoop* loop = nullptr;
    std::vector<VisibleNode> nodes;
    RenderObjectDataContainer records;
    Tessaline::FastPropertyName lightBufferName;
};
} // namespace

TEST_F(PrePassFinalPassTest, WithoutLightsTheBufferReadsNoLight)
{
    struct Case
    {
        bool hdr;
        Texture2D* expected;
    };
    // In LDR the light buffer holds 2^-light, so no light is 2^0 = 1, which is white. The HDR case
    // expects zero, which is black.
    for (const Case c : {Case{false, builtintex::GetWhiteTexture()}, Case{true, builtintex::GetBlackTexture()}})
    {
        SCOPED_TRACE(c.hdr ? "HDR" : "LDR");
        ASSERT_NE(nullptr, c.expected);
        // A placement left from elsewhere is reset.
        Tessaline::g_GlobalProperties->SetTextureScale(lightBufferName, 2.0f, 3.0f);
        Run(c.hdr);
        const Tessaline::TexEnv* env = Tessaline::g_GlobalProperties->GetTexEnv(lightBufferName);
        ASSERT_NE(nullptr, env);
        EXPECT_EQ(static_cast<::Texture*>(c.expected), env->GetTexture());
        const auto* property = Tessaline::g_GlobalProperties->GetTexEnvsMap().Find(lightBufferName.index);
        // Both pointers are checked before the dereference below; a failed assertion leaves the
        // test here instead of crashing.
        ASSERT_TRUE(property != nullptr && property->scaleOffset != nullptr);
        // Scale 1 and offset 0, in place of the 2 and 3 set above.
        EXPECT_TRUE(*property->scaleOffset == Vector4f(1, 1, 0, 0));
        EXPECT_EQ(c.hdr, g_ShaderKeywords.IsEnabled(ShaderKeyword(keywords::kHDRLightPrepassOn)));
    }
    // The keyword set is global and the HDR case ran last, so without this the keyword would stay
    // on for later tests.
    g_ShaderKeywords.Disable(ShaderKeyword(keywords::kHDRLightPrepassOn));
}

TEST_F(PrePassFinalPassTest, DrawsOnlyTheFinalPassOfPrePassObjects)
{
    nodes.reserve(2);
    Tovix::Material* prePass = MakeMaterial(MakeShader(kFinalPrePassShader));
    Tovix::Material* forwardOnly = MakeMaterial(MakeShader(kFinalForwardOnlyShader));
    TestRenderer& lit = NewRenderer(Vector3f(0, 0, 10), {prePass});
    TestRenderer& forward = NewRenderer(Vector3f(0, 1, 10), {forwardOnly});
    Add(lit, prePass);
    Add(forward, forwardOnly);
    Run(false);
    EXPECT_EQ(1, lit.renderCount);
    EXPECT_EQ(0, forward.renderCount);
    // The forward-only shader uses the same white, so a count of one also shows that its pass set
    // no colour. The 0.5 checked next would come from the base pass.
    EXPECT_EQ(1, device.CountCalls("SetColor 1 1 1 1"));
    EXPECT_EQ(0, device.CountCalls("SetColor 0.5"));
}

TEST_F(PrePassFinalPassTest, WithoutLightsTheLightBufferIsSixteenSquareAndClearedToNoLight)
{
    struct Case
    {
        bool hdr;
        const char* clear;
    };
    // The numbers are the clear flags, four colour components, depth and stencil; only the colour
    // differs between the two cases.
    for (const Case c : {Case{false, "Clear 1 1 1 1 1 1 0"}, Case{true, "Clear 1 0 0 0 0 1 0"}})
    {
        SCOPED_TRACE(c.clear);
        device.ClearCalls();
        RenderTexture* buffer = MakePrePassEmptyLightBuffer(nullptr, c.hdr);
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(16, buffer->GetWidth());
        EXPECT_EQ(16, buffer->GetHeight());
        EXPECT_EQ(1, device.CountCalls(c.clear));
        // Unbound first, so that the buffer is not still the active target when it goes back to
        // the pool.
        RenderTexture::SetActive(nullptr);
        // The buffer was requested by the test directly, so the test has to return it.
        GetRenderBufferManager().ReleaseTempBuffer(buffer);
    }
}

// A probe-lit object's final pass takes the light probes at the renderer, with
// the ambient added to the constant band; without probes the ambient alone.
TEST_F(PrePassFinalPassTest, AProbeLitObjectGetsTheProbesAndTheAmbient)
{
    Tovix::Material* prePass = MakeMaterial(MakeShader(kFinalPrePassShader));
    TestRenderer& lit = NewRenderer(Vector3f(0, 0, 10), {prePass});
    lit.SetUseLightProbes(true);
    Add(lit, prePass);
    const int shAr = FindVectorBuiltinParam("tovix_SHAr");
    const int shBg = FindVectorBuiltinParam("tovix_SHBg");
    Run(false);
    // Kept as a copy, because the second run overwrites the device's parameter values.
    const Vector4f ambientOnly = device.GetBuiltinParamValues().GetVectorParam(shAr);

    // One cell of four probes around the renderer, all holding the same SH.
    LightProbes* probes = Make<LightProbes>();
    LightProbeData data;
    // The renderer at (0, 0, 10) lies inside this cell. Its weights are 1/6, 1/6, 1/3 and 1/3,
    // which sum to 1, so four equal probes blend to exactly their common value.
    data.positions = {Vector3f(-5, -5, 5), Vector3f(5, -5, 5), Vector3f(0, 5, 5), Vector3f(0, 0, 20)};
    LightProbeCoefficients coefficients;
    // Each coefficient gets a different value, so a swapped band or channel would change the
    // result.
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        coefficients.sh[i] = 0.01f * float(i + 1);
    data.coefficients.assign(4, coefficients);
    data.hullRays.assign(4, Vector3f(0, 0, 0));
    Tetrahedron cell{{0, 1, 2, 3}, {0, 0, 0, 0}, {}};
    const Vector3f a = data.positions[0] - data.positions[3], b = data.positions[1] - data.positions[3],
                   c = data.positions[2] - data.positions[3];
    const float det = Dot(a, Cross(b, c));
    // These rows invert the matrix whose columns are a, b and c, so multiplying by (point - probe
    // 3) gives the weights of probes 0 to 2, and the fourth is what remains to 1. Here det is
    // -1500 and the first row is (-0.1, -0.05, -1/60); with the offset (0, 0, -10) it gives 1/6. A
    // flat cell would make det zero.
    const Vector3f rows[3] = {Cross(b, c) / det, Cross(c, a) / det, Cross(a, b) / det};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            cell.matrix.m[r][k] = rows[r][k];
    data.tetrahedra = {cell};
    ASSERT_TRUE(probes->SetData(data));
    LightmapSettings* settings = Make<LightmapSettings>();
    settings->SetLightProbesInstanceID(probes->GetInstanceID());
    // The context is shared beyond this test, so the previous settings are kept and put back at
    // the end.
    Object* saved = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);

    Run(false);
    float sh[9][3];
    // Turns the flat list into nine rows of three channels: index 4 goes to row 1, channel 1.
    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
        sh[i / 3][i % 3] = coefficients.sh[i];
    // The constant band's ambient term is what the run without probes set.
    BuiltinShaderParamValues expected;
    SetSHConstants(sh, expected);
    const Vector4f got = device.GetBuiltinParamValues().GetVectorParam(shAr);
    // The ambient has no direction, so it is left out of x here and added only to w below.
    EXPECT_NEAR(expected.GetVectorParam(shAr).x, got.x, 1e-5f);
    EXPECT_NEAR(expected.GetVectorParam(shAr).w + ambientOnly.w, got.w, 1e-5f);
    EXPECT_NEAR(expected.GetVectorParam(shBg).y, device.GetBuiltinParamValues().GetVectorParam(shBg).y, 1e-5f);

    SetManagerPtrInContext(ManagerContext::kLightmapSettings, saved);
}
