#pragma once
// Start and stop of a remote run of the platform's sampling profiler. This
// platform has no such framework: the first call logs "Failed loading Shark
// system library" and the hooks stay in the failed state, doing nothing.
// Nothing in the player calls them; they are entry points for whatever starts
// a remote profiling run. Main thread.

// True when the framework is loaded (never here).
bool LoadChudFunctionPointers();
void SharkBeginRemoteProfiling();
void SharkEndRemoteProfiling();
