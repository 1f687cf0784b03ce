// Magnitude spectrum for Channel/ChannelGroup::getSpectrum: a radix-2 FFT of
// 2 x count windowed samples, count bins from 0 to half the rate.

#include "External/FMOD/SystemImpl.h"

#include <cmath>
#include <complex>

#include <emmintrin.h>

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
// x * y for complex (re, im) pairs with the plain product's bits: (ac - bd,
// ad + bc), both parts at once; when both come out NaN the product is redone
// as std::complex does it (its infinity recovery).
__m128d Product(__m128d x, __m128d y)
{
    const __m128d straight = _mm_mul_pd(_mm_unpacklo_pd(x, x), y);                    // (ac, ad)
    const __m128d crossed = _mm_mul_pd(_mm_unpackhi_pd(x, x), _mm_shuffle_pd(y, y, 1)); // (bd, bc)
    const __m128d product = _mm_move_sd(_mm_add_pd(straight, crossed), _mm_sub_pd(straight, crossed));
    if (_mm_movemask_pd(_mm_cmpunord_pd(product, product)) != 3)
        return product;
    alignas(16) double parts[4];
    _mm_store_pd(parts, x);
    _mm_store_pd(parts + 2, y);
    const std::complex<double> slow = std::complex<double>(parts[0], parts[1]) * std::complex<double>(parts[2], parts[3]);
    return _mm_set_pd(slow.imag(), slow.real());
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
    // Bit reversal is its own inverse: gathered reads instead of scattered writes.
    for (int i = 0; i < m; ++i)
    {
        const int r = tables.reversed[size_t(i)];
        z[i] = std::complex<double>(double(samples[2 * r] * w[2 * r]), double(samples[2 * r + 1] * w[2 * r + 1]));
    }
    double* d = reinterpret_cast<double*>(z);
    const double* twiddles = reinterpret_cast<const double*>(tables.twiddles.data());
    for (int length = 2; length <= m; length <<= 1)
    {
        const int half = length / 2, stride = m / length;
        for (int start = 0; start < m; start += length)
            for (int k = 0; k < half; ++k)
            {
                double* top = d + 2 * (start + k);
                double* bottom = top + 2 * half;
                const __m128d a = _mm_loadu_pd(top);
                const __m128d b = Product(_mm_loadu_pd(bottom), _mm_loadu_pd(twiddles + 2 * size_t(k * stride)));
                _mm_storeu_pd(top, _mm_add_pd(a, b));
                _mm_storeu_pd(bottom, _mm_sub_pd(a, b));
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
