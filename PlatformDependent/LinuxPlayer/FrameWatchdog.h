#pragma once
// A thread that watches the main thread's frames. A frame that has not ended
// after 5 s is reported once, with the managed stack of the script method it
// runs; a terminate request that a frame has not let through after 3 s ends
// the process with status 1, after the log is flushed and the preferences of
// the last completed frame are saved.

// Main thread, once the managed runtime runs; later calls do nothing.
void StartFrameWatchdog();
