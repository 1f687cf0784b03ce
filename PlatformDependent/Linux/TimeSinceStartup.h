#pragma once
// Real seconds since the process started, from the monotonic clock: never
// moved by changes of the wall-clock date. Any thread.

double GetTimeSinceStartup();

// Replaces the clock (tests drive time by hand); null restores the monotonic one.
typedef double TimeSinceStartupSource();
void SetTimeSinceStartupSource(TimeSinceStartupSource* source);
