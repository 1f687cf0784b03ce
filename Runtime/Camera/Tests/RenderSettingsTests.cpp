// The level's render settings: fog into the built-in vectors and the global
// fog mode, the ambient colour to the device, colour-space conversion, the
// fog factor, the stored form with its load repairs and older field name,
// the default spot cookie, and the awake that device recreation repeats.

#include "Runtime/Camera/RenderSettings.h"

#include "External/tessaline/Library/FastPropertyName.h"
#include "External/tessaline/Library/PropertySheet.h"
#include "External/tessaline/Library/Tessaline.h"
#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Camera/RenderLoops/RenderLoopHooks.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Tests/StoredFormTestSupport.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Each test runs against a recording device, which keeps the calls made on it as text and the
// built-in parameters as values. Objects come from Make and are destroyed in TearDown, which also
// resets the global state that tests change: the colour-space query, the fog mode and both device
// pointers.
class RenderSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartSceneForTests();
        // Both device pointers are set to the fixture's own member, so TearDown has to clear both
        // before that member goes away.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        settings = Make<RenderSettings>();
        // Several tests start from these defaults without setting them, such as fog being off and
        // the ambient recorded as 0.1 0.1 0.1 0.5.
        settings->Reset();
    }
    void TearDown() override
    {
        // Newest first, and by instance ID: a test may have destroyed an object itself, in which
        // case the ID resolves to null and is skipped.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroySingleObject(object);
        SetActiveColorSpaceQuery(nullptr);
        Tessaline::g_GlobalFogMode = Tessaline::kFogDisabled;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    // Produces an object of any class and records its ID for TearDown, which owns the clean-up. It
    // doesn't call Reset; callers that need defaults do so themselves.
    template<class T> T* Make()
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        made.push_back(object->GetInstanceID());
        return object;
    }
    // An unknown name fails the test but lets it run on, so the function returns a vector of -1s
    // instead of indexing the parameters with -1.
    Vector4f Builtin(const char* name) const
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return index >= 0 ? device.GetBuiltinParamValues().GetVectorParam(index) : Vector4f(-1, -1, -1, -1);
    }
    static void UseLinearSpace() { SetActiveColorSpaceQuery([]() { return int(kLinearColorSpace); }); }
    // Picks the recorded calls that begin with the prefix, in order. rfind with position 0 can
    // match at the start alone, so a prefix in the middle of a call doesn't count, while a longer
    // call name beginning with it does.
    std::vector<std::string> Calls(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : device.GetCalls())
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

    RecordingGfxDevice device;
    RenderSettings* settings = nullptr;
    std::vector<int> made;
};

// Searches direct children only. The pointer leads into the given tree, so the caller can rename a
// field in place, and it is null when no child has the name.
TypeTree* FindChild(TypeTree& node, const char* name)
{
    for (TypeTree& child : node.m_Children)
        if (std::strcmp(child.m_Name.c_str(), name) == 0)
            return &child;
    return nullptr;
}
} // namespace

// Sets the same five fog values in each case and varies the switch and the mode. Fog counts as on
// when the flag is set and the mode isn't 0.
TEST_F(RenderSettingsTest, FogReachesTheBuiltinVectorsAndTheGlobalMode)
{
    const struct
    {
        bool fog;
        int mode;
        // With fog off the range is pushed out to 10000 and 20000 and the density is 0, whatever
        // the settings hold; with it on, the values set below come through.
        float start, end, density; // expected in the vectors
        int globalMode;
    } cases[] = {
        {false, 1, 10000, 20000, 0, 0},
        {true, 0, 10000, 20000, 0, 0}, // fog on with mode 0 is fog off
        {true, 1, 5, 50, 0.25f, 1},    // linear keeps its density
        {true, 3, 5, 50, 0.25f, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fog << " mode " << c.mode);
        settings->SetLinearFogStart(5);
        settings->SetLinearFogEnd(50);
        settings->SetFogDensity(0.25f);
        settings->SetFogColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
        settings->SetFogMode(c.mode);
        settings->SetUseFog(c.fog);
        EXPECT_EQ(Vector4f(c.start, c.start, c.start, c.start), Builtin("tovix_FogStart"));
        EXPECT_EQ(Vector4f(c.end, c.end, c.end, c.end), Builtin("tovix_FogEnd"));
        EXPECT_EQ(Vector4f(c.density, c.density, c.density, c.density), Builtin("tovix_FogDensity"));
        EXPECT_EQ(c.globalMode, int(Tessaline::g_GlobalFogMode));
        EXPECT_EQ(Vector4f(0.5f, 0.25f, 1.0f, 0.5f), Builtin("tovix_FogColor")) << "the colour whether or not fog is on";
    }
    device.ClearCalls();
    settings->SetUseFog(false);
    // The setter may not go through the device's recorded interface at all, so even one unrelated
    // call fails here.
    EXPECT_TRUE(device.GetCalls().empty()) << "straight into the vectors, no device call";
}

// The ambient is sent halved, alpha included, while the fog colour is sent whole. Both convert
// red, green and blue in linear space and leave alpha out of the conversion.
TEST_F(RenderSettingsTest, ColoursAreLinearisedInLinearSpaceAlphaNever)
{
    device.ClearCalls();
    settings->SetupAmbient();
    EXPECT_EQ((std::vector<std::string>{"SetAmbient 0.1 0.1 0.1 0.5"}), Calls("SetAmbient"));

    UseLinearSpace();
    // The components cover the three parts of the conversion curve: 0.04045 is the end of the
    // straight part (divided by 12.92), 0.5 takes the offset power, and 1.5, above 1, a plain
    // power of 2.4.
    settings->SetAmbientLight(ColorRGBAf(0.04045f, 1.5f, 0.5f, 0.8f));
    device.ClearCalls();
    settings->SetupAmbient();
    char expected[128];
    // The recorder keeps calls as text, so the expected values go through the same kind of
    // formatting. Alpha 0.8 is halved to 0.4 without being linearised.
    std::snprintf(expected, sizeof(expected), "SetAmbient %g %g %g %g", 0.04045f / 12.92f * 0.5f, std::pow(1.5f, 2.4f) * 0.5f,
                  std::pow((0.5f + 0.055f) / 1.055f, 2.4f) * 0.5f, 0.4f);
    EXPECT_EQ((std::vector<std::string>{expected}), Calls("SetAmbient"));

    // Setting the colour is enough for it to arrive converted, even with fog off. Alpha stays at
    // exactly 0.25.
    settings->SetFogColor(ColorRGBAf(0.04045f, 1.5f, 0.0f, 0.25f));
    const Vector4f fog = Builtin("tovix_FogColor");
    EXPECT_FLOAT_EQ(0.04045f / 12.92f, fog.x);
    EXPECT_FLOAT_EQ(std::pow(1.5f, 2.4f), fog.y);
    EXPECT_EQ(0.25f, fog.w);
}

// The render loops light every object with the loaded level's ambient; with
// no level loaded the device's ambient stays as it is.
TEST_F(RenderSettingsTest, RenderLoopsTakeTheLoadedLevelsAmbient)
{
    // A null manager stands for no loaded level. The previous one is put back at the end, before
    // TearDown destroys the settings installed here.
    Object* saved = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    device.ClearCalls();
    SetupAmbientForRenderLoop();
    EXPECT_TRUE(Calls("SetAmbient").empty());
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    SetupAmbientForRenderLoop();
    EXPECT_EQ((std::vector<std::string>{"SetAmbient 0.1 0.1 0.1 0.5"}), Calls("SetAmbient"));
    SetManagerPtrInContext(ManagerContext::kRenderSettings, saved);
}

// The factor is 1 - exp(-(density * distance)^2). Density 0.1 at distance 20 gives 2, squared 4,
// so 1 - exp(-4), about 0.98, also for linear mode 1, where the start and end play no part.
TEST_F(RenderSettingsTest, FogFactorIsTheSquaredExponentialCurveWhateverTheMode)
{
    EXPECT_EQ(0.0f, settings->CalcFogFactor(100.0f)) << "fog off";
    settings->SetUseFog(true);
    settings->SetFogDensity(0.1f);
    for (int mode : {1, 2, 3})
    {
        settings->SetFogMode(mode);
        EXPECT_FLOAT_EQ(1.0f - std::exp(-4.0f), settings->CalcFogFactor(20.0f)) << mode;
    }
    // At distance 0 the exponential is exactly 1, so the factor is exactly 0 and needs no
    // tolerance.
    EXPECT_EQ(0.0f, settings->CalcFogFactor(0.0f));
}

// Writes values beyond the valid range, reads them into a second object and checks which ones the
// load repairs: density 2.5 and halo strength 1.5 come back as 1, flare strength 2 stays.
TEST_F(RenderSettingsTest, StoredFormRoundTripsAndLoadingClampsWhatScriptsMaySet)
{
    settings->SetUseFog(true);
    settings->SetFogColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    settings->SetFogMode(1);
    settings->SetFogDensity(2.5f);
    settings->SetLinearFogStart(3);
    settings->SetLinearFogEnd(30);
    settings->SetAmbientLight(ColorRGBAf(0.5f, 0.6f, 0.7f, 1));
    settings->SetHaloStrength(1.5f);
    settings->SetFlareStrength(2);
    settings->SetFlareFadeSpeed(4);
    EXPECT_EQ(2.5f, settings->GetFogDensity()) << "setters take values as they are";

    // The bytes hold the values as set, with the density still 2.5, because clamping happens on
    // reading. The size adds up to 88, each reference taking 8.
    const std::vector<std::uint8_t> bytes = WriteStreamedObject(*settings);
    // The flag aligned to four, two colours, six floats and an int, three references.
    EXPECT_EQ(size_t(4 + 16 + 4 + 4 * 3 + 16 + 8 + 4 * 3 + 8 + 8), bytes.size());
    RenderSettings* read = Make<RenderSettings>();
    ReadStreamedObject(*read, bytes);
    EXPECT_TRUE(read->GetUseFog());
    EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), read->GetFogColor());
    EXPECT_EQ(1, read->GetFogMode());
    EXPECT_EQ(1.0f, read->GetFogDensity()) << "clamped after loading";
    EXPECT_EQ(3.0f, read->GetLinearFogStart());
    EXPECT_EQ(30.0f, read->GetLinearFogEnd());
    EXPECT_EQ(ColorRGBAf(0.5f, 0.6f, 0.7f, 1), read->GetAmbientLight());
    EXPECT_EQ(1.0f, read->GetHaloStrength());
    EXPECT_EQ(2.0f, read->GetFlareStrength()) << "not clamped";
    EXPECT_EQ(4.0f, read->GetFlareFadeSpeed());

    // A stored NaN takes the low end, so no fogged pass or halo gets it.
    settings->SetFogDensity(NAN);
    settings->SetHaloStrength(NAN);
    RenderSettings* readNaN = Make<RenderSettings>();
    ReadStreamedObject(*readNaN, WriteStreamedObject(*settings));
    EXPECT_EQ(0.0f, readNaN->GetFogDensity());
    EXPECT_EQ(0.0f, readNaN->GetHaloStrength());
    // Fog is still on in the stored settings, so this 0 comes from the repaired density and not
    // from the early answer for fog being off.
    EXPECT_EQ(0.0f, readNaN->CalcFogFactor(10.0f));

    TypeTree tree;
    BuildTypeTree(*settings, tree);
    // The field names in stored order. Renaming or moving a field changes what existing files are
    // matched against, so this list should change only together with a way to load the older form.
    const char* expected[] = {"m_Fog",          "m_FogColor",      "m_FogMode",       "m_FogDensity",  "m_LinearFogStart",
                              "m_LinearFogEnd", "m_AmbientLight",  "m_SkyboxMaterial", "m_HaloStrength", "m_FlareStrength",
                              "m_FlareFadeSpeed", "m_HaloTexture", "m_SpotCookie"};
    // Has to stop the test on a mismatch, since the loop below indexes the expected names by child
    // and would run past their end if there were more children.
    ASSERT_EQ(std::size(expected), tree.m_Children.size());
    size_t index = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_STREQ(expected[index], child.m_Name.c_str());
        // The first eight fields, up to m_SkyboxMaterial, carry the flag 2048 and the rest none.
        // The alignment bits are masked out, as they depend on a field's layout.
        EXPECT_EQ(index < 8 ? 2048 : 0, child.m_MetaFlag & ~(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) << expected[index];
        ++index;
    }
}

// Imitates an older file by renaming one field in the type tree. The bytes are those of the
// present form; the tree handed to ReadSafe tells it which names they were stored under.
TEST_F(RenderSettingsTest, AFileWithTheOlderAmbientNameLoadsItsAmbientColour)
{
    settings->SetAmbientLight(ColorRGBAf(0.3f, 0.4f, 0.5f, 1));
    TypeTree tree;
    BuildTypeTree(*settings, tree);
    TypeTree* ambient = FindChild(tree, "m_AmbientLight");
    ASSERT_NE(nullptr, ambient);
    ambient->m_Name = "m_Ambient";
    const Bytes bytes = WriteStored(*settings);

    RenderSettings* read = Make<RenderSettings>();
    // Starts from the default ambient, so the expected colour can only have come from the renamed
    // field.
    read->Reset();
    ReadSafe(*read, tree, bytes);
    EXPECT_EQ(ColorRGBAf(0.3f, 0.4f, 0.5f, 1), read->GetAmbientLight());
}

// The first call finds the cookie through the resource table and keeps its ID; later calls answer
// from that ID, and a cookie set on the level goes before both.
TEST_F(RenderSettingsTest, TheBuiltinSpotCookieIsLookedUpOnce)
{
    FakePersistentManager files;
    const int id = files.AddStoredObject("resources", ClassID(Texture2D));
    GetBuiltinResourceManager().RegisterResource(1, "Soft.psd", "Texture2D");
    GetBuiltinResourceManager().SortResources();
    // This texture is loaded by the lookup and not by Make, so its ID is added by hand for
    // TearDown to destroy it.
    made.push_back(id);

    Texture2D* first = settings->GetDefaultSpotCookie();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(id, first->GetInstanceID());
    // The table is gone: only the cached ID can answer now.
    CleanupBuiltinResourceManager();
    EXPECT_EQ(first, settings->GetDefaultSpotCookie());

    Texture2D* own = Make<Texture2D>();
    settings->SetSpotCookie(own);
    // The built-in cookie's ID is cached by now, yet the level's own cookie still wins.
    EXPECT_EQ(own, settings->GetDefaultSpotCookie());
}

// A rebuilt device awakes the settings with mode 0: fog again, both global
// textures, the lights off. A file's awake is the same minus the lights' halos.
TEST_F(RenderSettingsTest, AwakeAppliesFogAndSwitchesTheDeviceLightsOff)
{
    settings->SetUseFog(true);
    settings->SetFogMode(2);
    // The setters have already put mode 2 into the global, so it is cleared first; otherwise the
    // check below would pass without the awake doing anything.
    Tessaline::g_GlobalFogMode = Tessaline::kFogDisabled;
    device.ClearCalls();
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(2, int(Tessaline::g_GlobalFogMode));
    // Compares the whole list, so switching the lights off twice fails too.
    EXPECT_EQ((std::vector<std::string>{"DisableLights 0"}), Calls("DisableLights"));
}

// The halo fall-off is the level's texture while it exists, else the
// built-in one; a reference that no longer resolves is no failure.
TEST_F(RenderSettingsTest, TheHaloFalloffFallsBackToTheBuiltinTexture)
{
    // Creates the global property sheet, which the lambda below dereferences without a null check.
    Tessaline::InitTessaline();
    builtintex::GenerateBuiltinTextures();
    Tessaline::FastPropertyName falloff;
    falloff.Init("_HaloFalloff");
    // Looks the texture up afresh at each call. The entry must exist by then, so a halo texture
    // has to be applied before the first use.
    auto bound = [&]() { return Tessaline::g_GlobalProperties->GetTexEnv(falloff)->GetTexture(); };

    Texture2D* own = Make<Texture2D>();
    own->Reset();
    settings->SetHaloTexture(own);
    EXPECT_EQ(static_cast<::Texture*>(own), bound());
    DestroySingleObject(own);
    // Destroying the texture doesn't tell the settings, which still hold the reference, so the
    // fall-off is applied again by hand. The destroyed object's ID also stays in the made list,
    // where TearDown skips it.
    settings->ApplyHaloTexture();
    EXPECT_EQ(static_cast<::Texture*>(builtintex::GetHaloTexture()), bound());
    settings->SetHaloTexture(nullptr);
    EXPECT_EQ(static_cast<::Texture*>(builtintex::GetHaloTexture()), bound());
    // Released while the recording device is still installed, as TearDown clears the device
    // pointers.
    builtintex::ReleaseBuiltinTextures();
}
