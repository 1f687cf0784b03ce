// A material pass whose program reads a global matrix of its own name,
// recorded on the client device over the GL device on EGL, then replayed
// after later global matrices moved the global sheet's block storage: the
// replay draws with the matrix as it is at the call, with the render thread
// (mode 1) and without it (mode 2).
#include "External/tessaline/Library/PropertySheet.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include <cstdlib>
#include <string>

namespace
{
const char* const kGlobalMatrixShader = R"(Shader "Test/GlobalMatrix" { SubShader { Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform mat4 _ReplayTint;
void main() { gl_FragColor = _ReplayTint * vec4(1.0, 0.0, 0.0, 0.0); }
#endif
" } } } } })";

// The matrix whose first column is the colour.
void SetGlobalTint(const char* name, float r, float g, float b)
{
    float m[16] = {};
    m[0] = r;
    m[1] = g;
    m[2] = b;
    m[3] = 1.0f;
    Tessaline::FastPropertyName property;
    property.Init(name);
    Tessaline::g_GlobalProperties->SetValueProp(property, 16, m);
}

class MaterialGlobalMatrixGLTest : public ShaderAssetTest, public testing::WithParamInterface<int>
{
protected:
    void SetUpDevice() override
    {
        if (!GetMasterGraphicsContext().IsValid())
            return;
        SetRealGfxDeviceFactory(CreateRealGfxDevice);
        m_Client = CreateClientGfxDevice(kGfxRendererOpenGL, GetParam() == 1 ? 1u : 0u);
        SetGfxDevice(m_Client);
    }
    void TearDown() override
    {
        ShaderAssetTest::TearDown();
        if (m_Client != nullptr)
        {
            SetGfxDevice(m_Client);
            DestroyGfxDevice();
        }
        SetRealGfxDeviceFactory(nullptr);
    }

    // The pass applied over the whole frame; the colour at its centre.
    std::array<int, 4> DrawWith(Tovix::Material& material)
    {
        GfxDevice& d = GetGfxDevice();
        d.SetProjectionMatrix(Matrix4x4f::identity);
        d.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        d.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        d.SetViewport(0, 0, gMasterFramebufferSize, gMasterFramebufferSize);
        const float clearColor[4] = {0, 0, 0, 0};
        d.Clear(kGfxClearAll, clearColor, 1, 0);
        material.SetPass(0);
        d.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
            d.ImmediateVertex(c[0], c[1], 0);
        d.ImmediateEnd();
        d.FinishRendering();
        // With the render thread the context is its own: take it to read.
        d.AcquireThreadOwnership();
        const std::array<int, 4> pixel = ReadPixel(gMasterFramebufferSize / 2, gMasterFramebufferSize / 2);
        d.ReleaseThreadOwnership();
        return pixel;
    }

    GfxDevice* m_Client = nullptr;
};

void ExpectMatrixNear(std::array<int, 4> expected, std::array<int, 4> actual, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(expected[i] - actual[i]), 2) << what << ", channel " << i << ": " << actual[i] << " not " << expected[i];
}
} // namespace

TEST_P(MaterialGlobalMatrixGLTest, AReplayedPassDrawsWithTheGlobalMatrixAsItIsNow)
{
    REQUIRE_GL_MASTER_CONTEXT();
    ASSERT_NE(nullptr, m_Client);
    Tovix::Material* material = MakeMaterial(MakeShader(kGlobalMatrixShader));
    ASSERT_TRUE(material->GetShader()->IsSupported());
    SetGlobalTint("_ReplayTint", 0.25f, 0.5f, 0.75f);
    ExpectMatrixNear({64, 128, 191, 255}, DrawWith(*material), "recorded");
    ASSERT_EQ(1u, material->GetCachedSubShaders().size());
    const GfxDisplayList* recorded = material->GetCachedSubShaders()[0].passes.at(0).displayList;
    ASSERT_NE(nullptr, recorded) << "the pass was recorded";

    for (int i = 0; i < 64; ++i)
        SetGlobalTint(("_LaterMatrix" + std::to_string(i)).c_str(), 0, 0, 0);
    SetGlobalTint("_ReplayTint", 1.0f, 0.0f, 0.5f);
    ExpectMatrixNear({255, 0, 128, 255}, DrawWith(*material), "replayed");
    EXPECT_EQ(recorded, material->GetCachedSubShaders()[0].passes[0].displayList) << "the second application replayed";
}

INSTANTIATE_TEST_SUITE_P(ClientModes, MaterialGlobalMatrixGLTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); });
