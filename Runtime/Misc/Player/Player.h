#pragma once
// Bringing the engine up and taking it down again, in a fixed order.
//
// The process entry calls, for a normal run:
//   RuntimeInitialize; SelectDataFolder; (managed runtime start);
//   PlayerInitEngineNoGraphics; (configuration dialog); PlayerInitEngineGraphics;
//   SwitchToStandaloneDefaultSettings or SwitchToBatchmode; PlayerLoadFirstLevel;
//   PlayerInitState; frames ... ; on a quit request PlayerCleanup (true, false),
//   and when that agrees: the GL contexts go, then RuntimeCleanup.
//
// A start-up stage reports failure by its result and one console line; it
// undoes nothing, the entry ends the process. Main thread only.

#include "Runtime/Misc/MiscCore/DataFolder.h"

#include <string>

// The runtime layer: memory manager and the registered initialisation
// callbacks. Idempotent; RuntimeCleanup is also registered with atexit so a
// plain exit cleans up, and runs the clean-up callbacks in reverse order.
void RuntimeInitialize();
void RuntimeCleanup();
bool IsRuntimeInitialized();

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& contentsFolder);
bool InitializeEngineNoGraphics(); // always true
// The start-up line "Initialize engine version: ...", once per process. Graphics
// start-up writes it; the entry writes it earlier when something (the
// configuration dialog) may end the process before graphics start.
void PrintEngineVersionOnce();
bool PlayerInitEngineGraphics(bool batchMode);
// Once it has succeeded, later calls return true at once; a failed device
// creation leaves it to be tried again.
bool InitializeEngineGraphics(bool batchMode);

// The first screen set-up after graphics start-up; false: no resolution could be set.
bool SwitchToStandaloneDefaultSettings();
bool SwitchToBatchmode();

// Sends the quit message; false when a script cancelled (ignored when forced).
bool NotifyPlayerQuit(bool forced);
// False: the quit was cancelled, nothing was cleaned and the pause state is running again.
bool PlayerCleanup(bool fullCleanup, bool forced);
void CleanupEngine();
// Destroys every object: first the scene's high-level way, then the rest raw.
void CleanupAllObjects();

// The version an embedding host passed at start-up; 0 for the standalone player.
int GetPluginVersion();
