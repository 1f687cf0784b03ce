// Magnitude spectrum for Channel/ChannelGroup::getSpectrum: a radix-2 FFT of
// 2 x count windowed samples, count bins from 0 to half the rate.

#include "External/FMOD/SystemImpl.h"

#include <cmath>
#include <complex>

namespace FMOD
{
namespace
{
float Window(FMOD_DSP_FFT_WINDOW type, int i, int n)
{
    const double x = double(i) / double(n - 1);
    const double pi = 3.14159265358979323846;
    switch (type)
    {
    case FMOD_DSP_FFT_WINDOW_TRIANGLE: return float(1.0 - std::fabs(2.0 * x - 1.0));
    case FMOD_DSP_FFT_WINDOW_HAMMING: return float(0.54 - 0.46 * std::cos(2 * pi * x));
    case FMOD_DSP_FFT_WINDOW_HANNING: return float(0.5 - 0.5 * std::cos(2 * pi * x));
    case FMOD_DSP_FFT_WINDOW_BLACKMAN: return float(0.42 - 0.5 * std::cos(2 * pi * x) + 0.08 * std::cos(4 * pi * x));
    case FMOD_DSP_FFT_WINDOW_BLACKMANHARRIS:
        return float(0.35875 - 0.48829 * std::cos(2 * pi * x) + 0.14128 * std::cos(4 * pi * x) - 0.01168 * std::cos(6 * pi * x));
    default: return 1.0f;
    }
}
} // namespace

void ComputeSpectrum(const float* samples, int count, FMOD_DSP_FFT_WINDOW window, float* out)
{
    const int n = count * 2;
    KitVector<std::complex<double>> data(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        data[size_t(i)] = double(samples[i] * Window(window, i, n));
    // Bit reversal, then butterflies.
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[size_t(i)], data[size_t(j)]);
    }
    for (int length = 2; length <= n; length <<= 1)
    {
        const double angle = -2 * 3.14159265358979323846 / length;
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (int start = 0; start < n; start += length)
        {
            std::complex<double> w(1, 0);
            for (int k = 0; k < length / 2; ++k)
            {
                std::complex<double> a = data[size_t(start + k)], b = data[size_t(start + k + length / 2)] * w;
                data[size_t(start + k)] = a + b;
                data[size_t(start + k + length / 2)] = a - b;
                w *= step;
            }
        }
    }
    // A full-scale sine gives about 1 in its bin.
    for (int i = 0; i < count; ++i)
        out[i] = float(std::abs(data[size_t(i)]) * 2.0 / n);
}
} // namespace FMOD
