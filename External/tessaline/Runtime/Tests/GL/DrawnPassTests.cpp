// Passes applied to the GL device and drawn: what reaches the pixels.
#include "External/tessaline/Runtime/ShaderState.h"
#include "External/tessaline/Runtime/Tests/GL/DrawnPassFixture.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"

#include <vector>

using namespace Tessaline;

// Both sheets hold _Color for the first draw, so red shows that the material's value wins, not
// merely that it is found. The empty sheet then lets the global green through.
TEST_F(DrawnPassTest, GlslColourComesFromTheMaterialElseTheGlobalSheet)
{
    IntShader* shader = Parse(R"(Shader "S" { SubShader { Pass {
        Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
" } } } } })");
    ASSERT_NE(nullptr, shader) << (errors.empty() ? "" : errors.begin()->message);
    g_GlobalProperties->SetVector(Name("_Color"), 0, 1, 0, 1);
    PropertySheet material;
    material.SetVector(Name("_Color"), 1, 0, 0, 1);
    Draw(FirstPass(*shader), &material);
    ExpectNear({255, 0, 0, 255}, Center(), "material value");
    PropertySheet empty;
    Draw(FirstPass(*shader), &empty);
    ExpectNear({0, 255, 0, 255}, Center(), "global value");
}

// Each channel is texel times vertex colour (1, 0.5, 0.25): green gives 255 * 0.5, about 128, blue
// gives 255 * 0.25, about 64, and white shows all three factors at once.
TEST_F(DrawnPassTest, TextureTimesPrimaryModulatesTheTexelsByTheVertexColours)
{
    IntShader* shader = Parse(R"(Shader "S" { Properties { _MainTex ("Base", 2D) = "white" {} }
        SubShader { Pass { BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
            SetTexture [_MainTex] { combine texture * primary } } } })");
    ASSERT_NE(nullptr, shader) << (errors.empty() ? "" : errors.begin()->message);
    // Red, green / blue, white, bottom row first.
    std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, kTexDim2D, texels.data(), int(texels.size()), 2, 2, kTexFormatRGBA32, 1, 0, 0,
                            kTexUsageNone, kTexColorSpaceLinear);
    device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
    PropertySheet* sheet = shader->MakeProperties();
    sheet->SetRectTextureID(Name("_MainTex"), texture, 2, 2, 0.5f, 0.5f, 1, 1);
    const float vertexColor[4] = {1, 0.5f, 0.25f, 1};
    Draw(FirstPass(*shader), sheet, 0, vertexColor);
    // A quarter and three quarters of the frame fall on the texel centres of a 2x2 texture, at
    // coordinates 0.25 and 0.75.
    const int low = gMasterFramebufferSize / 4, high = gMasterFramebufferSize * 3 / 4;
    ExpectNear({255, 0, 0, 255}, Pixel(low, low), "red texel");
    ExpectNear({0, 128, 0, 255}, Pixel(high, low), "green texel");
    ExpectNear({0, 0, 64, 255}, Pixel(low, high), "blue texel");
    ExpectNear({255, 128, 64, 255}, Pixel(high, high), "white texel");
    // MakeProperties hands over a reference, and the texture was made directly on the device; the
    // fixture tracks neither, so the test gives both back.
    sheet->Release();
    device->DeleteTexture(texture);
}

TEST_F(DrawnPassTest, BlendFactorsFromPropertiesAreTruncatedAndClamped)
{
    IntShader* shader = Parse(R"(Shader "S" { Properties { _Src ("Src", Float) = 1 }
        SubShader { Pass { Blend [_Src] Zero Color (1, 0.5, 0, 0.25) } } })");
    ASSERT_NE(nullptr, shader) << (errors.empty() ? "" : errors.begin()->message);
    struct Case
    {
        float value;
        std::array<int, 4> expected;
    } cases[] = {
        {12.7f, {191, 96, 0, 48}}, // one minus source alpha (10)
        {5.9f, {64, 32, 0, 16}},   // source alpha (5), not one minus source colour (6)
    };
    for (const Case& c : cases)
    {
        PropertySheet* sheet = shader->MakeProperties();
        sheet->SetFloat(Name("_Src"), c.value);
        // The order matters: the key is hashed from the value just set, the state blocks are built
        // under that key, and the draw then selects them by it.
        const uint32_t key = ComputeStateBlockValuesHash(shader->GetPropsAffectingStateBlocks(), sheet);
        shader->CreateStateBlocksForKey(key, sheet);
        Clear();
        Draw(FirstPass(*shader), sheet, 0, nullptr, key);
        ExpectNear(c.expected, Center(), "blend " + std::to_string(c.value));
        sheet->Release();
    }
}

// The quad faces front, so a front comparison of never rejects all of it, while the culled back
// face keeps its default comparison.
TEST_F(DrawnPassTest, BothFacesStencilWithBackCullingSetsOnlyTheFrontFace)
{
    IntShader* shader = Parse(R"(Shader "S" { SubShader { Pass { Cull Back Stencil { Ref 1 Comp Never } Color (1, 1, 1, 1) } } })");
    ASSERT_NE(nullptr, shader) << (errors.empty() ? "" : errors.begin()->message);
    // Not allowed: the device keeps its own (disabled) stencil and the quad draws.
    g_GlobalAllowShaderStencil = false;
    Draw(FirstPass(*shader), nullptr);
    ExpectNear({255, 255, 255, 255}, Center(), "shader stencil not allowed");
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));

    g_GlobalAllowShaderStencil = true;
    // Removes the white of the first draw, which would otherwise remain where the second quad is
    // rejected.
    Clear();
    Draw(FirstPass(*shader), nullptr);
    ExpectNear({0, 0, 0, 0}, Center(), "front face never passes");
    GLint front = 0, back = 0;
    // GL keeps the two faces apart: GL_STENCIL_FUNC reports the front one.
    glGetIntegerv(GL_STENCIL_FUNC, &front);
    glGetIntegerv(GL_STENCIL_BACK_FUNC, &back);
    EXPECT_EQ(GL_NEVER, front);
    EXPECT_EQ(GL_ALWAYS, back);
}

// With identity transforms the quad at z -0.5 is 0.5 away from the eye, far past the fog end of
// 0.001, so linear fog replaces the blue entirely with red.
TEST_F(DrawnPassTest, PassWithoutFogModeFollowsTheGlobalFogMode)
{
    IntShader* shader = Parse(R"(Shader "S" { SubShader { Pass { Fog { Color (1, 0, 0, 1) Range 0, 0.001 } Color (0, 0, 1, 1) } } })");
    ASSERT_NE(nullptr, shader) << (errors.empty() ? "" : errors.begin()->message);
    g_GlobalFogMode = kFogLinear;
    Draw(FirstPass(*shader), nullptr, -0.5f);
    ExpectNear({255, 0, 0, 255}, Center(), "global linear fog");
    g_GlobalFogMode = kFogDisabled;
    // The same parsed pass now draws unfogged, so the global mode is read when applying. Without a
    // clear in between, the depth test must accept equal depth.
    Draw(FirstPass(*shader), nullptr, -0.5f);
    ExpectNear({0, 0, 255, 255}, Center(), "global fog off");
}

// The shader has no Properties block, so _ZT is undeclared and no state block was prepared for its
// values.
TEST_F(DrawnPassTest, UndeclaredDepthTestPropertyDrawsWithEachValuesState)
{
    IntShader* shader = Parse(R"(Shader "S" { SubShader { Pass { ZTest [_ZT] ZWrite Off Color (1, 1, 1, 1) } } })");
    ASSERT_NE(nullptr, shader) << (errors.empty() ? "" : errors.begin()->message);
    PropertySheet sheet;
    sheet.SetFloat(Name("_ZT"), 1); // never
    Draw(FirstPass(*shader), &sheet);
    ExpectNear({0, 0, 0, 0}, Center(), "depth test never");
    // Pass, sheet and key 0 are as before and just the value differs, so reusing the state of the
    // first draw would leave the frame black.
    sheet.SetFloat(Name("_ZT"), 8); // always
    Draw(FirstPass(*shader), &sheet);
    ExpectNear({255, 255, 255, 255}, Center(), "depth test always");
}
