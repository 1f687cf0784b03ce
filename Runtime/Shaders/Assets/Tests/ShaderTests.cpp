// The shader asset: parsing, falling back to the error shader, shadow passes,
// dependencies and device loss.
#include "External/tessaline/Runtime/IntShader.h"
#include "External/tessaline/Runtime/ShaderPass.h"
#include "External/tessaline/Runtime/SubShader.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Shaders/Assets/ShaderSupportScripts.h"
#include "Runtime/Shaders/Assets/Tests/ShaderAssetTestSupport.h"

namespace
{
// The smallest working shader here: one sub-shader with one pass, which is why the pass counts
// below are 1.
const char* const kColorShader = R"(Shader "Test/Color" { Properties { _Color ("Color", Color) = (1,1,1,1) }
    SubShader { Pass { Color [_Color] } } })";

// Both sub-shaders have a shadow caster pass, but the second is tagged to cast none. This
// separates having such a pass from being allowed to use it.
const char* const kShadowShader = R"(Shader "Test/Shadows" {
    SubShader { Pass { Tags { "LightMode" = "ShadowCaster" } Color (1,1,1,1) } Pass { Color (1,0,0,1) } }
    SubShader { Tags { "ForceNoShadowCasting" = "true" } Pass { Tags { "LightMode" = "ShadowCaster" } Color (0,0,0,1) } } })";

// Leaves out the error shader, so that a shader which fails to parse has nothing to fall back to.
class NoErrorShaderTest : public ShaderAssetTest
{
protected:
    bool WantsErrorShader() const override { return false; }
};
} // namespace

TEST_F(ShaderAssetTest, ParsedShaderHasItsOwnRuntimeShaderAndName)
{
    Shader* shader = MakeShader(kColorShader);
    EXPECT_TRUE(shader->IsSupported());
    // The name comes from the shader text, since the test sets none on the object.
    EXPECT_STREQ("Test/Color", shader->GetName());
    EXPECT_EQ("Test/Color", shader->GetScriptClassName());
    ASSERT_NE(nullptr, shader->GetTessalineShader());
    EXPECT_NE(errorShader->GetTessalineShader(), shader->GetTessalineShader());
    EXPECT_EQ(1, shader->GetPassCount());
    // The error shader reports itself as unsupported although it has a runtime shader. IsSupported
    // therefore cannot be used to tell whether there is something to draw with.
    EXPECT_FALSE(errorShader->IsSupported());
}

TEST_F(ShaderAssetTest, BrokenShaderFallsBackToTheErrorShaderWithOneWarning)
{
    // Cleared so that the count below covers this shader alone.
    console.Clear();
    Shader* shader = MakeShader(R"(Shader "Test/Broken" { SubShader { Pass { Blend Nonsense } } })");
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(errorShader->GetTessalineShader(), shader->GetTessalineShader());
    EXPECT_EQ(1, console.CountContaining("Setting to default shader."));
    EXPECT_TRUE(console.Contains("Unsupported: 'Test/Broken' - Setting to default shader."));

    // It draws with the error shader's magenta.
    Tovix::Material* material = MakeMaterial(shader);
    // Cleared so that the colour call found below can only come from this SetPass.
    device.ClearCalls();
    material->SetPass(0, 0);
    const std::vector<std::string>& calls = device.GetCalls();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "SetColor 1 0 1 1"));
}

// The inserted default pass is the error shader's own pass, shared by reference count. The new
// shader must take exactly one reference and give it back when destroyed: one too many would keep
// the pass alive for good, one too few would free it while the error shader still uses it.
TEST_F(ShaderAssetTest, DefaultPassOfAShadowOnlySubShaderHoldsOneReference)
{
    Tessaline::Pass* fallback = errorShader->GetTessalineShader()->GetActiveSubShader().GetPass(0);
    const int before = fallback->GetRefCount();
    // Set after the fixture has parsed the error shader, whose pass therefore remains available to
    // be shared.
    gGraphicsCaps.hasFixedFunction = false; // both passes below are then unsupported
    console.Clear();
    Shader* shader = MakeShader(R"(Shader "Test/ShadowOnly" {
        SubShader { Pass { Tags { "LightMode" = "ShadowCaster" } Color (1,1,1,1) } Pass { Color (1,0,0,1) } } })");
    // Proves that the default pass was really inserted; otherwise the counts below would say
    // nothing about sharing.
    ASSERT_EQ(1, console.CountContaining("Inserting default pass."));
    EXPECT_EQ(before + 1, fallback->GetRefCount());
    DestroySingleObject(shader);
    EXPECT_EQ(before, fallback->GetRefCount());
}

// With no runtime shader at all, each query has to give an empty answer instead of following the
// null pointer: null passes, a pass count of 0, and false for recording. The material built on the
// shader must pass the same answers on.
TEST_F(NoErrorShaderTest, FailedShaderWithoutErrorShaderDrawsNothing)
{
    Shader* shader = MakeShader("Shader \"Test/Broken\" { SubShader { Pass { Blend Nonsense } } }");
    EXPECT_EQ(nullptr, shader->GetTessalineShader());
    EXPECT_EQ(0, shader->GetPassCount());
    EXPECT_EQ(nullptr, shader->GetShadowCasterPassToUse(0));
    EXPECT_EQ(nullptr, shader->GetShadowCollectorPassToUse(0));
    EXPECT_FALSE(shader->CanPassBeRecorded(0, 0));
    Tovix::Material* material = MakeMaterial(shader);
    EXPECT_EQ(nullptr, material->SetPass(0, 0));
    EXPECT_EQ(nullptr, material->SetShadowCasterPass(0));
    EXPECT_EQ(0, material->GetPassCount());
}

TEST_F(ShaderAssetTest, ShadowPassesComeFromTheSubShaderOrTheWholeShader)
{
    Shader* shader = MakeShader(kShadowShader);
    ASSERT_NE(nullptr, shader->GetShadowCasterPass());
    // Sub-shader 0 has its own caster, and it is the same pass that the whole shader reports.
    EXPECT_EQ(shader->GetShadowCasterPass(), shader->GetShadowCasterPassToUse(0));
    // Tagged "ForceNoShadowCasting": none, although the sub-shader has one.
    EXPECT_EQ(nullptr, shader->GetShadowCasterPassToUse(1));
    // No pass in the text is tagged as a collector, so neither the sub-shader nor the whole shader
    // can supply one.
    EXPECT_EQ(nullptr, shader->GetShadowCollectorPass());
    EXPECT_EQ(nullptr, shader->GetShadowCollectorPassToUse(0));
}

TEST_F(ShaderAssetTest, DependencyCyclesEndTheWalk)
{
    Shader* a = MakeShader(kColorShader);
    Shader* b = MakeShader(kColorShader);
    Shader* c = MakeShader(kColorShader);
    // The two shaders now depend on each other. A walk that did not remember where it had been
    // would never return when asked for c, which neither of them lists.
    a->GetDependencies().shaders = {PPtr<Shader>(b)};
    b->GetDependencies().shaders = {PPtr<Shader>(a)};
    EXPECT_TRUE(a->IsDependentOn(PPtr<Shader>(b)));
    // A shader counts as dependent on itself here because the walk comes back to it through b.
    EXPECT_TRUE(a->IsDependentOn(PPtr<Shader>(a)));
    EXPECT_FALSE(a->IsDependentOn(PPtr<Shader>(c)));
    // The walk must pass over a, which it has already seen, and over an ID for which no object was
    // made, and still reach c behind them.
    b->GetDependencies().shaders = {PPtr<Shader>(a), PPtr<Shader>(12345678), PPtr<Shader>(c)};
    EXPECT_TRUE(a->IsDependentOn(PPtr<Shader>(c)));
}

TEST_F(ShaderAssetTest, QueuedProgramErrorsSwitchEachShaderOnce)
{
    Shader* shader = MakeShader(kColorShader);
    // Marking only queues the shader; the switch is made by HandleShadersWithErrors. Queuing it
    // twice and queuing null must both be harmless.
    Shader::MarkShaderHasErrors(shader);
    Shader::MarkShaderHasErrors(shader);
    Shader::MarkShaderHasErrors(nullptr);
    Shader::HandleShadersWithErrors();
    EXPECT_FALSE(shader->IsSupported());
    // The shader's own runtime shader, which had parsed correctly, is now replaced by the shared
    // one.
    EXPECT_EQ(errorShader->GetTessalineShader(), shader->GetTessalineShader());
    EXPECT_EQ(nullptr, shader->GetShadowCasterPass());
}

TEST_F(ShaderAssetTest, GlobalLevelOfDetailPicksTheSubShaderAgain)
{
    Shader* shader = MakeShader(R"(Shader "Test/LOD" { SubShader { LOD 300 Pass { Color (1,1,1,1) } }
        SubShader { LOD 100 Pass { Color (0,0,0,1) } } })");
    // With no lower limit set, the first sub-shader is taken.
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    // A limit of 200 rules out the sub-shader with LOD 300 and lets the one with LOD 100 through,
    // so the active index moves from 0 to 1 without the text being set again.
    Shader::SetGLobalMaximumShaderLOD(200);
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
    // The limit is global. Raising it to INT_MAX brings the first sub-shader back and also leaves
    // no limit behind for later tests.
    Shader::SetGLobalMaximumShaderLOD(INT_MAX);
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
}

// Falling-back shaders share the error shader's runtime shader: after the
// device loss none keeps the freed one, and re-creation parses them again.
TEST_F(ShaderAssetTest, DeviceLossDropsAndRecreatesEveryShader)
{
    Shader* good = MakeShader(kColorShader);
    Shader* broken = MakeShader("Shader \"Test/Broken\" { SubShader { Pass { Blend Nonsense } } }");
    // The shared runtime shader goes first. The broken shader only borrows it, so its pointer has
    // to be cleared along with the error shader's.
    Shader::UnloadDefaultTessalineShader();
    EXPECT_EQ(nullptr, broken->GetTessalineShader());
    EXPECT_EQ(nullptr, errorShader->GetTessalineShader());
    std::vector<int> shaders;
    // Fills the list of shader IDs that RecreateAllShaders takes later. The shaders themselves
    // live on with their text and are marked as needing a parse.
    Shader::DeleteAllShaders(shaders);
    EXPECT_EQ(nullptr, good->GetTessalineShader());
    EXPECT_TRUE(good->GetNeedsParsing());

    // No built-in resources here: the error shader is re-parsed by hand.
    errorShader->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The default must be in place before the others are recreated, because the broken shader
    // fails again and takes whatever default is set at that moment.
    Shader::UseAsDefault(errorShader);
    Shader::RecreateAllShaders(shaders);
    EXPECT_TRUE(good->IsSupported());
    EXPECT_EQ(1, good->GetPassCount());
    EXPECT_EQ(errorShader->GetTessalineShader(), broken->GetTessalineShader());
}

// The expected bytes are built by hand, so a change in field order, padding or width shows up here
// even if writing and reading still agree with each other.
TEST_F(ShaderAssetTest, StoredShaderRoundTripsAndIsAlwaysBaked)
{
    Shader* shader = MakeShader(kColorShader);
    shader->SetName("stored");
    shader->GetDependencies().shaders = {PPtr<Shader>(errorShader)};
    const Bytes stored = WriteStored(*shader);

    Bytes expected;
    PutLE(expected, 6);
    // The explicit length of 8 keeps the two padding zeros, which a string built from the plain
    // literal would lose.
    for (char ch : std::string("stored\0\0", 8))
        expected.push_back(uint8_t(ch));
    const std::string text = kColorShader;
    PutLE(expected, uint32_t(text.size()));
    expected.insert(expected.end(), text.begin(), text.end());
    // Padding by the size of the whole buffer works because the fields before the text end on a
    // multiple of four.
    while (expected.size() % 4 != 0)
        expected.push_back(0);
    PutLE(expected, 0); // m_PathName
    PutLE(expected, 1); // one dependency
    PutLE(expected, uint32_t(errorShader->GetInstanceID()));
    PutLE(expected, 0);
    expected.insert(expected.end(), {1, 0, 0, 0}); // baked, aligned
    EXPECT_EQ(expected, stored);

    Shader* read = Make<Shader>();
    EXPECT_EQ(stored.size(), ReadStored<false>(*read, stored));
    // The test never marks the shader as baked, yet the flag is written as 1 and read back as
    // true.
    EXPECT_TRUE(read->GetShaderIsBaked());
    EXPECT_EQ(text, read->GetScript());
    ASSERT_EQ(1u, read->GetDependencies().shaders.size());
    EXPECT_EQ(errorShader->GetInstanceID(), read->GetDependencies().shaders[0].GetInstanceID());

    TypeTree tree;
    BuildTypeTree(*shader, tree);
    EXPECT_NE(std::string::npos, DescribeTree(tree).find("m_Dependencies vector"));
    EXPECT_NE(std::string::npos, DescribeTree(tree).find("m_ShaderIsBaked bool 1"));
    Shader* safe = Make<Shader>();
    // Reads the same bytes once more, this time matching the fields through the type tree.
    ReadSafe(*safe, tree, stored);
    EXPECT_EQ(text, safe->GetScript());
    EXPECT_TRUE(safe->GetShaderIsBaked());
}

TEST_F(ShaderAssetTest, SwappedShaderReadsTheSameFields)
{
    Shader* shader = MakeShader(kColorShader);
    // The name and the path name are empty, so each is just a length of 0. The text "abcd" fills
    // four bytes and needs no padding. With one dependency and the flag this makes 32 bytes, all
    // of which must be consumed.
    Bytes swapped;
    PutBE(swapped, 0); // name
    PutBE(swapped, 4);
    swapped.insert(swapped.end(), {'a', 'b', 'c', 'd'});
    PutBE(swapped, 0); // path name
    PutBE(swapped, 1);
    PutBE(swapped, 0);
    PutBE(swapped, 7);
    swapped.insert(swapped.end(), {1, 0, 0, 0});
    EXPECT_EQ(swapped.size(), ReadStored<true>(*shader, swapped));
    EXPECT_EQ("abcd", shader->GetScript());
    ASSERT_EQ(1u, shader->GetDependencies().shaders.size());
    EXPECT_TRUE(shader->GetShaderIsBaked());
}

TEST_F(ShaderAssetTest, TruncatedShaderIsRefused)
{
    Shader* shader = MakeShader(kColorShader);
    Bytes stored = WriteStored(*shader);
    // The text claims more bytes than the object holds.
    stored[4] = 0xFF;
    stored[5] = 0xFF;
    // With its two low bytes at 0xFF the length is at least 65535, while 16 bytes are left in all.
    // The reader must log a message and must not produce a text longer than its input.
    stored.resize(16);
    LogMessageCapture logged;
    Shader* read = Make<Shader>();
    ReadStored<false>(*read, stored);
    EXPECT_LE(read->GetScript().size(), stored.size());
    EXPECT_GE(logged.Count(), 1u);
}

TEST_F(ShaderAssetTest, ProgramIncludeNamesItsClassAfterTheLastPathPart)
{
    // An empty program gives an empty class name, a path gives the part after its last slash, and
    // text without a slash is returned whole.
    CGProgram* program = Make<CGProgram>();
    EXPECT_EQ("", program->GetScriptClassName());
    program->SetCGProgram("Includes/Lighting.cginc");
    EXPECT_EQ("Lighting.cginc", program->GetScriptClassName());
    program->SetCGProgram("NoSlash");
    EXPECT_EQ("NoSlash", program->GetScriptClassName());
}

TEST_F(ShaderAssetTest, TextAssetDropsHighBytesOfInvalidText)
{
    CGProgram* asset = Make<CGProgram>();
    // The five bytes are a, FF, b, C3, A9. FF is never valid in UTF-8, so every high byte is
    // dropped, even the valid pair C3 A9, and "ab" remains. The literal is split because "\xffb"
    // would be read as one longer hex escape.
    asset->SetScript(std::string("a\xff" "b\xc3\xa9", 5));
    EXPECT_EQ("ab", asset->GetScript());
    // The same pair survives here because the whole text is valid UTF-8.
    asset->SetScript(std::string("caf\xc3\xa9"));
    EXPECT_EQ("caf\xc3\xa9", asset->GetScript());
    // Passing true skips the filter, so even the invalid byte is kept.
    asset->SetScript(std::string("x\xff", 2), true);
    EXPECT_EQ(std::string("x\xff", 2), asset->GetScript());
}

// Parsing builds device state objects: with no device the text must wait
// (it crashed on the missing device), and parse once a device is back.
TEST_F(ShaderAssetTest, ShaderParsedWithoutADeviceWaitsForOne)
{
    SetGfxDevice(nullptr);
    Shader* shader = nullptr;
    {
        // The capture is limited to this block, so that it counts only the messages logged while
        // there is no device.
        LogMessageCapture logged;
        shader = MakeShader(kColorShader);
        EXPECT_EQ(1u, logged.MessagesOfType(kLogTypeError).size());
    }
    SetGfxDevice(&device);
    EXPECT_EQ(nullptr, shader->GetTessalineShader());
    EXPECT_TRUE(shader->GetNeedsParsing());

    // Setting the same text again triggers the parse that was held back, which now finds a device.
    shader->SetScript(kColorShader);
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_FALSE(shader->GetNeedsParsing());
    EXPECT_EQ(1, shader->GetPassCount());
}
