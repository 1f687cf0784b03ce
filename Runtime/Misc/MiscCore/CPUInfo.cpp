#include "Runtime/Misc/MiscCore/CPUInfo.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

std::uint32_t CPUInfo::m_CPUIDFeatures = 0;
bool CPUInfo::m_IsSSESupported = false;
bool CPUInfo::m_IsSSE2Supported = false;
bool CPUInfo::m_IsSSE3Supported = false;
bool CPUInfo::m_IsSupplementalSSE3Supported = false;
bool CPUInfo::m_IsSSE41Supported = false;
bool CPUInfo::m_IsSSE42Supported = false;
bool CPUInfo::m_IsAVXSupported = false;
bool CPUInfo::m_IsAVX2Supported = false;
bool CPUInfo::m_IsAVX512Supported = false;
bool CPUInfo::m_IsFP16CSupported = false;
bool CPUInfo::m_IsFMASupported = false;
bool CPUInfo::m_Initialized = false;

namespace
{
bool Bit(std::uint32_t value, int bit) { return (value >> bit) & 1u; }

#if defined(__x86_64__) || defined(__i386__)
std::uint64_t ReadXCR0()
{
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t(high) << 32) | low;
}
#endif

struct DetectAtStartup
{
    DetectAtStartup() { CPUInfo::Detect(); }
} gDetectAtStartup;
} // namespace

void CPUInfo::Detect()
{
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
#if defined(__x86_64__) || defined(__i386__)
    __cpuid(0, eax, ebx, ecx, edx);
    const std::uint32_t highestLeaf = eax;
    ecx = edx = 0;
    if (highestLeaf >= 1)
    {
        __cpuid(1, eax, ebx, ecx, edx);
        m_CPUIDFeatures = edx;
    }
#else
    const std::uint32_t highestLeaf = 0;
#endif
    m_IsSSESupported = Bit(edx, 25);
    m_IsSSE2Supported = Bit(edx, 26);
    m_IsSSE3Supported = Bit(ecx, 0);
    m_IsSupplementalSSE3Supported = Bit(ecx, 9);
    m_IsSSE41Supported = Bit(ecx, 19);
    m_IsSSE42Supported = Bit(ecx, 20);
    m_IsAVXSupported = false;
    std::uint64_t xcr0 = 0;
#if defined(__x86_64__) || defined(__i386__)
    // XGETBV exists only where the system set OSXSAVE (bit 27).
    if (Bit(ecx, 27))
        xcr0 = ReadXCR0();
    m_IsAVXSupported = Bit(ecx, 28) && IsAVXStateEnabled(xcr0);
#endif
    m_IsAVX2Supported = false;
    m_IsAVX512Supported = false;
#if defined(__x86_64__) || defined(__i386__)
    if (m_IsAVXSupported && highestLeaf >= 7)
    {
        std::uint32_t a7 = 0, b7 = 0, c7 = 0, d7 = 0;
        __cpuid_count(7, 0, a7, b7, c7, d7);
        m_IsAVX2Supported = Bit(b7, 5);
        m_IsAVX512Supported = Bit(b7, 16) && IsAVX512StateEnabled(xcr0);
    }
#endif
    m_IsFP16CSupported = Bit(ecx, 29);
    m_IsFMASupported = Bit(ecx, 12);
    m_Initialized = true;
}
