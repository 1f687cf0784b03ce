// A frame of three materials drawn by the engine's device on EGL, before and
// after the device is lost and made again: every shader parsed again, every
// recorded pass dropped, the same pixels.
#include "External/tessaline/Library/PropertySheet.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/Tests/GLTestContext.h"
#include "Runtime/Shaders/Assets/ShaderDeviceHooks.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

#include <cstdlib>

namespace
{
const char* const kFlatShader = R"(Shader "Test/Flat" { Properties { _Color ("C", Color) = (1,1,1,1) }
    SubShader { Pass { Color [_Color] } } })";
const char* const kProgramShader = R"(Shader "Test/Program" { Properties { _Color ("C", Color) = (1,1,1,1) }
    SubShader { Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
uniform vec4 _GlobalScale;
void main() { gl_FragColor = _Color * _GlobalScale; }
#endif
" } } } } })";
const char* const kAddedShader = R"(Shader "Test/Added" { Properties { _Color ("C", Color) = (1,1,1,1) }
    SubShader { Pass { Blend One One ZTest Always Color [_Color] } } })";

class MaterialDeviceLossTest : public ShaderAssetTest
{
protected:
    void SetUpDevice() override
    {
        if (!GetMasterGraphicsContext().IsValid())
            return;
        m_HasDevice = InitializeGfxDevice();
        InstallShaderDeviceHooks();
    }
    void TearDown() override
    {
        ShaderAssetTest::TearDown();
        SetGfxDeviceRecreateHooks(nullptr);
        GfxDevice::SetReloadShadersCallback(nullptr);
        // The base let go of the device; the one made last is still the engine's.
        if (m_Device != nullptr)
        {
            SetGfxDevice(m_Device);
            DestroyGfxDevice();
        }
    }

    // The engine's current device, with identity transforms over the frame.
    GfxDevice& PrepareDevice()
    {
        m_Device = &GetGfxDevice();
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
        m_Device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        m_Device->SetViewport(0, 0, gMasterFramebufferSize, gMasterFramebufferSize);
        return *m_Device;
    }

    void DrawQuad(float left, float right)
    {
        GfxDevice& d = GetGfxDevice();
        d.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = {{left, -1}, {left, 1}, {right, 1}, {right, -1}};
        for (const auto& c : corners)
            d.ImmediateVertex(c[0], c[1], 0);
        d.ImmediateEnd();
    }

    // Flat on the left two thirds, the program on the right third, the added
    // colour over the middle third; each pass applied twice, so the second
    // is a replay where the device records.
    std::vector<unsigned char> DrawFrame(Tovix::Material* flat, Tovix::Material* program, Tovix::Material* added)
    {
        GfxDevice& d = PrepareDevice();
        const float clearColor[4] = {0, 0, 0, 0};
        d.Clear(kGfxClearAll, clearColor, 1, 0);
        for (int i = 0; i < 2; ++i)
        {
            flat->SetPass(0);
            DrawQuad(-1, 1.0f / 3);
            program->SetPass(0);
            DrawQuad(1.0f / 3, 1);
            added->SetPass(0);
            DrawQuad(-1.0f / 3, 1.0f / 3);
        }
        d.FinishRendering();
        const int size = gMasterFramebufferSize;
        std::vector<unsigned char> pixels(size_t(size) * size * 4);
        // The engine's device may run on a render thread: take the context.
        d.AcquireThreadOwnership();
        glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        d.ReleaseThreadOwnership();
        return pixels;
    }
    std::array<int, 4> At(const std::vector<unsigned char>& pixels, float clipX) const
    {
        const int size = gMasterFramebufferSize;
        const int x = int((clipX * 0.5f + 0.5f) * float(size));
        const unsigned char* p = &pixels[(size_t(size / 2) * size + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    bool m_HasDevice = false;
    GfxDevice* m_Device = nullptr;
};

void ExpectNear(std::array<int, 4> expected, std::array<int, 4> actual, const char* where)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(expected[i] - actual[i]), 2) << where << ", channel " << i << ": " << actual[i] << " not " << expected[i];
}
} // namespace

TEST_F(MaterialDeviceLossTest, FrameOfThreeMaterialsIsTheSameAfterTheDeviceIsMadeAgain)
{
    REQUIRE_GL_MASTER_CONTEXT();
    ASSERT_TRUE(m_HasDevice);
    Tovix::Material* flat = MakeMaterial(MakeShader(kFlatShader));
    Tovix::Material* program = MakeMaterial(MakeShader(kProgramShader));
    Tovix::Material* added = MakeMaterial(MakeShader(kAddedShader));
    ASSERT_TRUE(program->GetShader()->IsSupported());
    flat->SetColor(Name("_Color"), ColorRGBAf(0.5f, 0, 0, 1));
    program->SetColor(Name("_Color"), ColorRGBAf(0, 1, 0.5f, 1));
    added->SetColor(Name("_Color"), ColorRGBAf(0, 0, 0.5f, 0));
    Tessaline::g_GlobalProperties->SetVector(Name("_GlobalScale"), 1, 0.5f, 1, 1);

    const std::vector<unsigned char> before = DrawFrame(flat, program, added);
    ExpectNear({128, 0, 0, 255}, At(before, -2.0f / 3), "flat");
    ExpectNear({128, 0, 128, 255}, At(before, 0), "flat with the added colour");
    ExpectNear({0, 128, 128, 255}, At(before, 2.0f / 3), "program");

    ASSERT_TRUE(RecreateGfxDevice());
    EXPECT_TRUE(program->GetShader()->IsSupported());
    const std::vector<unsigned char> after = DrawFrame(flat, program, added);
    EXPECT_TRUE(before == after) << "the frame changed with the device";
}
