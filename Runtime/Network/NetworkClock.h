#pragma once
// The wall clock of the multiplayer time-outs (ping answers, connection
// tests, the master server's idle peer), in seconds. Tests put a clock of
// their own in its place to pass minutes in an instant.

typedef double (*NetworkClockFunction)();

double NetworkWallClockSeconds();
// Null restores the real clock.
void SetNetworkWallClockForTests(NetworkClockFunction clock);
