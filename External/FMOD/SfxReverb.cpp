// The SFX reverb: a feedback delay network of our own. The input (the mean
// of the channels) passes the room filter (level, HF and LF shelves), a
// pre-delay line with four early-reflection taps, two diffusing all-passes
// and eight delay lines mixed by a Householder matrix. Each line's loop gain
// gives the decay time exactly at low frequencies; a one-pole low-pass in the
// loop shortens it to decay time x HF ratio at high frequencies. Even lines
// feed the left output, odd lines the right.

#include "External/FMOD/BuiltinDSP.h"

#include <algorithm>
#include <cmath>

namespace FMOD
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kLines = 8;
// Mutually prime lengths at 48 kHz (23 to 47 ms).
const int kLineFrames[kLines] = {1123, 1291, 1447, 1613, 1777, 1931, 2089, 2243};
const double kTapMs[4] = {0.0, 3.1, 7.3, 11.9};
const double kTapGain[4] = {0.5, 0.4, 0.3, 0.25};
const int kAllpassFrames[2] = {142, 379};

double OnePoleCoefficient(double frequency, double rate)
{
    return std::exp(-2 * kPi * std::max(1.0, frequency) / rate);
}

class SfxReverbUnit : public BuiltinUnit
{
public:
    explicit SfxReverbUnit(int sampleRate) : BuiltinUnit(sampleRate)
    {
        const int maxDelay = int(0.5 * rate) + 4; // reflections 0.3 + reverb 0.1, with room
        m_PreDelay.assign(size_t(maxDelay), 0.0f);
        for (int i = 0; i < 2; ++i)
            m_Allpass[i].assign(size_t(kAllpassFrames[i] * rate / 48000 + 1), 0.0f);
        for (int i = 0; i < kLines; ++i)
            m_Lines[i].assign(size_t(kLineFrames[i] * rate / 48000 + 1), 0.0f);
        Recalculate();
    }

    void Set(int index, float value) override
    {
        if (index < 0 || index >= 14)
            return;
        m_Parameters[index] = value;
        Recalculate();
    }

    void Process(const float* in, float* out, unsigned frames, int channels) override
    {
        const size_t preLength = m_PreDelay.size();
        for (unsigned f = 0; f < frames; ++f)
        {
            const float* x = in + size_t(f) * size_t(channels);
            double mono = 0;
            for (int c = 0; c < channels; ++c)
                mono += x[c];
            mono /= std::max(1, channels);

            // Room filter: HF shelf around the HF reference, LF shelf around the LF one.
            m_HFState = (1 - m_HFPole) * mono + m_HFPole * m_HFState;
            double room = m_HFState + m_RoomHFGain * (mono - m_HFState);
            m_LFState = (1 - m_LFPole) * room + m_LFPole * m_LFState;
            room = (room - m_LFState) + m_RoomLFGain * m_LFState;
            room *= m_RoomGain;

            m_PreDelay[m_PrePosition] = float(room);
            double early = 0;
            for (int t = 0; t < 4; ++t)
                early += kTapGain[t] * ReadPre(m_ReflectionFrames + m_TapFrames[t], preLength);
            early *= m_ReflectionsGain;

            // Late: diffusion, then the network.
            double late = ReadPre(m_LateFrames, preLength);
            for (int a = 0; a < 2; ++a)
            {
                KitVector<float>& line = m_Allpass[a];
                const double delayed = line[m_AllpassPosition[a]];
                const double v = late + m_Diffusion * delayed;
                line[m_AllpassPosition[a]] = float(v);
                late = delayed - m_Diffusion * v;
                m_AllpassPosition[a] = (m_AllpassPosition[a] + 1) % line.size();
            }

            double outputs[kLines];
            double sum = 0;
            for (int i = 0; i < kLines; ++i)
            {
                const double v = m_Lines[i][m_LinePosition[i]];
                // Loop filter: DC gain g, high-frequency gain g x (1 - p) / (1 + p).
                m_Damp[i] = m_LoopGain[i] * (1 - m_DampPole[i]) * v + m_DampPole[i] * m_Damp[i];
                outputs[i] = m_Damp[i];
                sum += m_Damp[i];
            }
            const double householder = 2.0 / kLines * sum;
            double left = 0, right = 0;
            for (int i = 0; i < kLines; ++i)
            {
                m_Lines[i][m_LinePosition[i]] = float(outputs[i] - householder + late * 0.5);
                m_LinePosition[i] = (m_LinePosition[i] + 1) % m_LineLength[i];
                (i % 2 == 0 ? left : right) += outputs[i];
            }
            left *= m_ReverbGain;
            right *= m_ReverbGain;

            m_PrePosition = (m_PrePosition + 1) % preLength;

            float* y = out + size_t(f) * size_t(channels);
            for (int c = 0; c < channels; ++c)
            {
                const double wet = early + (channels == 1 ? 0.5 * (left + right) : (c % 2 == 0 ? left : right));
                y[c] = float(x[c] * m_DryGain + wet);
            }
        }
    }

    void ClearState() override
    {
        std::fill(m_PreDelay.begin(), m_PreDelay.end(), 0.0f);
        for (KitVector<float>& line : m_Allpass)
            std::fill(line.begin(), line.end(), 0.0f);
        for (KitVector<float>& line : m_Lines)
            std::fill(line.begin(), line.end(), 0.0f);
        std::fill(std::begin(m_Damp), std::end(m_Damp), 0.0);
        m_HFState = m_LFState = 0;
    }

    bool CarriedStateIsFinite() const override
    {
        bool finite = std::isfinite(m_HFState) && std::isfinite(m_LFState);
        for (double d : m_Damp)
            finite = finite && std::isfinite(d);
        return finite;
    }

    float* MemorySample() override { return &m_Lines[0][0]; }

private:
    double ReadPre(int delay, size_t length) const
    {
        return m_PreDelay[(m_PrePosition + length - size_t(delay) % length) % length];
    }

    void Recalculate()
    {
        const float* p = m_Parameters;
        m_DryGain = MillibelsToGain(p[FMOD_DSP_SFXREVERB_DRYLEVEL]);
        m_RoomGain = MillibelsToGain(p[FMOD_DSP_SFXREVERB_ROOM]);
        m_RoomHFGain = MillibelsToGain(p[FMOD_DSP_SFXREVERB_ROOMHF]);
        m_RoomLFGain = MillibelsToGain(p[FMOD_DSP_SFXREVERB_ROOMLF]);
        m_ReflectionsGain = MillibelsToGain(p[FMOD_DSP_SFXREVERB_REFLECTIONSLEVEL]);
        // The network's output power is about that of its input over eight
        // lines; 1/sqrt(lines) brings the late level to the input's.
        m_ReverbGain = MillibelsToGain(p[FMOD_DSP_SFXREVERB_REVERBLEVEL]) / std::sqrt(double(kLines));
        m_HFPole = OnePoleCoefficient(std::max(20.0f, std::min(20000.0f, p[FMOD_DSP_SFXREVERB_HFREFERENCE])), rate);
        m_LFPole = OnePoleCoefficient(std::max(20.0f, std::min(1000.0f, p[FMOD_DSP_SFXREVERB_LFREFERENCE])), rate);
        m_Diffusion = 0.7 * std::max(0.0f, std::min(100.0f, p[FMOD_DSP_SFXREVERB_DIFFUSION])) / 100.0;

        const int maxDelay = int(m_PreDelay.size()) - 2;
        const double reflections = std::max(0.0f, std::min(0.3f, p[FMOD_DSP_SFXREVERB_REFLECTIONSDELAY]));
        const double reverb = std::max(0.0f, std::min(0.1f, p[FMOD_DSP_SFXREVERB_REVERBDELAY]));
        m_ReflectionFrames = int(reflections * rate);
        m_LateFrames = std::min(maxDelay, int((reflections + reverb) * rate));
        for (int t = 0; t < 4; ++t)
            m_TapFrames[t] = std::min(maxDelay - m_ReflectionFrames, int(kTapMs[t] * rate / 1000.0));

        // Density shortens the lines (sparser echoes at low density).
        const double density = std::max(0.0f, std::min(100.0f, p[FMOD_DSP_SFXREVERB_DENSITY])) / 100.0;
        const double decay = std::max(0.1f, std::min(20.0f, p[FMOD_DSP_SFXREVERB_DECAYTIME]));
        const double hfRatio = std::max(0.1f, std::min(2.0f, p[FMOD_DSP_SFXREVERB_DECAYHFRATIO]));
        for (int i = 0; i < kLines; ++i)
        {
            const int full = int(m_Lines[i].size()) - 1;
            m_LineLength[i] = std::max(16, int(full * (0.4 + 0.6 * density)));
            m_LinePosition[i] %= size_t(m_LineLength[i]);
            const double g = std::pow(10.0, -3.0 * m_LineLength[i] / (decay * rate));
            const double gHigh = std::pow(10.0, -3.0 * m_LineLength[i] / (decay * std::min(1.0, hfRatio) * rate));
            m_LoopGain[i] = g;
            m_DampPole[i] = (g - gHigh) / (g + gHigh);
        }
    }

    float m_Parameters[14] = {0, -10000, 0, 1, 0.5f, -10000, 0.02f, 0, 0.04f, 100, 100, 5000, 0, 250};
    double m_DryGain = 1, m_RoomGain = 0, m_RoomHFGain = 1, m_RoomLFGain = 1, m_ReflectionsGain = 0, m_ReverbGain = 0;
    double m_HFPole = 0, m_LFPole = 0, m_HFState = 0, m_LFState = 0, m_Diffusion = 0.7;
    int m_ReflectionFrames = 0, m_LateFrames = 0, m_TapFrames[4] = {};
    KitVector<float> m_PreDelay;
    size_t m_PrePosition = 0;
    KitVector<float> m_Allpass[2];
    size_t m_AllpassPosition[2] = {};
    KitVector<float> m_Lines[kLines];
    int m_LineLength[kLines] = {};
    size_t m_LinePosition[kLines] = {};
    double m_LoopGain[kLines] = {}, m_DampPole[kLines] = {}, m_Damp[kLines] = {};
};
} // namespace

BuiltinUnit* CreateSfxReverbUnit(int sampleRate)
{
    return new SfxReverbUnit(sampleRate);
}
} // namespace FMOD
