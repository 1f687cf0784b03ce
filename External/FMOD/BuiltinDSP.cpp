// The filter and delay units: resonant biquad low-pass and high-pass, echo,
// distortion and a three-tap chorus. The reverb is in SfxReverb.cpp.

#include "External/FMOD/BuiltinDSP.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace FMOD
{
// Declared here so that CreateBuiltinUnit can make the reverb beside the units of this file.
BuiltinUnit* CreateSfxReverbUnit(int sampleRate);

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Defaults stand in order of parameter index. For the units below, the same values are also
// written into their member initialisers, so a change has to be made in both places.
const float kLowPassDefaults[] = {5000.0f, 1.0f};
const float kHighPassDefaults[] = {5000.0f, 1.0f};
const float kEchoDefaults[] = {500.0f, 0.5f, 0.0f, 1.0f, 1.0f};
const float kDistortionDefaults[] = {0.5f};
const float kChorusDefaults[] = {0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f, 0.0f};
const float kSfxReverbDefaults[] = {0.0f, -10000.0f, 0.0f, 1.0f, 0.5f, -10000.0f, 0.02f,
                                    0.0f, 0.04f, 100.0f, 100.0f, 5000.0f, 0.0f, 250.0f};

// The count must equal the length of the defaults array, since the bare pointer carries no length.
const BuiltinType kLowPass = {"Lowpass", 2, kLowPassDefaults};
const BuiltinType kHighPass = {"Highpass", 2, kHighPassDefaults};
const BuiltinType kEcho = {"Echo", 5, kEchoDefaults};
const BuiltinType kDistortion = {"Distortion", 1, kDistortionDefaults};
const BuiltinType kChorus = {"Chorus", 8, kChorusDefaults};
const BuiltinType kSfxReverb = {"SFX Reverb", 14, kSfxReverbDefaults};

// Transposed direct form II, one state pair per channel.
class BiquadUnit : public BuiltinUnit
{
public:
    // Recalculate runs here so that the filter works before any Set; with the zeroed coefficients
    // it would put out silence.
    BiquadUnit(int sampleRate, bool highPass) : BuiltinUnit(sampleRate), m_HighPass(highPass) { Recalculate(); }
    // The filter state is left alone, so a moving cutoff carries on from the current signal.
    // Out-of-range values are kept as given and limited in Coefficients.
    void Set(int index, float value) override
    {
        if (index == 0)
            m_Cutoff = value;
        else if (index == 1)
            m_Q = value;
        Recalculate();
    }
    void Process(const float* in, float* out, unsigned frames, int channels) override
    {
        // A new channel count starts from silence, as the old pairs no longer line up with the
        // channels. Stereo needs four values.
        if (m_State.size() != size_t(channels) * 2)
            m_State.assign(size_t(channels) * 2, 0.0);
        for (unsigned f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
            {
                const size_t i = size_t(f) * size_t(channels) + size_t(c);
                double* z = &m_State[size_t(c) * 2];
                const double x = in[i];
                // The input is copied to x before the output is written, which lets both share a
                // buffer. z[0] must be updated before z[1], because it takes in the previous
                // frame's z[1].
                const double y = m_B[0] * x + z[0];
                z[0] = m_B[1] * x - m_B[3] * y + z[1];
                z[1] = m_B[2] * x - m_B[4] * y;
                out[i] = float(y);
            }
    }
    void ClearState() override { std::fill(m_State.begin(), m_State.end(), 0.0); }
    // The state left by a block's last frame has not reached the output yet, so checking the
    // output alone would miss a bad value there.
    bool CarriedStateIsFinite() const override
    {
        for (double z : m_State)
            if (!std::isfinite(z))
                return false;
        return true;
    }

private:
    void Recalculate()
    {
        if (m_HighPass)
            HighPassCoefficients(m_Cutoff, m_Q, rate, m_B);
        else
            LowPassCoefficients(m_Cutoff, m_Q, rate, m_B);
    }
    bool m_HighPass;
    double m_Cutoff = 5000, m_Q = 1;
    double m_B[5] = {};
    KitVector<double> m_State;
};

// y = dry x + wet line(n - delay); the line feeds back with the decay ratio.
class EchoUnit : public BuiltinUnit
{
public:
    explicit EchoUnit(int sampleRate) : BuiltinUnit(sampleRate) {}
    void Set(int index, float value) override
    {
        switch (index)
        {
        case FMOD_DSP_ECHO_DELAY:
        {
            const float ms = std::max(10.0f, std::min(5000.0f, value));
            const unsigned frames = std::max(1u, unsigned(std::lround(double(ms) * rate / 1000.0)));
            // Setting the same delay again keeps the echoes that are still sounding; only a real
            // change drops the line. At 48000 Hz, 500 ms is 24000 frames.
            if (frames != m_DelayFrames)
            {
                m_DelayFrames = frames;
                m_Line.clear(); // reallocated at the next block
            }
            break;
        }
        case FMOD_DSP_ECHO_DECAYRATIO: m_Decay = std::max(0.0f, std::min(1.0f, value)); break;
        case FMOD_DSP_ECHO_DRYMIX: m_Dry = BoundedMix(value, m_Dry); break;
        case FMOD_DSP_ECHO_WETMIX: m_Wet = BoundedMix(value, m_Wet); break;
        default: break;
        }
    }
    void Process(const float* in, float* out, unsigned frames, int channels) override
    {
        // Catches a changed delay as well as a changed channel count. The position goes back to 0
        // because it could lie outside a shorter line: frame 20000 does not exist in a line of
        // 12000.
        if (m_Line.size() != size_t(m_DelayFrames) * size_t(channels))
        {
            m_Line.assign(size_t(m_DelayFrames) * size_t(channels), 0.0f);
            m_Position = 0;
        }
        for (unsigned f = 0; f < frames; ++f)
        {
            for (int c = 0; c < channels; ++c)
            {
                const size_t i = size_t(f) * size_t(channels) + size_t(c);
                float& slot = m_Line[size_t(m_Position) * size_t(channels) + size_t(c)];
                const float x = in[i];
                // The slot was last written one full delay ago, so it is read before being
                // overwritten. With a decay of 0.5, a delay of 24000 frames and both mixes at 1, a
                // single 1.0 comes out as 1.0 at frame 0, 1.0 at frame 24000 and 0.5 at frame
                // 48000.
                const float delayed = slot;
                slot = x + delayed * m_Decay;
                out[i] = x * m_Dry + delayed * m_Wet;
            }
            m_Position = (m_Position + 1) % m_DelayFrames;
        }
    }
    // The position can stay where it is, since every slot of a silent line is alike.
    void ClearState() override { std::fill(m_Line.begin(), m_Line.end(), 0.0f); }
    // Bad values in the line do reach the output, even at a wet mix of 0, because NaN or infinity
    // times 0 is NaN.
    bool CarriedStateIsFinite() const override { return true; }
    float* MemorySample() override { return m_Line.empty() ? nullptr : &m_Line[0]; }

private:
    unsigned m_DelayFrames = 24000;
    unsigned m_Position = 0;
    float m_Decay = 0.5f, m_Dry = 1, m_Wet = 1;
    KitVector<float> m_Line;
};

// A soft clipper whose knee sharpens with the level.
class DistortionUnit : public BuiltinUnit
{
public:
    explicit DistortionUnit(int sampleRate) : BuiltinUnit(sampleRate) {}
    void Set(int index, float value) override
    {
        if (index != FMOD_DSP_DISTORTION_LEVEL)
            return;
        // The level stays below 1 so that the division has no zero under it. Level 0 gives a
        // factor of 0, which passes the signal unchanged; 0.5 gives 2; the top gives about 200000.
        const float level = std::max(0.0f, std::min(0.99999f, value));
        m_K = 2 * level / (1 - level);
    }
    void Process(const float* in, float* out, unsigned frames, int channels) override
    {
        const size_t samples = size_t(frames) * size_t(channels);
        // Full scale maps to itself, while quieter samples are raised: with a factor of 2, an
        // input of 0.5 becomes 1.5 / 2 = 0.75. Louder input levels off towards 1.5.
        for (size_t i = 0; i < samples; ++i)
            out[i] = (1 + m_K) * in[i] / (1 + m_K * std::fabs(in[i]));
    }
    void ClearState() override {}
    bool CarriedStateIsFinite() const override { return true; }

private:
    float m_K = 2;
};

// Three taps around the delay, their delays swinging by `depth` at `rate`
// Hz, a quarter cycle apart.
class ChorusUnit : public BuiltinUnit
{
public:
    explicit ChorusUnit(int sampleRate) : BuiltinUnit(sampleRate) {}
    void Set(int index, float value) override
    {
        if (index < 0 || index >= 8)
            return;
        // Only the mixes are limited on arrival. Delay, depth and rate are stored as given and
        // brought into range in Process.
        const bool mix = index == FMOD_DSP_CHORUS_DRYMIX || (index >= FMOD_DSP_CHORUS_WETMIX1 && index <= FMOD_DSP_CHORUS_WETMIX3);
        m_Parameters[index] = mix ? BoundedMix(value, m_Parameters[index]) : value;
    }
    void Process(const float* in, float* out, unsigned frames, int channels) override
    {
        // The longest delay is 100 ms, and a depth of 1 can double it, hence 0.2 s. The four extra
        // frames leave room for interpolation. At 48000 Hz the line has 9604 frames.
        const unsigned length = unsigned(0.2 * rate) + 4;
        if (m_Line.size() != size_t(length) * size_t(channels))
        {
            m_Line.assign(size_t(length) * size_t(channels), 0.0f);
            m_Position = 0;
        }
        const double delay = std::max(0.0, std::min(100.0, double(m_Parameters[FMOD_DSP_CHORUS_DELAY]))) * rate / 1000.0;
        const double depth = std::max(0.0, std::min(1.0, double(m_Parameters[FMOD_DSP_CHORUS_DEPTH])));
        const double step = std::max(0.0, double(m_Parameters[FMOD_DSP_CHORUS_RATE])) / rate;
        const float dry = m_Parameters[FMOD_DSP_CHORUS_DRYMIX];
        const float feedback = m_Parameters[FMOD_DSP_CHORUS_FEEDBACK];
        for (unsigned f = 0; f < frames; ++f)
        {
            double taps[3];
            // A tap is at least one frame back, because the slot at the current position is not
            // written until the taps have been read. At 48000 Hz, a delay of 40 ms with a depth of
            // 0.03 swings between 1862.4 and 1977.6 frames.
            for (int t = 0; t < 3; ++t)
                taps[t] = std::max(1.0, std::min(double(length - 2), delay * (1 + depth * std::sin(2 * kPi * (m_Phase + 0.25 * t)))));
            for (int c = 0; c < channels; ++c)
            {
                const size_t i = size_t(f) * size_t(channels) + size_t(c);
                const float x = in[i];
                float wet = 0, first = 0;
                for (int t = 0; t < 3; ++t)
                {
                    const float v = Read(taps[t], c, channels, length);
                    if (t == 0)
                        first = v;
                    wet += v * m_Parameters[FMOD_DSP_CHORUS_WETMIX1 + t];
                }
                // Only the first tap feeds back. All three are read before this write, so no tap
                // sees the current frame.
                m_Line[size_t(m_Position) * size_t(channels) + size_t(c)] = x + first * feedback;
                out[i] = x * dry + wet;
            }
            m_Position = (m_Position + 1) % length;
            m_Phase += step;
            // Taking off the whole part keeps the phase below 1, even if one step covers several
            // cycles, so the sine does not lose precision over a long run.
            if (m_Phase >= 1)
                m_Phase -= std::floor(m_Phase);
        }
    }
    void ClearState() override
    {
        std::fill(m_Line.begin(), m_Line.end(), 0.0f);
        m_Phase = 0;
    }
    // A NaN phase would not show in the output: std::min then returns the upper tap limit, and the
    // reads stay ordinary. The phase is therefore checked itself, and ClearState sets it back to
    // 0.
    bool CarriedStateIsFinite() const override { return std::isfinite(m_Phase); }
    float* MemorySample() override { return m_Line.empty() ? nullptr : &m_Line[0]; }

private:
    // Reads between two neighbouring frames. Adding the length keeps the index from going
    // negative: at position 100, with a delay of 1862.4 and a length of 9604, it arrives at
    // 7841.6, six tenths of the way from frame 7841 to 7842.
    float Read(double delay, int channel, int channels, unsigned length) const
    {
        const double at = double(m_Position) - delay + double(length);
        const unsigned whole = unsigned(at);
        const float w = float(at - whole);
        const float a = m_Line[size_t(whole % length) * size_t(channels) + size_t(channel)];
        const float b = m_Line[size_t((whole + 1) % length) * size_t(channels) + size_t(channel)];
        return a + (b - a) * w;
    }
    float m_Parameters[8] = {0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f, 0.0f};
    KitVector<float> m_Line;
    unsigned m_Position = 0;
    double m_Phase = 0;
};

// The cutoff is kept under half the sample rate, where the sine would fall to 0 and leave the
// filter undamped; the floor on q guards the division. Dividing by a0 lets the filter loop leave
// it out. A low-pass at 12000 Hz, 48000 Hz rate and q 1 has alpha 0.5, giving 1/3, 2/3, 1/3 for
// the input and 0, 1/3 for the feedback.
void Coefficients(double cutoff, double q, double sampleRate, bool highPass, double out[5])
{
    const double f = std::max(1.0, std::min(cutoff, sampleRate * 0.49));
    const double w = 2 * kPi * f / sampleRate;
    const double alpha = std::sin(w) / (2 * std::max(0.1, q));
    const double cw = std::cos(w);
    const double a0 = 1 + alpha;
    const double b1 = highPass ? -(1 + cw) : 1 - cw;
    out[0] = (highPass ? (1 + cw) / 2 : (1 - cw) / 2) / a0;
    out[1] = b1 / a0;
    out[2] = out[0];
    out[3] = -2 * cw / a0;
    out[4] = (1 - alpha) / a0;
}
} // namespace

float MillibelsToGain(float millibels)
{
    // Written as a negated comparison so that NaN, which compares false, also ends in silence.
    if (!(millibels > -10000.0f))
        return 0.0f;
    // Every 2000 millibels are a factor of ten: -2000 gives 0.1, 0 gives 1, and 3000 is held at
    // 2000 and gives 10.
    return std::pow(10.0f, std::min(millibels, kMaxLevelMillibels) / 2000.0f);
}

float BoundedMix(float value, float previous)
{
    // NaN needs its own test, since the min and max below would turn it into the full gain of 10.
    if (std::isnan(value))
        return previous;
    return std::max(-kMaxMixGain, std::min(kMaxMixGain, value));
}

bool SamplesAreFinite(const float* samples, size_t count)
{
    // A float is NaN or infinite exactly when its exponent bits are all set.
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    __m128i bad = _mm_setzero_si128();
    size_t i = 0;
    // Findings are gathered in `bad` and tested once after the loop. The load needs no alignment,
    // and the last count % 4 samples are checked singly: 10 samples are two groups and two
    // singles. An empty block counts as finite.
    for (; i + 4 <= count; i += 4)
    {
        const __m128i bits = _mm_castps_si128(_mm_loadu_ps(samples + i));
        bad = _mm_or_si128(bad, _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent));
    }
    bool finite = _mm_movemask_epi8(bad) == 0;
    for (; i < count; ++i)
        finite = finite && std::isfinite(samples[i]);
    return finite;
}

void RunBuiltinUnit(BuiltinUnit& unit, const float* in, float* out, unsigned frames, int channels)
{
    unit.Process(in, out, frames, channels);
    const size_t samples = size_t(frames) * size_t(channels);
    if (SamplesAreFinite(out, samples) && unit.CarriedStateIsFinite())
        return;
    std::fill(out, out + samples, 0.0f);
    unit.ClearState();
    // Relaxed order is enough, as the count does not announce any other data to the reading
    // thread.
    unit.resets.fetch_add(1, std::memory_order_relaxed);
}

void LowPassCoefficients(double cutoff, double q, double sampleRate, double out[5])
{
    Coefficients(cutoff, q, sampleRate, false, out);
}

void HighPassCoefficients(double cutoff, double q, double sampleRate, double out[5])
{
    Coefficients(cutoff, q, sampleRate, true, out);
}

// The descriptions are constants of this file, so the pointers stay valid for the whole run. A new
// type needs a case both here and in CreateBuiltinUnit.
const BuiltinType* FindBuiltinType(FMOD_DSP_TYPE type)
{
    switch (type)
    {
    case FMOD_DSP_TYPE_LOWPASS: return &kLowPass;
    case FMOD_DSP_TYPE_HIGHPASS: return &kHighPass;
    case FMOD_DSP_TYPE_ECHO: return &kEcho;
    case FMOD_DSP_TYPE_DISTORTION: return &kDistortion;
    case FMOD_DSP_TYPE_CHORUS: return &kChorus;
    case FMOD_DSP_TYPE_SFXREVERB: return &kSfxReverb;
    default: return nullptr;
    }
}

BuiltinUnit* CreateBuiltinUnit(FMOD_DSP_TYPE type, int sampleRate)
{
    switch (type)
    {
    case FMOD_DSP_TYPE_LOWPASS: return new BiquadUnit(sampleRate, false);
    case FMOD_DSP_TYPE_HIGHPASS: return new BiquadUnit(sampleRate, true);
    case FMOD_DSP_TYPE_ECHO: return new EchoUnit(sampleRate);
    case FMOD_DSP_TYPE_DISTORTION: return new DistortionUnit(sampleRate);
    case FMOD_DSP_TYPE_CHORUS: return new ChorusUnit(sampleRate);
    case FMOD_DSP_TYPE_SFXREVERB: return CreateSfxReverbUnit(sampleRate);
    default: return nullptr;
    }
}
} // namespace FMOD
