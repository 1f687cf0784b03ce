#pragma once
// The kit's own effect units: what createDSPByType makes, and the reverb the
// world's reverb zones feed. Each unit keeps its state per channel and runs
// on the mixer thread; parameters arrive under the mixer lock.

#include "External/FMOD/KitMemory.h"

#include <atomic>
#include <cstddef>

namespace FMOD
{
// A level above +20 dB is heard as +20 dB: the top of the reverb level's own
// range. Beyond about +770 dB a level's gain is infinite in float, and the
// reverb's feedback would keep the mix NaN.
constexpr float kMaxLevelMillibels = 2000.0f;
// A dry or wet mix is a plain gain: held within +-10 (+20 dB, as the levels),
// so that a mix of float.MaxValue cannot make the signal infinite.
constexpr float kMaxMixGain = 10.0f;

struct BuiltinUnit : public KitObjectOf<kKitMemoryDSP>
{
    explicit BuiltinUnit(int sampleRate) : rate(sampleRate) {}
    virtual ~BuiltinUnit() {}
    virtual void Set(int index, float value) = 0;
    // in and out may be the same buffer; interleaved frames.
    virtual void Process(const float* in, float* out, unsigned frames, int channels) = 0;
    // The unit's memory back to silence, as when it was made.
    virtual void ClearState() = 0;
    // Whether the values the unit carries from block to block (filter
    // states, phases) are finite; its delay lines are checked as they are
    // read, through the output.
    virtual bool CarriedStateIsFinite() const = 0;
    // For tests: one sample of the unit's delay memory (null when it has
    // none), so that a test can poison it past every setter.
    virtual float* MemorySample() { return nullptr; }
    int rate;
    // Blocks whose output or memory turned non-finite and were silenced;
    // taken by the main thread's update.
    std::atomic<unsigned> resets{0};
};

// Runs the unit over one block and keeps it finite: when its output or its
// carried state is NaN or infinite, the block is silenced, the memory
// cleared and `resets` counted. A NaN that reached a delay line is caught
// when the line hands it on, within the line's length.
void RunBuiltinUnit(BuiltinUnit& unit, const float* in, float* out, unsigned frames, int channels);

// Whether no sample is NaN or infinite (exact, four at a time).
bool SamplesAreFinite(const float* samples, size_t count);

struct BuiltinType
{
    const char* name;
    int parameterCount;
    const float* defaults;
};

// Null for a type the kit does not make.
const BuiltinType* FindBuiltinType(FMOD_DSP_TYPE type);
BuiltinUnit* CreateBuiltinUnit(FMOD_DSP_TYPE type, int sampleRate);

// Millibels to a linear gain (-10000 and below, or NaN: silence; above
// kMaxLevelMillibels: that level's gain).
float MillibelsToGain(float millibels);
// A script's mix as the units use it: within +-kMaxMixGain; NaN keeps the
// previous value.
float BoundedMix(float value, float previous);

// Biquad coefficients (b0, b1, b2, a1, a2 with a0 = 1) of the resonant
// low-pass and high-pass units.
void LowPassCoefficients(double cutoff, double q, double sampleRate, double out[5]);
void HighPassCoefficients(double cutoff, double q, double sampleRate, double out[5]);
} // namespace FMOD
