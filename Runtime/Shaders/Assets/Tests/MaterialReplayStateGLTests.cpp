// Recorded passes on the client device without a render thread, over the GL
// device on EGL: a replay that would set nothing new may be left out, so
// every change in between that the pass's state depends on must still bring
// the pass's own values back: another material of the same program, values
// uploaded without a recording, a property block, immediate-mode colours and
// a render state set directly.
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include <array>
#include <cstdlib>

namespace
{
const char* const kTintShader = R"(Shader "Test/ReplayTint" { Properties { _Tint ("T", Color) = (1,1,1,1) }
    SubShader { Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Tint;
void main() { gl_FragColor = _Tint; }
#endif
" } } } } })";

// The current colour, set by the pass, read by the program.
const char* const kColorShader = R"(Shader "Test/ReplayColor" { Properties { _Tint ("T", Color) = (1,1,1,1) }
    SubShader { Pass { Color [_Tint] Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; gl_FrontColor = gl_Color; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = gl_Color; }
#endif
" } } } } })";

class MaterialReplayStateGLTest : public ShaderAssetTest
{
protected:
    void SetUpDevice() override
    {
        if (!GetMasterGraphicsContext().IsValid())
            return;
        SetRealGfxDeviceFactory(CreateRealGfxDevice);
        m_Client = CreateClientGfxDevice(kGfxRendererOpenGL, 0);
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

    Tovix::Material* Tinted(Shader* shader, float r, float g, float b)
    {
        Tovix::Material* material = MakeMaterial(shader);
        material->SetColor(Name("_Tint"), ColorRGBAf(r, g, b, 1));
        return material;
    }

    // A quad over the whole frame, coloured by the vertices when asked.
    static void Quad(const float* vertexColor = nullptr)
    {
        GfxDevice& d = GetGfxDevice();
        d.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
        {
            if (vertexColor != nullptr)
                d.ImmediateColor(vertexColor[0], vertexColor[1], vertexColor[2], vertexColor[3]);
            d.ImmediateVertex(c[0], c[1], 0);
        }
        d.ImmediateEnd();
    }

    // The frame drawn over with the material's pass (recording allowed
    // unless told otherwise); the colour at its centre. Nothing that a pass
    // sets is touched here: what changes in between is the test's.
    std::array<int, 4> DrawWith(Tovix::Material& material, bool allowRecording = true)
    {
        GfxDevice& d = GetGfxDevice();
        d.SetProjectionMatrix(Matrix4x4f::identity);
        d.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        d.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        d.SetViewport(0, 0, gMasterFramebufferSize, gMasterFramebufferSize);
        material.SetPass(0, 0, allowRecording);
        Quad();
        return Centre();
    }
    // A cleared frame and depth buffer, before the first draw.
    static void ClearFrame(float grey = 0)
    {
        const float color[4] = {grey, grey, grey, 1};
        GetGfxDevice().Clear(kGfxClearAll, color, 1, 0);
    }
    uint32_t ReplaysLeftOut() const { return static_cast<GfxDeviceClient*>(m_Client)->GetGfxDeviceWorker()->GetReplaysLeftOut(); }
    static std::array<int, 4> Centre()
    {
        GetGfxDevice().FinishRendering();
        return ReadPixel(gMasterFramebufferSize / 2, gMasterFramebufferSize / 2);
    }

    GfxDevice* m_Client = nullptr;
};

void ExpectReplayNear(std::array<int, 4> expected, std::array<int, 4> actual, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(expected[i] - actual[i]), 2) << what << ", channel " << i << ": " << actual[i] << " not " << expected[i];
}
} // namespace

TEST_F(MaterialReplayStateGLTest, ProgramValuesSetInBetweenAreReplacedByTheReplay)
{
    REQUIRE_GL_MASTER_CONTEXT();
    ASSERT_NE(nullptr, m_Client);
    Shader* shader = MakeShader(kTintShader);
    ASSERT_TRUE(shader->IsSupported());
    Tovix::Material* red = Tinted(shader, 1, 0, 0);
    Tovix::Material* green = Tinted(shader, 0, 1, 0);
    Tovix::Material* blue = Tinted(shader, 0, 0, 1);
    const std::array<int, 4> kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255};
    ClearFrame();

    ExpectReplayNear(kRed, DrawWith(*red), "recorded");
    ExpectReplayNear(kRed, DrawWith(*red), "replayed"); // the first draw made the vertex arrays known
    const uint32_t leftOut = ReplaysLeftOut();
    ExpectReplayNear(kRed, DrawWith(*red), "replayed again");
    EXPECT_EQ(leftOut + 1, ReplaysLeftOut()) << "a replay that changes nothing is left out";
    ExpectReplayNear(kGreen, DrawWith(*green), "another material of the program");
    ExpectReplayNear(kRed, DrawWith(*red), "after the other material's recording");
    ExpectReplayNear(kRed, DrawWith(*red), "replayed twice");
    ExpectReplayNear(kBlue, DrawWith(*blue, false), "values uploaded without a recording");
    ExpectReplayNear(kRed, DrawWith(*red), "after the unrecorded values");

    // A property block changes the values of the one draw it comes with.
    MaterialPropertyBlock block;
    block.AddPropertyColor(Name("_Tint").index, ColorRGBAf(0, 0, 1, 1));
    GfxDevice& d = GetGfxDevice();
    red->SetPass(0, 0, true);
    d.SetMaterialProperties(block);
    Quad();
    ExpectReplayNear(kBlue, Centre(), "drawn with the block");
    ExpectReplayNear(kRed, DrawWith(*red), "the draw after the block's");
}

TEST_F(MaterialReplayStateGLTest, StateSetInBetweenIsSetAgainByTheReplay)
{
    REQUIRE_GL_MASTER_CONTEXT();
    ASSERT_NE(nullptr, m_Client);
    Shader* shader = MakeShader(kColorShader);
    ASSERT_TRUE(shader->IsSupported());
    Tovix::Material* yellow = Tinted(shader, 1, 1, 0);
    const std::array<int, 4> kYellow = {255, 255, 0, 255};
    ClearFrame();
    ExpectReplayNear(kYellow, DrawWith(*yellow), "recorded");
    ExpectReplayNear(kYellow, DrawWith(*yellow), "replayed");
    const uint32_t leftOut = ReplaysLeftOut();
    ExpectReplayNear(kYellow, DrawWith(*yellow), "replayed again");
    EXPECT_EQ(leftOut + 1, ReplaysLeftOut()) << "a replay that changes nothing is left out";

    // Vertex colours of an immediate draw leave GL's current colour behind.
    GfxDevice& d = GetGfxDevice();
    yellow->SetPass(0, 0, true);
    const float cyan[4] = {0, 1, 1, 1};
    Quad(cyan);
    ExpectReplayNear({0, 255, 255, 255}, Centre(), "vertex colours");
    ExpectReplayNear(kYellow, DrawWith(*yellow), "the pass's colour after the vertex colours");

    // A blend state set directly: the replay brings the pass's own back.
    GfxBlendState additive;
    additive.srcBlend = kBlendOne;
    additive.dstBlend = kBlendOne;
    DeviceBlendState* blend = d.CreateBlendState(additive);
    yellow->SetPass(0, 0, true);
    d.SetBlendState(blend, 0);
    ExpectReplayNear(kYellow, DrawWith(*yellow), "after a blend state set directly");
    ClearFrame(0.5f);
    yellow->SetPass(0, 0, true);
    Quad();
    ExpectReplayNear(kYellow, Centre(), "drawn over grey after a clear: no blending");
    // Blending turned on again with nothing else changed.
    d.SetBlendState(blend, 0);
    ClearFrame(0.5f);
    ExpectReplayNear(kYellow, DrawWith(*yellow), "drawn over grey after the blend state alone");
}
