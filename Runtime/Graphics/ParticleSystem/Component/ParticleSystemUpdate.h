#pragma once
// The stages of a particle system's frame and the passes they share with
// Simulate and the sub-emitters; the particle system's own files use them.

#include "Runtime/Graphics/ParticleSystem/Component/ParticleSystem.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

struct ParticleSystemUpdater
{
    // The list of updated systems.
    static dynamic_array<ParticleSystem*>& GetSystems();
    static void AddToManager(ParticleSystem& system);
    static void RemoveFromManager(ParticleSystem& system);

    // Main thread, before the job: transform, per-frame buffers and caches.
    static void Update0(ParticleSystem& system, float dt, bool fixedTimeStep);
    // The job: sub-steps, emission, modules, bounds.
    static void Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep, bool procedural, int rayBudget);
    static void Update1Incremental(ParticleSystem& system, ParticleSystemParticles& particles, size_t first, float h, bool procedural);
    // Main thread, after the jobs: sub-emitter playback, buffers released,
    // bounds to the renderer.
    static void Update2(ParticleSystem& system);

    static void UpdateModulesPreSimulationIncremental(ParticleSystem& system, ParticleSystemParticles& particles, size_t from, size_t to, float dt);
    static void SimulateParticles(ParticleSystem& system, ParticleSystemParticles& particles, size_t from, float dt);
    static void UpdateModulesPostSimulationIncremental(ParticleSystem& system, ParticleSystemParticles& particles, size_t from, float dt);
    static void UpdateModulesIncremental(ParticleSystem& system, ParticleSystemParticles& particles, size_t from, float dt);

    // The particle limit: a negative maximum means none.
    static size_t LimitParticleCount(const ParticleSystem& system, size_t n);
    // Grows the storage by up to n within the limit; the first new index.
    static size_t AddNewParticles(const ParticleSystem& system, ParticleSystemParticles& particles, size_t n);
    static void StartModules(ParticleSystem& system, const ParticleSystemEmissionState& emission, const Vector3f& emitterVelocity,
                             const Matrix4x4f& matrix, ParticleSystemParticles& particles, size_t first, float dt, float t,
                             size_t numContinuous, float frameOffset);
    // The identity in local simulation space, else the local-to-world matrix.
    static Matrix4x4f SimulationSpaceMatrix(const ParticleSystem& system);
    static void AddStagingBuffer(ParticleSystem& system);
    static void UpdateBounds(ParticleSystem& system, const ParticleSystemParticles& particles);
    static void AssignRayBudgets();
    static bool SystemWannaRayCast(const ParticleSystem& system);

    // Sub-emitters.
    static int SetupSubEmitters(ParticleSystem& system);
    static int CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, float dt, bool fixedTimeStep);
    static void PlaybackSubEmitterCommandBuffer(ParticleSystem& system);

    // Procedural mode.
    static void StartParticlesProcedural(ParticleSystem& system, float t, float dt, size_t numContinuous, size_t count);
    static void UpdateProcedural(ParticleSystem& system, ParticleSystemParticles& particles);
    static void CalculateProceduralBounds(ParticleSystem& system, MinMaxAABB& bounds);
    static bool ComputePrewarmStartParameters(ParticleSystem& system, float& prewarmTime, float t);

    static ParticleSystemParticles& GetStaging(ParticleSystem& system) { return system.m_ParticlesStaging; }
    static float& JobDeltaTime(ParticleSystem& system) { return system.m_JobDeltaTime; }
};

// The events of the finished frame as "OnParticleCollision" messages, one
// pair per rigid body or collider (to the system's game object and to the
// collider's).
void SendParticleCollisionEvents(ParticleSystem& system);

// The sub-step of a frame of dt: the fixed delta time when asked, else dt
// cut into equal steps of at most 0.03 s.
float ParticleSubStep(float dt, bool fixedTimeStep);
