#pragma once
// Free functions shared by the particle update and its modules: the space
// matrices, the inverse-lerp form of the by-speed modules, the removal of a
// particle and the recording of sub-emissions, and the process-wide seed
// counter.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

class ParticleSystem;
class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct ParticleSystemSubEmitterData;

// The seeds of systems whose stored seed is 0: starts at 4919; each call
// steps the counter and returns the new value. Main thread only.
uint32_t GetGlobalRandomSeed();
void ResetGlobalRandomSeed();

// The matrix that takes a module's vectors into the simulation space: the
// identity (and false) when both spaces agree, else the local-to-world
// matrix for a world-space system or its inverse for a local one.
bool GetTransformationMatrix(Matrix4x4f& output, bool isSystemInWorld, bool isCurveInWorld, const Matrix4x4f& localToWorld);
// The same matrix and its inverse.
bool GetTransformationMatrices(Matrix4x4f& output, Matrix4x4f& inverse, bool isSystemInWorld, bool isCurveInWorld,
                               const Matrix4x4f& localToWorld);
// The narrowest speed range the by-speed modules divide by.
constexpr float kMinimumSpeedRangeWidth = 0.001f;
// (x lower, y upper) to (x scale, y offset): v * scale + offset is 0 at the
// lower end and 1 at the upper.
Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range);
// A stored speed range with a NaN or infinite bound reads as the default (0, 1).
Vector2f FiniteSpeedRange(const Vector2f& range);

// World position and velocity (velocity plus animated velocity) of a particle.
void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, const ParticleSystemReadOnlyState& readOnlyState,
                                  const ParticleSystemState& state, const ParticleSystemParticles& particles, size_t index);

// Records the emission of one sub-emitter for one particle into the state's
// command buffer while commands are recorded (dropped when it is full), or
// emits at once through the immediate-emission hook otherwise.
void RecordEmit(ParticleSystemEmissionState& emissionState, const ParticleSystemSubEmitterData& subEmitter,
                const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, const ParticleSystemParticles& particles,
                ParticleSystemSubType type, int subEmitterIndex, size_t particleIndex, float t, float dt, float length);

// Records the particle's death sub-emissions, copies the last particle over
// it and decrements the count: the caller revisits the index and shrinks the
// arrays once at the end.
void KillParticle(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                  size_t index, size_t& particleCount);

// The end-of-update guard, after the positions were integrated: removes
// every particle whose position or remaining lifetime (or, found with them,
// velocity, rotation or size) is NaN or infinite, without death
// sub-emissions (they would start at its NaN position). Returns how many
// were removed.
size_t RemoveNonFiniteParticles(ParticleSystemParticles& particles);

// The immediate emission of a sub-emitter's target outside the update jobs
// (into its staging particles); installed by the particle system component.
// Without a hook such emissions are dropped.
typedef void (*ImmediateSubEmitFunction)(ParticleSystem& target, const SubEmitterEmitCommand& command, ParticleSystemEmitMode mode);
void SetImmediateSubEmitFunction(ImmediateSubEmitFunction function);
