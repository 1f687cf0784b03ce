#pragma once
// The kit's own effect units: what createDSPByType makes, and the reverb the
// world's reverb zones feed. Each unit keeps its state per channel and runs
// on the mixer thread; parameters arrive under the mixer lock.

#include "External/FMOD/KitMemory.h"

namespace FMOD
{
struct BuiltinUnit : public KitObjectOf<kKitMemoryDSP>
{
    explicit BuiltinUnit(int sampleRate) : rate(sampleRate) {}
    virtual ~BuiltinUnit() {}
    virtual void Set(int index, float value) = 0;
    // in and out may be the same buffer; interleaved frames.
    virtual void Process(const float* in, float* out, unsigned frames, int channels) = 0;
    int rate;
};

struct BuiltinType
{
    const char* name;
    int parameterCount;
    const float* defaults;
};

// Null for a type the kit does not make.
const BuiltinType* FindBuiltinType(FMOD_DSP_TYPE type);
BuiltinUnit* CreateBuiltinUnit(FMOD_DSP_TYPE type, int sampleRate);

// Millibels to a linear gain (-10000 and below: silence).
float MillibelsToGain(float millibels);

// Biquad coefficients (b0, b1, b2, a1, a2 with a0 = 1) of the resonant
// low-pass and high-pass units.
void LowPassCoefficients(double cutoff, double q, double sampleRate, double out[5]);
void HighPassCoefficients(double cutoff, double q, double sampleRate, double out[5]);
} // namespace FMOD
