#pragma once
// SIGINT, SIGTERM and SIGHUP (the terminal closing) are the application's
// terminate request: the first sets the input quit flag, so the player shuts
// down through the quit path; one more while that request stands ends the
// process at once (the signal's default action), for a shutdown that hangs.

void InstallTerminateSignalHandlers();
// A cancelled quit: the next signal is a fresh request again.
void ResetTerminateRequest();
// Monotonic nanoseconds (CLOCK_MONOTONIC) at which the standing request
// arrived; 0 when none stands. Any thread.
long long GetTerminateRequestTime();
