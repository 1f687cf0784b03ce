#pragma once
// SIGINT and SIGTERM are the application's terminate request: the first sets
// the input quit flag, so the player shuts down through the quit path; one
// more while that request stands ends the process at once (the signal's
// default action), for a shutdown that hangs.

void InstallTerminateSignalHandlers();
// A cancelled quit: the next signal is a fresh request again.
void ResetTerminateRequest();
