/*
 * Parses short shader texts and checks the resulting tree, the reported messages and the globals
 * that the parser works through. Parse empties the message list, runs PreParseShader and takes
 * ownership of the tree; PassOf and OnlyError then pick out what a test compares. State stack,
 * program slots and last shader name are shared by all parses, so later tests check what a
 * finished or failed parse leaves in them and that a second parse cannot start while one is
 * running.
 */
#include "External/tessaline/Library/ParserShader.h"
#include "External/tessaline/Library/PreParseShader.h"
#include "External/tessaline/Library/ShaderErrors.h"
#include "External/tessaline/Library/ShaderParserContext.h"
#include "External/tessaline/Library/ShaderTags.h"
#include "External/tessaline/Library/Tests/TessalineFixture.h"

#include <climits>
#include <memory>
#include <string>

using namespace Tessaline;

namespace
{
class ShaderParserTest : public TessalineTest
{
protected:
    // Returns null when the parse gives no tree. The messages describe the latest call only, so
    // check them before parsing again.
    std::unique_ptr<ParserShader> Parse(const std::string& text, GfxDeviceRenderer renderer = kGfxRendererOpenGL)
    {
        errors.clear();
        return std::unique_ptr<ParserShader>(PreParseShader(text.data(), text.size(), renderer, errors));
    }
    // The passes of the first sub-shader.
    static const ParserPass& PassOf(const ParserShader& shader, size_t sub, size_t pass)
    {
        // Both indices count from zero, and at() throws when one is out of range. The cast holds
        // only for an ordinary pass; a use-pass or grab-pass in that place is a different type.
        return static_cast<const ParserPass&>(*shader.subShaders.at(sub)->passes.at(pass));
    }
    // Gives "message @line" when there is exactly one message. Otherwise it returns the count as
    // text, which matches no expected message and so shows the number in the failure output.
    std::string OnlyError() const
    {
        if (errors.size() != 1)
            return "expected one message, got " + std::to_string(errors.size());
        return errors.begin()->message + " @" + std::to_string(errors.begin()->line);
    }

    ShaderErrors errors;
};

TEST_F(ShaderParserTest, EmptyShaderHasNoPropertiesAndNoSubShaders)
{
    std::unique_ptr<ParserShader> shader = Parse("Shader \"Empty\" { }");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ("Empty", shader->name);
    EXPECT_EQ("Empty", g_LastParsedShaderName);
    EXPECT_TRUE(shader->properties.empty());
    EXPECT_TRUE(shader->subShaders.empty());
    EXPECT_TRUE(errors.empty());
}

// A state command affects the passes that come after it in its block, and inner blocks start from
// the state of the outer one. Both passes of the first sub-shader see ZWrite Off from the
// category, but only the second sees Cull Off.
TEST_F(ShaderParserTest, StateIsInheritedThroughCategorySubShaderAndPass)
{
    std::unique_ptr<ParserShader> shader = Parse(R"(Shader "S" {
        Category { ZWrite Off
            SubShader { Pass { } Cull Off Pass { Blend SrcAlpha OneMinusSrcAlpha } }
        }
        SubShader { Pass { } }
    })");
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(2u, shader->subShaders.size());
    const ParserShaderState& before = PassOf(*shader, 0, 0).state;
    const ParserShaderState& after = PassOf(*shader, 0, 1).state;
    EXPECT_EQ(0, before.zWrite.value);
    EXPECT_EQ(2, before.cull.value); // the pass stands before "Cull Off"
    EXPECT_EQ(0, after.zWrite.value);
    EXPECT_EQ(0, after.cull.value);
    EXPECT_EQ(5, after.srcBlend.value);
    EXPECT_EQ(10, after.dstBlend.value);
    // A Blend with two factors sets the alpha factors to the same pair.
    EXPECT_EQ(5, after.srcBlendAlpha.value);
    EXPECT_EQ(10, after.dstBlendAlpha.value);
    // Outside the category the defaults hold again.
    EXPECT_EQ(1, PassOf(*shader, 1, 0).state.zWrite.value);
}

// Within one block the later entry replaces the earlier, so the category's Queue ends as
// Transparent. Between levels the outer one wins: the sub-shader's Overlay does not replace it,
// and the pass's RenderType X gives way to Opaque.
TEST_F(ShaderParserTest, TagsFirstWinAcrossLevelsAndLastWithinABlock)
{
    std::unique_ptr<ParserShader> shader = Parse(R"(Shader "S" {
        Category { Tags { Queue = Geometry Queue = Transparent }
            SubShader { Tags { "Queue" = "Overlay" "RenderType" = "Opaque" } Pass { Tags { RenderType = X } } }
        }
    })");
    ASSERT_NE(nullptr, shader);
    const ParserTagMap& subTags = shader->subShaders[0]->tags;
    const int queue = GetShaderTagID("Queue");
    const int renderType = GetShaderTagID("RenderType");
    EXPECT_EQ(GetShaderTagID("Transparent"), subTags.at(queue));
    EXPECT_EQ(GetShaderTagID("Opaque"), subTags.at(renderType));
    EXPECT_EQ(GetShaderTagID("Opaque"), PassOf(*shader, 0, 0).state.tags.at(renderType));
}

// The top byte holds the scale: 01 without one, 02 for Double, 04 for Quad. Parts separated by a
// comma set colour and alpha apart, while a single expression, as in the second stage, serves
// both. A stage without a block still gets a default colour combiner.
TEST_F(ShaderParserTest, CombinersPackScaleSourcesAndOperation)
{
    std::unique_ptr<ParserShader> shader = Parse(R"(Shader "S" { SubShader { Pass {
        SetTexture [_A] { combine texture * primary, texture }
        SetTexture [_B] { combine previous * texture + constant Double }
        SetTexture [_C] { combine One - texture lerp(constant) previous Quad, previous +- primary }
        SetTexture [_D]
    } } })");
    ASSERT_NE(nullptr, shader);
    const std::vector<ParserSetTexture>& stages = PassOf(*shader, 0, 0).textureStages;
    ASSERT_EQ(4u, stages.size());
    EXPECT_EQ(0x01010103u, stages[0].colorCombiner);
    EXPECT_EQ(0x01050004u, stages[0].alphaCombiner);
    EXPECT_EQ(0x0200A102u, stages[1].colorCombiner);
    EXPECT_EQ(0x0200A102u, stages[1].alphaCombiner);
    EXPECT_EQ(0x04098200u, stages[2].colorCombiner);
    EXPECT_EQ(0x01040307u, stages[2].alphaCombiner);
    EXPECT_EQ(0x01010000u, stages[3].colorCombiner);
    EXPECT_EQ(Name("_D").index, stages[3].textureName);
}

// Each source text names its own variant, so the kept ones can be read off in order. The last
// sub-program names no renderer and is kept for each renderer tried.
const char* const kVariantsText = R"(Shader "S" { SubShader { Pass {
    Program "vp" {
        SubProgram "opengl " { "gl" }
        SubProgram "d3d9 " { "d9" }
        SubProgram "gles " { "es" }
        SubProgram "glesdesktop " { "esd" }
        SubProgram { "any" }
    }
} } })";

// Joins the sources in slot 1, the "vp" program, with a space after each, hence the trailing space
// in expected values. The first pass must be an ordinary one with a "vp" program, because neither
// is checked here.
std::string Sources(const ParserShader& shader)
{
    std::string text;
    const ParserPass& pass = static_cast<const ParserPass&>(*shader.subShaders[0]->passes[0]);
    for (const auto& sub : pass.programs[1]->subPrograms)
        text += sub->source + " ";
    return text;
}

TEST_F(ShaderParserTest, SubProgramsAreKeptForTheRendererOnly)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        const char* kept;
    };
    // The null renderer keeps all five variants. OpenGL ES and its desktop form are told apart
    // although one name begins with the other.
    const Case cases[] = {
        {kGfxRendererOpenGL, "gl any "},
        {kGfxRendererD3D9, "d9 any "},
        {kGfxRendererOpenGLES, "es any "},
        {kGfxRendererOpenGLESDesktop, "esd any "},
        {kGfxRendererNull, "gl d9 es esd any "},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ParserShader> shader = Parse(kVariantsText, c.renderer);
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(c.kept, Sources(*shader)) << "renderer " << c.renderer;
    }
    // The text has no Direct3D 11 variant, so that filter is called directly. A null name stands
    // for a sub-program without a renderer name, which is not ignored.
    EXPECT_FALSE(ComputeIgnoreCurrentSubProgram(kGfxRendererD3D11, nullptr));
    EXPECT_TRUE(ComputeIgnoreCurrentSubProgram(kGfxRendererD3D11, "d3d9 "));
    EXPECT_FALSE(ComputeIgnoreCurrentSubProgram(kGfxRendererD3D11, "d3d11 "));
}

TEST_F(ShaderParserTest, SecondProgramOfOneTypeReplacesTheFirstWithOneError)
{
    std::unique_ptr<ParserShader> shader = Parse(R"(Shader "S" { SubShader { Pass {
        Program "vp" { SubProgram { "first" } }
        Program "vp" { SubProgram { "second" } }
        Program "xx" { SubProgram { "bad" } }
    } } })");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ("second ", Sources(*shader));
    ASSERT_EQ(2u, errors.size());
    auto it = errors.begin();
    EXPECT_EQ("Shader program of type 'vp' already exists", it->message);
    EXPECT_EQ(3, it->line);
    ++it;
    EXPECT_EQ("Shader program had errors", it->message);
    EXPECT_EQ(4, it->line);
}

// An unknown source name becomes -1, so "nothing" to attr3 is refused as -1 to 16. The refusal
// leaves target 16 free, and the later "color" binding fills it with source 2. The messages do not
// come in text order: "tangent" to normal is written first but reported second.
TEST_F(ShaderParserTest, InvalidChannelBindingIsReportedAtLineZeroAndNotMade)
{
    std::unique_ptr<ParserShader> shader = Parse(R"(Shader "S" { SubShader { Pass {
        BindChannels { Bind "vertex", vertex Bind "tangent", normal Bind "nothing", attr3 Bind "color", attr3 }
    } } })");
    ASSERT_NE(nullptr, shader);
    const ParserBindChannels& channels = PassOf(*shader, 0, 0).state.channels;
    EXPECT_EQ((1u << 1) | (1u << 16), channels.targetMask);
    EXPECT_EQ((1u << 0) | (1u << 2), channels.sourceMask);
    EXPECT_EQ(-1, channels.channelOf[3]);
    EXPECT_EQ(2, channels.channelOf[16]);
    ASSERT_EQ(2u, errors.size());
    auto it = errors.begin();
    EXPECT_EQ("Invalid channel binding (-1 to 16)", it->message);
    EXPECT_EQ(0, it->line);
    ++it;
    EXPECT_EQ("Invalid channel binding (5 to 3)", it->message);
}

TEST_F(ShaderParserTest, SubProgramBindOfAnUnknownChannelBindsNothing)
{
    std::unique_ptr<ParserShader> shader = Parse(R"(Shader "S" { SubShader { Pass {
        Program "vp" { SubProgram { Bind "nothing" texcoord0 Bind "normal" attr0 } }
    } } })");
    ASSERT_NE(nullptr, shader);
    const ParserBindChannels& channels = PassOf(*shader, 0, 0).programs[1]->subPrograms[0]->channels;
    // Only "normal" to attr0 is left, which is source 1 to target 13; target 5 keeps -1.
    EXPECT_EQ(1u << 13, channels.targetMask);
    EXPECT_EQ(1u << 1, channels.sourceMask);
    EXPECT_EQ(-1, channels.channelOf[5]);
}

// Out-of-range numbers stop at the nearest int limit instead of wrapping. The LOD and GpuProgramID
// values do not fit 64 bits either, while the texture index and buffer size exceed only 32 bits,
// so both sizes of overflow are covered.
TEST_F(ShaderParserTest, NumbersUsedAsIntsSaturate)
{
    std::unique_ptr<ParserShader> shader = Parse(R"(Shader "S" { SubShader { LOD 99999999999999999999 Pass {
        GpuProgramID -99999999999999999999
        Program "fp" { SubProgram { SetTexture 99999999999 [_T] 2D ConstBuffer "cb" 5000000000 } }
    } } })");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(INT_MAX, shader->subShaders[0]->lod);
    const ParserPass& pass = PassOf(*shader, 0, 0);
    EXPECT_EQ(INT_MIN, pass.state.gpuProgramId);
    const ParserSubProgram& sub = *pass.programs[2]->subPrograms[0];
    EXPECT_EQ(INT_MAX, sub.textureParams[0].index);
    // The single number given to SetTexture serves as both texture index and sampler index.
    EXPECT_EQ(INT_MAX, sub.textureParams[0].samplerIndex);
    EXPECT_EQ(INT_MAX, sub.constantBuffers[0].size);
}

TEST_F(ShaderParserTest, PropertiesOfEveryType)
{
    std::unique_ptr<ParserShader> shader = Parse(R"(Shader "S" { Properties {
        _C ("Colour", Color) = (1, 0, 0)
        [hideininspector] [Toggle(A, B)] _V ("Vec", Float) = (1, 2, 3, 4)
        [PerRendererData] _F ("Float", Int) = 2.5
        _R ("Range", Range(0.5, 8)) = 3
        _T ("Tex", Cube) = "white" { TexGen CubeReflect Matrix [_M] 2D LightmapMode }
        _U ("Tex2", 2D) = "black" }
    })");
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(6u, shader->properties.size());
    const std::vector<ParserProperty>& p = shader->properties;
    EXPECT_EQ(ParserProperty::kColor, p[0].type);
    // The colour was written with three numbers; the fourth is filled in as 1.
    EXPECT_EQ(1, p[0].defaultValue[3]);
    // Declared as Float, but a default of four numbers makes the property a vector.
    EXPECT_EQ(ParserProperty::kVector, p[1].type);
    // The attribute is recognised whatever its case and becomes a flag, so it is missing from the
    // attribute list below. Toggle(A, B) is kept there as one string, comma included.
    EXPECT_EQ(ParserProperty::kHideInInspector, p[1].flags);
    EXPECT_EQ(std::vector<std::string>{"Toggle(A, B)"}, p[1].attributes);
    // Int is stored as a float property, and its default keeps the fraction.
    EXPECT_EQ(ParserProperty::kFloat, p[2].type);
    EXPECT_EQ(ParserProperty::kPerRendererData, p[2].flags);
    EXPECT_EQ(2.5f, p[2].defaultValue[0]);
    EXPECT_EQ(ParserProperty::kRange, p[3].type);
    // A range keeps its default in element 0 and its bounds in elements 1 and 2.
    EXPECT_EQ(3, p[3].defaultValue[0]);
    EXPECT_EQ(0.5f, p[3].defaultValue[1]);
    EXPECT_EQ(8, p[3].defaultValue[2]);
    EXPECT_EQ(4, p[4].texture.dimension);
    EXPECT_EQ(4, p[4].texture.texGen);
    EXPECT_EQ("_M", p[4].texture.matrixName);
    EXPECT_EQ("black", p[5].texture.defaultTexture);
}

TEST_F(ShaderParserTest, BrokenTextsReportTheirMessageAndLine)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "Parse error: syntax error @1"},
        {"\xEF\xBB\xBF", "Parse error: syntax error @1"},
        {"Shader \"S\" {\n}\nx", "Parse error: syntax error @3"},
        {"Shader \"S\" {\nSubShader {\n}\n}", "Parse error: syntax error @3"},
        {"Shader \"S\" { SubShader { Pass {} ZWrite Off\n} }", "Parse error: syntax error @2"},
        {"Shader \"S\" {\n\n#line 100\nSubShader { Foo } }", "Parse error: syntax error @100"},
        {"Shader \"S\" { SubShader { Pass { ZTest On Less } } }", "Parse error: syntax error @1"},
        {"Shader \"S\" { SubShader { Pass { SetTexture [_A] ZWrite Off } } }", "Parse error: syntax error @1"},
        {"Shader \"S\" { SubShader { Pass { BindChannels { } } } }", "Parse error: syntax error @1"},
        {"Shader \"S\" { Properties { _A (\"a\", Range(0, 1)) = } }", "Parse error: syntax error @1"},
        {"Shader \"S\" { SubShader { Pass { Stencil { Pass Less } } } }", "Parse error: syntax error @1"},
        {"Shader \"S\" { SubShader { Pass { SetTexture [_A] { combine texture * } } } }",
         "Parse error: syntax error @1"},
        {"Shader \"S\" {\n/* open /* */\n\n", "Parse error: Block comment not closed (EOF in comment) @4"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ParserShader> shader = Parse(c.text);
        EXPECT_EQ(nullptr, shader) << c.text;
        // An unclosed comment ends the tokens, then the parse fails at that end too.
        if (std::string(c.message).find("Block") != std::string::npos)
        {
            // OnlyError would return a count for two messages, so the first is put together by
            // hand.
            ASSERT_EQ(2u, errors.size());
            EXPECT_EQ(c.message, errors.begin()->message + " @" + std::to_string(errors.begin()->line));
            continue;
        }
        EXPECT_EQ(c.message, OnlyError()) << c.text;
    }
}

// "#error" adds an error but does not stop the parse, so a non-null tree does not mean that the
// text had no errors.
TEST_F(ShaderParserTest, ErrorDirectiveKeepsTheTreeWithTheError)
{
    std::unique_ptr<ParserShader> shader = Parse("Shader \"S\" {\n#error Broken shader\n}");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ("Broken shader @2", OnlyError());
    EXPECT_TRUE(errors.HasErrors());
}

TEST_F(ShaderParserTest, ByteOrderMarkIsSkipped)
{
    // The hex escape ends after BF only because the next letter, S, is not a hex digit; a text
    // starting with A to F would need a split literal.
    EXPECT_NE(nullptr, Parse("\xEF\xBB\xBFShader \"S\" { }"));
}

TEST_F(ShaderParserTest, StateStackIsEmptyAfterEveryParse)
{
    // The first text parses to its end, the second breaks off inside a sub-program with several
    // blocks still open, and the third leaves a program in a category where no pass takes it up.
    const char* const texts[] = {
        "Shader \"A\" { Category { Category { SubShader { Pass { ZWrite Off } } } } }",
        "Shader \"B\" { Category { Category { SubShader { Pass { ZWrite Off Program \"vp\" { SubProgram { x",
        "Shader \"C\" { Category { Program \"vp\" { SubProgram { \"left in a slot\" } } } }",
    };
    for (const char* text : texts)
    {
        Parse(text);
        EXPECT_TRUE(g_StateStack.empty()) << text;
        for (const auto& program : g_CurrentPrograms)
            EXPECT_EQ(nullptr, program);
    }
    // The failed parse left nothing behind: the next starts from the defaults.
    std::unique_ptr<ParserShader> shader = Parse("Shader \"D\" { SubShader { Pass { } } }");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(1, PassOf(*shader, 0, 0).state.zWrite.value);
}

// The name is recorded as soon as it has been read, before the missing braces make the parse fail,
// and stays until CleanupTessaline clears it.
TEST_F(ShaderParserTest, FailedParseKeepsTheShaderNameUntilCleanup)
{
    EXPECT_EQ(nullptr, Parse("Shader \"Half\" { SubShader {"));
    EXPECT_EQ("Half", g_LastParsedShaderName);
    CleanupTessaline();
    EXPECT_TRUE(g_LastParsedShaderName.empty());
    // Undoes the cleanup above, so the test ends with the library initialised as it began.
    InitTessaline();
}

TEST_F(ShaderParserTest, ParseWhileAnotherRunsIsRefused)
{
    ASSERT_TRUE(BeginShaderParse());
    EXPECT_EQ(nullptr, Parse("Shader \"S\" { }"));
    EXPECT_EQ("Parse error: another shader parse is running @0", OnlyError());
    EndShaderParse();
    EXPECT_NE(nullptr, Parse("Shader \"S\" { }"));
}

// Pins the nesting limit from both sides: 1000 open categories parse, and one more inside them
// does not. The closing text has 1000 braces for the categories and one for the shader. Grammar
// changes that use more parser stack per level can move this limit.
TEST_F(ShaderParserTest, CategoriesNestedTooDeepExhaustTheParser)
{
    std::string deep = "Shader \"S\" {";
    for (int i = 0; i < 1000; ++i)
        deep += " Category {";
    std::string closed = deep + std::string(1000, '}') + "}";
    EXPECT_NE(nullptr, Parse(closed));
    std::string tooDeep = deep + " Category { }" + std::string(1000, '}') + "}";
    EXPECT_EQ(nullptr, Parse(tooDeep));
    EXPECT_EQ("Parse error: memory exhausted @1", OnlyError());
    // Running out of parser stack must also unwind the states pushed for the open categories.
    EXPECT_TRUE(g_StateStack.empty());
}
}
