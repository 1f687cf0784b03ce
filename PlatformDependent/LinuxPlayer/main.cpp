#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowedPlayer.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PlayerOptions.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const char** args = const_cast<const char**>(argv);
    // Answered before anything starts: no display, no engine, no game.
    if (AsksForPlayerHelp(argc, args))
    {
        std::fputs(PlayerHelpText().c_str(), stdout);
        return 0;
    }
    // A window when a display is there; without one the frames run in batch mode.
    if (CanRunWindowed(argc, args))
    {
        SetWindowedPlayerStartAndQuit(SetupTovixPlayer, DoQuit);
        SetApplicationMain(WindowedPlayerMain);
    }
    else if (!HasARGV("batchmode"))
        SetNoWindowReason(GetWindowSystemFailure());
    return PlayerMain(argc, args);
}
