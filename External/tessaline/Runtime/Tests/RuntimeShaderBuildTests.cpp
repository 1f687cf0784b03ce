// From shader text to runtime shader: what is dropped, chosen and reported.
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/ShaderProgram.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "External/tessaline/Runtime/Tests/RuntimeShaderFixture.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <climits>
#include <map>

using namespace Tessaline;

namespace
{
// Shaders that the findShader hook can return, by name. The pointers are not owned: each test's
// ShaderPtr keeps its shader alive. A null value stands for a name that is known but has no
// runtime shader.
std::map<std::string, IntShader*> g_Registry;

// A missing name and a name registered with null both give null, so callers cannot tell them
// apart. The dependency list and the flag are ignored.
IntShader* FindInRegistry(const std::string& name, ShaderDependencyList*, bool)
{
    auto it = g_Registry.find(name);
    return it == g_Registry.end() ? nullptr : it->second;
}

class ShaderBuildTest : public RuntimeShaderTest
{
protected:
    // The base class comes first because it starts the device and the shader library. The registry
    // is emptied before the hook that reads it is installed.
    void SetUp() override
    {
        RuntimeShaderTest::SetUp();
        g_Registry.clear();
        ShaderAssetHooks hooks;
        hooks.findShader = FindInRegistry;
        SetShaderAssetHooks(hooks);
    }
    // By now the shaders owned by the test body are gone, so the registry's pointers are dropped
    // first. The base class then resets the hooks.
    void TearDown() override
    {
        g_Registry.clear();
        RuntimeShaderTest::TearDown();
    }
};
}

TEST_F(ShaderBuildTest, SubShadersTheDeviceCannotRunAreDropped)
{
    // The device here reports OpenGL, so the d3d9 sub-shader is dropped and the remaining ones
    // close up: "fixed" moves from index 2 to 1. The Which tag identifies the survivors.
    ShaderPtr shader = Parse(R"(Shader "S" {
        SubShader { Tags { "Which" = "glsl" } Pass { Program "vp" { SubProgram "opengl " { "!!GLSL void main() {}" } } } }
        SubShader { Tags { "Which" = "d3d9" } Pass { Program "vp" { SubProgram "d3d9 " { "vs_2_0" } } } }
        SubShader { Tags { "Which" = "fixed" } Pass { Color (1, 0, 0, 1) } }
    })");
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(2, shader->GetSubShaderCount());
    // Tag names and tag values are both compared as IDs, so the expected strings go through
    // GetShaderTagID as well.
    const int which = GetShaderTagID("Which");
    EXPECT_EQ(GetShaderTagID("glsl"), shader->GetSubShader(0).GetTag(which));
    EXPECT_EQ(GetShaderTagID("fixed"), shader->GetSubShader(1).GetTag(which));
}

TEST_F(ShaderBuildTest, NothingRunnableIsReportedUnlessFallbackIsOff)
{
    const char* noFallback = R"(Shader "S" { SubShader { UsePass "Missing/BASE" } })";
    EXPECT_EQ(nullptr, Parse(noFallback));
    // Line -1 marks a message that belongs to no source line.
    EXPECT_TRUE(HasMessage("No subshaders can run on this graphics card", -1));

    const char* fallbackOff = R"(Shader "S" { SubShader { UsePass "Missing/BASE" } Fallback Off })";
    EXPECT_EQ(nullptr, Parse(fallbackOff));
    // Parse empties the error list before it starts, so this checks the second shader alone: it
    // also gives null, but silently.
    EXPECT_TRUE(errors.empty());
}

TEST_F(ShaderBuildTest, UsePassSharesPassesWhoseUpperCaseNameMatches)
{
    ShaderPtr base = Parse(R"(Shader "Base" { SubShader { Pass { Name "Main" Color (0, 1, 0, 1) } } })");
    ASSERT_NE(nullptr, base);
    // Must be registered before the next Parse, since UsePass is resolved while that shader is
    // being built.
    g_Registry["Base"] = base.get();

    ShaderPtr user = Parse(R"(Shader "U" { SubShader { UsePass "Base/MAIN" } })");
    ASSERT_NE(nullptr, user);
    // The pass itself is shared and not copied, so both sub-shaders hold a reference and the count
    // is 2.
    EXPECT_EQ(base->GetSubShader(0).GetPass(0), user->GetSubShader(0).GetPass(0));
    EXPECT_EQ(2, base->GetSubShader(0).GetPass(0)->GetRefCount());

    // The pass called "Main" is found as "MAIN" but not as "main": the stored name is compared in
    // upper case, while the name in UsePass is taken as written.
    EXPECT_EQ(nullptr, Parse(R"(Shader "L" { SubShader { UsePass "Base/main" } Fallback Off })"));
    // Without a slash there is no way to tell shader from pass. This is reported in spite of
    // Fallback Off, which silences just the message about having no sub-shaders.
    EXPECT_EQ(nullptr, Parse(R"(Shader "L" { SubShader { UsePass "BaseMAIN" } Fallback Off })"));
    EXPECT_TRUE(HasMessage("UsePass: unable to separate shader/passname part in 'BaseMAIN'", -1));
}

TEST_F(ShaderBuildTest, ShadersWithoutARuntimeShaderAreNotFound)
{
    // A shader mid-parse or in a cycle is registered without a runtime shader.
    g_Registry["Building"] = nullptr;
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass { } } Fallback "Building" })");
    ASSERT_NE(nullptr, shader);
    // A fallback that cannot be found costs just the fallback: the shader keeps its own sub-shader
    // and the problem is logged to the console.
    EXPECT_EQ(1, shader->GetSubShaderCount());
    EXPECT_TRUE(console.Contains("Shader 'S': fallback shader 'Building' not found"));
    EXPECT_EQ(nullptr, Parse(R"(Shader "U" { SubShader { UsePass "Building/P" } Fallback Off })"));
}

TEST_F(ShaderBuildTest, FallbackCopiesShareThePasses)
{
    ShaderPtr base = Parse(R"(Shader "Base" { SubShader { LOD 100 Pass { } } })");
    ASSERT_NE(nullptr, base);
    g_Registry["Base"] = base.get();
    // The fallback's sub-shaders are added after the shader's own, so index 1 is the one with LOD
    // 100.
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader { LOD 300 Pass { } } Fallback "Base" })");
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(2, shader->GetSubShaderCount());
    EXPECT_EQ(100, shader->GetSubShader(1).GetLOD());
    EXPECT_EQ(base->GetSubShader(0).GetPass(0), shader->GetSubShader(1).GetPass(0));

    // Naming itself as fallback is an error, but the shader is still built from its own
    // sub-shader. The error list belongs to the fixture and outlives the temporary shader.
    EXPECT_NE(nullptr, Parse(R"(Shader "X" { SubShader { Pass { } } Fallback "X" })"));
    EXPECT_TRUE(HasMessage("can't fallback to the same shader name 'X'", 0));
}

TEST_F(ShaderBuildTest, LevelOfDetailPicksTheActiveSubShader)
{
    ShaderPtr shader = Parse(R"(Shader "S" {
        SubShader { LOD 600 Pass { } } SubShader { LOD 300 Pass { } } SubShader { LOD 100 Pass { } } })");
    ASSERT_NE(nullptr, shader);
    // Sub-shaders are tried in order and the first whose LOD is not above the maximum wins. 250
    // rules out 600 and 300 and leaves index 2; 600 lets index 0 through because the limit is
    // inclusive; with 50 none qualifies and index 0 is used anyway.
    shader->SetMaximumShaderLOD(250);
    EXPECT_EQ(2, shader->GetActiveSubShaderIndex());
    shader->SetMaximumShaderLOD(600);
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    shader->SetMaximumShaderLOD(50);
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
}

TEST_F(ShaderBuildTest, RenderPathsTakeTheFirstSubShaderThatServesThem)
{
    // The expected sub-shader indices for render path 0, vertex-lit, and path 2, forward; -1 means
    // that no sub-shader serves the path.
    struct Case
    {
        const char* text;
        int vertexLit, forward;
    } cases[] = {
        {R"(Shader "S" { SubShader { Pass { Tags { LightMode = ForwardBase } } } SubShader { Pass { Tags { LightMode = Vertex } } } })", 1, 0},
        // The vertex-lit path's sub-shader comes first, so forward has none.
        {R"(Shader "S" { SubShader { Pass { Tags { LightMode = Vertex } } } SubShader { Pass { Tags { LightMode = ForwardBase } } } })", 0, -1},
        // An untagged pass serves vertex-lit and forward.
        {R"(Shader "S" { SubShader { Pass { } } })", 0, 0},
    };
    for (const Case& c : cases)
    {
        ShaderPtr shader = Parse(c.text);
        ASSERT_NE(nullptr, shader);
        // Called before the render path queries below, which read what it has worked out from the
        // pass tags.
        shader->PostLoad();
        EXPECT_EQ(c.vertexLit, shader->GetRenderPathSubShader(0)) << c.text;
        EXPECT_EQ(c.forward, shader->GetRenderPathSubShader(2)) << c.text;
    }
}

TEST_F(ShaderBuildTest, QueueTagsAndUndefinedQueues)
{
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader { Tags { "Queue" = "Transparent+1" "IgnoreProjector" = "True" } Pass { } } })");
    ASSERT_NE(nullptr, shader);
    shader->PostLoad();
    // Transparent is queue 3000, and the tag's "+1" is added to it.
    EXPECT_EQ(3001, shader->GetDefaultRenderQueue());
    EXPECT_EQ(3001, shader->GetRenderQueue(0));
    EXPECT_TRUE(shader->GetIgnoreProjector());

    ShaderPtr foo = Parse(R"(Shader "F" { SubShader { Tags { Queue = Foo } Pass { } } })");
    ASSERT_NE(nullptr, foo);
    // Emptied after parsing, so the warning has to come from PostLoad. An unknown queue name falls
    // back to 2000, the Geometry queue.
    console.Clear();
    foo->PostLoad();
    EXPECT_EQ(2000, foo->GetDefaultRenderQueue());
    EXPECT_TRUE(console.Contains("Undefined Queue: 'Foo'"));
}

TEST_F(ShaderBuildTest, UnsupportedShadowPassesMoveBehindThePassCount)
{
    // Without fixed function a pass without programs cannot run.
    gGraphicsCaps.hasFixedFunction = false;
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader {
        Pass { Name "CASTER" Tags { LightMode = ShadowCaster } }
        Pass { Name "MAIN" Program "vp" { SubProgram "opengl " { "!!ARBvp1.0 main" } } }
        Pass { Name "LAST" Program "vp" { SubProgram "opengl " { "!!ARBvp1.0 last" } } }
    } })");
    ASSERT_NE(nullptr, shader);
    const SubShader& sub = shader->GetSubShader(0);
    // The caster cannot run, but it does not take the sub-shader down with it. It moves past the
    // valid count, and the other two keep their order from index 0.
    ASSERT_EQ(2, sub.GetValidPassCount());
    EXPECT_EQ("MAIN", sub.GetPass(0)->GetName());
    EXPECT_EQ("LAST", sub.GetPass(1)->GetName());
    shader->PostLoad();
    // Passes behind the valid count are not candidates, so no shadow caster is found although one
    // was written.
    EXPECT_EQ(-1, sub.GetShadowCasterPass());
}

TEST_F(ShaderBuildTest, VariantsAreChosenPerKeywordSet)
{
    UseDevice(kGfxRendererOpenGL);
    // Set before Parse because variants the hardware cannot use are dropped while the shader is
    // built.
    gGraphicsCaps.hasNativeShadowMap = false;
    ShaderPtr shader = Parse(R"(Shader "S" { SubShader { Pass { Program "vp" {
        SubProgram "opengl " { Keywords { "A" } "!!ARBvp1.0 unsupported" }
        SubProgram "opengl " { Keywords { "A" } "!!ARBvp1.0 a" }
        SubProgram "opengl " { "!!ARBvp1.0 none" }
        SubProgram "opengl " { Keywords { "A" "B" } "!!ARBvp1.0 ab" }
        SubProgram "opengl " { Keywords { "SHADOWS_NATIVE" } "!!ARBvp1.0 native" }
    } } } })");
    ASSERT_NE(nullptr, shader);
    Program* program = shader->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex);
    ASSERT_NE(nullptr, program);
    // The unsupported twin of {A} and the native-shadow variant are gone.
    ASSERT_EQ(3, program->GetSubProgramCount());
    // The survivors keep the order of the text: {A}, the one without keywords, {A, B}.
    SubProgram* none = program->GetSubProgram(1);
    SubProgram* a = program->GetSubProgram(0);
    SubProgram* ab = program->GetSubProgram(2);

    auto set = [](std::initializer_list<const char*> names) {
        ShaderKeywordSet s;
        for (const char* n : names)
            s.Enable(keywords::Create(n));
        return s;
    };
    EXPECT_EQ(ab, program->GetMatchingSubProgram(set({"A", "B"})));
    EXPECT_EQ(a, program->GetMatchingSubProgram(set({"A"})));
    // B alone does not pick {A, B}, which would bring in A without it being asked for; the variant
    // without keywords wins.
    EXPECT_EQ(none, program->GetMatchingSubProgram(set({"B"})));
    // No variant knows C, and the extra keyword does not spoil the match.
    EXPECT_EQ(ab, program->GetMatchingSubProgram(set({"A", "B", "C"})));
    // Asked a second time after other sets, to show that remembered answers do not mix.
    EXPECT_EQ(a, program->GetMatchingSubProgram(set({"A"})));

    // The null renderer keeps the native-shadow variant although the capability is still off, so
    // nothing is filtered out there.
    UseDevice(kGfxRendererNull);
    ShaderPtr everything = Parse(R"(Shader "N" { SubShader { Pass { Program "vp" {
        SubProgram { Keywords { "SHADOWS_NATIVE" } "!!ARBvp1.0 native" } } } } })");
    ASSERT_NE(nullptr, everything);
    EXPECT_EQ(1, everything->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex)->GetSubProgramCount());
}

TEST_F(ShaderBuildTest, MatchCacheTakesEveryKeywordSet)
{
    Program* program = new Program(1, kShaderVertex);
    // Empty: nothing matches, and asking again answers null from the cache.
    program->SetGpuProgramID(7);
    // Every keyword switched on is the fullest set a lookup can get.
    ShaderKeywordSet all;
    for (int k = 0; k < kMaxShaderKeywords; ++k)
        all.Enable(k);
    EXPECT_EQ(nullptr, program->GetMatchingSubProgram(all));
    EXPECT_EQ(nullptr, program->GetMatchingSubProgram(all));
    // This program has no variants but was given a program ID, and it counts as supported.
    EXPECT_TRUE(program->IsSupported());

    ShaderErrors ignored;
    SubProgram* sub = new SubProgram("!!ARBvp1.0 x", ignored);
    Program* withAll = new Program(1, kShaderVertex);
    withAll->AddSubProgram(sub, all);
    EXPECT_EQ(sub, withAll->GetMatchingSubProgram(all));
    EXPECT_EQ(sub, withAll->GetMatchingSubProgram(all));
    // The sole variant wants every keyword and is still returned for an empty set: the best match
    // is taken, not just an exact one.
    EXPECT_EQ(sub, withAll->GetMatchingSubProgram(ShaderKeywordSet()));
    // The test holds the reference from new on both programs. The sub-program was handed over by
    // AddSubProgram and is not released here.
    program->Release();
    withAll->Release();
}

TEST_F(ShaderBuildTest, RejectedSubProgramsGoToTheDevice)
{
    UseDevice(kGfxRendererOpenGL);
    ShaderErrors ignored;
    Program* program = new Program(1, kShaderVertex);
    program->AddSubProgram(new SubProgram("!!ARBvp1.0 unsupported", ignored), ShaderKeywordSet());
    // UseDevice made a new device, so the counter started at 0 and the rejected sub-program is the
    // one counted.
    EXPECT_EQ(1, m_Device->destroyedSubPrograms);
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(nullptr, program->GetMatchingSubProgram(ShaderKeywordSet()));
    program->Release();
}

TEST_F(ShaderBuildTest, PropertyDefaultsAndReferencedIds)
{
    ShaderPtr shader = Parse(R"(Shader "S" {
        Properties { _Tint ("Tint", Color) = (1, 0, 0, 1) _Src ("Src", Float) = 5 }
        SubShader { Pass { Blend [_Src] [_Src] Color [_Tint] } } })");
    ASSERT_NE(nullptr, shader);
    const PropertySheet* defaults = shader->GetDefaultProperties();
    EXPECT_TRUE(defaults->GetColorTag(Name("_Tint")));
    EXPECT_EQ(1.0f, defaults->GetVector(Name("_Tint"))->x);
    const SubShader& sub = shader->GetSubShader(0);
    // _Src is used twice in the Blend command but listed once, and _Tint comes before it although
    // Color is written later in the pass.
    const std::vector<int> expected = {Name("_Tint").index, Name("_Src").index};
    EXPECT_EQ(expected, const_cast<SubShader&>(sub).GetReferencedPropertyIds());
    const PropertyNamesSet& names = sub.GetPass(0)->GetPropertyNames();
    EXPECT_EQ(2u, names.names.size());
    // 4 bytes for the float _Src and 16 for the four floats of the colour _Tint.
    EXPECT_EQ(4 + 16, names.valueSize);
    // The blend factor is part of a state block; the colour is not, so changing _Tint needs no new
    // key.
    EXPECT_EQ(std::vector<int>{Name("_Src").index}, shader->GetPropsAffectingStateBlocks());
}
