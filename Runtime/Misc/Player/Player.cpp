// Engine start-up and shutdown. The steps of each stage stand in the order
// the rest of the engine relies on: reorder nothing without checking who
// reads what the earlier steps made.

#include "Runtime/Misc/Player/Player.h"

#include "External/tessaline/Library/Tessaline.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/ProfilerGfxDeviceGL.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Camera/CameraRenderTextureServices.h"
#include "Runtime/Camera/CameraScreenshotScene.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Graphics/Textures/TextureDeviceHooks.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputBackend.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Assets/ShaderDeviceHooks.h"
#include "Runtime/Shaders/Assets/ShaderDrawServicesInstall.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Runtime/Misc/MiscCore/CaptureScreenshot.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Misc/OculusPluginUtilities.h"
#include "Runtime/Misc/OculusScriptHostHooks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Misc/MiscCore/PlayerSettings.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/PlayerUtilities/ReportHardware.h"
#include "Runtime/Misc/MiscCore/PreloadManager.h"
#include "Runtime/Misc/PresentBlitMaterial.h"
#include "Runtime/Misc/MiscCore/QualitySettings.h"
#include "Runtime/Misc/RenderBufferManagerHooks.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Misc/SceneUnloading.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerGfxDevice.h"
#include "Runtime/Profiler/TovixProfiler.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

#include <cstdlib>
#include <vector>

namespace
{
bool g_RuntimeInitialized = false;
int gPluginVersion = 0;

PlayerSubsystemHooks& Hooks()
{
    return GetPlayerSubsystemHooks();
}

void RuntimeCleanupAtExit()
{
    RuntimeCleanup();
}

// The stored built-in paths name files that ship with the player, not the game.
void AddPathRemapsForBuiltinResources(const std::string& contentsFolder)
{
    PersistentManager& persistent = GetPersistentManager();
    persistent.SetPathRemap("library/tovix default resources",
                            AppendPathName(contentsFolder, "Resources/tovix default resources"));
    const std::string extra = "Resources/tovix_builtin_extra";
    persistent.SetPathRemap(ToLower(extra), extra);
}

// Every live object derived from the class that `keep` does not keep, in
// turn. The IDs are listed up front and each is looked up again: destroying
// one object may destroy others.
template<class Keep, class Action>
void ForEachObjectNotKept(int classID, Keep keep, Action action)
{
    std::vector<SInt32> ids;
    Object::FindAllDerivedObjects(classID, &ids, false);
    for (SInt32 id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && !keep(*object))
            action(object);
    }
}

template<class Keep>
void DestroyGameObjectsHighLevel(Keep keep)
{
    ForEachObjectNotKept(ClassID(GameObject), keep, [](Object* object) { DestroyObjectHighLevel(object); });
}

// Raw deletion: no messages, no hierarchy walk. Object creation is locked.
template<class Keep>
void DeleteObjectsRaw(Keep keep)
{
    ForEachObjectNotKept(ClassID(Object), keep, &delete_object_internal);
}

bool IsDontSave(const Object& object)
{
    return (object.GetHideFlags() & kDontSaveHideFlag) != 0;
}

bool IsGameManager(const Object& object)
{
    return object.IsDerivedFrom(ClassID(GameManager));
}

// Anti-aliasing and sync are part of the rendering surface: changing them asks
// the screen for its resolution again, which rebuilds it.
void RequestCurrentResolutionAgain()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestCurrentResolution();
}

void InstallQualitySettingsTargets()
{
    QualitySettings::Targets targets;
    targets.requestCurrentResolution = &RequestCurrentResolutionAgain;
    targets.setTextureLimits = &SetTextureLimitsFromQuality;
    targets.setLODSettings = &SetLODSettingsFromQuality;
    QualitySettings::SetTargets(targets);
}

void ApplyCurrentQualityLevel()
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Threads started before the engine (the tool link's socket reader) already
// read the main thread's ID: it is written only when it changes, which
// start-up on the thread that ran the static initialisers never does.
void RecordCurrentThreadAsMain()
{
    if (!Thread::CurrentThreadIsMainThread())
        Thread::mainThreadId = Thread::GetCurrentThreadID();
}
} // namespace

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    RecordCurrentThreadAsMain();
    g_RuntimeInitialized = true;
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    std::atexit(&RuntimeCleanupAtExit);
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    File::CleanupClass();
    GetMemoryManager().FrameMaintenance(true);
    MemoryManager::StaticDestroy();
}

bool IsRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& contentsFolder)
{
    // A "-replay" log that cannot be replayed ends the start (the reason is logged).
    if (!BatchInitializeReproductionLog())
        return false;
    if (!IsFileCreated(AppendPathName(dataFolder, kMainDataFileName)))
    {
        printf_console("No mainData file was found, quitting player!\n");
        return false;
    }
    InitPathNamePersistentManager();
    File::SetCurrentDirectory(dataFolder);
    AddPathRemapsForBuiltinResources(contentsFolder);

    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // The log channel asks the player settings where the log goes.
    InstallPlayerSettingsQueries();
    const std::string error = PlayerLoadSettingsAndInput(kMainDataFileName);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    InstallOculusScriptHostHooks();
    PreloadOculusPluginIfNecessary();
    return true;
}

bool InitializeEngineNoGraphics()
{
    RecordCurrentThreadAsMain();
    if (Hooks().initializePlayerConnection != nullptr)
        Hooks().initializePlayerConnection(SelectDataFolder());
    if (Hooks().installPlayerConnectionLogging != nullptr)
        Hooks().installPlayerConnectionLogging(true);
    TovixProfiler::Initialize();
    CallPlayerHook(Hooks().initializeProfilerConnection);
    // The render thread records its own samples under the profiler's name.
    GfxWorkerThreadHooks renderThread;
    renderThread.started = [] { TovixProfilerPerThread::Initialize("Render Thread", true); };
    renderThread.stopping = [] { TovixProfilerPerThread::Cleanup(); };
    SetGfxWorkerThreadHooks(&renderThread);
    InitializeBatchDelete();

    BaseObjectManager::StaticInitialize();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    Tovix::GameObject::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();

    InstallPluginDeviceCallbacks();
    InstallRenderBufferManagerHooks();
    CallPlayerHook(Hooks().createRenderBufferManager);
    InitScreenManager();
    InstallQualitySettingsTargets();
    InstallTextureDeviceHooks();
    // After the textures': their reload callbacks are set all at once.
    InstallShaderDeviceHooks();
    InstallShaderDrawServices();
    InstallPresentBlitMaterial();
    // Rebuilt after the shaders, released before them.
    InstallMeshDeviceHooks();
    // Floating-point exceptions keep the platform's defaults.
    // The GUI's hooks are filled here, not only by the class initialisers
    // below: those run after this call, which would then find the slot empty
    // and the player would have no GUI manager at all.
    InstallGUIStyleHooks();
    IMGUI::InstallModalWindowQuery();
    SetScreenshotFrameDrawer(&DrawFrameContents);
    CallPlayerHook(Hooks().initGUIManager);
    InputInit();

    // Modules fill their player-loop slots and interfaces here.
    Object::CallInitializeClass();
    return true;
}

void PrintEngineVersionOnce()
{
    static bool s_Printed = false;
    if (s_Printed)
        return;
    s_Printed = true;
    printf_console("Initialize engine version: %s\n", kEngineVersionString);
}

bool InitializeEngineGraphics(bool batchMode)
{
    static bool isInitialized = false;
    if (isInitialized)
        return true;
    PrintEngineVersionOnce();
    SetGraphicsBatchMode(batchMode);
    if (!InitializeGfxDevice())
        return false;
    // GPU timing and drawing counters for the profiler; inert without a GL device.
    SetProfilerGfxDevice(&GetProfilerGfxDeviceGL());
    CreateJobScheduler();
    Tessaline::InitTessaline();
    Object::CallPostInitializeClass();
    Tovix::GameObject::InitializeMessageHandlers();
    GetBuiltinResourceManager().InitializeAllResources();
    Shader::LoadDefaultShaders();
    isInitialized = true;
    GlobalCallbacks::Get().initializedEngineGraphics.Invoke();
    return true;
}

bool PlayerInitEngineGraphics(bool batchMode)
{
    if (!InitializeEngineGraphics(batchMode))
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string unsupported = gGraphicsCaps.CheckGPUSupported(GetGfxDevice().GetRenderer());
    if (!unsupported.empty())
    {
        printf_console("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    s_HardwareInfoReport.ReportHardwareInfo();
    const std::string error = PlayerLoadGlobalManagers(kMainDataFileName);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    CallPlayerHook(Hooks().resetDefaultGUIFont);
    return true;
}

namespace
{
const int kBatchScreenWidth = 640;
const int kBatchScreenHeight = 480;

// The master context's frame buffer is a small square: what is drawn to the
// batch screen goes into a frame buffer of the screen's size instead, the
// main context's. Without one (no GL device) the master stays current.
void MakeBatchScreenContext()
{
    if (!IsGfxDevice() || !IsMasterGraphicsContextValid())
        return;
    int antiAlias = 0;
    GraphicsContextHandle context = MakeNewContext(kBatchScreenWidth, kBatchScreenHeight, 0, true, false,
                                                   kDepthFormat24, &antiAlias, true);
    if (!context.IsValid())
        return;
    DestroyMainContextGL();
    ActivateGraphicsContext(context, false, 0);
    SetMainGraphicsContext(context);
    GetGfxDevice().SetViewport(0, 0, kBatchScreenWidth, kBatchScreenHeight);
}

// Without a window layer: the fixed windowed state of a player without a display.
bool SwitchScreenToBatchmode()
{
    if (Hooks().switchScreenToBatchmode != nullptr)
        return Hooks().switchScreenToBatchmode();
    GetScreenManager().SetupScreenManagerEditor(float(kBatchScreenWidth), float(kBatchScreenHeight));
    MakeBatchScreenContext();
    if (IsGfxDevice())
        GetGfxDevice().GetFrameStats().SetScreenParams(kBatchScreenWidth, kBatchScreenHeight, 4, 4, 4, 0);
    return true;
}
} // namespace

bool SwitchToBatchmode()
{
    ApplyCurrentQualityLevel();
    if (!SwitchScreenToBatchmode())
        return false;
    ScreenManager& screen = GetScreenManager();
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->SetWindowRect(Rectf(0.0f, 0.0f, float(screen.GetWidth()), float(screen.GetHeight())));
    return true;
}

namespace
{
// A stored full-screen size the display cannot show (a smaller display than
// when it was stored) would open off the screen: the largest listed mode
// that fits is taken instead, else the display's own size.
void FitFullscreenSizeToDisplay(ScreenManager& screen, int& width, int& height)
{
    const ScreenManager::Resolution display = screen.GetCurrentResolution();
    if (width <= display.width && height <= display.height)
        return;
    width = display.width;
    height = display.height;
    int bestArea = -1;
    for (const ScreenManager::Resolution& mode : screen.GetResolutions(0, true))
        if (mode.width <= display.width && mode.height <= display.height && mode.width * mode.height > bestArea)
        {
            bestArea = mode.width * mode.height;
            width = mode.width;
            height = mode.height;
        }
}

// A stored size no window can have (a preference written by hand or by a
// broken build) would end every start, or leave no window while every frame
// fails to draw: the default size is used and stored instead, so that the
// next start does not meet it again.
void FallBackFromUnusableStoredResolution(const PlayerSettings& settings, int& width, int& height)
{
    // Before a device reports its limit, the largest surface any display takes.
    const int largest = gGraphicsCaps.maxRenderTextureSize > 0 ? gGraphicsCaps.maxRenderTextureSize
                                                                : ScreenManager::kLargestScreenSide;
    if (width > 0 && height > 0 && width <= largest && height <= largest)
        return;
    WarningString(Format("The stored resolution %d x %d cannot be used: the player starts at its default, %d x %d, and "
                         "stores that",
                         width, height, settings.defaultScreenWidth, settings.defaultScreenHeight)
                      .c_str());
    width = settings.defaultScreenWidth;
    height = settings.defaultScreenHeight;
    PlayerPrefs::SetInt("Screenmanager Resolution Width", width);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", height);
    PlayerPrefs::Sync();
}
} // namespace

bool SwitchToStandaloneDefaultSettings()
{
    ApplyCurrentQualityLevel();
    const PlayerSettings& settings = GetPlayerSettings();
    int width = PlayerPrefs::GetInt("Screenmanager Resolution Width", settings.defaultScreenWidth);
    int height = PlayerPrefs::GetInt("Screenmanager Resolution Height", settings.defaultScreenHeight);
    const int fullscreen = PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", settings.defaultIsFullScreen ? 1 : 0);

    ScreenManager& screen = GetScreenManager();
    // A stored width without a stored height is a half-written choice:
    // the display's own size is used then, as when nothing is stored.
    const bool useNative =
        fullscreen != 0 && (PlayerPrefs::HasKey("Screenmanager Resolution Width")
                                ? !PlayerPrefs::HasKey("Screenmanager Resolution Height") && settings.defaultIsNativeResolution
                                : settings.defaultIsNativeResolution);
    if (useNative)
    {
        const ScreenManager::Resolution current = screen.GetCurrentResolution();
        width = current.width;
        height = current.height;
    }
    else
        FallBackFromUnusableStoredResolution(settings, width, height);
    if (fullscreen != 0)
        FitFullscreenSizeToDisplay(screen, width, height);
    const bool result = screen.SetResolutionImmediate(width, height, fullscreen != 0, 0);
    screen.SetShowCursor(true);
    return result;
}

bool NotifyPlayerQuit(bool forced)
{
    if (GetManagerPtrFromContext(ManagerContext::kPlayerSettings) == nullptr)
        return true;
    SetInputQuitRequested(true);
    MessageData data;
    SendMessageToEveryone(kPlayerQuit, data);
    if (!forced && !GetInputQuitRequested())
        return false;

    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    CallPlayerHook(Hooks().networkOnApplicationQuit);
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetLockCursor(false);
        screen->SetAllowCursorLock(false);
    }
    StopPreloadManager();
    return true;
}

bool PlayerCleanup(bool fullCleanup, bool forced)
{
    SetPlayerPause(kPlayerPaused);
    if (!NotifyPlayerQuit(forced))
    {
        SetPlayerPause(kPlayerRunning);
        return false;
    }
    ReleasePreloadManager();
    PlayerPrefs::Sync();
    TovixProfiler::CleanupGfx();
    InputShutdown();
    if (fullCleanup)
    {
        CleanupEngine();
        CleanupMono();
    }
    CleanupPersistentManager();
    TovixProfiler::Cleanup();
    // Tells the tools the player quits, waits for the message, closes the connection.
    CallPlayerHook(Hooks().cleanupPlayerConnection);
    s_HardwareInfoReport.Shutdown();
    // The mirror of RegisterAvailableModules at the player's start: last, once
    // no object, script or frame can reach a module's interface.
    if (fullCleanup)
        CleanupAvailableModules();
    return true;
}

void CleanupEngine()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    CallPlayerHook(Hooks().flushTextMeshes);
    CleanupAllObjects();
    MessageIdentifier::Cleanup();
    Object::CleanupAllClasses();
    CleanupShaders();
    CallPlayerHook(Hooks().cleanupRenderBufferManager);
    CallPlayerHook(Hooks().cleanupGUIManager);
    DestroyJobScheduler();
    if (IsGfxDevice())
        DestroyGfxDevice();
    CallPlayerHook(Hooks().cleanupCursors);
    ReleaseScreenManager();
    if (Hooks().installPlayerConnectionLogging != nullptr)
        Hooks().installPlayerConnectionLogging(false);
    ReleaseLogHandlers();
}

void CleanupAllObjects()
{
    // Scene objects made at run time go first, while everything they may
    // reference in their destruction is still there.
    DestroyGameObjectsHighLevel([](const Object& o) { return o.IsPersistent() || IsDontSave(o); });
    DestroyGameObjectsHighLevel([](const Object& o) { return o.IsPersistent(); });

    LockObjectCreation();
    CallPlayerHook(Hooks().flushTextMeshes);
    CallPlayerHook(Hooks().cleanupTempRenderTextures);
    CallPlayerHook(Hooks().didClearAllTempRenderTextures);

    DeleteObjectsRaw([](const Object& o) { return IsGameManager(o) || IsDontSave(o); });
    DeleteObjectsRaw([](const Object& o) { return IsGameManager(o); });

    // Every slot down to 0: the context never keeps a pointer to a deleted
    // manager (the player settings included, which clean-up code asks for).
    ManagerContext& context = GetManagerContext();
    PersistentManager* persistent = GetPersistentManagerPtr();
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 0; --slot)
    {
        Object* manager = context.m_Managers[slot];
        if (manager == nullptr)
            continue;
        context.m_Managers[slot] = nullptr;
        if (persistent != nullptr)
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
        delete_object_internal(manager);
    }
    DeleteObjectsRaw([](const Object&) { return false; });

    FinishAllCaptureScreenshot();
    PlayerCleanupReproduction();
    UnlockObjectCreation();
    CleanupBatchDelete();
}

int GetPluginVersion()
{
    return gPluginVersion;
}
