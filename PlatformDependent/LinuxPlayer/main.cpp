#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowSystem.h"
#include "PlatformDependent/LinuxPlayer/Window/WindowedPlayer.h"
#include "Runtime/Utilities/Argv.h"

int main(int argc, char** argv)
{
    const char** args = const_cast<const char**>(argv);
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
