#include "Runtime/Misc/PlayerLoop.h"

#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallUtility.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/TextMeshGenerator.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Misc/MiscCore/BuildSettings.h"
#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"
#include "Runtime/Misc/FrameWatch.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Misc/PlayerConnectionServices.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/SoftwareCursor.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Misc/RenderBufferManagerHooks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>

namespace
{
// A replayed web stream is ready only when all its levels are: the streams
// ask the replay whether one runs.
void InstallWebStreamReplayQuery() { TovixWebStream::SetReplayQuery(&RunningReproduction); }
void RemoveWebStreamReplayQuery() { TovixWebStream::SetReplayQuery(nullptr); }
RegisterRuntimeInitializeAndCleanup gWebStreamReplayQuery(&InstallWebStreamReplayQuery, &RemoveWebStreamReplayQuery);

PlayerPause gPlayerPause = kPlayerRunning;
int gTargetFrameRate = -1;
bool s_InsidePlayerLoop = false;
bool gHasFrameToPresent = false;
bool gIsFirstFrame = false;
// Whether a GUI text field had keyboard input when the frame's GUI events went out.
bool gTextFieldInputBeforeGUI = false;

void ProcessInput()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ProcessInput();
}

const ProfilerInformation gProcessRemoteInput("ProcessRemoteInput", kProfilerOther);
const ProfilerInformation gDevicePresent("Device.Present", kProfilerRender);
const ProfilerInformation gWaitForTargetFPS("WaitForTargetFPS", kProfilerVSync);
const ProfilerInformation gSubstanceUpdate("Substance.Update", kProfilerRender);
const ProfilerInformation gGraphicsPresentAndSync("Graphics.PresentAndSync", kProfilerRender);
const ProfilerInformation gUpdatePreloading("Loading.UpdatePreloading", kProfilerPlayerLoop);
const ProfilerInformation gUpdateWebStream("Loading.UpdateWebStream", kProfilerPlayerLoop);
const ProfilerInformation gCleanupCachedData("Cleanup Unused Cached Data", kProfilerPlayerLoop);
const ProfilerInformation gSendMouseEvents("Dazuravodorud.OnMouse_", kProfilerScripts);

// Content older than this gets no focus messages.
const char* const kFirstVersionWithFocusMessage = "1.0.0";

// A time scale this close to zero counts as stopped.
const float kStoppedTimeScale = 1e-6f;
const float kMaxTargetFrameRate = 1000.0f;
const float kDefaultRefreshRate = 60.0f;

typedef PlayerLoopCallbacks Slots;

// The record-and-replay log stores the screen size once per process.
void WriteScreenSizeToReproductionOnce()
{
    static bool written = false;
    if (written)
        return;
    written = true;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr)
        WriteWebplayerSize(screen->GetWidth(), screen->GetHeight());
}

GfxDevice* GetDevice()
{
    return IsGfxDevice() ? &GetGfxDevice() : nullptr;
}

bool IsDeviceValid()
{
    GfxDevice* device = GetDevice();
    return device != nullptr && device->IsValidState();
}

void RunDelayedCalls(int modeMask)
{
    if (Object* manager = GetManagerPtrFromContext(ManagerContext::kDelayedCallManager))
        static_cast<DelayedCallManager*>(manager)->Update(modeMask);
}

void SendToEveryone(const MessageIdentifier& message, bool value)
{
    MessageData data;
    data.SetData(value, kBoolParameter);
    SendMessageToEveryone(message, data);
}

// Step 2: false when the device is lost and cannot be restored.
bool CheckDeviceBeforeFrame()
{
    GfxDevice* device = GetDevice();
    if (device == nullptr || device->IsValidState())
        return true;
    gHasFrameToPresent = false;
    if (device->HandleInvalidState())
        return true;
    LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
    return false;
}

// Step 4: true when the profiler started a frame.
bool BeginProfilerFrame()
{
    TovixProfiler::RecordPreviousFrame(kProfilerGame);
    const bool started = TovixProfiler::StartNewFrame(kProfilerGame);
    if (started)
        if (GfxDevice* device = GetDevice())
            device->BeginFrameStats();
    gpu_time_sample();
    return started;
}

void UpdateTimeAndBackgroundLoading()
{
    RepeatReproductionScreenshot();

    IClusterRenderer* cluster = GetIClusterRenderer();
    if (cluster == nullptr || cluster->ShouldUpdateTime())
        PlayerUpdateTime();
    // After the clock's update, so that a replay's frame runs at the recorded
    // time instead of the one the live clock gave it, and a recording stores
    // the time its frame ran at.
    ReadWriteReproductionTime();
    Slots::Call(gPlayerLoopCallbacks.TimeUpdated);

    {
        ProfilerScope sample(gUpdateWebStream);
        TovixWebStream::UpdateAllTovixWebStreams();
    }

    if (RunningReproduction())
    {
        // The recorded block then replaces what the devices reported.
        ProcessInput();
        ReadWriteReproductionInput();
        // A replayed frame sees its loads complete, as when it was recorded.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    }

    {
        ProfilerScope sample(gUpdatePreloading);
        GetPreloadManager().UpdatePreloading();
    }
}

void RunFixedSteps()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    if (std::fabs(time->GetTimeScale()) < kStoppedTimeScale)
        Slots::Call(gPlayerLoopCallbacks.PhysicsRefreshWhenPaused);

    bool firstStep = true;
    while (time->StepFixedTime())
    {
        if (firstStep)
            Slots::Call(gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition);
        firstStep = false;
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        GetFixedBehaviourManager().Update();
        Slots::Call(gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove);
        Slots::Call(gPlayerLoopCallbacks.LegacyFixedAnimationUpdate);
        Slots::Call(gPlayerLoopCallbacks.PhysicsFixedUpdate);
        Slots::Call(gPlayerLoopCallbacks.Physics2DFixedUpdate);
        Slots::Call(gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite);
        RunDelayedCalls(kRunFixedFrameRate);
    }
}

void SendMouseEventsToScripts()
{
    BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr || !build->usesOnMouseEvents)
        return;
    ProfilerScope sample(gSendMouseEvents);
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (scripting == nullptr || scripting->GetCommonClasses().doSendMouseEvents.IsNull())
        return;
    // What the GUI used this frame does not reach the objects behind it.
    GUIManager* gui = GetGUIManagerPtr();
    ScriptingInvocation send(scripting->GetCommonClasses().doSendMouseEvents);
    send.arguments.AddInt(gui != nullptr && gui->GetMouseUsed() ? 1 : 0);
    send.arguments.AddInt(1);
    send.Invoke();
}

void UpdateScriptsAndAnimation()
{
    Slots::Call(gPlayerLoopCallbacks.PhysicsUpdate);
    Slots::Call(gPlayerLoopCallbacks.Physics2DUpdate);

    if (InputManager* input = GetInputManagerPtr())
        gTextFieldInputBeforeGUI = input->GetTextFieldInput();
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->SendQueuedEvents();
    SendMouseEventsToScripts();
    Slots::Call(gPlayerLoopCallbacks.NavMeshUpdate);

    GetBehaviourManager().Update();
    RunDelayedCalls(kRunDynamicFrameRate);

    Slots::Call(gPlayerLoopCallbacks.AnimatorUpdateFKMove);
    Slots::Call(gPlayerLoopCallbacks.LegacyAnimationUpdate);
    Slots::Call(gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite);
    for (int slot : {int(ManagerContext::kNetworkManager), int(ManagerContext::kMasterServerInterface)})
        if (Object* manager = GetManagerPtrFromContext(slot))
            static_cast<GameManager*>(manager)->NetworkUpdate();

    ParticleSystem::BeginUpdateAll();
    GetLateBehaviourManager().Update();
    RunDelayedCalls(kRunDynamicFrameRate);
    if (IAudio* audio = GetIAudio())
        audio->Update();
    ParticleEmitter::UpdateAllParticleSystems();
}

void UpdateBeforeRendering(bool performRendering, IHookEvent* hook)
{
    if (performRendering && IsDeviceValid())
        Slots::Call(gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate);
    ParticleSystem::EndUpdateAll();
    RenderManager::UpdateAllRenderers();
    if (hook != nullptr)
        hook->Execute();
    if (performRendering && IsDeviceValid())
        Slots::Call(gPlayerLoopCallbacks.UpdateAllSkinnedMeshes);
    GetUpdateManager().Update();
    if (hook != nullptr)
        hook->Execute();
    if (performRendering && IsDeviceValid())
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();
    Slots::Call(gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera);
    Slots::Call(gPlayerLoopCallbacks.WillRenderCanvases);
    Slots::Call(gPlayerLoopCallbacks.CanvasManagerEmitWorldGeometry);
    Slots::Call(gPlayerLoopCallbacks.CanvasmanagerEmitScreenSpaceCameraGeometry);
}

void RenderAndPresent(bool batchMode, int presentMode)
{
    if (batchMode)
    {
        PlayerSendFrameComplete();
        PlayerTakeScreenShots();
        return;
    }
    PlayerRender(false);
    PlayerSendFrameComplete();
    PlayerTakeScreenShots();
    if (GfxDevice* device = GetDevice())
        device->EndFrame();
    PresentAfterDraw(presentMode);
}

void EndFrame(bool profilerFrameStarted, int presentMode)
{
    if (Tovix::Scene* scene = Tovix::GetScenePtr())
        scene->ClearIntermediateRenderers();
    ReadWriteReproductionEnd();
    // A batch-mode replay of "-replay" has nothing to go on with after its log.
    if (ReplayFromCommandLineFinished() && IsBatchmode())
        SetInputQuitRequested(true);

    if (ScreenManager* screen = GetScreenManagerPtr())
        if (screen->SetRequestedResolution())
        {
            gHasFrameToPresent = false;
            gIsFirstFrame = false;
        }

    if (InputManager* input = GetInputManagerPtr())
    {
        input->InputEndFrame();
        // A text field that took the keyboard in this frame must not see the keys held for the game.
        if (!gTextFieldInputBeforeGUI && input->GetTextFieldInput())
            input->ResetInputAxes();
    }
    if (GUIEventManager* events = GetGUIEventManagerPtr())
        events->ClearEvents();
    Font::s_FrameCount++;
    Shader::HandleShadersWithErrors();

    GfxDevice* device = GetDevice();
    if (profilerFrameStarted && device != nullptr)
    {
        device->EndFrameStats();
        device->SynchronizeStats();
    }
    GetMemoryManager().FrameMaintenance(false);
    GameCenter::ExecuteGameCenterCallbacks();
    // Coroutines whose managed objects the collector finalised since the last frame.
    Coroutine::ReleaseQueuedCoroutines();
    if (presentMode == kPresentAfterDraw && device != nullptr)
        device->ResetFrameStats();
}

bool SendsFocusMessages()
{
    // Decided once per process: the content does not change while it runs.
    static const bool sends =
        GetBuildSettings().m_NumericVersion > GetNumericVersion(kFirstVersionWithFocusMessage);
    return sends;
}
}

namespace
{
// Both edges count as inside; a NaN position compares false and so counts as outside.
void UpdateCursorInsideWindow()
{
    ScreenManager* screen = GetScreenManagerPtr();
    InputManager* input = GetInputManagerPtr();
    if (screen == nullptr || input == nullptr)
        return;
    const float* mouse = input->GetMousePosition();
    const bool inside = mouse[0] >= 0.0f && mouse[0] <= float(screen->GetWidth()) && mouse[1] >= 0.0f &&
                        mouse[1] <= float(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}
}

bool PlayerLoop(bool batchMode, bool performRendering, IHookEvent* hook)
{
    if (s_InsidePlayerLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    s_InsidePlayerLoop = true;
    FrameWatchBegin();

    if (!CheckDeviceBeforeFrame())
    {
        FrameWatchEnd();
        s_InsidePlayerLoop = false;
        return false;
    }

    PollPlayerConnection();
    const bool profilerFrameStarted = BeginProfilerFrame();
    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
    {
        ProfilerScope sample(gSubstanceUpdate);
        substances->Update(false);
    }
    WriteScreenSizeToReproductionOnce();
    if (!batchMode)
        UpdateCursorInsideWindow();

    GfxDevice* device = GetDevice();
    const int presentMode = device != nullptr ? int(device->GetPresentMode()) : int(kPresentAfterDraw);
    PresentBeforeUpdate(presentMode, batchMode);

    UpdateTimeAndBackgroundLoading();

    if (performRendering)
        if (Tovix::Scene* scene = Tovix::GetScenePtr())
            scene->NotifyInvisible();
    {
        ProfilerScope sample(gCleanupCachedData);
        GarbageCollectTempRenderTextures(15);
        TextMeshGenerator2::GarbageCollect();
    }
    Slots::Call(gPlayerLoopCallbacks.UpdateCanvasRectTransform);
    {
        ProfilerScope sample(gProcessRemoteInput);
        if (!RunningReproduction())
            ProcessInput();
    }
    RunDelayedCalls(kRunStartupFrame);

    RunFixedSteps();
    UpdateScriptsAndAnimation();
    UpdateBeforeRendering(performRendering, hook);

    if (performRendering)
        RenderAndPresent(batchMode, presentMode);

    EndFrame(profilerFrameStarted, presentMode);

    FrameWatchEnd();
    s_InsidePlayerLoop = false;
    return true;
}

void DrawFrameContents()
{
    GfxDevice* device = GetDevice();
    if (RenderManager* renderManager = GetRenderManagerPtr())
    {
        renderManager->RenderOffscreenCameras();
        renderManager->RenderCameras();
    }
    Slots::Call(gPlayerLoopCallbacks.CanvasManagerRenderOverlays);
    ScreenManager* screen = GetScreenManagerPtr();
    GUIManager* gui = GetGUIManagerPtr();
    if (gui != nullptr)
        gui->Repaint();
    Cursors::RenderSoftwareCursor();
    if (device != nullptr && screen != nullptr && screen->IsStereoscopic())
    {
        device->SetStereoTarget(kStereoscopicEyeRight);
        if (gui != nullptr)
            gui->Repaint();
        Cursors::RenderSoftwareCursor();
        device->SetStereoTarget(kStereoscopicEyeLeft);
    }
}

void PlayerRender(bool present)
{
    GfxDevice* device = GetDevice();
    if (device == nullptr)
        return;
    while (true)
    {
        if (!device->IsInsideFrame())
            device->BeginFrame();
        if (device->IsValidState())
            break;
        if (!device->HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }

    DrawFrameContents();
    gHasFrameToPresent = true;

    if (present)
    {
        device->EndFrame();
        PresentFrame();
    }
}

void PresentFrame()
{
    GfxDevice* device = GetDevice();
    if (device == nullptr)
        return;
    ProfilerScope sample(gDevicePresent);
    const ChannelAssigns* channels = nullptr;
    if (gGraphicsCaps.usesPresentBlit)
        if (ScreenManager* screen = GetScreenManagerPtr())
            channels = screen->SetBlitMaterial();
    device->PresentFrame(channels);
    gpu_time_sample();
    gHasFrameToPresent = false;
}

void PresentAndSync()
{
    ProfilerScope sample(gGraphicsPresentAndSync);
    PresentFrame();
}

void PresentBeforeUpdate(int presentMode, bool batchMode)
{
    if (presentMode != kPresentBeforeUpdate)
        return;
    if (!batchMode && gHasFrameToPresent)
        PresentAndSync();
    if (GfxDevice* device = GetDevice())
        device->ResetFrameStats();
}

void PresentAfterDraw(int presentMode)
{
    if (presentMode == kPresentAfterDraw || (presentMode == kPresentBeforeUpdate && !gIsFirstFrame))
        PresentAndSync();
    gIsFirstFrame = true;
}

void PlayerSendFrameComplete()
{
    RunDelayedCalls(kEndOfFrame);
}

void PlayerTakeScreenShots()
{
    UpdateCaptureScreenshot();
    CaptureScreenshotReproduction(false);
}

void PlayerUpdateTime()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    const int vSyncCount = GetWantedVSyncCount();
    const bool vSyncPaces = vSyncCount != 0 && vSyncCount <= GetMaxSupportedVSyncCount();
    if (!vSyncPaces)
    {
        ProfilerScope sample(gWaitForTargetFPS);
        time->Sync(GetActualTargetFrameRate(vSyncCount));
    }
    time->Update();
}

float GetActualTargetFrameRate(int vSyncCount)
{
    // Recording and its replay run at fixed rates.
    const int reproMode = GetReproduceMode();
    float base = float(gTargetFrameRate);
    if (HasNormalPlaybackSpeed() || reproMode == kReproductionRecord || reproMode == kReproductionRecordAndRemapWWW)
        base = 20.0f;
    else if (reproMode == kReproductionReplay)
        base = 1000.0f;
    if (vSyncCount >= 1)
    {
        ScreenManager* screen = GetScreenManagerPtr();
        float refresh = screen != nullptr ? float(screen->GetCurrentResolution().refreshRate) : 0.0f;
        if (refresh <= 0.0f)
            refresh = kDefaultRefreshRate;
        base = refresh / float(vSyncCount);
    }
    if (base <= 0.0f)
        return kMaxTargetFrameRate;
    return std::min(base, kMaxTargetFrameRate);
}

float GetActualTargetFrameRate()
{
    return GetActualTargetFrameRate(GetWantedVSyncCount());
}

void SetTargetFrameRate(int frameRate)
{
    gTargetFrameRate = frameRate;
}

int GetTargetFrameRateFromScripting()
{
    return gTargetFrameRate;
}

int GetWantedVSyncCount()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
}

int GetMaxSupportedVSyncCount()
{
    return gGraphicsCaps.maxSwapInterval;
}

void SetPlayerPause(PlayerPause pause)
{
    if (pause == gPlayerPause || (gPlayerPause == kPlayerPaused && pause == kPlayerPausing) ||
        GetBuildSettingsPtr() == nullptr)
        return;

    if (IAudio* audio = GetIAudio())
        audio->SetPause(pause != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetPause(pause != kPlayerRunning);

    if (pause == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
    }
    else if (pause == kPlayerPausing)
    {
        gPlayerPause = kPlayerPausing;
        return;
    }
    if (pause == kPlayerRunning)
        ResetInput();

    gPlayerPause = pause;
    SendToEveryone(kPlayerPause, pause == kPlayerPaused);
}

PlayerPause GetPlayerPause()
{
    return gPlayerPause;
}

void SetPlayerFocus(bool focused)
{
    if (GetBuildSettingsPtr() == nullptr)
        return;
    if (!focused)
        ResetInput();
    if (SendsFocusMessages())
        SendToEveryone(kPlayerFocus, focused);
}

void PlayerInitState()
{
    SendToEveryone(kPlayerPause, gPlayerPause == kPlayerPaused);
    ScreenManager* screen = GetScreenManagerPtr();
    SetPlayerFocus(screen == nullptr || screen->GetIsFocused());
}

bool GetPlayerRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return false;
    return settings->runInBackground || RunningReproduction();
}

void SetPlayerRunInBackground(bool run)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || settings->runInBackground == run)
        return;
    settings->runInBackground = run;
    if (run)
        SetPlayerPause(kPlayerRunning);
}

bool IsInsidePlayerLoop()
{
    return s_InsidePlayerLoop;
}

void ResetPlayerLoopState()
{
    gPlayerPause = kPlayerRunning;
    gTargetFrameRate = -1;
    gHasFrameToPresent = false;
    gIsFirstFrame = false;
}
