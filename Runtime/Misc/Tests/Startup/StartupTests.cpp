// Start-up and shutdown steps that can run inside one process: the first
// resolution, the quit notification and the destruction of every object.

#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/RenderTexture.h"
#include "Runtime/Graphics/Textures/TextureDeviceHooks.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/OculusPluginUtilities.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/RenderBufferManagerHooks.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Both are shared between the quit handler and the tests. SetUp resets them, so one test's count
// or cancel choice does not reach the next.
int s_QuitMessages = 0;
bool s_CancelQuit = false;

// Counts first and cancels second, so a cancelled quit is still counted. Cancelling means clearing
// the input quit request while the notification is being delivered, which is how a script would
// refuse the quit.
void OnQuit(void*, int, MessageData&)
{
    ++s_QuitMessages;
    if (s_CancelQuit)
        SetInputQuitRequested(false);
}

void RegisterQuitHandler()
{
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kPlayerQuit, &OnQuit, kNoParameter);
}
// The comma expression stores the registration function during static initialisation, before a
// test body runs, and then yields true merely to give the constant a value.
const bool gRegistered = (SceneTestExtraHandlers() = &RegisterQuitHandler, true);

// Answers the display's size and records the resolution asked for.
class FakeScreen : public ScreenManager
{
public:
    // This size is the expected answer in the native full screen rows, and the limit that larger
    // full screen requests are cut down to.
    Resolution GetCurrentResolution() const override { return Resolution{1920, 1080, 60}; }
    std::vector<Resolution> GetResolutions(int, bool) override { return modes; }
    std::vector<Resolution> modes;
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        // Flattened to four ints in the order of Case::expected, so one vector comparison checks
        // the whole request. The refresh rate is expected to be 0 in every row.
        asked = {width, height, fullscreen ? 1 : 0, refreshRate};
        return true;
    }
    std::vector<int> asked;
};

// Makes a manager, gives it its default values and publishes it in the context slot. The caller
// must empty the slot and destroy the object, unless CleanupAllObjects does both.
template<class T>
T* NewManager(int slot)
{
    T* manager = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    SetManagerPtrInContext(slot, manager);
    return manager;
}

class Startup : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the DeleteAll below, so that preferences kept under the configuration
        // directory are those of the temporary folder and not the user's own.
        setenv("XDG_CONFIG_HOME", m_Config.Path().c_str(), 1);
        StartSceneForTests();
        PlayerPrefs::DeleteAll();
        SetInputQuitRequested(false);
        s_QuitMessages = 0;
        s_CancelQuit = false;
    }
    void TearDown() override
    {
        PlayerPrefs::DeleteAll();
        SetInputQuitRequested(false);
    }
    // Destroyed with the fixture, after TearDown has run, so the folder still exists for the last
    // DeleteAll. Each test gets its own fixture and so its own folder.
    TempFolder m_Config;
};
} // namespace

TEST_F(Startup, FirstResolutionComesFromPreferencesOrTheDisplay)
{
    struct Case
    {
        const char* name;
        int storedWidth, storedHeight, storedFullscreen; // -1 not stored
        bool defaultFullscreen, defaultNative;
        std::vector<int> expected; // width, height, full screen, refresh rate
    };
    // Example: with 2560x1600 stored and full screen on, the 1920x1080 display is too small. Of
    // the three modes 2560x1440 does not fit either, so 1600x900 is asked for. The same stored
    // size in a window is kept, because only the surface limit of 4096 applies there; 8192 exceeds
    // that limit and gives 1024x768.
    const Case cases[] = {
        {"nothing stored, native full screen", -1, -1, -1, true, true, {1920, 1080, 1, 0}},
        {"nothing stored, full screen at the default size", -1, -1, -1, true, false, {1024, 768, 1, 0}},
        {"a width without a height is not a choice", 800, -1, 1, true, true, {1920, 1080, 1, 0}},
        {"a stored size wins over native", 800, 600, 1, true, true, {800, 600, 1, 0}},
        {"windowed never takes the display's size", -1, -1, 0, true, true, {1024, 768, 0, 0}},
        {"windowed at a stored size", 640, 480, -1, false, true, {640, 480, 0, 0}},
        {"full screen larger than the display takes the largest mode that fits", 2560, 1600, 1, true, true,
         {1600, 900, 1, 0}},
        {"full screen wider than the display", 2560, 1080, 1, true, true, {1600, 900, 1, 0}},
        {"a windowed size is kept", 2560, 1600, 0, true, true, {2560, 1600, 0, 0}},
        {"a size above the largest surface falls back to the default", 8192, 600, 0, true, true, {1024, 768, 0, 0}},
    };
    // The device is up by the time the first resolution is chosen: its largest
    // surface bounds what a stored size may be.
    const GraphicsCaps savedCaps = gGraphicsCaps;
    // Lies between the stored widths 2560 and 8192, so one is accepted and the other refused.
    gGraphicsCaps.maxRenderTextureSize = 4096;
    FakeScreen screen;
    // The last mode is larger than the display on purpose: picking simply the largest entry would
    // give a wrong answer.
    screen.modes = {{800, 600, 60}, {1600, 900, 60}, {2560, 1440, 60}};
    SetScreenManager(&screen);
    PlayerSettings* settings = NewManager<PlayerSettings>(ManagerContext::kPlayerSettings);
    for (const Case& c : cases)
    {
        PlayerPrefs::DeleteAll();
        // A negative value leaves the key absent, which differs from storing 0: a stored full
        // screen value of 0 means windowed and overrides a default of full screen.
        if (c.storedWidth >= 0)
            PlayerPrefs::SetInt("Screenmanager Resolution Width", c.storedWidth);
        if (c.storedHeight >= 0)
            PlayerPrefs::SetInt("Screenmanager Resolution Height", c.storedHeight);
        if (c.storedFullscreen >= 0)
            PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", c.storedFullscreen);
        settings->defaultScreenWidth = 1024;
        settings->defaultScreenHeight = 768;
        settings->defaultIsFullScreen = c.defaultFullscreen;
        settings->defaultIsNativeResolution = c.defaultNative;
        // Without this, a row that never reached SetResolutionImmediate would be compared with the
        // previous row's request and could pass by accident.
        screen.asked.clear();
        EXPECT_TRUE(SwitchToStandaloneDefaultSettings()) << c.name;
        EXPECT_EQ(c.expected, screen.asked) << c.name;
    }
    // The slot is emptied before the object is destroyed, so the context never holds a dangling
    // pointer. The screen is a local object, so its global pointer has to be cleared before the
    // function returns.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    DestroySingleObject(settings);
    SetScreenManager(nullptr);
    gGraphicsCaps = savedCaps;
}

TEST_F(Startup, QuitNotificationAndScriptCancellation)
{
    // Before the settings managers exist nothing is sent and the quit goes ahead.
    ASSERT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
    Tovix::GameObject& listener = NewGameObject("listener", nullptr, true);
    EXPECT_TRUE(NotifyPlayerQuit(false));
    EXPECT_EQ(0, s_QuitMessages);
    EXPECT_FALSE(GetInputQuitRequested());

    // Publishing this one manager is enough for the message to be sent; the same call a few lines
    // earlier sent nothing.
    PlayerSettings* settings = NewManager<PlayerSettings>(ManagerContext::kPlayerSettings);
    EXPECT_TRUE(NotifyPlayerQuit(false));
    EXPECT_EQ(1, s_QuitMessages);
    // The request stays set when no handler clears it, and that is what lets the quit go ahead.
    EXPECT_TRUE(GetInputQuitRequested());

    s_CancelQuit = true;
    EXPECT_FALSE(NotifyPlayerQuit(false));
    EXPECT_TRUE(NotifyPlayerQuit(true)) << "a forced quit ignores the cancel";
    // One message from the plain quit, one from the cancelled and one from the forced: forcing
    // skips the answer, not the notification.
    EXPECT_EQ(3, s_QuitMessages);

    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    DestroySingleObject(settings);
    DestroyHierarchy(listener);
}

TEST_F(Startup, HeadMountedDisplayProbesNeedTheBuildFlagAndEveryScript)
{
    // The outcome of the probe is kept for the whole process, so it is reset before the test,
    // between its two halves and at the end.
    ResetOculusPluginStateForTesting();
    BuildSettings* build = NewManager<BuildSettings>(ManagerContext::kBuildSettings);
    // Static storage lets the lambdas below read these flags without capturing them, and lets the
    // test change the answers after the hooks are set.
    static bool s_HasRig = false;
    static bool s_NoticeShown = true;
    OculusScriptHooks& hooks = GetOculusScriptHooks();
    // Reports every script as present except the camera rig, which follows s_HasRig, so a single
    // missing script decides the first result.
    hooks.findRuntimeScript = [](const char* name) { return std::strcmp(name, "OVRCameraRig") != 0 || s_HasRig; };
    hooks.isHSWDisplayed = [] { return s_NoticeShown; };

    // Without the flag nothing is looked for.
    PreloadOculusPluginIfNecessary();
    EXPECT_EQ(0, GetRegisteredPluginCount());
    EXPECT_FALSE(IsOculusHealthAndSafetyScreenDismissed());

    build->hasOculusPlugin = true;
    EXPECT_FALSE(LoadOculusPlugin(true)); // the rig script is missing
    // The rig now exists, but the earlier refusal is remembered; only the reset further down
    // allows a new probe.
    s_HasRig = true;
    EXPECT_FALSE(LoadOculusPlugin(true)) << "decided once per process";

    ResetOculusPluginStateForTesting();
    EXPECT_TRUE(LoadOculusPlugin(true));
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(IsOculusHealthAndSafetyScreenDismissed()) << "no count-down while the notice shows";
    s_NoticeShown = false;
    // The count-down starts when the notice disappears. Nine calls still answer false, the tenth
    // answers true, and the answer then stays true. Each call advances the count, so an additional
    // query here would shift the result.
    for (int i = 1; i < 10; ++i)
        EXPECT_FALSE(IsOculusHealthAndSafetyScreenDismissed()) << i;
    EXPECT_TRUE(IsOculusHealthAndSafetyScreenDismissed());
    EXPECT_TRUE(IsOculusHealthAndSafetyScreenDismissed());

    // Assigns through the reference, so the process-wide hooks return to their defaults and later
    // tests do not meet these lambdas.
    hooks = OculusScriptHooks();
    ResetOculusPluginStateForTesting();
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    DestroySingleObject(build);
}

// Last: it destroys every object of the process.
TEST_F(Startup, CleanupAllObjectsLeavesNoObjectAndNoManagerInTheContext)
{
    // The returned pointers are not kept, since CleanupAllObjects destroys both managers and
    // empties their slots.
    NewManager<PlayerSettings>(ManagerContext::kPlayerSettings);
    NewManager<BuildSettings>(ManagerContext::kBuildSettings);
    Tovix::GameObject& root = NewGameObject("root");
    NewGameObject("child", &root.GetTransform());
    Tovix::GameObject& hidden = NewGameObject("hidden");
    // An object with hide flags set must be destroyed like the others.
    hidden.SetHideFlags(4);

    CleanupAllObjects();

    // Walks all slots, not just the two filled above, so a manager left by other code would be
    // noticed too.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(slot)) << "slot " << slot;
    EXPECT_EQ(nullptr, GetPlayerSettingsPtr());
    std::vector<SInt32> left;
    Object::FindAllDerivedObjects(ClassID(Object), &left, false);
    EXPECT_TRUE(left.empty());
    // Objects can be made again afterwards.
    Tovix::GameObject& again = NewGameObject("again");
    DestroyHierarchy(again);
}

// The pool of temporary render textures across the player's steps: made by
// start-up, its textures destroyed with all objects, the pool itself freed at
// engine clean-up; a device reload releases every render texture's surfaces.
TEST_F(Startup, TemporaryRenderTexturesFollowStartUpReloadAndCleanUp)
{
    const GraphicsCaps savedCaps = gGraphicsCaps;
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // Installed before the hook table is used: the assertion below needs the create hook to be
    // filled in.
    InstallRenderBufferManagerHooks();
    InstallTextureDeviceHooks();
    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    ASSERT_NE(nullptr, hooks.createRenderBufferManager);
    hooks.createRenderBufferManager();
    ASSERT_NE(nullptr, GetRenderBufferManagerPtr());

    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* taken = EnsureRenderTextureIsCreated(pool.GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteDefault));
    RenderTexture* released = EnsureRenderTextureIsCreated(pool.GetTempBuffer(32, 32, kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteDefault));
    ASSERT_NE(nullptr, taken);
    ASSERT_NE(nullptr, released);
    // Releasing returns the texture to the pool without destroying it or its surfaces, so the
    // created count below is still 2.
    pool.ReleaseTempBuffer(released);
    EXPECT_EQ(2, RenderTexture::GetCreatedRenderTextureCount());

    // The device's reload asks for the render textures' release: they stay, without surfaces.
    device.CommonReloadResources(1);
    EXPECT_FALSE(taken->IsCreated());
    EXPECT_FALSE(released->IsCreated());
    EXPECT_EQ(0, RenderTexture::GetCreatedRenderTextureCount());

    // The IDs are taken while the textures are alive; after the clean-up the pointers may no
    // longer be dereferenced, and only a lookup by ID can show that the objects are gone.
    const int takenID = taken->GetInstanceID();
    const int releasedID = released->GetInstanceID();
    CleanupAllObjects();
    EXPECT_EQ(nullptr, Object::IDToPointer(takenID));
    EXPECT_EQ(nullptr, Object::IDToPointer(releasedID));
    // The pool outlives its textures and must have forgotten both, the free one and the taken one,
    // before it is freed itself.
    EXPECT_EQ(0u, pool.GetFreeCount() + pool.GetTakenCount());
    ASSERT_NE(nullptr, hooks.cleanupRenderBufferManager);
    hooks.cleanupRenderBufferManager();
    EXPECT_EQ(nullptr, GetRenderBufferManagerPtr());

    // The callbacks and the device pointer are process-wide while the device is a local object, so
    // they are cleared before it goes out of scope.
    GfxDevice::SetReloadCallbacks(nullptr, nullptr, nullptr);
    SetGfxDeviceRecreateHooks(nullptr);
    SetGfxDevice(nullptr);
    gGraphicsCaps = savedCaps;
}
