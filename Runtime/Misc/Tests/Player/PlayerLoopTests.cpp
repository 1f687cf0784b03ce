// The frame: where the module slots run, fixed steps, present timing, pause
// and focus, and the frame-rate wait.

#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Tests/RendererTestSupport.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/Tests/ChildProcess.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Misc/Tests/Player/TestGUIParticipant.h"
#include "Runtime/File/CreateDirectoryRecursive.h"
#include "Runtime/Utilities/Tests/TempFolder.h"
#include "Runtime/Serialize/Tests/Persistent/Support/PersistentTestSupport.h"
#include "Tools/GfxDeviceRecorder/RecordingGfxDevice.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace
{
// One log shared by the module slots, the audio recorder and the GUI participant, so that their
// order relative to each other can be compared. It only grows until someone clears it, which
// WarmUp does.
std::vector<int>& SlotCalls()
{
    static std::vector<int> calls;
    return calls;
}

// The slots take plain function pointers that carry no data, so the slot number is baked in as a
// template argument and each slot gets a function of its own.
template<int kSlot> void RecordSlot()
{
    SlotCalls().push_back(kSlot);
}

// The numbers are labels, not the running order: slot 20 is the first to run in a frame. The
// expected lists below are written in these numbers, so renumbering a slot means changing the
// lists as well.
void FillEverySlot(PlayerLoopCallbacks& slots)
{
    slots.AnimatorFixedUpdateRetargetIKWrite = &RecordSlot<0>;
    slots.AnimatorUpdateRetargetIKWrite = &RecordSlot<1>;
    slots.AnimatorUpdateFKMove = &RecordSlot<2>;
    slots.AnimatorFixedUpdateFKMove = &RecordSlot<3>;
    slots.PhysicsFixedUpdate = &RecordSlot<4>;
    slots.PhysicsUpdate = &RecordSlot<5>;
    slots.PhysicsRefreshWhenPaused = &RecordSlot<6>;
    slots.PhysicsSkinnedClothUpdate = &RecordSlot<7>;
    slots.PhysicsResetInterpolatedTransformPosition = &RecordSlot<8>;
    slots.Physics2DUpdate = &RecordSlot<9>;
    slots.Physics2DFixedUpdate = &RecordSlot<10>;
    slots.NavMeshUpdate = &RecordSlot<11>;
    slots.LegacyFixedAnimationUpdate = &RecordSlot<12>;
    slots.LegacyAnimationUpdate = &RecordSlot<13>;
    slots.CanvasManagerEmitWorldGeometry = &RecordSlot<14>;
    slots.CanvasmanagerEmitScreenSpaceCameraGeometry = &RecordSlot<15>;
    slots.CanvasManagerRenderOverlays = &RecordSlot<16>;
    slots.UpdateCanvasRectTransform = &RecordSlot<17>;
    slots.AlignCanvasRectTransformWithCamera = &RecordSlot<18>;
    slots.WillRenderCanvases = &RecordSlot<19>;
    slots.TimeUpdated = &RecordSlot<20>;
    slots.UpdateAllSkinnedMeshes = &RecordSlot<21>;
}

// Audio's per-frame calls land in the slot record as 100 (fixed) and 101.
enum { kAudioFixedUpdate = 100, kAudioUpdate = 101 };
// Only pausing, the two update calls and video textures leave a trace; the other methods do
// nothing or return null, which is enough for the frames run here.
class RecordingAudio : public IAudio
{
public:
    void SetPause(bool pause) override { pauses.push_back(pause); }
    void FixedUpdate() override { SlotCalls().push_back(kAudioFixedUpdate); }
    void Update() override { SlotCalls().push_back(kAudioUpdate); }
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override { ++videoTextureUpdates; }
    void PauseVideoTextures() override {}
    MovieTexture* CreateMovieTextureFromWWW(WWW&) override { return nullptr; }
    AudioClip* CreateAudioClipFromWWW(WWW&, bool, bool, bool, FMOD_SOUND_TYPE) override { return nullptr; }
    AudioClip* CreateAudioClipOGGFromWWW(WWW&) override { return nullptr; }
    bool IsFormatSupportedByPlatform(const char*) override { return false; }
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateAudioCustomFilter(DazuRavodorud*) override { return nullptr; }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter*) override { return nullptr; }
    void SetBypassOnDSP(FMOD::DSP*, bool) override {}
    void ApplyFiltersOf(Tovix::GameObject&) override {}
    void GetProfilerStats(AudioStats&) override {}
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode) override {}

    // Gets one entry per SetPause call and is never cleared, so tests compare its size before and
    // after a step.
    std::vector<bool> pauses;
    int videoTextureUpdates = 0;
};

// Refusing the time update makes the frame run with the time of the frame before it.
class FrozenCluster : public IClusterRenderer
{
public:
    bool ShouldUpdateTime() override { return false; }
};

// A device that can be lost, and whose calls are written down.
class LosableDevice : public RecordingGfxDevice
{
public:
    bool IsValidState() override { return m_Valid; }
    // Validity follows m_Restorable: a restorable device is valid again after one call, while
    // another stays lost and is asked again by the next frame that finds it so.
    bool HandleInvalidState() override
    {
        ++m_HandleCalls;
        m_Valid = m_Restorable;
        return m_Restorable;
    }
    bool m_Valid = true;
    bool m_Restorable = true;
    int m_HandleCalls = 0;
};

class TestScreen : public ScreenManager
{
public:
    // Replaces the refresh rate alone; the other fields are those of the base class.
    Resolution GetCurrentResolution() const override
    {
        Resolution current = ScreenManager::GetCurrentResolution();
        current.refreshRate = m_RefreshRate;
        return current;
    }
    // Asking consumes the pending change, so it is reported once and the following frames see none
    // until a test sets the flag again.
    bool SetRequestedResolution() override
    {
        const bool changed = m_ResolutionChangePending;
        m_ResolutionChangePending = false;
        return changed;
    }
    int m_RefreshRate = 60;
    bool m_ResolutionChangePending = false;
};

// Can start a frame from inside a frame. The nested call passes no hook, so the nesting cannot go
// deeper than one level, and m_NestedResult starts false so that a true can only come from the
// nested call.
class CountingHook : public IHookEvent
{
public:
    void Execute() override
    {
        ++m_Calls;
        if (m_Reenter)
            m_NestedResult = PlayerLoop(true, false, nullptr);
    }
    int m_Calls = 0;
    bool m_Reenter = false;
    bool m_NestedResult = false;
};

// Installs filled slots, a screen and recording audio for each test, but no graphics device; a
// test that needs one installs its own local. TearDown puts the globals back, including those that
// only some tests touch, so tests do not have to undo them on each way out.
class PlayerLoopTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FillEverySlot(gPlayerLoopCallbacks);
        SetScreenManager(&m_Screen);
        SetIAudio(&m_Audio);
    }
    void TearDown() override
    {
        // Assigning a default-built set empties the slots at once, including a slot that a test
        // has pointed at a function of its own.
        gPlayerLoopCallbacks = PlayerLoopCallbacks();
        SetScreenManager(nullptr);
        SetIAudio(nullptr);
        SetIClusterRenderer(nullptr);
        SetGfxDevice(nullptr);
        // A plain global that the vertical sync test changes, so it would otherwise carry over
        // into later tests.
        gGraphicsCaps.maxSwapInterval = 0;
        for (Object* obj : m_Extra)
            DestroySingleObject(obj);
        for (int slot : m_ExtraSlots)
            SetManagerPtrInContext(slot, nullptr);
    }
    TimeManager& Time() { return GetTimeManager(); }

    // The first frames after a reset stand still and take one nominal step.
    void WarmUp()
    {
        PlayerLoop(true, false, nullptr);
        PlayerLoop(true, false, nullptr);
        // Cleared last, so that the log holds just the slots of the frames the test runs itself.
        SlotCalls().clear();
    }

    // Fills a context slot that the fixture's managers leave to the test. The class produced comes
    // from the slot's class ID, while T is used only for the unchecked cast at the end, so T must
    // be the class that belongs to the slot. The object and its slot are noted for TearDown, and
    // the caller must not destroy the object.
    template<class T> T& AddManager(int slot)
    {
        Object* manager =
            Object::Produce(GetManagerContext().m_ManagerClassIDs[slot], 0, kMemBaseObject, kCreateObjectDefault);
        manager->Reset();
        SetManagerPtrInContext(slot, manager);
        m_Extra.push_back(manager);
        m_ExtraSlots.push_back(slot);
        return *static_cast<T*>(manager);
    }

    FakeClock m_Clock;
    PlayerFrameManagers m_Managers;
    TestScreen m_Screen;
    RecordingAudio m_Audio;
    std::vector<Object*> m_Extra;
    std::vector<int> m_ExtraSlots;
};

// Slots every frame runs around the fixed steps, without a device.
const std::vector<int> kBeforeSteps = {20, 17};
// One fixed step on its own: audio first, the animation and physics slots next, and the animator's
// IK write last. Slot 8 is left out because it runs before the first step only, however many steps
// follow.
const std::vector<int> kOneFixedStep = {kAudioFixedUpdate, 3, 12, 4, 10, 0};
// Holds only what runs without a device. Slots 7, 21 and 16 need rendering, so tests with a device
// place them between or after these.
const std::vector<int> kAfterSteps = {5, 9, 11, 2, 13, 1, kAudioUpdate, 18, 19, 14, 15};

// Keeps the order of the parts and adds nothing between them, so an expected frame reads from left
// to right as it runs.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const std::vector<int>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The frame's length in clock seconds and the time scale it runs at, with the slots expected from
// both. The warm-up before it runs at normal scale.
struct SlotOrderCase
{
    const char* name;
    double frameSeconds;
    float timeScale;
    std::vector<int> expected;
};
} // namespace

TEST_F(PlayerLoopTest, SlotsRunAtTheirPlacesAroundTheFixedSteps)
{
    // Slot 8 comes once ahead of the steps, so a frame of three steps expects {8}, one step, then
    // two more steps without it.
    const std::vector<int> firstStep = Join({{8}, kOneFixedStep});
    const SlotOrderCase cases[] = {
        {"no step owed", 0.005, 1.0f, Join({kBeforeSteps, kAfterSteps})},
        {"three steps, slot 8 once", 0.065, 1.0f,
         Join({kBeforeSteps, firstStep, kOneFixedStep, kOneFixedStep, kAfterSteps})},
        {"time stopped", 0.065, 0.0f, Join({kBeforeSteps, {6}, kAfterSteps})},
    };
    for (const SlotOrderCase& c : cases)
    {
        Time().ResetTime();
        // The last case stops time, so the scale is put back to 1 before each warm-up rather than
        // trusted to be so.
        Time().SetTimeScale(1.0f);
        WarmUp();
        // Set after the warm-up, so that only the measured frame runs at the case's scale. With
        // scale 0, the 0.065 seconds that otherwise give three steps give none, and slot 6 runs in
        // their place.
        Time().SetTimeScale(c.timeScale);
        m_Clock.Advance(c.frameSeconds);
        EXPECT_TRUE(PlayerLoop(true, false, nullptr));
        EXPECT_EQ(c.expected, SlotCalls()) << c.name;
    }
}

TEST_F(PlayerLoopTest, FramesCollectTextMeshesUnusedForSixFrames)
{
    WarmUp();
    // Empties the cache first, so that the entry count below is about this one mesh.
    TextMeshGenerator2::Flush();
    TextMeshGenerator2::Get(UTF16String("x"), nullptr, 0, 0, 0, 4, 1, false, true, ColorRGBA32(255, 255, 255, 255));
    // Ages are measured from this frame number and not from the loop index, so they stay right
    // even if a frame does not advance the count.
    const int made = Time().GetFrameCount();
    for (int frame = 0; frame < 10; ++frame)
    {
        m_Clock.Advance(0.02);
        ASSERT_TRUE(PlayerLoop(true, false, nullptr));
        // At an age of 5 frames the mesh is still there, and from 6 on it is gone.
        const size_t expected = Time().GetFrameCount() - made >= 6 ? 0u : 1u;
        EXPECT_EQ(expected, TextMeshGenerator2::GetEntryCount()) << "frame " << Time().GetFrameCount() - made;
    }
    // Makes sure that the loop really reached the age of collection; if the frame count stood
    // still, the checks above would expect one entry throughout and prove nothing.
    EXPECT_GE(Time().GetFrameCount() - made, 6);
    TextMeshGenerator2::Flush();
}

TEST_F(PlayerLoopTest, RenderingSlotsNeedAValidDeviceAndOverlaysNeedTheRender)
{
    LosableDevice device;
    SetGfxDevice(&device);
    struct Case
    {
        const char* name;
        bool batchMode;
        bool performRendering;
        bool deviceValid;
        std::vector<int> expected;
    };
    // The run is cut in two here because slots 7 and 21 go in between, after the audio update and
    // before the canvases. They need rendering but no window, so batch mode runs them too, whereas
    // slot 16 needs both.
    const std::vector<int> beforeCanvases = {5, 9, 11, 2, 13, 1, kAudioUpdate};
    const std::vector<int> canvases = {18, 19, 14, 15};
    const Case cases[] = {
        {"windowed", false, true, true, Join({kBeforeSteps, beforeCanvases, {7, 21}, canvases, {16}})},
        {"batch mode", true, true, true, Join({kBeforeSteps, beforeCanvases, {7, 21}, canvases})},
        {"rendering off", false, false, true, Join({kBeforeSteps, beforeCanvases, canvases})},
    };
    for (const Case& c : cases)
    {
        Time().ResetTime();
        WarmUp();
        device.m_Valid = c.deviceValid;
        // Short enough that no fixed step is owed, so the expected lists need no step part.
        m_Clock.Advance(0.005);
        // The counter runs on over the cases, so each case looks at the difference.
        const int videoUpdatesBefore = m_Audio.videoTextureUpdates;
        EXPECT_TRUE(PlayerLoop(c.batchMode, c.performRendering, nullptr));
        EXPECT_EQ(c.expected, SlotCalls()) << c.name;
        EXPECT_EQ(c.performRendering ? 1 : 0, m_Audio.videoTextureUpdates - videoUpdatesBefore) << c.name;
    }
}

TEST_F(PlayerLoopTest, AClusterRendererCanHoldTimeStill)
{
    WarmUp();
    FrozenCluster cluster;
    SetIClusterRenderer(&cluster);
    const int frames = Time().GetFrameCount();
    // The same time gives three fixed steps in the slot order test, so their absence here is due
    // to the cluster renderer alone.
    m_Clock.Advance(0.065);
    PlayerLoop(true, false, nullptr);
    EXPECT_EQ(frames, Time().GetFrameCount());
    EXPECT_EQ(Join({kBeforeSteps, kAfterSteps}), SlotCalls()) << "no fixed step is owed either";
}

TEST_F(PlayerLoopTest, PresentModeZeroPresentsAtOnceOnlyAfterStartAndAfterAResolutionChange)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // Runs one windowed, rendering frame and returns its begin, end and present calls in order.
    // The other device calls are dropped, so the lists below do not depend on what else a frame
    // draws.
    auto frame = [&] {
        device.ClearCalls();
        m_Clock.Advance(0.01);
        PlayerLoop(false, true, nullptr);
        std::vector<std::string> frameCalls;
        for (const std::string& call : device.GetCalls())
            if (call == "BeginFrame" || call == "EndFrame" || call == "PresentFrame")
                frameCalls.push_back(call);
        return frameCalls;
    };
    const std::vector<std::string> presentedAtOnce = {"BeginFrame", "EndFrame", "PresentFrame"};
    const std::vector<std::string> heldBack = {"BeginFrame", "EndFrame"};
    const std::vector<std::string> presentedAtStart = {"PresentFrame", "BeginFrame", "EndFrame"};

    EXPECT_EQ(presentedAtOnce, frame()) << "first frame";
    // The second frame keeps its drawing back, and the third presents it before beginning its own,
    // so from there on the screen trails by a frame.
    EXPECT_EQ(heldBack, frame());
    EXPECT_EQ(presentedAtStart, frame());

    m_Screen.m_ResolutionChangePending = true;
    // Run only to let the screen report the pending change; its calls are not checked. The frame
    // after it behaves like a first frame again.
    frame();
    EXPECT_EQ(presentedAtOnce, frame()) << "after a resolution change, nothing drawn is left to present";
    EXPECT_EQ(heldBack, frame());
}

TEST_F(PlayerLoopTest, BatchModeNeverRendersOrPresentsButRunsEndOfFrameWork)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // A present may come a frame after the drawing it belongs to, so a single frame would not show
    // that none follows.
    for (int i = 0; i < 3; ++i)
    {
        m_Clock.Advance(0.01);
        PlayerLoop(true, true, nullptr);
    }
    EXPECT_EQ(0, device.CountCalls("BeginFrame"));
    EXPECT_EQ(0, device.CountCalls("PresentFrame"));
}

TEST_F(PlayerLoopTest, FramesThatRenderAgeTheSceneVisibilityAndEveryFrameDropsOneFrameRenderers)
{
    Tovix::Scene& scene = Tovix::GetScene();
    const int handle = scene.AddRendererInternal(nullptr, 0, AABB::zero);
    // NotifyVisible wants an index that leaves out the static objects, while the handle counts
    // them in: with 5 static objects, handle 7 is index 2.
    const int index = handle - int(scene.GetStaticObjectCount());
    scene.NotifyVisible(nullptr, 0, &index, 1);
    // Lives for one frame. The first frame below does not render and must still drop it.
    AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Tovix::Material>(), 0, true, true, 0, nullptr);

    m_Clock.Advance(0.01);
    PlayerLoop(true, false, nullptr);
    EXPECT_EQ(0u, scene.GetIntermediateObjectCount());
    // Only the two lowest bits are compared here. Without rendering the node still counts as
    // visible in the current frame, and it takes the rendering frame below to move it to the
    // previous one.
    EXPECT_EQ(Tovix::Scene::kVisibleCurrentFrame, scene.GetVisibilityFlags(handle) & 3) << "not a rendering frame";

    m_Clock.Advance(0.01);
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(Tovix::Scene::kVisiblePreviousFrame, scene.GetVisibilityFlags(handle));
    // The scene is global and outlives the test, so the node has to be taken out by hand.
    scene.RemoveRenderer(handle);
}

TEST_F(PlayerLoopTest, ALostDeviceSkipsTheFrameUnlessItCanBeRestored)
{
    LogMessageCapture log;
    LosableDevice device;
    SetGfxDevice(&device);
    // Warms up while the device is still valid, so that the log is empty and anything found in it
    // later comes from the skipped frame.
    WarmUp();

    device.m_Valid = false;
    device.m_Restorable = false;
    EXPECT_FALSE(PlayerLoop(false, true, nullptr));
    EXPECT_TRUE(SlotCalls().empty()) << "nothing of the frame ran";
    // The early return has to leave the loop marked as not running, as a finished frame does.
    EXPECT_FALSE(IsInsidePlayerLoop());
    EXPECT_TRUE(log.Contains("Skipped frame because GfxDevice is in invalid state (device lost)"));

    // m_Valid is still false from the failed attempt, so the next frame asks the device again. One
    // call per attempt gives the 2 expected below, and this time the frame goes on.
    device.m_Restorable = true;
    EXPECT_TRUE(PlayerLoop(false, true, nullptr));
    EXPECT_EQ(2, device.m_HandleCalls);
    EXPECT_FALSE(SlotCalls().empty());
}

TEST_F(PlayerLoopTest, TheHookRunsTwiceAndARecursiveFrameIsRefused)
{
    LogMessageCapture log;
    CountingHook hook;
    hook.m_Reenter = true;
    EXPECT_TRUE(PlayerLoop(true, false, &hook));
    EXPECT_EQ(2, hook.m_Calls);
    // A refused frame still returns true; what tells it from a frame that ran is the logged
    // message.
    EXPECT_TRUE(hook.m_NestedResult);
    EXPECT_TRUE(log.Contains("PlayerLoop called recursively!"));
    EXPECT_FALSE(IsInsidePlayerLoop());
}

TEST_F(PlayerLoopTest, PauseTransitionsAndTheirMessages)
{
    Tovix::GameObject& listener = NewListener("listener");
    // The steps run in order, and each starts from the state the previous one left, so they cannot
    // be reordered or run singly.
    struct Step
    {
        PlayerPause request;
        PlayerPause after;
        int pauseMessages; // OnApplicationPause messages this step sends
        int audioCalls;
    };
    const Step steps[] = {
        {kPlayerPausing, kPlayerPausing, 0, 1}, // stored without a message
        {kPlayerPaused, kPlayerPaused, 1, 1},
        {kPlayerPausing, kPlayerPaused, 0, 0}, // ignored while paused
        {kPlayerPaused, kPlayerPaused, 0, 0},  // no change
        {kPlayerRunning, kPlayerRunning, 1, 1},
    };
    for (const Step& step : steps)
    {
        PlayerMessages().clear();
        // The audio record is kept over the steps, unlike the messages, so its calls are counted
        // as a difference.
        const int audioPausesBefore = int(m_Audio.pauses.size());
        SetPlayerPause(step.request);
        EXPECT_EQ(step.after, GetPlayerPause()) << step.request;
        EXPECT_EQ(step.audioCalls, int(m_Audio.pauses.size()) - audioPausesBefore) << step.request;
        const std::vector<PlayerMessage> sent = PlayerMessagesNamed("OnApplicationPause");
        // Stops the test on a wrong count. Audio is told of a step to kPlayerPausing, but scripts
        // get no message until the pause is complete.
        ASSERT_EQ(size_t(step.pauseMessages), sent.size()) << step.request;
        if (!sent.empty())
        {
            // The argument is nonzero when the player pauses and zero when it resumes.
            EXPECT_EQ(step.after == kPlayerPaused, sent[0].argument != 0);
            EXPECT_EQ(listener.GetInstanceID(), sent[0].receiver);
        }
    }
    DestroyListener(listener);
}

TEST_F(PlayerLoopTest, PausingForbidsCursorLockAndRunInBackgroundResumes)
{
    // The run-in-background flag is stored in this manager, so the slot has to be filled before it
    // is read or set.
    PlayerSettings& settings = AddManager<PlayerSettings>(ManagerContext::kPlayerSettings);
    // Both flags are turned on first, so that finding them off shows the pause did it.
    m_Screen.SetAllowCursorLock(true);
    m_Screen.SetCursorInsideWindow(true);
    SetPlayerPause(kPlayerPaused);
    EXPECT_FALSE(m_Screen.GetAllowCursorLock());
    EXPECT_FALSE(m_Screen.GetCursorInsideWindow());

    EXPECT_FALSE(GetPlayerRunInBackground());
    // Does two things: it writes the setting, and it resumes the player that was paused above.
    SetPlayerRunInBackground(true);
    EXPECT_TRUE(settings.runInBackground);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
}

TEST_F(PlayerLoopTest, EachWindowedFrameTellsTheScreenWhetherTheMouseIsInside)
{
    InputManager& input = AddManager<InputManager>(ManagerContext::kInputManager);
    // Gives the 640 by 480 area that the positions below are chosen around.
    m_Screen.SetupScreenManagerEditor(640.0f, 480.0f);
    struct Case
    {
        float x, y;
        bool inside;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The borders belong to the window, so (0, 0) and (640, 480) are inside while -0.5 and 480.5
    // are not. NaN must come out as outside: ordered comparisons with it are false, so a check
    // written as "below 0 or above the width" would let it in.
    const Case cases[] = {
        {320.0f, 240.0f, true}, {0.0f, 0.0f, true},       {640.0f, 480.0f, true}, {-0.5f, 240.0f, false},
        {641.0f, 240.0f, false}, {320.0f, 480.5f, false}, {nan, 240.0f, false},
    };
    for (const Case& c : cases)
    {
        // Starts from the opposite answer, so that the frame has to write the flag for the case to
        // pass.
        m_Screen.SetCursorInsideWindow(!c.inside);
        input.SetMousePosition(c.x, c.y);
        PlayerLoop(false, false, nullptr);
        EXPECT_EQ(c.inside, m_Screen.GetCursorInsideWindow()) << c.x << ", " << c.y;
    }

    // Batch mode has no window to be inside.
    m_Screen.SetCursorInsideWindow(false);
    // A position that counts as inside for a windowed frame, so the flag stays false only because
    // batch mode leaves it alone.
    input.SetMousePosition(320.0f, 240.0f);
    PlayerLoop(true, false, nullptr);
    EXPECT_FALSE(m_Screen.GetCursorInsideWindow());
}

TEST_F(PlayerLoopTest, PauseIsIgnoredBeforeTheBuildSettingsAreLoaded)
{
    // Only the context slot is emptied. The manager itself stays alive and goes back into its slot
    // at the end.
    Object* build = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    SetPlayerPause(kPlayerPaused);
    SetPlayerFocus(false);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_TRUE(PlayerMessages().empty());
    SetManagerPtrInContext(ManagerContext::kBuildSettings, build);
}

TEST_F(PlayerLoopTest, TimeSpentPausedDoesNotAdvanceTheGameClock)
{
    WarmUp();
    m_Clock.Advance(0.01);
    PlayerLoop(true, false, nullptr);
    const double before = Time().GetCurTime();

    SetPlayerPause(kPlayerPaused);
    // Large next to the 0.02 seconds expected below, so paused time leaking into the game clock
    // could not hide within the tolerance.
    m_Clock.Advance(10.0); // the host runs no frame while paused
    SetPlayerPause(kPlayerRunning);
    PlayerLoop(true, false, nullptr);
    EXPECT_NEAR(0.02, Time().GetCurTime() - before, 1e-6) << "one nominal step, not the paused time";
}

TEST_F(PlayerLoopTest, InitialStateSendsPauseThenFocus)
{
    Tovix::GameObject& listener = NewListener("listener");
    // The pause message carries 0 and the focus message 1: the player starts out running and
    // focused.
    PlayerInitState();
    ASSERT_EQ(2u, PlayerMessages().size());
    EXPECT_EQ("OnApplicationPause", PlayerMessages()[0].name);
    EXPECT_EQ(0, PlayerMessages()[0].argument);
    EXPECT_EQ("OnApplicationFocus", PlayerMessages()[1].name);
    EXPECT_EQ(1, PlayerMessages()[1].argument);
    DestroyListener(listener);
}

TEST_F(PlayerLoopTest, TargetFrameRateFromScriptsVSyncAndRefreshRate)
{
    struct Case
    {
        int target;
        int vSyncCount;
        int refreshRate;
        float expected;
    };
    // Without vertical sync the target counts: -1 and 0 mean no target and give the ceiling of
    // 1000, and 5000 is cut down to it. With vertical sync the refresh rate is divided by the
    // count, so 75 Hz at a count of 2 gives 37.5, and a refresh rate of 0 is taken as 60.
    const Case cases[] = {
        {-1, 0, 60, 1000.0f}, {0, 0, 60, 1000.0f},   {30, 0, 60, 30.0f}, {5000, 0, 60, 1000.0f},
        {-1, 1, 60, 60.0f},   {30, 2, 60, 30.0f},     {-1, 1, 0, 60.0f},  {-1, 2, 75, 37.5f},
    };
    for (const Case& c : cases)
    {
        SetTargetFrameRate(c.target);
        m_Screen.m_RefreshRate = c.refreshRate;
        EXPECT_EQ(c.expected, GetActualTargetFrameRate(c.vSyncCount))
            << c.target << " " << c.vSyncCount << " " << c.refreshRate;
    }
    // The last case set -1, which is read back as it was given and not as the rate worked out from
    // it.
    EXPECT_EQ(-1, GetTargetFrameRateFromScripting());
}

TEST_F(PlayerLoopTest, VerticalSyncReplacesTheWaitOnlyWhenTheDeviceCanSwapThatSlowly)
{
    QualitySettings& quality = AddManager<QualitySettings>(ManagerContext::kQualitySettings);
    struct Case
    {
        int vSyncCount;
        int maxSwapInterval;
        bool waits;
    };
    // Vertical sync takes over when the count is above zero and no larger than the device's
    // longest swap interval: 2 of 2 needs no wait, while 2 of 1 and 1 of 0 fall back to waiting,
    // as a count of 0 does.
    const Case cases[] = {{0, 4, true}, {2, 2, false}, {2, 1, true}, {1, 0, true}};
    // Each read of the clock moves it on, so a wait returns at once.
    m_Clock.AdvanceOnEveryRead(0.1);
    for (const Case& c : cases)
    {
        // Set in all levels, so that it does not matter which one is current.
        for (QualitySettings::QualitySetting& level : quality.GetLevels())
            level.vSyncCount = c.vSyncCount;
        gGraphicsCaps.maxSwapInterval = c.maxSwapInterval;
        EXPECT_EQ(c.vSyncCount, GetWantedVSyncCount());
        const double syncEndBefore = Time().GetLastSyncEnd();
        PlayerUpdateTime();
        // A wait moves the last sync end, so comparing it with the earlier value shows whether
        // there was one without measuring time.
        EXPECT_EQ(c.waits, Time().GetLastSyncEnd() != syncEndBefore) << c.vSyncCount << " " << c.maxSwapInterval;
    }
}

namespace
{
// A GUI text field taking the keyboard during the frame's GUI pass.
void FocusTextField()
{
    // Called from the NavMeshUpdate slot, which runs directly after the queued GUI events, so the
    // flag changes at the point where a real field would change it.
    GetInputManager().SetTextFieldInput(true);
}
} // namespace

TEST_F(PlayerLoopTest, InputIsUpdatedEachFrameAndClearedAtItsEnd)
{
    InputManager& input = AddManager<InputManager>(ManagerContext::kInputManager);
    // The event manager is global, so the test cleans it up only if it was not there before.
    const bool ownsQueue = GetGUIEventManagerPtr() == nullptr;
    InitGUIEventManager();
    WarmUp();

    input.SetKeyState(StringToKey("right"), true);
    InputEvent click;
    click.type = InputEvent::kMouseDown;
    GetGUIEventManager().QueueEvent(click);
    m_Clock.Advance(0.1);
    PlayerLoop(true, false, nullptr);
    EXPECT_GT(input.GetAxis("Horizontal"), 0.0f) << "the axes were updated";
    EXPECT_TRUE(input.GetKey(StringToKey("right")));
    // Held keys last over the frame's end while key-down edges do not, so the key still reads as
    // held but no longer as just pressed.
    EXPECT_FALSE(input.GetKeyDown(StringToKey("right"))) << "the frame's edges were cleared";
    EXPECT_EQ(0, GetGUIEventManager().GetEventCount());

    // A text field that takes the keyboard in this frame resets the axes.
    gPlayerLoopCallbacks.NavMeshUpdate = &FocusTextField;
    m_Clock.Advance(0.1);
    PlayerLoop(true, false, nullptr);
    EXPECT_FALSE(input.GetKey(StringToKey("right")));
    EXPECT_EQ(0.0f, input.GetAxis("Horizontal"));

    // Already focused before the GUI pass: nothing is reset.
    input.SetKeyState(StringToKey("right"), true);
    m_Clock.Advance(0.1);
    // The focus slot runs again, but the flag is already on. Only a change from off to on within
    // the frame resets the input.
    PlayerLoop(true, false, nullptr);
    EXPECT_TRUE(input.GetKey(StringToKey("right")));

    // Focus loss forgets the keys.
    SetPlayerFocus(false);
    EXPECT_FALSE(input.GetKey(StringToKey("right")));
    if (ownsQueue)
        CleanupGUIEventManager();
}

TEST_F(PlayerLoopTest, QueuedRenderersJoinTheSceneBeforeRenderingAndAfterALoad)
{
    for (const bool byLoad : {false, true})
    {
        SCOPED_TRACE(byLoad ? "after a load" : "in a frame");
        // A new renderer is merely queued and stays out of the scene until a frame or the end of a
        // load works through the queue.
        TestRenderer& renderer = NewTestRenderer();
        ASSERT_FALSE(renderer.IsInScene());
        if (byLoad)
            CleanupAfterLoad();
        else
        {
            m_Clock.Advance(0.01);
            // Rendering is off here, so the queue is emptied even in frames that draw nothing.
            PlayerLoop(true, false, nullptr);
        }
        EXPECT_TRUE(renderer.IsInScene());
        DestroyHierarchy(renderer.GetGameObject());
    }
}

TEST_F(PlayerLoopTest, TheSwitchToBatchModeSetsTheRenderManagersWindow)
{
    RenderManager& manager = GetRenderManager();
    const Rectf saved = manager.GetWindowRect();
    // Any size other than 640 by 480 will do, so that the size checked below must come from the
    // switch.
    manager.SetWindowRect(Rectf(0, 0, 128, 128));
    EXPECT_TRUE(SwitchToBatchmode());
    EXPECT_EQ(Rectf(0, 0, 640, 480), manager.GetWindowRect());
    manager.SetWindowRect(saved);
}

TEST_F(PlayerLoopTest, TheBatchScreenDrawsIntoAFrameBufferOfItsSize)
{
    // The master context's frame buffer is a small square: the screen's
    // pixels beyond it would be read back as whatever memory held.
    if (!GetMasterGraphicsContext().IsValid())
    {
        GTEST_SKIP() << "no OpenGL context on EGL surfaceless";
    }
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ASSERT_TRUE(ActivateMasterContextGL());
    ASSERT_TRUE(SwitchToBatchmode());
    const GraphicsContextHandle main = GetMainGraphicsContext();
    ASSERT_TRUE(main.IsValid());
    // The switch also makes the new context current, so drawing goes to the large frame buffer and
    // not to the master's.
    EXPECT_EQ(GetGraphicsContextGL(main)->context, GetCurrentGraphicsContext().context);
    EXPECT_EQ(640, GetGraphicsContextGL(main)->width);
    EXPECT_EQ(480, GetGraphicsContextGL(main)->height);
    // A second switch replaces the context rather than adding one.
    ASSERT_TRUE(SwitchToBatchmode());
    EXPECT_EQ(640, GetGraphicsContextGL(GetMainGraphicsContext())->width);
    // The main context is destroyed first and the master activated afterwards, so that the thread
    // is not left with a destroyed context for the tests that follow.
    DestroyMainContextGL();
    ActivateMasterContextGL();
}

namespace
{
// One OnGUI participant: 200 for each input pass, 201 for each repaint.
bool RecordGUIPass(void*, int, int)
{
    // Layout events leave no mark, so one queued event is one 200, whatever layout passes go with
    // it.
    const int type = GetGUIState().m_CurrentEvent->type;
    if (type == InputEvent::kRepaint)
        SlotCalls().push_back(201);
    else if (type != InputEvent::kLayout)
        SlotCalls().push_back(200);
    return false;
}
} // namespace

TEST_F(PlayerLoopTest, TheGUIGetsQueuedEventsAfterThePhysicsAndRepaintsAfterTheOverlays)
{
    LosableDevice device;
    SetGfxDevice(&device);
    InputManager& input = AddManager<InputManager>(ManagerContext::kInputManager);
    const bool ownsQueue = GetGUIEventManagerPtr() == nullptr;
    InitGUIEventManager();
    TestGUIParticipant gui(&SlotCalls(), &RecordGUIPass);
    WarmUp();

    InputEvent key;
    key.type = InputEvent::kKeyDown;
    GetGUIEventManager().QueueEvent(key);
    // Turned on before the frame, so that finding it off afterwards shows the repaint cleared it.
    input.SetTextFieldInput(true);
    m_Clock.Advance(0.005);
    EXPECT_TRUE(PlayerLoop(false, true, nullptr));
    // The one queued key event gives the single 200, after both physics updates (5 and 9) and
    // before slot 11. The repaint's 201 comes last, after the overlays of slot 16, so the GUI is
    // drawn over them.
    EXPECT_EQ(Join({kBeforeSteps, {5, 9, 200, 11, 2, 13, 1, kAudioUpdate, 7, 21, 18, 19, 14, 15, 16, 201}}), SlotCalls());
    EXPECT_FALSE(input.GetTextFieldInput()) << "the repaint clears the text-field flag";

    if (ownsQueue)
        CleanupGUIEventManager();
}

namespace
{
// The file holds the log folder, the mode switch and a screenshot switch, one to a line and in
// that order.
void WriteReproductionInstructions(const std::string& folder, const char* mode)
{
    const std::string path = GetReproductionInstructionsPath();
    // Takes what stands before the last slash, so "/a/b/c" gives "/a/b". An output stream does not
    // create missing folders, so this has to come before the write.
    CreateDirectoryRecursive(path.substr(0, path.rfind('/')));
    std::ofstream(path.c_str()) << folder << "\n" << mode << "\n-disableScreenshots\n";
}

// Runs the frames with the clock moved on by each step before each frame;
// the frame time each frame ran at, and its delta.
std::string RunTimedFrames(FakeClock& clock, const std::vector<double>& steps)
{
    std::ostringstream times;
    // 17 significant digits are enough to tell any two doubles apart, so equal strings mean equal
    // times and not merely close ones.
    times.precision(17);
    for (double step : steps)
    {
        clock.Advance(step);
        PlayerLoop(true, false, nullptr);
        times << GetTimeManager().GetCurTime() << " " << GetTimeManager().GetDeltaTime() << "; ";
    }
    return times.str();
}
} // namespace

// A replayed frame runs at the time its recording ran at, whatever the live
// clock says: the log's time record replaces the clock's update.
TEST_F(PlayerLoopTest, ARecordedFrameIsReplayedAtItsRecordedTime)
{
    TempFolder temp;
    // Runs in a child process because it changes the environment and the global reproduction log,
    // which must not reach the other tests. The returned text says what went wrong and travels
    // back as the report.
    const ChildResult result = RunInChildProcess([&]() -> std::string {
        // Has to come before the root folder is asked for, so that the logs land in the temporary
        // folder.
        setenv("XDG_STATE_HOME", temp.Path().c_str(), 1);
        const std::string root = GetReproductionRootFolder();
        ResetReproductionLogForTests();
        WriteReproductionInstructions(root + "/record", "-recordInput");
        BatchInitializeReproductionLog();
        if (GetReproduceMode() != kReproductionRecord)
            return "not recording";
        const std::string recorded = RunTimedFrames(m_Clock, {0.013, 0.071, 0.029, 0.2, 0.041, 0.05});
        // Ends the recording before its log is copied below.
        PlayerCleanupReproduction();

        ResetReproductionLogForTests();
        // The replay has to start from the same time state as the recording, or the first frames
        // would differ for that reason alone.
        Time().ResetTime();
        CreateDirectoryRecursive(root + "/replay");
        std::ifstream in((root + "/record/Reproduction.log").c_str());
        // The replay works on a copy in a folder of its own, apart from the recorded log.
        std::ofstream((root + "/replay/Reproduction.log").c_str()) << in.rdbuf();
        WriteReproductionInstructions(root + "/replay", "-reproduceInput");
        BatchInitializeReproductionLog();
        if (!RunningReproduction())
            return "not replaying";
        // As many frames as were recorded, but with quite different clock steps: 0.5 against 0.013
        // in the first, and no advance at all in the last. The two results can match only if the
        // times come from the log.
        const std::string replayed = RunTimedFrames(m_Clock, {0.5, 0.001, 0.3, 0.002, 0.7, 0.0});
        return replayed == recorded ? "" : "recorded " + recorded + "\nreplayed " + replayed;
    });
    // Checked apart from the report, so that a child that dies before it can report is noticed
    // too.
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.report);
}
