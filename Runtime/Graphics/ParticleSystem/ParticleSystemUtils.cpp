#include "Runtime/Graphics/ParticleSystem/ParticleSystemUtils.h"

#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemSubEmitterData.h"
#include "Runtime/Math/FiniteChecks.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace
{
const uint32_t kInitialGlobalRandomSeed = 4919; // 0x1337
uint32_t gRandomSeed = kInitialGlobalRandomSeed;
ImmediateSubEmitFunction gImmediateSubEmit = nullptr;

Matrix4x4f Inverse(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr());
    return inverse;
}

// Death sub-emissions: a fresh emission state, time 0 and a step of 0.0001
// over a cycle of 1, so a burst at time 0 fires once per dead particle.
const float kDeathEmitDeltaTime = 0.0001f;
const float kDeathEmitLength = 1.0f;
}

uint32_t GetGlobalRandomSeed()
{
    return ++gRandomSeed;
}

void ResetGlobalRandomSeed()
{
    gRandomSeed = kInitialGlobalRandomSeed;
}

bool GetTransformationMatrix(Matrix4x4f& output, bool isSystemInWorld, bool isCurveInWorld, const Matrix4x4f& localToWorld)
{
    if (isSystemInWorld == isCurveInWorld)
    {
        output.SetIdentity();
        return false;
    }
    output = isSystemInWorld ? localToWorld : Inverse(localToWorld);
    return true;
}

bool GetTransformationMatrices(Matrix4x4f& output, Matrix4x4f& inverse, bool isSystemInWorld, bool isCurveInWorld,
                               const Matrix4x4f& localToWorld)
{
    if (isSystemInWorld == isCurveInWorld)
    {
        output.SetIdentity();
        inverse.SetIdentity();
        return false;
    }
    const Matrix4x4f worldToLocal = Inverse(localToWorld);
    output = isSystemInWorld ? localToWorld : worldToLocal;
    inverse = isSystemInWorld ? worldToLocal : localToWorld;
    return true;
}

Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range)
{
    // The stored rule keeps a width of 0.001, but above 32768 the float
    // spacing swallows it: the width is guaranteed here, so the scale stays
    // finite.
    const float width = range.y - range.x;
    const float scale = 1.0f / (width > kMinimumSpeedRangeWidth ? width : kMinimumSpeedRangeWidth);
    return Vector2f(scale, -range.x * scale);
}

Vector2f FiniteSpeedRange(const Vector2f& range)
{
    return IsFinite(range) ? range : Vector2f(0.0f, 1.0f);
}

void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, const ParticleSystemReadOnlyState& readOnlyState,
                                  const ParticleSystemState& state, const ParticleSystemParticles& particles, size_t index)
{
    position = particles.position[index];
    velocity = particles.velocity[index] + particles.animatedVelocity[index];
    if (readOnlyState.useLocalSpace)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
}

void RecordEmit(ParticleSystemEmissionState& emissionState, const ParticleSystemSubEmitterData& subEmitter,
                const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, const ParticleSystemParticles& particles,
                ParticleSystemSubType type, int subEmitterIndex, size_t particleIndex, float t, float dt, float length)
{
    Vector3f position, velocity;
    CalculatePositionAndVelocity(position, velocity, readOnlyState, state, particles, particleIndex);
    size_t amount = 0, numContinuous = 0;
    EmissionModule::Emit(emissionState, amount, numContinuous, subEmitter.emissionData, velocity, t, std::min(length, t + dt), dt, length);
    if (amount == 0)
        return;

    SubEmitterEmitCommand command;
    command.emissionState = emissionState;
    command.position = position;
    command.velocity = velocity;
    command.subEmitterType = type;
    command.subEmitterIndex = subEmitterIndex;
    // Emit bounds its counts well inside an int.
    command.particlesToEmit = int(amount);
    command.numContinuous = int(numContinuous);
    command.deltaTime = dt;
    command.t = t;
    command.timeAlive = 0.0f;

    if (state.recordSubEmitterCommands)
    {
        if (state.subEmitterCommandCount < state.maxSubEmitterCommandCount)
            state.subEmitterCommands[state.subEmitterCommandCount++] = command;
        return;
    }
    if (gImmediateSubEmit != nullptr && subEmitter.emitter != nullptr)
        gImmediateSubEmit(*subEmitter.emitter, command, kParticleSystemEmitStaging);
}

void KillParticle(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles,
                  size_t index, size_t& particleCount)
{
    for (int k = 0; k < state.numDeathSubEmitters; ++k)
    {
        ParticleSystemEmissionState fresh;
        RecordEmit(fresh, state.deathSubEmitterData[k], readOnlyState, state, particles, kParticleSystemSubTypeDeath, k, index, 0.0f,
                   kDeathEmitDeltaTime, kDeathEmitLength);
    }
    particles.element_assign(index, particleCount - 1);
    --particleCount;
}

namespace
{
// Whether no float of the run is NaN or infinite: exactly when its exponent
// bits are all set. Sixteen at a time in four independent lanes of four, as
// the arrays are long.
bool FloatsAreFinite(const float* values, size_t count)
{
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    __m128i bad[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
        for (int k = 0; k < 4; ++k)
        {
            const __m128i bits = _mm_castps_si128(_mm_loadu_ps(values + i + 4 * size_t(k)));
            bad[k] = _mm_or_si128(bad[k], _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent));
        }
    for (; i + 4 <= count; i += 4)
    {
        const __m128i bits = _mm_castps_si128(_mm_loadu_ps(values + i));
        bad[0] = _mm_or_si128(bad[0], _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent));
    }
    bool finite = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(bad[0], bad[1]), _mm_or_si128(bad[2], bad[3]))) == 0;
    for (; i < count; ++i)
        finite = finite && std::isfinite(values[i]);
    return finite;
}

bool IsFiniteParticle(const ParticleSystemParticles& particles, size_t i)
{
    return IsFinite(particles.position[i]) && IsFinite(particles.velocity[i]) && IsFinite(particles.animatedVelocity[i]) &&
           std::isfinite(particles.rotation[i]) && std::isfinite(particles.size[i]) && std::isfinite(particles.lifetime[i]);
}
} // namespace

size_t RemoveNonFiniteParticles(ParticleSystemParticles& particles)
{
    size_t count = particles.array_size();
    // A non-finite velocity or animated velocity shows in the position once
    // integrated (its product with a step >= 0 is infinite or NaN); a NaN
    // lifetime dies as the lifetimes are counted down; sizes and rotations
    // come from bounded settings, or from scripts' records, which are
    // checked where they enter.
    static_assert(sizeof(Vector3f) == 3 * sizeof(float), "positions are read as one run of floats");
    if (FloatsAreFinite(reinterpret_cast<const float*>(particles.position.data()), 3 * count))
        return 0;
    const size_t before = count;
    for (size_t i = 0; i < count;)
    {
        if (IsFiniteParticle(particles, i))
        {
            ++i;
            continue;
        }
        particles.element_assign(i, count - 1);
        --count;
    }
    particles.array_resize(count);
    return before - count;
}

void SetImmediateSubEmitFunction(ImmediateSubEmitFunction function)
{
    gImmediateSubEmit = function;
}
