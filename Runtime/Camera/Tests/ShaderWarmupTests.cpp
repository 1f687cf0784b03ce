// Shader warm-up: every program variant drawn once, passes without programs
// once, use and grab passes and repeated programs never; the keywords and
// the device's frame and matrices as they were.

#include "Runtime/Camera/ShaderWarmup.h"

#include "External/tessaline/Runtime/Tests/RuntimeShaderFixture.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstdio>

namespace
{
class ProgramDevice : public StandInProgramDevice
{
public:
    ProgramDevice() : StandInProgramDevice(kGfxRendererOpenGL) {}
    bool IsValidState() override { return valid; }
    // Set to false by a test to make the device report an unusable state.
    bool valid = true;
};

class ShaderWarmup : public ShaderAssetTest
{
protected:
    // Switches on the capabilities, including GLSL and grab passes, that the test shaders rely on.
    void SetUpDevice() override
    {
        gGraphicsCaps.hasGLSL = true;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.npotRT = 1;
        gGraphicsCaps.hasGrabPass = true;
        SetGfxDevice(&programs);
        SetRealGfxDevice(&programs);
    }
    void TearDown() override
    {
        // The base class cleans up while the device is still installed. The pointers are cleared
        // afterwards, because the device is a member of this fixture and goes away with it.
        ShaderAssetTest::TearDown();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    struct Result
    {
        // Stays -1 when no summary line was printed, which sets that case apart from a count of 0.
        int shaders = -1;
        int combinations = -1;
        int draws = 0;
    };
    // Runs the warm-up and reads back its console line.
    Result Warmup()
    {
        programs.ClearCalls();
        console.Clear();
        WarmupAllShaders();
        Result result;
        result.draws = programs.CountCalls("DynamicVBO.DrawChunk 1 3 0");
        for (const std::string& line : console.Lines())
        {
            float seconds = 0;
            // All three numbers must be read for a line to count as the summary. The seconds are
            // parsed only to confirm its form.
            if (std::sscanf(line.c_str(), "Shader warmup: %d shaders %d combinations %fs", &result.shaders, &result.combinations,
                            &seconds) == 3)
                break;
        }
        return result;
    }

    ProgramDevice programs;
};

// The vertex program has three keyword variants (none, WARM_A, WARM_B) and the fragment program
// two. WARM_B has no fragment variant of its own, yet must still be drawn.
const char* const kVariants = R"(Shader "Warm/Variants" { SubShader {
    Pass { Program "vp" {
            SubProgram "opengl " { "!!GLSL vp none" }
            SubProgram "opengl " { Keywords { "WARM_A" } "!!GLSL vp a" }
            SubProgram "opengl " { Keywords { "WARM_B" } "!!GLSL vp b" } }
        Program "fp" {
            SubProgram "opengl " { "!!GLSL fp none" }
            SubProgram "opengl " { Keywords { "WARM_A" } "!!GLSL fp a" } } }
    Pass { Color (1,1,1,1) }
    GrabPass { }
} })";
const char* const kPlain = R"(Shader "Warm/Plain" { SubShader { Pass { Color (1,0,0,1) } } })";
} // namespace

TEST_F(ShaderWarmup, EachVariantIsDrawnOnceAndCounted)
{
    // The baseline: shaders loaded before the test adds its own two.
    const Result before = Warmup();
    ASSERT_GE(before.shaders, 1) << "the error shader at least";
    EXPECT_EQ(before.combinations, before.draws);

    MakeShader(kVariants);
    MakeShader(kPlain);
    // No test shader uses this keyword. Leaving it enabled shows whether the warm-up puts the
    // global set back or merely clears it.
    const ShaderKeyword other = keywords::Create("WARM_OTHER");
    ShaderKeywordSet keywordsBefore;
    keywordsBefore.Enable(other);
    g_ShaderKeywords = keywordsBefore;
    const Matrix4x4f projection = programs.GetProjectionMatrix();

    const Result after = Warmup();
    EXPECT_EQ(before.shaders + 2, after.shaders);
    // Three vertex variants (more than the two fragment ones), one pass
    // without programs in each shader, nothing for the grab pass.
    EXPECT_EQ(before.combinations + 3 + 1 + 1, after.combinations);
    EXPECT_EQ(after.combinations, after.draws);
    EXPECT_TRUE(g_ShaderKeywords == keywordsBefore);
    // Compares the bytes of all 16 floats, so the projection must be restored exactly.
    EXPECT_EQ(0, std::memcmp(projection.GetPtr(), programs.GetProjectionMatrix().GetPtr(), sizeof(float) * 16));
}

TEST_F(ShaderWarmup, BeginsAndEndsAFrameOnlyWhenNoneIsOpen)
{
    // With a frame already open, the warm-up must neither begin nor end one. With an invalid
    // device it still opens and closes its own frame, but draws nothing and prints no summary.
    const struct
    {
        bool insideFrame;
        bool valid;
        int frames; // BeginFrame and EndFrame each
        bool printed;
    } cases[] = {{false, true, 1, true}, {true, true, 0, true}, {false, false, 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.insideFrame << " " << c.valid);
        programs.SetInsideFrame(c.insideFrame);
        programs.valid = c.valid;
        const Result result = Warmup();
        EXPECT_EQ(c.frames, programs.CountCalls("BeginFrame"));
        EXPECT_EQ(c.frames, programs.CountCalls("EndFrame"));
        // The count is at least 0 only if Warmup found the summary line.
        EXPECT_EQ(c.printed, result.shaders >= 0);
        if (!c.printed)
        {
            EXPECT_EQ(0, result.draws);
        }
    }
    programs.SetInsideFrame(false);
}
