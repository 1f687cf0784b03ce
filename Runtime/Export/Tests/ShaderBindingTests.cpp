// Script calls of shaders and materials on the recording device: finding
// shaders, keywords, global and material properties, creation, blending,
// and the pass a script sets up.
#include "Runtime/Export/Tests/DrawingBindingTestSupport.h"

#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/TexEnv.h"
#include "External/tessaline/Runtime/IntShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/GraphicsTypes/TextureFormat.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Assets/ShaderNameRegistry.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <climits>
#include <limits>

namespace
{
// Several tests rely on these details: the gloss default 0.5, the Transparent queue, the
// RenderType tag Fade and the single pass. Changing one of them changes expected strings further
// down.
const char* const kPropertiesShader = R"(Shader "Test/Properties" {
    Properties { _Glossiness ("Gloss", Float) = 0.5 _Color ("Colour", Color) = (1,1,1,1) _MainTex ("Base", 2D) = "white" {} }
    SubShader { Tags { "Queue"="Transparent" "RenderType"="Fade" } Pass { Color [_Color] } } })";

// Adds to the drawing fixture one shader shared within a test and a helper that counts log
// messages.
class ScriptShaders : public DrawingBindingTest
{
protected:
    // Makes a new material on each call but builds the shader only on the first, so all materials
    // of one test share it. Tests can therefore compare shader instance IDs between a source and
    // its copy.
    Tovix::Material* PropertiesMaterial(const char* name = "Material")
    {
        Tovix::Material* material = MakeMaterial(propertiesShader != nullptr ? propertiesShader : (propertiesShader = MakeShader(kPropertiesShader)));
        material->SetName(name);
        return material;
    }
    // Counts the messages that contain the text, adding 1 for each match. Text around the expected
    // part does not matter, and a repeated message counts each time.
    int Logged(const LogMessageCapture& log, const std::string& text)
    {
        int count = 0;
        for (const std::string& message : log.Messages())
            count += message.find(text) != std::string::npos;
        return count;
    }
    Shader* propertiesShader = nullptr;
};
} // namespace

TEST_F(ScriptShaders, FindTakesExactNamesThenTheOldNamesOfRenamedShaders)
{
    ScriptMapper* mapper = Make<ScriptMapper>();
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    Shader* specular = ColorShader("Specular", "(1,1,1,1)");
    // The registry must know the shader before the lookups, which go through the manager slot set
    // above.
    mapper->AddShader(*specular);
    struct Case
    {
        const char* name;
        Shader* found;
    };
    // The old name is " Glossy" with its leading space, so "Glossy" without it finds nothing.
    // Exact names respect case, which is why "specular" fails.
    const Case cases[] = {{"Specular", specular}, {" Glossy", specular}, {"specular", nullptr}, {"Glossy", nullptr}, {"Nothing", nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(c.found, NativeOf(CallProbe("FindShader", {ManagedString(c.name)}))) << "'" << c.name << "'";
    // Empties the slot for the last check and also leaves none behind for later tests.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    EXPECT_EQ(nullptr, CallProbe("FindShader", {ManagedString("Specular")})) << "no registry, no shader";
}

TEST_F(ScriptShaders, PropertyIDsAreMinusOneForNullAndEqualForEqualNames)
{
    EXPECT_EQ("True,True,True", CallProbeText("PropertyIDs", {}));
}

TEST_F(ScriptShaders, GlobalKeywordsSetAndClearTheirOwnBitOnly)
{
    // A copy of the whole set, so the comparisons below catch a change to any bit and not just to
    // the one under test.
    const ShaderKeywordSet before = g_ShaderKeywords;
    bool on = true, off = false;
    CallProbe("GlobalKeyword", {ManagedString("PROBE_ON"), &on});
    // Create returns the existing number for a name already registered, so this is the keyword the
    // script call has just enabled.
    const ShaderKeyword probe = keywords::Create("PROBE_ON");
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(probe));
    CallProbe("GlobalKeyword", {ManagedString("PROBE_ON"), &off});
    EXPECT_EQ(before, g_ShaderKeywords);
    // Disabling a name never enabled registers it and changes no bit.
    CallProbe("GlobalKeyword", {ManagedString("PROBE_NEVER"), &off});
    EXPECT_EQ(before, g_ShaderKeywords);
    // Numbers are handed out in order of registration, so the second new name follows the first
    // directly.
    EXPECT_EQ(probe + 1, keywords::Create("PROBE_NEVER"));
}

TEST_F(ScriptShaders, WithTheKeywordRegistryFullANewNameChangesNoBitAndWarns)
{
    int registered = 0;
    // A full registry answers with kMaxShaderKeywords instead of a new number, which ends the
    // loop. Counting up to a fixed number would not do, as other keywords may already be
    // registered.
    while (keywords::Create("FILL_" + std::to_string(registered)) < kMaxShaderKeywords)
        ++registered;
    ASSERT_EQ(kMaxShaderKeywords, keywords::Create("FILL_LAST"));
    // One bit is switched on so that the set is not empty. A refused call that cleared the set
    // would then be noticed.
    g_ShaderKeywords.Enable(keywords::Create("FILL_0"));
    const ShaderKeywordSet before = g_ShaderKeywords;
    // Starts only after the filling, because the refused names used there may warn as well. The
    // two messages counted below are one for enabling and one for disabling.
    LogMessageCapture log;
    for (bool enable : {true, false})
    {
        CallProbe("GlobalKeyword", {ManagedString("ONE_TOO_MANY"), &enable});
        EXPECT_EQ(before, g_ShaderKeywords) << enable;
    }
    EXPECT_EQ(2, Logged(log, "Maximum number (64) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored."));
    EXPECT_EQ(kLogTypeWarning, log.Entries().front().type);
}

TEST_F(ScriptShaders, AGlobalColourIsStoredAsGivenWhileAMaterialColourIsLinearised)
{
    // Without the linear colour space both colours would be stored alike and the test could not
    // tell the two paths apart.
    UseLinearColorSpace();
    Tovix::Material* material = PropertiesMaterial();
    ColorRGBAf half(0.5f, 0.5f, 0.5f, 0.5f);
    CallProbe("SetGlobalColor", {ManagedString("_GlobalTint"), &half});
    const Vector4f global = *Tessaline::g_GlobalProperties->GetVector(Name("_GlobalTint"));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), global);

    CallProbe("SetMaterialColor", {WrapperOf(material), ManagedString("_Color"), &half});
    // The property sheet is used without a null check, so this relies on the set call before it.
    // The gamma value 0.5 is stored as about 0.214 in the colour channels, while alpha is not
    // converted.
    const Vector4f stored = *material->GetRuntimePropertiesIfBuilt()->GetVector(Name("_Color"));
    EXPECT_NEAR(GammaToLinearSpace(0.5f), stored.x, 1e-6f);
    EXPECT_EQ(0.5f, stored.w) << "alpha stays";
    // Reading converts back to gamma. The tolerance is wider than above because the value has gone
    // through both conversions.
    const ColorRGBAf back = CallProbeResult<ColorRGBAf>("GetMaterialColor", {WrapperOf(material), ManagedString("_Color")});
    EXPECT_NEAR(0.5f, back.r, 1e-5f);
}

TEST_F(ScriptShaders, AMaterialWithoutShaderReadsTheErrorShader)
{
    // The material starts with a real shader, so the error shader can only show up through what
    // the probe does to it.
    EXPECT_EQ(errorShader, NativeOf(CallProbe("ShaderAfterNull", {WrapperOf(PropertiesMaterial())})));
}

TEST_F(ScriptShaders, MissingPropertiesReadTheirDefaults)
{
    EXPECT_EQ("0000|0|True|True|0,0|1,1|False", CallProbeText("MissingProperties", {WrapperOf(PropertiesMaterial())}));
}

TEST_F(ScriptShaders, ATextureOnANameTheSavedPropertiesLackIsBuiltButNotStored)
{
    Texture2D* texture = Make<Texture2D>();
    // A real 4 by 4 texture, so the probe has an actual object to set under the unsaved name.
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0);
    EXPECT_EQ("True,True", CallProbeText("TextureOnUnsavedName", {WrapperOf(PropertiesMaterial()), WrapperOf(texture)}));
}

TEST_F(ScriptShaders, LerpClampsTAndBlendsFloatsAndColoursFromTheStart)
{
    Tovix::Material* start = PropertiesMaterial("Start");
    Tovix::Material* end = PropertiesMaterial("End");
    start->SetFloat(Name("_Glossiness"), 0.2f);
    // Set on the start material alone, to show what blending does when the end has no such value:
    // it runs from 1 towards 0.
    start->SetFloat(Name("_OnlyStart"), 1.0f);
    start->SetColor(Name("_Color"), ColorRGBAf(0, 0, 0, 0));
    end->SetFloat(Name("_Glossiness"), 0.8f);
    end->SetColor(Name("_Color"), ColorRGBAf(1, 1, 1, 1));
    struct Case
    {
        float t;
        const char* result; // gloss | only in start | colour
    };
    // At t 0.5 the gloss is 0.2 + (0.8 - 0.2) * 0.5 = 0.5. A t of -1 acts as 0 and 2 acts as 1, so
    // the results are exactly the start and the end. NaN also gives the start.
    const Case cases[] = {{-1, "0.2|1|0,0,0,0"}, {0.5f, "0.5|0.5|0.5,0.5,0.5,0.5"}, {2, "0.8|0|1,1,1,1"},
                          {std::numeric_limits<float>::quiet_NaN(), "0.2|1|0,0,0,0"}};
    for (const Case& c : cases)
    {
        // Each case gets a new target, so a value left by the previous blend cannot pass for a
        // result.
        Tovix::Material* target = PropertiesMaterial("Target");
        float t = c.t;
        EXPECT_EQ(c.result, CallProbeText("Lerp", {WrapperOf(start), WrapperOf(end), WrapperOf(target), &t})) << c.t;
    }
    Tovix::Material* target = PropertiesMaterial("Target");
    const std::string outcome = CallProbeText("LerpWithNull", {WrapperOf(start), WrapperOf(target)});
    // Only the exception name up to the colon is compared, since the message after it may vary.
    // The second exception is searched for behind the separator.
    EXPECT_EQ("System.NullReferenceException", outcome.substr(0, outcome.find(':'))) << outcome;
    EXPECT_NE(std::string::npos, outcome.find("|System.NullReferenceException")) << outcome;
    // 0.5 is the shader's default for a target that nothing has been written to.
    EXPECT_EQ(0.5f, *target->GetRuntimePropertiesIfBuilt()->GetFloat(Name("_Glossiness"))) << "nothing changed";
}

TEST_F(ScriptShaders, TheRenderQueueIsTheShadersUntilSetAndAgainAtMinusOne)
{
    // 3000 is the number of the Transparent queue named in the shader's tags. Setting 3100
    // overrides it, and setting -1 brings the shader's own back.
    EXPECT_EQ("3000,3100,3000,3000", CallProbeText("RenderQueues", {WrapperOf(PropertiesMaterial())}));
}

TEST_F(ScriptShaders, KeywordListsKeepRepeatsAndDisableRemovesTheFirst)
{
    Tovix::Material* material = PropertiesMaterial();
    // Disabling A in the list A B A leaves B A: the first match goes and the later repeat stays.
    EXPECT_EQ("A B A |B A |B A  C|0", CallProbeText("Keywords", {WrapperOf(material)}));
    EXPECT_TRUE(material->GetShaderKeywords().empty());
}

TEST_F(ScriptShaders, AMaterialFromAMaterialCopiesNameShaderAndValuesButNotKeywordsOrQueue)
{
    Tovix::Material* source = PropertiesMaterial("Source");
    source->SetFloat(Name("_Glossiness"), 0.7f);
    // The source gets a keyword and its own queue before it is copied. The 0 and the 3000 in the
    // copy's description then show that neither was taken over.
    CallProbe("AddKeywordAndQueue", {WrapperOf(source)});
    MonoObject* copy = CallProbe("CopyOf", {WrapperOf(source)});
    ASSERT_NE(source, NativeOf(copy));
    EXPECT_EQ("Source|" + std::to_string(propertiesShader->GetInstanceID()) + "|0|3000|0.7", CallProbeText("DescribeMaterial", {copy}));
    // The description shows 3000 either way if the copy merely held that number. The value -1
    // proves that it has no queue of its own.
    EXPECT_EQ(-1, static_cast<Tovix::Material*>(NativeOf(copy))->GetCustomRenderQueue());

    // Made from a shader, the material takes the shader's name and its default gloss of 0.5.
    MonoObject* ofShader = CallProbe("MaterialOf", {WrapperOf(propertiesShader)});
    EXPECT_EQ("Test/Properties|" + std::to_string(propertiesShader->GetInstanceID()) + "|0|3000|0.5", CallProbeText("DescribeMaterial", {ofShader}));

    const std::string outcome = CallProbeText("CreateWithNull", {});
    EXPECT_EQ(0u, outcome.find("System.NullReferenceException")) << outcome;
    EXPECT_NE(std::string::npos, outcome.find("|System.NullReferenceException")) << outcome;
}

TEST_F(ScriptShaders, CopyingFromANullMaterialOnlyLogs)
{
    LogMessageCapture log;
    // The call must return normally: a null source ends in one log message, not in an exception as
    // creation from null does.
    EXPECT_EQ("ok", CallProbeText("CopyFromNull", {WrapperOf(PropertiesMaterial())}));
    EXPECT_EQ(1, Logged(log, "Trying to copy properties from null material."));
}

TEST_F(ScriptShaders, SetPassRefusesIndicesOutsideThePassesBeforeReadingAny)
{
    Tovix::Material* material = PropertiesMaterial("Probe");
    struct Case
    {
        int pass;
        const char* logged;
    };
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would give a wider type.
    const Case cases[] = {{1, "Trying to access pass 1, but material 'Probe' subshader (0) has only 1 valid passes."},
                          {-1, "Trying to access pass -1, but material 'Probe' subshader (0) has only 1 valid passes."},
                          {-2147483647 - 1, "Trying to access pass -2147483648, but material 'Probe' subshader (0) has only 1 valid passes."}};
    for (const Case& c : cases)
    {
        LogMessageCapture log;
        int pass = c.pass;
        EXPECT_EQ("ok|False", CallProbeText("SetPassOutcome", {WrapperOf(material), &pass}));
        // The probe makes the same refusal appear twice in the log, so a count of 1 would mean
        // that one access got past the check.
        EXPECT_EQ(2, Logged(log, c.logged)) << c.pass << ": " << log.Last();
        // 0 means that no shader has been set yet. This works only because the refused indices
        // come before the valid one, which stores the shader's ID.
        EXPECT_EQ(0, s_ScriptingCurrentShader) << "the current pass stays as it was";
    }
    int first = 0;
    EXPECT_EQ("ok|True", CallProbeText("SetPassOutcome", {WrapperOf(material), &first}));
    EXPECT_EQ(propertiesShader->GetInstanceID(), s_ScriptingCurrentShader);
    EXPECT_NE(nullptr, s_ScriptingCurrentChannels);
}

TEST_F(ScriptShaders, SetPassNeverReadsBeyondTheFirstSubShadersPasses)
{
    // The count comes from the active sub-shader (the second, two passes once
    // the level of detail rules the first out); the pass applied is the first
    // sub-shader's, which has one.
    Shader* shader = MakeShader(R"(Shader "Test/Levels" {
        SubShader { LOD 300 Pass { Color (1,0,0,1) } }
        SubShader { LOD 100 Pass { Color (0,1,0,1) } Pass { Color (0,0,1,1) } } })");
    // The limit 200 is below 300 and above 100, so the first sub-shader drops out and the second
    // becomes active.
    shader->SetMaximumShaderLOD(200);
    ASSERT_EQ(1, shader->GetActiveSubShaderIndex());
    Tovix::Material* material = MakeMaterial(shader);
    material->SetName("Levels");
    EXPECT_EQ("2", CallProbeText("PassCount", {WrapperOf(material)}));
    LogMessageCapture log;
    int second = 1;
    // Index 1 lies within the count of two but outside the one pass of the first sub-shader. It
    // must still be refused, and the logged message carries the count of two.
    EXPECT_EQ("ok|False", CallProbeText("SetPassOutcome", {WrapperOf(material), &second}));
    EXPECT_EQ(2, Logged(log, "Trying to access pass 1, but material 'Levels' subshader (0) has only 2 valid passes."));
    int first = 0;
    EXPECT_EQ("ok|True", CallProbeText("SetPassOutcome", {WrapperOf(material), &first}));
}

TEST_F(ScriptShaders, TextureMatrixNamesAndTexGenModesNeedANameAndAnEntry)
{
    struct Case
    {
        const char* property;
        const char* matrix;
        const char* logged;
    };
    // The property name is checked before the matrix name, so two nulls complain about the
    // property only. Null and empty count the same. With both names valid but no entry for the
    // property, the call does nothing and logs nothing.
    const Case cases[] = {{"", "_Matrix", "SetGlobalTextureMatrixName: Invalid empty propertyName"},
                          {nullptr, "_Matrix", "SetGlobalTextureMatrixName: Invalid empty propertyName"},
                          {nullptr, nullptr, "SetGlobalTextureMatrixName: Invalid empty propertyName"},
                          {"_GlobalTex", "", "SetGlobalTextureMatrixName: Invalid empty matrixName"},
                          {"_GlobalTex", nullptr, "SetGlobalTextureMatrixName: Invalid empty matrixName"},
                          {"_NoEntry", "_Matrix", nullptr}};
    for (const Case& c : cases)
    {
        LogMessageCapture log;
        EXPECT_EQ("ok", CallProbeText("GlobalTextureMatrixName", {ManagedString(c.property), ManagedString(c.matrix)}));
        EXPECT_EQ(c.logged ? 1u : 0u, log.Count()) << (c.property ? c.property : "null");
        if (c.logged)
        {
            EXPECT_EQ(1, Logged(log, c.logged));
        }
    }
    EXPECT_EQ(nullptr, Tessaline::g_GlobalProperties->GetTexEnv(Name("_NoEntry"))) << "no entry is made";

    Texture2D* texture = Make<Texture2D>();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0);
    // Setting a texture creates the entry that the next calls need. The pointer fetched here is
    // used to watch their changes.
    CallProbe("SetGlobalTexture", {ManagedString("_GlobalTex"), WrapperOf(texture)});
    Tessaline::TexEnv* entry = Tessaline::g_GlobalProperties->GetTexEnv(Name("_GlobalTex"));
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ("ok", CallProbeText("GlobalTextureMatrixName", {ManagedString("_GlobalTex"), ManagedString("_Matrix")}));
    EXPECT_EQ(Name("_Matrix"), entry->GetMatrixName());
    // Naming a matrix also ends the identity state of the entry.
    EXPECT_FALSE(entry->IsIdentityMatrix());

    // The valid mode is set first, so that after the invalid 99 the entry can be seen to keep the
    // sphere map and not to fall back to a default.
    int sphere = kTexGenSphereMap, bad = 99;
    EXPECT_EQ("ok", CallProbeText("GlobalTexGenMode", {ManagedString("_GlobalTex"), &sphere}));
    EXPECT_EQ(kTexGenSphereMap, entry->GetTexGen());
    LogMessageCapture log;
    EXPECT_EQ("ok", CallProbeText("GlobalTexGenMode", {ManagedString("_GlobalTex"), &bad}));
    EXPECT_EQ(kTexGenSphereMap, entry->GetTexGen());
    EXPECT_EQ(1, Logged(log, "SetGlobalTexGenMode: invalid mode 99"));
}

TEST_F(ScriptShaders, LevelsOfDetailAndSupportReadBack)
{
    Shader* shader = PropertiesMaterial()->GetShader();
    // Read before the probe changes it, so the test does not depend on the shader's initial limit.
    const std::string before = std::to_string(shader->GetMaximumShaderLOD());
    EXPECT_EQ(before + ",150,250,True", CallProbeText("Lods", {WrapperOf(shader)}));
    // The global limit applies to all shaders. Were it not back at INT_MAX, later tests could lose
    // sub-shaders.
    EXPECT_EQ(INT_MAX, Shader::GetGlobalMaximumShaderLOD());
}

TEST_F(ScriptShaders, TagsComeFromTheShaderOrTheDefault)
{
    // The middle tag is one the shader does not have, so the default passed by the script comes
    // back.
    EXPECT_EQ("Transparent,none,Fade", CallProbeText("Tags", {WrapperOf(PropertiesMaterial())}));
}
