// The light pre-pass final pass on the recording device: the light buffer it
// reads without lights, the HDR keyword, and which passes it draws.

#include "Runtime/Camera/RenderLoops/PrePassFinalPass.h"
#include "Runtime/Camera/RenderLoops/PrePassLightBuffer.h"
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
        ASSERT_TRUE(property != nullptr && property->scaleOffset != nullptr);
        EXPECT_TRUE(*property->scaleOffset == Vector4f(1, 1, 0, 0));
        EXPECT_EQ(c.hdr, g_ShaderKeywords.IsEnabled(ShaderKeyword(keywords::kHDRLightPrepassOn)));
    }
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
    for (const Case c : {Case{false, "Clear 1 1 1 1 1 1 0"}, Case{true, "Clear 1 0 0 0 0 1 0"}})
    {
        SCOPED_TRACE(c.clear);
        device.ClearCalls();
        RenderTexture* buffer = MakePrePassEmptyLightBuffer(nullptr, c.hdr);
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(16, buffer->GetWidth());
        EXPECT_EQ(16, buffer->GetHeight());
        EXPECT_EQ(1, device.CountCalls(c.clear));
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().ReleaseTempBuffer(buffer);
    }
}
