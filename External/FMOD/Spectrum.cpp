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

void ComputeSpectrum(SpectrumTables& tables, const float* samples, int count, FMOD_DSP_FFT_WINDOW window, float* out)
{
    // 2 x count real samples as count complex ones: one complex FFT of half
    // the size, then the split into the real spectrum.
    const int n = count * 2, m = count;
    const double pi = 3.14159265358979323846;
    if (tables.size != n || tables.window != window)
    {
        tables.size = n;
        tables.window = window;
        tables.windowTable.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            tables.windowTable[size_t(i)] = Window(window, i, n);
        tables.twiddles.resize(size_t(m));
        for (int j = 0; j < m; ++j)
            tables.twiddles[size_t(j)] = std::polar(1.0, -2 * pi * j / m);
        tables.split.resize(size_t(m));
        for (int k = 0; k < m; ++k)
            tables.split[size_t(k)] = std::polar(1.0, -2 * pi * k / n);
        tables.reversed.resize(size_t(m));
        int bits = 0;
        while ((1 << bits) < m)
            ++bits;
        for (int i = 0; i < m; ++i)
        {
            int r = 0;
            for (int b = 0; b < bits; ++b)
                r |= ((i >> b) & 1) << (bits - 1 - b);
            tables.reversed[size_t(i)] = r;
        }
        tables.work.resize(size_t(m));
    }
    std::complex<double>* z = tables.work.data();
    const float* w = tables.windowTable.data();
    for (int i = 0; i < m; ++i)
    {
        const int r = tables.reversed[size_t(i)];
        z[r] = std::complex<double>(double(samples[2 * i] * w[2 * i]), double(samples[2 * i + 1] * w[2 * i + 1]));
    }
    for (int length = 2; length <= m; length <<= 1)
    {
        const int half = length / 2, stride = m / length;
        for (int start = 0; start < m; start += length)
            for (int k = 0; k < half; ++k)
            {
                const std::complex<double> a = z[start + k], b = z[start + k + half] * tables.twiddles[size_t(k * stride)];
                z[start + k] = a + b;
                z[start + k + half] = a - b;
            }
    }
    // A full-scale sine gives about 1 in its bin.
    const double scale = 2.0 / n;
    for (int k = 0; k < m; ++k)
    {
        const std::complex<double> a = z[k], b = std::conj(z[(m - k) % m]);
        const std::complex<double> even = (a + b) * 0.5, odd = (a - b) * std::complex<double>(0, -0.5);
        out[k] = float(std::abs(even + tables.split[size_t(k)] * odd) * scale);
    }
}
} // namespace FMOD
