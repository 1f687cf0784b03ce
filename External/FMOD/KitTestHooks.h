#pragma once
// Hooks for tests of the kit and of its users: stand-ins for hardware that a
// test machine does not have. Never called by the player.

namespace FMOD { class DSP; }

// Record drivers: with count >= 0, the kit lists exactly these names as its
// recording drivers, each a fake device that delivers a 1 kHz sine at half
// scale at the wall clock's rate; count -1 goes back to the OpenAL Soft
// capture devices. Names are copied.
void FMOD_Test_SetRecordDrivers(const char* const* names, int count);

// Sample locks: a non-zero value makes Sound::lock hand a range longer than
// that many bytes back in two parts, the first of that length.
void FMOD_Test_SplitLocks(unsigned firstPartBytes);

// True when the calling thread holds the graph lock of any kit system: user
// units and user sounds are never called with it held.
bool FMOD_Test_GraphLockHeld();

// One sample of the delay memory of a unit made by createDSPByType (null
// for a unit without memory), for a test that poisons it past every setter.
// Only while nothing mixes on another thread (loopback output).
float* FMOD_Test_UnitMemorySample(FMOD::DSP* dsp);
