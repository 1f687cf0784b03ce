#pragma once
// How the process entry runs the player in a window: it asks CanRunWindowed,
// hands over its start and quit routines, and installs WindowedPlayerMain as
// the application main. Without a window system the entry runs in batch mode.

// True unless the command line asks for batch mode ("batchmode") or there is
// no window system (DISPLAY unset, or SDL's x11 driver does not open).
bool CanRunWindowed(int argc, const char** argv);

typedef void (*SetupPlayerFunction)(bool batchMode, int argc, const char** argv);
typedef bool (*QuitPlayerFunction)();
void SetWindowedPlayerStartAndQuit(SetupPlayerFunction setup, QuitPlayerFunction doQuit);

// The application main: the player's screen becomes the window's, the
// configuration dialog and the cursors join start-up and shutdown, and the
// frame timer runs until the process ends.
int WindowedPlayerMain(int argc, const char** argv);

// Called after each windowed frame with the frame's number (from 1), like
// the batch loop's frame hook. For programs that drive the player in tests.
typedef void (*WindowedFrameHook)(int frame);
void SetWindowedFrameHook(WindowedFrameHook hook);
