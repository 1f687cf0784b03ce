#pragma once
// The process entry of the player and the routine that brings the engine up.
//
// Batch mode (option "batchmode") runs frames in a plain loop on the main
// thread; otherwise the window layer's application main drives them. Options
// read here: "batchmode", "popupwindow", "force-gl-ref", "logfile",
// "cleanedLogFile". Every start-up failure prints one console line and ends
// the process with status 1. Main thread only.

#include <string>

extern int s_ArgC;
extern const char** s_ArgV;
extern bool g_PopUpWindow;   // "popupwindow": the window gets no title bar
extern bool gIsConfiguring;  // only while the configuration dialog may show

// Runs the whole process. Batch mode never returns: the process ends inside.
int PlayerMain(int argc, const char** argv);
// Starts the engine; returns only on success.
void SetupTovixPlayer(bool batchMode, int argc, const char** argv);

// The batch start of a program that runs the player's loop itself: the
// run-time, the modules, the device arguments, batch mode, the log file and
// the terminate signals, as PlayerMain's batch path sets them up.
void StartBatchRuntime();
// Ends the process when the engine agrees to quit; false (and nothing else)
// when a script cancelled the quit.
bool DoQuit();

// The window layer's run loop, which drives frames and returns when the
// application has ended. Null: the player runs in batch mode.
typedef int (*ApplicationMainFunction)(int argc, const char** argv);
void SetApplicationMain(ApplicationMainFunction applicationMain);

// Why the player runs without a window though "-batchmode" was not given:
// said once in the log at start-up. Set by the process entry before PlayerMain.
void SetNoWindowReason(const std::string& reason);

// Called after each frame of the batch loop with the frame's number (from 1).
// For programs that drive the player in tests.
typedef void (*BatchFrameHook)(int frame);
void SetBatchFrameHook(BatchFrameHook hook);
