// Quality and render settings, occlusion components and the thread rule, as
// scripts drive them.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/BuiltinParams/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

namespace
{
// Tests store the marker 77 under this key before a call. Reading back anything else proves that
// the call wrote the preference.
const char kQualityPreference[] = "TovixGraphicsQuality";

// Counts how often the quality settings ask for the screen mode again.
int gScreenRequests = 0;
// The settings take a plain function pointer as target, so the count has to live at file level.
// Each test sets it to zero before the call it measures.
void CountScreenRequest() { ++gScreenRequests; }
// The texture limits last applied, and how often.
int gTextureLimitCalls = 0, gAnisotropy = -1, gTextureLimit = -1;
// Keeps the last pair as well as the count. Set-up zeroes only the count, so the pair holds older
// values until the next call.
void RecordTextureLimits(int anisotropic, int limit)
{
    ++gTextureLimitCalls;
    gAnisotropy = anisotropic;
    gTextureLimit = limit;
}

// Produces a manager, gives it its defaults through Reset and puts it in the context slot, where
// the script calls look it up. The returned reference is good until RemoveManager is called with
// the same slot.
template<class T>
T& InstallManager(int slot)
{
    T* manager = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    SetManagerPtrInContext(slot, manager);
    return *manager;
}

// Counterpart of InstallManager, which may also be called on an empty slot. The slot is cleared
// after the destruction so that no dangling pointer stays behind. The test without managers
// further down asserts that the slots are null, so it depends on this.
void RemoveManager(int slot)
{
    if (Object* manager = GetManagerPtrFromContext(slot))
        DestroySingleObject(manager);
    SetManagerPtrInContext(slot, nullptr);
}

// Installs fresh quality settings for each test, with counting functions in place of the real
// screen and texture calls and a recording device in place of the real one. Preferences live in a
// temporary folder.
class QualitySettingsBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/qualityprefsXXXXXX";
        folder = mkdtemp(pattern);
        // Must come before the first PlayerPrefs call. DeleteAll on the next line is meant for the
        // temporary folder, not for the preferences of the user who runs the tests.
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        PlayerPrefs::DeleteAll();
        quality = &InstallManager<QualitySettings>(ManagerContext::kQualitySettings);
        QualitySettings::Targets targets;
        targets.requestCurrentResolution = &CountScreenRequest;
        targets.setTextureLimits = &RecordTextureLimits;
        QualitySettings::SetTargets(targets);
        // Zeroed once the manager and the targets are in place, so that calls made during
        // installation do not count.
        gScreenRequests = gTextureLimitCalls = 0;
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The device is a member of the fixture and dies with it, so the global pointer is cleared
        // first. The preferences are deleted while the variable still names the temporary folder,
        // and the folder itself goes last.
        SetGfxDevice(nullptr);
        QualitySettings::SetTargets(QualitySettings::Targets());
        RemoveManager(ManagerContext::kQualitySettings);
        PlayerPrefs::DeleteAll();
        unsetenv("XDG_CONFIG_HOME");
        (void)std::system(("rm -rf '" + folder + "'").c_str());
    }
    // Sets one property by name and returns the value read back as text. Every value travels as a
    // float, even for integer, enum and bool properties. The probe gets the address of the
    // parameter, which is valid only during the call.
    std::string Set(const char* property, float value)
    {
        return CallProbeText("SetQualityValue", {ManagedString(property), &value});
    }

    std::string folder;
    QualitySettings* quality = nullptr;
    RecordingGfxDevice device;
};
} // namespace

TEST_F(QualitySettingsBindings, SwitchingClampsTheLevelAndStoresThePreference)
{
    ASSERT_EQ(quality->GetLevels().size(), 6u);
    EXPECT_EQ(CallProbeText("QualityNames", {}), "Fastest,Fast,Simple,Good,Beautiful,Fantastic");
    struct Case
    {
        int requested;
        int selected;
    };
    // With six levels the valid indices are 0 to 5, so 100 becomes 5, -3 becomes 0 and 2 stays 2.
    // The preference must hold the clamped level, not the requested one.
    for (Case c : {Case{100, 5}, Case{-3, 0}, Case{2, 2}})
    {
        bool apply = true;
        // 77 is no valid level, so the check below cannot pass on a value left by the previous
        // case.
        PlayerPrefs::SetInt(kQualityPreference, 77);
        EXPECT_EQ(CallProbeValue<int>("SetQualityLevel", {&c.requested, &apply}), c.selected) << c.requested;
        EXPECT_EQ(PlayerPrefs::GetInt(kQualityPreference, -1), c.selected) << c.requested;
    }

    // At either end the level stays, but the preference is written again.
    bool up = true, down = false;
    int last = 5;
    bool apply = false;
    CallProbe("SetQualityLevel", {&last, &apply});
    PlayerPrefs::SetInt(kQualityPreference, 77);
    // Edited directly in the level, which applies nothing by itself. When the limit 2 later
    // arrives at the recorder, it can only come from the step applying level 5 again.
    quality->GetLevels()[5].textureQuality = 2;
    gTextureLimitCalls = 0;
    EXPECT_EQ(CallProbeText("StepQualityLevel", {&up}), "5|5");
    EXPECT_EQ(PlayerPrefs::GetInt(kQualityPreference, -1), 5);
    EXPECT_EQ(gTextureLimitCalls, 1) << "the level is applied again";
    EXPECT_EQ(gTextureLimit, 2);
    EXPECT_EQ(CallProbeText("StepQualityLevel", {&down}), "4|4");
}

TEST_F(QualitySettingsBindings, OnlyAntiAliasingOrSyncChangesAskForTheScreenAgain)
{
    std::vector<QualitySettings::QualitySetting>& levels = quality->GetLevels();
    // Levels 1 and 2 start as copies of level 0, so each differs from it in one field only. A
    // screen request can then be traced to that field.
    levels[1] = levels[0];
    levels[1].pixelLightCount = 7;
    levels[2] = levels[0];
    levels[2].antiAliasing = 4;
    struct Case
    {
        int from, to;
        bool apply;
        int requests;
    };
    const Case cases[] = {
        {0, 1, true, 0},  // pixel lights only
        {1, 0, false, 0},
        {0, 2, false, 0}, // anti-aliasing, but not asked to apply it
        {2, 0, true, 1},
        {0, 2, true, 1},
    };
    for (const Case& c : cases)
    {
        bool noApply = false;
        int from = c.from, to = c.to;
        bool apply = c.apply;
        // Moves to the starting level without applying, then zeroes the counter, so only the
        // second switch is measured and the rows do not depend on each other.
        CallProbe("SetQualityLevel", {&from, &noApply});
        gScreenRequests = 0;
        CallProbe("SetQualityLevel", {&to, &apply});
        EXPECT_EQ(gScreenRequests, c.requests) << c.from << " to " << c.to;
    }
}

TEST_F(QualitySettingsBindings, ValuesAreClampedAsTheyAreStored)
{
    struct Case
    {
        const char* property;
        float value;
        const char* readBack;
        int screenRequests;
    };
    // The rows run in order on one level and build on each other: antiAliasing 3 is stored as 2,
    // so setting 2 next is no change and asks for no screen. Cascades fall to the next lower of 1,
    // 2 and 4, so 3 gives 2 and 9 gives 4. NaN ends as 0, while the raycast budget keeps its
    // negative value.
    const Case cases[] = {
        {"shadowCascades", 3, "2", 0},     {"shadowCascades", 0, "1", 0},   {"shadowCascades", 9, "4", 0},
        {"blendWeights", 3, "2", 0},       {"shadowProjection", 5, "1", 0}, {"shadowDistance", -2, "0", 0},
        {"antiAliasing", 3, "2", 1},       {"antiAliasing", 2, "2", 0}, // unchanged: nothing happens
        {"vSyncCount", 7, "2", 1},         {"masterTextureLimit", 12, "10", 0},
        {"anisotropicFiltering", -1, "0", 0}, {"maximumLODLevel", 9, "7", 0}, {"lodBias", -1, "0", 0},
        {"particleRaycastBudget", -5, "-5", 0}, {"softVegetation", 0, "False", 0},
        {"maxQueuedFrames", 50, "10", 0},  {"maxQueuedFrames", -7, "-1", 0}, {"maxQueuedFrames", 3, "3", 0},
        {"shadowDistance", NAN, "0", 0},   {"lodBias", NAN, "0", 0},
    };
    // All rows edit the current level, so a known one is selected first, without applying it.
    int level = 3;
    bool apply = false;
    CallProbe("SetQualityLevel", {&level, &apply});
    for (const Case& c : cases)
    {
        gScreenRequests = 0;
        EXPECT_EQ(Set(c.property, c.value), c.readBack) << c.property << " " << c.value;
        EXPECT_EQ(gScreenRequests, c.screenRequests) << c.property << " " << c.value;
    }
    // The last row set 3, and the device itself holds it. Reordering the maxQueuedFrames rows
    // would change this number.
    EXPECT_EQ(device.GetMaxBufferedFrames(), 3) << "the frame queue is the device's own";
}

TEST_F(QualitySettingsBindings, CheapChangesApplyTheTextureLimitsOnlyWhenTheValueChanges)
{
    int level = 3;
    bool apply = false;
    CallProbe("SetQualityLevel", {&level, &apply});
    struct Case
    {
        const char* property;
        float value;
        int applied; // calls of the texture limits
        int anisotropy, limit;
    };
    // A row with zero calls still lists the pair recorded before it. Setting masterTextureLimit to
    // 3 applies (1, 3), and setting it again applies nothing. A new lodBias applies the limits
    // even though neither of them changed. Shadow distance, anti-aliasing and the pixel light
    // count never reach the recorder here.
    const Case cases[] = {
        {"masterTextureLimit", 3, 1, 1, 3}, {"masterTextureLimit", 3, 0, 1, 3}, {"anisotropicFiltering", 2, 1, 2, 3},
        {"lodBias", 0.5f, 1, 2, 3},         {"lodBias", 0.5f, 0, 2, 3},         {"shadowDistance", 9, 0, 2, 3},
        {"antiAliasing", 8, 0, 2, 3},       {"pixelLightCount", 1, 0, 2, 3},
    };
    for (const Case& c : cases)
    {
        gTextureLimitCalls = 0;
        Set(c.property, c.value);
        EXPECT_EQ(gTextureLimitCalls, c.applied) << c.property << " " << c.value;
        EXPECT_EQ(gAnisotropy, c.anisotropy) << c.property;
        EXPECT_EQ(gTextureLimit, c.limit) << c.property;
    }
}

TEST_F(QualitySettingsBindings, PixelLightCountStaysUncheckedUntilAConsistencyCheck)
{
    // The setter stores -1 as given, and a second equal set does not correct it either.
    EXPECT_EQ(Set("pixelLightCount", -1), "-1");
    EXPECT_EQ(Set("pixelLightCount", -1), "-1");
    // A cheap change runs the consistency check over every level.
    EXPECT_EQ(Set("masterTextureLimit", 2), "2");
    // The texture limit had to be a new value, since setting an equal one does nothing. The check
    // it set off raised the count from -1 to 0.
    EXPECT_EQ(quality->GetCurrent().pixelLightCount, 0);
    // A fresh negative value is needed because the earlier one has been corrected. Otherwise the
    // screen change below would have nothing to repair.
    EXPECT_EQ(Set("pixelLightCount", -4), "-4");
    EXPECT_EQ(Set("antiAliasing", 4), "4");
    EXPECT_EQ(quality->GetCurrent().pixelLightCount, 0) << "a screen change checks too";
}

TEST_F(QualitySettingsBindings, ActiveColorSpaceNeedsLinearSupport)
{
    PlayerSettings& player = InstallManager<PlayerSettings>(ManagerContext::kPlayerSettings);
    // The capabilities are global and outlive the test, so the old value is put back at the end.
    // The EXPECT checks in between do not leave the function, so the restore is reached even when
    // one fails.
    const bool saved = gGraphicsCaps.hasSRGBReadWrite;
    player.m_ActiveColorSpace = 1;
    // The first word is the wanted colour space and the second the one in effect. Without sRGB
    // read and write the wish stays Linear while Gamma is used.
    gGraphicsCaps.hasSRGBReadWrite = false;
    EXPECT_EQ(CallProbeText("ColorSpaces", {}), "Linear|Gamma");
    gGraphicsCaps.hasSRGBReadWrite = true;
    EXPECT_EQ(CallProbeText("ColorSpaces", {}), "Linear|Linear");
    gGraphicsCaps.hasSRGBReadWrite = saved;
    RemoveManager(ManagerContext::kPlayerSettings);
}

namespace
{
// The device is set before the settings are installed and cleared after they are removed, so the
// manager never exists here without a device.
class RenderSettingsBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        settings = &InstallManager<RenderSettings>(ManagerContext::kRenderSettings);
    }
    void TearDown() override
    {
        RemoveManager(ManagerContext::kRenderSettings);
        SetGfxDevice(nullptr);
    }
    // Reads the x component of a built-in vector from the recording device, where the fog values
    // end up. An unknown name fails the test and gives -1, a value no fog case expects.
    float FogVector(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return index < 0 ? -1.0f : device.GetBuiltinParamValues().GetVectorParam(index).x;
    }

    RecordingGfxDevice device;
    RenderSettings* settings = nullptr;
};
} // namespace

TEST_F(RenderSettingsBindings, FogSettersReachTheDeviceOnlyWhileFogHasAMode)
{
    struct Case
    {
        bool on;
        int mode;
        const char* readBack;
        float start, end, density; // on the device
    };
    // The script reads back what it set in every row, while the device gets the real distances
    // only if fog is on and the mode is not 0. Otherwise it receives a far start and end with zero
    // density. Row one has fog on but mode 0, so the device sees 10000 instead of 5.
    const Case cases[] = {
        {true, 0, "True|0|5|50|0.5", 10000, 20000, 0}, // fog without a mode is no fog
        {false, 1, "False|1|5|50|0.5", 10000, 20000, 0},
        {true, 1, "True|1|5|50|0.5", 5, 50, 0.5f},
        {true, 7, "True|7|5|50|0.5", 5, 50, 0.5f}, // the mode is stored unchecked
    };
    for (const Case& c : cases)
    {
        bool on = c.on;
        int mode = c.mode;
        float start = 5, end = 50, density = 0.5f;
        EXPECT_EQ(CallProbeText("SetFog", {&on, &mode, &start, &end, &density}), c.readBack);
        EXPECT_EQ(FogVector("tovix_FogStart"), c.start) << c.on << " " << c.mode;
        EXPECT_EQ(FogVector("tovix_FogEnd"), c.end) << c.on << " " << c.mode;
        EXPECT_EQ(FogVector("tovix_FogDensity"), c.density) << c.on << " " << c.mode;
    }
}

TEST_F(RenderSettingsBindings, ColoursAndStrengthsAreStoredUnchecked)
{
    // The colours go beyond 0 to 1 on purpose: 2, -1 and 1.5 would come back changed if a setter
    // clamped them.
    EXPECT_EQ(CallProbeText("RenderColorsAndStrengths", {}), "2,-1,0.25,0.5|0.1,0.2,0.3,1.5|-1|7|0");
    EXPECT_EQ(settings->GetAmbientLight(), ColorRGBAf(0.1f, 0.2f, 0.3f, 1.5f));
    EXPECT_EQ(settings->GetFogColor(), ColorRGBAf(2.0f, -1.0f, 0.25f, 0.5f));
}

TEST_F(RenderSettingsBindings, FlareStrengthAndFadeReachEveryLightsFlare)
{
    Flare* flare = static_cast<Flare*>(Object::Produce(ClassID(Flare), 0, kMemBaseObject, kCreateObjectDefault));
    flare->Reset();
    Tovix::GameObject& go = CreateTestGameObject("Light");
    std::string error;
    Light* light = static_cast<Light*>(AddComponent(go, "Light", &error));
    ASSERT_NE(light, nullptr) << error;
    light->SetFlare(flare);
    // Finds the used entry of this flare by instance ID, or null. It is looked up again for each
    // check, so no pointer into the manager's list is kept across a script call.
    auto entry = [&]() -> const FlareManager::FlareEntry* {
        for (const FlareManager::FlareEntry& e : FlareManager::Get().GetFlares())
            if (e.used && e.flare == flare->GetInstanceID())
                return &e;
        return nullptr;
    };
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->brightness, 1.0f);
    CallProbeText("RenderColorsAndStrengths", {}); // flare strength 7, fade speed 0
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->brightness, 7.0f);
    EXPECT_EQ(entry()->fadeSpeed, 0.0f);
    // The light refers to the flare, so its game object goes first and the flare after it.
    DestroyObjectHighLevel(&go);
    DestroySingleObject(flare);
}

TEST_F(RenderSettingsBindings, SkyboxTakesAMaterialOrNothing)
{
    Tovix::Material* material =
        static_cast<Tovix::Material*>(Object::Produce(ClassID(Material), 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    EXPECT_EQ(CallProbeText("SetSkybox", {WrapperOf(material)}), std::to_string(material->GetInstanceID()));
    EXPECT_EQ(CallProbeText("SetSkybox", {nullptr}), "null");
    EXPECT_EQ(settings->GetSkyboxMaterial(), nullptr);
    // The wrapper must be fetched while the material still exists. Afterwards it is a script
    // object without a native one, which is the case being tested.
    MonoObject* gone = WrapperOf(material);
    DestroySingleObject(material);
    EXPECT_EQ(CallProbeText("SetSkybox", {gone}), "null") << "a destroyed material is stored as none";
}

// Before a level installs its settings every static call still runs: setters
// change nothing and getters read what fresh managers hold.
TEST(SettingsBindingsWithoutManagers, StaticCallsReadDefaults)
{
    // These assertions guard the test's own premise: a manager left behind by an earlier fixture
    // would answer with its values and hide the defaults.
    ASSERT_EQ(GetQualitySettingsPtr(), nullptr);
    ASSERT_EQ(GetRenderSettingsPtr(), nullptr);
    ASSERT_EQ(GetManagerPtrFromContext(ManagerContext::kLightmapSettings), nullptr);
    ASSERT_EQ(GetManagerPtrFromContext(ManagerContext::kPlayerSettings), nullptr);
    EXPECT_EQ(CallProbeText("SettingsWithoutManagers", {}),
              "ok|3|6|2|2|0|1|Gamma|False|3|0.5,0.5,0.5,1|0.01|300|0.2,0.2,0.2,1|0.5|True|0|0|True");
}

TEST(SettingsBindingsThreads, CheckedCallsRaiseOffTheMainThreadWhileTheScreenSizeIsReadAnywhere)
{
    ScreenManager screen;
    // 320 by 200 is the size expected from the other thread below, which shows that this read is
    // not stopped by the thread rule.
    screen.SetupScreenManagerEditor(320, 200);
    SetScreenManager(&screen);
    LogCollector log;
    char expected[1024];
    // The expected text comes from the same formatter as the raised one, so the test fixes the
    // method name in it and not the wording.
    FormatNotOnMainThreadMessage("GetQualityLevel", expected, sizeof(expected));
    EXPECT_EQ(CallProbeText("QualityLevelFromThread", {}), std::string("System.ArgumentException: ") + expected + "|320x200");
    EXPECT_EQ(log.Count(), 1);
    EXPECT_NE(log.Text().find(expected), std::string::npos);

    FormatNotOnMainThreadMessage("set_orientation", expected, sizeof(expected));
    EXPECT_EQ(CallProbeText("ScreenOrientationFromThread", {}), std::string("System.ArgumentException: ") + expected);
    EXPECT_EQ(screen.GetRequestedOrientation(), 0) << "nothing changed";
    // The screen manager is a local variable, so the global pointer must be cleared before it goes
    // out of scope.
    SetScreenManager(nullptr);
}

TEST(OcclusionBindings, AreaAndPortalStoreWhatScriptsSet)
{
    Tovix::GameObject& go = CreateTestGameObject("Occlusion");
    std::string error;
    OcclusionArea* area = static_cast<OcclusionArea*>(AddComponent(go, "OcclusionArea", &error));
    ASSERT_NE(area, nullptr) << error;
    OcclusionPortal* portal = static_cast<OcclusionPortal*>(AddComponent(go, "OcclusionPortal", &error));
    ASSERT_NE(portal, nullptr) << error;

    // The second vector comes back with its negative component, so it is stored without a sign
    // check.
    EXPECT_EQ(CallProbeText("OcclusionAreaRoundTrip", {WrapperOf(area)}), "ok|ok|1,-2,3|-4,0,6.5");
    EXPECT_EQ(area->GetCenter(), Vector3f(1, -2, 3));
    bool open = false;
    EXPECT_EQ(CallProbeText("SetPortalOpen", {WrapperOf(portal), &open}), "False");
    EXPECT_FALSE(portal->GetIsOpen());
    open = true;
    EXPECT_EQ(CallProbeText("SetPortalOpen", {WrapperOf(portal), &open}), "True");
    // A closed door on an inactive game object still lets sight through.
    go.Deactivate(kNormalDeactivate);
    open = false;
    EXPECT_EQ(CallProbeText("SetPortalOpen", {WrapperOf(portal), &open}), "False");
    // Two states decide this: the stored flag and whether the object is active. The flag is false
    // throughout, and only the activation changes the answer from true to false.
    EXPECT_TRUE(portal->CalculatePortalEnabled());
    go.Activate();
    EXPECT_FALSE(portal->CalculatePortalEnabled());

    // Both wrappers are taken while the components live. Destroying the game object destroys the
    // components too, and each later call through a wrapper must raise a null reference instead of
    // touching freed memory.
    MonoObject* areaWrapper = WrapperOf(area);
    MonoObject* portalWrapper = WrapperOf(portal);
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(CallProbeText("OcclusionAreaRoundTrip", {areaWrapper}), "System.NullReferenceException: |System.NullReferenceException: |");
    EXPECT_EQ(CallProbeText("SetPortalOpen", {portalWrapper, &open}), "System.NullReferenceException: ");
}
