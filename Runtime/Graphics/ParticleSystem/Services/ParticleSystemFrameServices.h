#pragma once
// What the update's main-thread stage reads for a system before its job
// runs, so that the job never calls into the physics module or the time
// manager: the physics gravity and the current time.

struct ParticleSystemState;

// state.physicsGravity = the physics gravity in world space, (0, 0, 0)
// without a physics module; state.currentTime = the time manager's current
// time in seconds, 0 without one. Main thread.
void ReadParticleSystemFrameServices(ParticleSystemState& state);
