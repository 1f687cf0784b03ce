/*
 * Tests ARB assembly programs at two levels: the text patches that add fog, and compiled programs
 * run on a GL context. The patch tests compare strings and need no device. The others create
 * programs through the GLProgramTest fixture, draw a quad and read the centre pixel, or query GL
 * directly for bindings and environment parameters. Fixed-function fog serves as the reference
 * picture for the fog variants.
 */
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/Tests/GpuProgramTestSupport.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Local parameter 3 is the register that the colour test fills through its parameter block; the
// two indices must agree.
const char kColorFragmentProgram[] = "!!ARBfp1.0\n"
                                     "\n"
                                     "PARAM tint = program.local[3];\n"
                                     "MOV result.color, tint;\n"
                                     "END\n";
const char kPassFragmentProgram[] = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
}

// The option goes in front of the first text after the header, past blank lines and CRLF endings.
// Three inputs are refused: one that already has a fog option, a vertex program, and a header with
// nothing behind it.
TEST(ArbFogPatch, FragmentProgramsGetTheOptionAfterTheirHeader)
{
    struct Case
    {
        const char* text;
        Tessaline::FogMode fog;
        bool patched;
        const char* expected;
    };
    const Case cases[] = {
        {"!!ARBfp1.0\n\nTEMP r0;\nEND", Tessaline::kFogExp, true, "!!ARBfp1.0\n\nOPTION ARB_fog_exp;\nTEMP r0;\nEND"},
        {"!!ARBfp1.0\r\nMOV result.color, r0;", Tessaline::kFogLinear, true,
         "!!ARBfp1.0\r\nOPTION ARB_fog_linear;\nMOV result.color, r0;"},
        {"!!ARBfp1.0\nOPTION ARB_fog_linear;\nEND", Tessaline::kFogExp2, false, nullptr},
        {"!!ARBvp1.0\nEND", Tessaline::kFogExp, false, nullptr},
        {"!!ARBfp1.0\n\n", Tessaline::kFogExp, false, nullptr},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        EXPECT_EQ(c.patched, PatchPixelShaderFogARB(text, c.fog)) << c.text;
        // The expected text is null for refused inputs, so it is compared only for patched ones.
        if (c.patched)
        {
            EXPECT_EQ(c.expected, text);
        }
    }
}

// The fog coordinate repeats whatever wrote the position's depth: a MOV passes on r0.z, while a
// DP4 into position.z is duplicated with its target changed. Without a line break after the
// position write, the new line follows the semicolon directly. Text that already writes a fog
// coordinate, or never writes a position, is refused.
TEST(ArbFogPatch, VertexProgramsWriteTheirDepthAsFogCoordinate)
{
    struct Case
    {
        const char* text;
        bool patched;
        const char* expected;
    };
    const Case cases[] = {
        {"!!ARBvp1.0\nMOV result.position, r0;\nEND", true, "!!ARBvp1.0\nMOV result.position, r0;\nMOV result.fogcoord, r0.z;\nEND"},
        {"!!ARBvp1.0\nDP4 result.position.z, c[2], vertex.position;\nEND", true,
         "!!ARBvp1.0\nDP4 result.position.z, c[2], vertex.position;\nDP4 result.fogcoord, c[2], vertex.position;\nEND"},
        {"!!ARBvp1.0\nMOV result.position, r0;", true, "!!ARBvp1.0\nMOV result.position, r0;MOV result.fogcoord, r0.z;\n"},
        {"!!ARBvp1.0\nMOV result.position, r0;\nMOV result.fogcoord, r0.z;\n", false, nullptr},
        {"!!ARBvp1.0\nMOV result.color, r0;\n", false, nullptr},
    };
    for (const Case& c : cases)
    {
        std::string text = c.text;
        EXPECT_EQ(c.patched, PatchVertexShaderFogARB(text)) << c.text;
        if (c.patched)
        {
            EXPECT_EQ(c.expected, text);
        }
    }
}

TEST(ArbFogPatch, ReplaceStringContinuesAfterEachReplacement)
{
    std::string text = "aaa";
    // The search starts at index 1, so the first letter stays and the other two double: 1 + 2 + 2
    // = 5. Resuming inside a replacement would match the inserted letters again and never end.
    replace_string(text, "a", "aa", 1);
    EXPECT_EQ("aaaaa", text);
}

TEST_F(GLProgramTest, ArbProgramsDrawTheirParameterColour)
{
    CreateGpuProgramOutput vertexOut, fragmentOut;
    GpuProgram* vertex = Create(kTransformVertexProgramARB, vertexOut);
    GpuProgram* fragment = Create(kColorFragmentProgram, fragmentOut);
    ASSERT_NE(nullptr, vertex);
    ASSERT_NE(nullptr, fragment);
    ASSERT_TRUE(vertex->IsSupported());
    ASSERT_TRUE(fragment->IsSupported());
    EXPECT_EQ(kShaderImplVertex, vertex->GetImplType());
    EXPECT_EQ(kShaderImplFragment, fragment->GetImplType());

    GpuProgramParameters vertexParams, fragmentParams;
    fragmentParams.AddVectorParam(3, kShaderParamFloat, 4, "_ArbTint", -1, nullptr);
    vertexParams.MakeReady();
    const std::vector<uint8_t> vertexValues = Pack(vertexParams, {});
    const std::vector<uint8_t> fragmentValues = Pack(fragmentParams, {{"_ArbTint", {0.25f, 0.5f, 0.75f, 1.0f}}});
    Bind(vertex, &vertexParams, &vertexValues, fragment, &fragmentParams, &fragmentValues);
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));
    EXPECT_TRUE(device->IsShaderActive(kShaderFragment));
    DrawQuad(0.5f);
    // The margin of 1 covers rounding: 0.25 * 255 = 63.75 may be stored as 63 or 64.
    ExpectNear(Bytes(0.25f, 0.5f, 0.75f, 1.0f), Center(), 1, "ARB colour");
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(GLProgramTest, ArbFogVariantsCompileAndMatchFixedFunctionFog)
{
    CreateGpuProgramOutput vertexOut, fragmentOut;
    ArbGpuProgram* vertex = static_cast<ArbGpuProgram*>(Create(kTransformVertexProgramARB, vertexOut));
    ArbGpuProgram* fragment = static_cast<ArbGpuProgram*>(Create(kPassFragmentProgram, fragmentOut));
    ASSERT_NE(nullptr, vertex);
    ASSERT_NE(nullptr, fragment);
    GpuProgramParameters none;
    none.MakeReady();
    const std::vector<uint8_t> noValues = Pack(none, {});
    const float color[4] = {1.0f, 0.0f, 0.5f, 1.0f};

    struct Case
    {
        Tessaline::FogMode mode;
        float density;
    };
    // Linear fog has no density term, hence its 0.
    for (const Case c : {Case{Tessaline::kFogLinear, 0.0f}, Case{Tessaline::kFogExp, 1.0f}, Case{Tessaline::kFogExp2, 1.0f}})
    {
        const uint32_t fogFree = vertex->GetGLProgram(Tessaline::kFogDisabled);
        // A distinct program name shows that the fog mode selected a separately compiled variant
        // instead of the fog-free program.
        EXPECT_NE(fogFree, vertex->GetGLProgram(c.mode)) << "vertex variant " << c.mode;
        EXPECT_NE(fragment->GetGLProgram(Tessaline::kFogDisabled), fragment->GetGLProgram(c.mode)) << "fragment variant " << c.mode;

        GfxFogParams fog = {c.mode, {0.0f, 1.0f, 0.25f, 1.0f}, 0.0f, 1.0f, c.density};
        device->EnableFog(fog);
        // With no programs bound, the fixed-function pipeline draws the reference for the same
        // fog, depth and colour.
        Bind(nullptr, nullptr, nullptr);
        DrawQuad(0.5f, color);
        const std::array<int, 4> reference = Center();
        Bind(vertex, &none, &noValues, fragment, &none, &noValues);
        DrawQuad(0.5f, color);
        ExpectNear(reference, Center(), 1, "ARB fog");
    }
    Bind(nullptr, nullptr, nullptr);
}

TEST_F(GLProgramTest, ArbCompileErrorsAndShaderModel3)
{
    CreateGpuProgramOutput out;
    GpuProgram* broken = Create("!!ARBfp1.0\nMOV result.color, nothing;\nEND\n", out);
    // A compile error still yields an object; the failure shows in IsSupported and in the zero
    // program name.
    ASSERT_NE(nullptr, broken);
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_TRUE(console.Contains("ARB shader compile error: "));
    EXPECT_EQ(0u, static_cast<GpuProgramGL*>(broken)->GetCreatedGLProgram(Tessaline::kFogDisabled));
    // A rejected program string raises a GL error, so a clear error state here means that creation
    // has already consumed it.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    // Below level 30 the program marked "3.0-" is turned down silently: no console message, and
    // the fragment program binding stays as it was.
    gGraphicsCaps.shaderLevel = 20;
    console.Clear();
    GLint boundBefore = -1;
    TOVIXGL_glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &boundBefore);
    CreateGpuProgramOutput out3;
    GpuProgram* sm3 = Create(std::string("3.0-") + kPassFragmentProgram, out3);
    ASSERT_NE(nullptr, sm3);
    EXPECT_FALSE(sm3->IsSupported());
    EXPECT_TRUE(console.Empty());
    GLint boundAfter = -1;
    TOVIXGL_glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &boundAfter);
    EXPECT_EQ(boundBefore, boundAfter);

    gGraphicsCaps.shaderLevel = 30;
    CreateGpuProgramOutput out4;
    GpuProgram* sm3Supported = Create(std::string("3.0-") + kPassFragmentProgram, out4);
    EXPECT_TRUE(sm3Supported->IsSupported());
    EXPECT_EQ(3, sm3Supported->GetGpuProgramLevel());
}

TEST_F(GLProgramTest, FragmentEnvironmentCacheSkipsValuesGLHolds)
{
    const Vector4f value(1, 2, 3, 4);
    const Vector4f other(9, 9, 9, 9);
    Vector4f held;
    // Starts with an empty cache, so the first send surely reaches GL.
    device->InvalidateState();
    SetFPEnvParamCachedGL(3, value);
    // Changed behind the cache: an equal send is skipped, so GL keeps "other".
    TOVIXGL_glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 3, other.GetPtr());
    SetFPEnvParamCachedGL(3, value);
    TOVIXGL_glGetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 3, held.GetPtr());
    // Reading "other" back proves the skip: had the second send gone through, GL would hold
    // "value".
    EXPECT_EQ(other, held);
    // Device invalidation empties the cache: the next send reaches GL.
    device->InvalidateState();
    SetFPEnvParamCachedGL(3, value);
    TOVIXGL_glGetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 3, held.GetPtr());
    EXPECT_EQ(value, held);
    // Index 32 and above is never cached.
    SetFPEnvParamCachedGL(40, value);
    TOVIXGL_glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 40, other.GetPtr());
    SetFPEnvParamCachedGL(40, value);
    TOVIXGL_glGetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 40, held.GetPtr());
    // The same sequence as for index 3 gives the opposite result, because nothing remembers the
    // first send.
    EXPECT_EQ(value, held);
}
