#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"

#include <algorithm>
#include <cmath>

namespace
{
// max(v, 0), with a value that is not a number as 0.
float NonNegative(float v)
{
    return v > 0.0f ? v : 0.0f;
}

float RateAt(const ParticleSystemEmissionData& data, float t)
{
    return Evaluate(data.rate, t, 1.0f);
}

int BurstCount(const ParticleSystemEmissionData& data)
{
    return std::min<int>(data.burstCount, ParticleSystemEmissionData::kMaxNumBursts);
}

// Bursts with lo <= time < hi.
size_t BurstsIn(const ParticleSystemEmissionData& data, float lo, float hi)
{
    size_t count = 0;
    for (int i = 0; i < BurstCount(data); ++i)
        if (data.burstTime[i] >= lo && data.burstTime[i] < hi)
            count += data.burstParticleCount[i];
    return count;
}
}

ParticleSystemEmissionData::ParticleSystemEmissionData() : type(kEmissionTypeTime), burstCount(0)
{
    for (int i = 0; i < kMaxNumBursts; ++i)
    {
        burstTime[i] = 0.0f;
        burstParticleCount[i] = 30;
    }
}

EmissionModule::EmissionModule() : ParticleSystemModule(true)
{
}

void EmissionModule::Emit(ParticleSystemEmissionState& state, size_t& amountOfParticlesToEmit, size_t& numContinuous,
                          const ParticleSystemEmissionData& data, const Vector3f& emitterVelocity, float fromTime, float toTime,
                          float dt, float length)
{
    const bool timeType = data.type == ParticleSystemEmissionData::kEmissionTypeTime;
    const float a = std::max(fromTime, 0.0f);
    const float b = std::max(toTime, 0.0f);
    float n;
    if (!timeType)
    {
        n = Magnitude(emitterVelocity) * NonNegative(RateAt(data, toTime / length)) * dt;
    }
    else if (a > b)
    {
        // The cycle wrapped in the step: the start of the new cycle, then the
        // rest of the old one.
        n = NonNegative(RateAt(data, b / length)) * b + NonNegative(RateAt(data, 1.0f)) * (length - a);
    }
    else
    {
        n = NonNegative(RateAt(data, b / length)) * (b - a);
    }
    n = NonNegative(n);

    state.particleSpacing = n >= 0.0001f ? 1.0f / n : 1.0f;
    // Counts are bounded before they become integers; past the bound no
    // fraction is left to carry.
    const float s = n + state.toEmitAccumulator;
    size_t k;
    if (!(s < float(kMaxParticlesPerStep)))
    {
        k = s > 0.0f ? kMaxParticlesPerStep : 0;
        state.toEmitAccumulator = s > 0.0f ? 0.0f : state.toEmitAccumulator;
    }
    else if (s > 0.0f)
    {
        k = size_t(s);
        state.toEmitAccumulator = s - float(k);
    }
    else
    {
        k = 0;
        state.toEmitAccumulator = s;
    }
    amountOfParticlesToEmit = k;
    numContinuous = k;

    if (!timeType)
        return;
    float upper = b;
    if (a > b)
    {
        amountOfParticlesToEmit += BurstsIn(data, 0.0f, b);
        upper = length + 0.0001f;
    }
    amountOfParticlesToEmit += BurstsIn(data, a, upper);
}

void EmissionModule::CheckConsistency()
{
    MinMaxCurve& rate = m_EmissionData.rate;
    // std::max keeps a stored NaN, and an infinite rate is no count of
    // particles: both take 0.
    rate.scalar = std::isfinite(rate.scalar) && rate.scalar > 0.0f ? rate.scalar : 0.0f;
    rate.BuildCurves();
    for (int i = 0; i < BurstCount(m_EmissionData); ++i)
    {
        const float time = m_EmissionData.burstTime[i];
        m_EmissionData.burstTime[i] = time > 0.0f ? time : 0.0f;
    }
}
