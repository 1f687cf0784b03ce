/*
 * Connects the generic player application to a window: it installs the window's screen, input,
 * dialog and cursor routines, then hands control to RunPlayerApplication. The application hooks
 * take no arguments, so the start and quit routines, the command line and the frame hook wait in
 * globals until the small adapter functions use them. The caller sets the start and quit routines
 * and any frame hook before WindowedPlayerMain.
 */
#include "PlatformDependent/LinuxPlayer/Window/WindowedPlayer.h"

#include "PlatformDependent/LinuxPlayer/Window/Cursor.h"
#include "PlatformDependent/LinuxPlayer/Window/CursorTextureServices.h"
#include "PlatformDependent/LinuxPlayer/Window/InputManagerPlayerInput.h"
#include "PlatformDependent/LinuxPlayer/Window/PlayerAppDelegate.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/LinuxPlayer/Window/ScreenSelector.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"
#include "Runtime/Misc/MiscCore/PlayerSubsystemHooks.h"
#include "Runtime/Misc/PlayerConnectionServices.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
SetupPlayerFunction gSetup = nullptr;
QuitPlayerFunction gDoQuit = nullptr;
int gArgC = 0;
// The pointer is kept, not the strings, so the argument array must outlive the player's start.
const char** gArgV = nullptr;
WindowedFrameHook gFrameHook = nullptr;
int gFrame = 0;

ScreenManager* MakePlayerScreen()
{
    return new ScreenManagerLinuxStandalone();
}

void SetupWindowedPlayer()
{
    if (gSetup != nullptr)
        gSetup(false, gArgC, gArgV);
}

bool QuitWindowedPlayer()
{
    // Without a quit routine the answer is false.
    return gDoQuit != nullptr && gDoQuit();
}

bool PlayerLoopWithFrameHook()
{
    // The hook runs even when the loop reports false, and that result is passed on unchanged.
    const bool ok = PlayerLoop(false, true, nullptr);
    gFrameHook(++gFrame);
    return ok;
}
} // namespace

void SetWindowedFrameHook(WindowedFrameHook hook)
{
    gFrameHook = hook;
    gFrame = 0;
}

bool CanRunWindowed(int argc, const char** argv)
{
    // HasARGV needs the arguments set up first, and the process entry asks it again after this
    // call. In batch mode the && leaves the window system unstarted.
    SetupArgv(argc, argv);
    return !HasARGV("batchmode") && InitializeWindowSystem();
}

void SetWindowedPlayerStartAndQuit(SetupPlayerFunction setup, QuitPlayerFunction doQuit)
{
    gSetup = setup;
    gDoQuit = doQuit;
}

int WindowedPlayerMain(int argc, const char** argv)
{
    gArgC = argc;
    gArgV = argv;
    SetScreenManagerFactory(MakePlayerScreen);
    InstallInputManagerPlayerInput();
    PlayerSubsystemHooks& hooks = GetPlayerSubsystemHooks();
    hooks.displayScreenSelectorIfNecessary = DisplayScreenSelectorIfNecessary;
    hooks.cleanupCursors = Cursors::CleanupCursors;
    hooks.setCursor = [](Texture2D* texture, float hotspotX, float hotspotY, int mode) {
        Cursors::SetCursor(texture, Vector2f(hotspotX, hotspotY),
                           mode == 0 ? Cursors::kAutoHardwareCursor : Cursors::kForceSoftwareCursor);
    };
    InstallCursorTextureServices();

    PlayerApplicationHooks application;
    application.setupPlayer = SetupWindowedPlayer;
    application.doQuit = QuitWindowedPlayer;
    application.profilerPoll = PollPlayerConnection;
    // Decided once, here. The loop calls the hook without a check, so it must not be set back to
    // null while the player runs.
    if (gFrameHook != nullptr)
        application.playerLoop = PlayerLoopWithFrameHook;
    return RunPlayerApplication(application);
}
