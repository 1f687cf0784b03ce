/*
 * Copies gravity and time into the state through the two engine interfaces, replacing old values
 * even when a module is absent.
 */
#include "Runtime/Graphics/ParticleSystem/Services/ParticleSystemFrameServices.h"

#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ITimeManager.h"

void ReadParticleSystemFrameServices(ParticleSystemState& state)
{
    IPhysics* physics = GetIPhysics();
    state.physicsGravity = physics != nullptr ? physics->GetGravity() : Vector3f::zero;
    state.currentTime = GetCurTimeOrZero();
}
