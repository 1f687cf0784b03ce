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
    static bool m_IsAVX512Supported;  // only when AVX is and the system saves its registers
    static bool m_IsFP16CSupported;
    static bool m_IsFMASupported;
    static bool m_Initialized;

    // Whether the operating system saves the wide registers (XCR0): AVX needs the
    // SSE and AVX state, AVX-512 also the mask and upper ZMM state. A kernel or
    // hypervisor may leave AVX-512 off on a processor that has it.
    static bool IsAVXStateEnabled(std::uint64_t xcr0) { return (xcr0 & 0x6u) == 0x6u; }
    static bool IsAVX512StateEnabled(std::uint64_t xcr0) { return (xcr0 & 0xE6u) == 0xE6u; }
};
