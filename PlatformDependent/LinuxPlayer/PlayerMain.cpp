#include "PlatformDependent/LinuxPlayer/PlayerMain.h"

#include "PlatformDependent/LinuxPlayer/FrameWatchdog.h"
#include "PlatformDependent/LinuxPlayer/TerminateSignals.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/File/ApplicationFolders.h"
#include "Runtime/File/File.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GLContextEGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Graphics/Screen/ScreenManager.h"
#include "Runtime/Input/InputQuitRequest.h"
#include "Runtime/Misc/MiscCore/DataFolder.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PlayerConnectionServices.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogTerminal.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerOptions.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int s_ArgC = 0;
const char** s_ArgV = nullptr;
// g_PopUpWindow and gIsConfiguring belong to the window layer, which reads them.

namespace
{
ApplicationMainFunction s_ApplicationMain = nullptr;
BatchFrameHook s_BatchFrameHook = nullptr;
std::string s_NoWindowReason;

// Ends the process without running static destructors: the engine has been
// cleaned up (or never finished starting), only the log needs flushing.
[[noreturn]] void ExitToShell(int status)
{
    std::fflush(nullptr);
    _exit(status);
}

[[noreturn]] void FailStartup(const char* message)
{
    printf_console("%s", message);
    ExitToShell(1);
}

void OpenCleanedLogFile()
{
    const std::string path = GetFirstValueForARGV("cleanedLogFile");
    if (path.empty())
        return;
    if (FILE* file = std::fopen(path.c_str(), "w"))
        InitializeCleanedLogFile(file);
}

void DestroyContextsAndCleanupRuntime()
{
    DestroyMainContextGL();
    if (IsMasterGraphicsContextValid())
        CleanupMasterContext();
    RuntimeCleanup();
}

// After the quit path: the status the scripts asked for (0 unless they set
// System.Environment.ExitCode).
[[noreturn]] void QuitWithManagedExitCode()
{
    const int status = GetManagedExitCode();
    DestroyContextsAndCleanupRuntime();
    ExitToShell(status);
}

[[noreturn]] void FailToLocateDataFolder(const std::string& applicationFolder)
{
    std::string message = "Failed to locate data folder\n";
    const std::vector<std::string> places = DataFolderCandidates(applicationFolder);
    // One that is there but no file (a folder, a pipe) is said as such.
    for (const std::string& place : places)
    {
        const std::string mainData = AppendPathName(place, kMainDataFileName);
        struct stat st;
        if (stat(mainData.c_str(), &st) == 0)
            FailStartup((message + "'" + mainData + "' is not a plain file\n").c_str());
    }
    message += "Neither '" + AppendPathName(places[0], kMainDataFileName) + "' nor '" +
               AppendPathName(places[1], kMainDataFileName) + "' exists\n";
    FailStartup(message.c_str());
}

void LogArgumentsThePlayerDoesNotRead()
{
    const std::vector<std::string> unknown = ArgumentsThePlayerDoesNotRead(GetAllArguments());
    if (unknown.empty())
        return;
    std::string names;
    for (const std::string& argument : unknown)
        names += (names.empty() ? "'" : ", '") + argument + "'";
    printf_console("No options of the player (the game's scripts may read them): %s\n", names.c_str());
}

[[noreturn]] void RunBatchLoop()
{
    for (int frame = 1;; ++frame)
    {
        PlayerLoop(true, true, nullptr);
        if (s_BatchFrameHook != nullptr)
            s_BatchFrameHook(frame);
        if (!GetInputQuitRequested())
            continue;
        if (PlayerCleanup(true, false))
            break;
        ResetTerminateRequest();
    }
    QuitWithManagedExitCode();
}
} // namespace

void SetApplicationMain(ApplicationMainFunction applicationMain)
{
    s_ApplicationMain = applicationMain;
}

void SetBatchFrameHook(BatchFrameHook hook)
{
    s_BatchFrameHook = hook;
}

void SetNoWindowReason(const std::string& reason)
{
    s_NoWindowReason = reason;
}

int PlayerMain(int argc, const char** argv)
{
    SetupFileLimits();
    RuntimeInitialize();
    s_ArgC = argc;
    s_ArgV = argv;
    SetupArgv(argc, argv);
    RegisterAvailableModules();
    ParseGfxDeviceArgs();
    if (HasARGV("force-gl-ref"))
        g_ForceGLRefDevice = true;
    if (HasARGV("popupwindow"))
        g_PopUpWindow = true;
    if (!IsBatchmode() && s_ApplicationMain == nullptr)
    {
        // No window layer installed (no display, or a program without one):
        // frames run as in batch mode.
        SetIsBatchmode(true);
    }
    const bool batchMode = IsBatchmode();
    if (HasARGV("logfile"))
        LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());
    OpenCleanedLogFile();
    InstallTerminateSignalHandlers();

    if (batchMode)
    {
        SetupTovixPlayer(true, argc, argv);
        RunBatchLoop();
    }
    const int result = s_ApplicationMain(argc, argv);
    RuntimeCleanup();
    return result;
}

void StartBatchRuntime()
{
    SetupFileLimits();
    RuntimeInitialize();
    RegisterAvailableModules();
    ParseGfxDeviceArgs();
    SetIsBatchmode(true);
    if (HasARGV("logfile"))
        LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());
    InstallTerminateSignalHandlers();
}

void SetupTovixPlayer(bool batchMode, int argc, const char** argv)
{
    const std::string applicationFolder = GetApplicationPath();
    File::SetCurrentDirectory(applicationFolder);

    const std::string dataFolder = SelectDataFolder();
    if (dataFolder.empty())
        FailToLocateDataFolder(applicationFolder);

    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    // The runtime's configuration always comes from inside the application folder.
    const std::vector<std::string> assemblyFolders{AppendPathName(dataFolder, "Managed")};
    // The bindings register their internal calls as the runtime starts.
    SetInternalCallRegistration(&RegisterAllInternalCalls);
    // The development-tool link starts with the runtime (for a development build).
    InstallPlayerConnectionServices();
    InitializeMonoFromMain(assemblyFolders, AppendPathName(applicationFolder, "Contents/Data/Managed/etc"), argc, argv,
                           false);
    // Watches the frames from here on; it samples the runtime's frames of this thread.
    StartFrameWatchdog();

    if (!PlayerInitEngineNoGraphics(dataFolder, AppendPathName(applicationFolder, "Contents")))
        FailStartup("Failed to initialize engine\n");

    // The settings now decide where the log goes: the first line opens it, and
    // it must be there when the dialog ends the process.
    PrintEngineVersionOnce();
    if (!s_NoWindowReason.empty())
    {
        // The title would wait for a click that cannot come: the user must see why.
        const std::string line = "The player runs without a window, as with -batchmode: " + s_NoWindowReason + "\n";
        printf_console("%s", line.c_str());
        SayOnTerminal(line);
    }
    LogArgumentsThePlayerDoesNotRead();
    gIsConfiguring = true;
    if (!RunningReproduction() && !batchMode)
        CallPlayerHook(hooks.displayScreenSelectorIfNecessary);
    gIsConfiguring = false;
    // A terminate request that closed the dialog quits the way every quit does.
    if (GetInputQuitRequested())
        DoQuit();

    if (!PlayerInitEngineGraphics(batchMode))
        FailStartup("Failed to initialize engine graphics\n");

    const bool switched = batchMode ? SwitchToBatchmode() : SwitchToStandaloneDefaultSettings();
    if (!switched)
        FailStartup("Tovix could not switch resolutions\n");

    GetScreenManager().SetAllowCursorLock(true);
    PlayerLoadFirstLevel();
    PlayerInitState();
}

bool DoQuit()
{
    if (!PlayerCleanup(true, false))
    {
        ResetTerminateRequest();
        return false;
    }
    QuitWithManagedExitCode();
}
