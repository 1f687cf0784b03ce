#pragma once
// The processor's instruction-set features, read once with CPUID during static
// initialisation, before main. Read-only afterwards; any thread.

#include <cstdint>

struct CPUInfo
{
    // Reads the features again (start-up does it once).
    static void Detect();

    static std::uint32_t m_CPUIDFeatures; // EDX of leaf 1
    static bool m_IsSSESupported;
    static bool m_IsSSE2Supported;
    static bool m_IsSSE3Supported;
    static bool m_IsSupplementalSSE3Supported;
    static bool m_IsSSE41Supported;
    static bool m_IsSSE42Supported;
    static bool m_IsAVXSupported;     // also enabled by the operating system (XCR0)
    static bool m_IsAVX2Supported;    // only when AVX is
    static bool m_IsAVX512Supported;  // only when AVX is
    static bool m_IsFP16CSupported;
    static bool m_IsFMASupported;
    static bool m_Initialized;
};
