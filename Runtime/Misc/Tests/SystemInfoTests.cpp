#include "Runtime/Misc/MiscCore/CPUInfo.h"
#include "Runtime/Misc/MiscCore/SystemInfo.h"

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

namespace
{
// The flags line of the first processor in /proc/cpuinfo.
std::set<std::string> KernelCPUFlags()
{
    std::ifstream file("/proc/cpuinfo");
    std::string line;
    while (std::getline(file, line))
    {
        if (line.compare(0, 5, "flags") != 0)
            continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::set<std::string> flags;
        for (std::string word; words >> word;)
            flags.insert(word);
        return flags;
    }
    return {};
}
} // namespace

TEST(SystemInfo, PlatformAnswers)
{
    EXPECT_EQ(1, systeminfo::GetRuntimePlatform());
    EXPECT_EQ("OSXPlayer", systeminfo::GetRuntimePlatformString());
    EXPECT_EQ("OSXPlayer", systeminfo::GetRuntimePlatformString(1));
    EXPECT_EQ("Unknown", systeminfo::GetRuntimePlatformString(-1));
    EXPECT_EQ("Unknown", systeminfo::GetRuntimePlatformString(999));
    for (int platform : {1, 2, 13})
        EXPECT_TRUE(systeminfo::IsPlatformStandalone(platform));
    for (int platform : {3, 4, 5})
    {
        EXPECT_TRUE(systeminfo::IsPlatformWebPlayer(platform));
        EXPECT_FALSE(systeminfo::IsPlatformStandalone(platform));
    }
    EXPECT_FALSE(systeminfo::IsPlatformWebPlayer(6));
    EXPECT_FALSE(systeminfo::IsHandheldPlatform());
    EXPECT_EQ(3, systeminfo::GetDeviceType());
}

// The kernel lists a feature only when the processor reports it and the
// system enabled it, so every listed feature must be detected. The converse
// does not hold everywhere: a kernel (a virtual machine's especially) may hide
// a feature that CPUID still reports.
TEST(SystemInfo, CPUFeaturesTheKernelListsAreDetected)
{
    ASSERT_TRUE(CPUInfo::m_Initialized);
    const std::set<std::string> flags = KernelCPUFlags();
    if (flags.empty())
    {
        GTEST_SKIP() << "no flags line in /proc/cpuinfo";
    }
    const struct { const char* flag; bool detected; } features[] = {
        {"sse", CPUInfo::m_IsSSESupported}, {"sse2", CPUInfo::m_IsSSE2Supported},
        {"pni", CPUInfo::m_IsSSE3Supported}, {"ssse3", CPUInfo::m_IsSupplementalSSE3Supported},
        {"sse4_1", CPUInfo::m_IsSSE41Supported}, {"sse4_2", CPUInfo::m_IsSSE42Supported},
        {"avx", CPUInfo::m_IsAVXSupported}, {"avx2", CPUInfo::m_IsAVX2Supported},
        {"avx512f", CPUInfo::m_IsAVX512Supported}, {"f16c", CPUInfo::m_IsFP16CSupported},
        {"fma", CPUInfo::m_IsFMASupported}};
    for (const auto& feature : features)
        if (flags.count(feature.flag) == 1)
        {
            EXPECT_TRUE(feature.detected) << feature.flag;
        }
    EXPECT_TRUE(CPUInfo::m_CPUIDFeatures & (1u << 26)); // every x86-64 processor has SSE2
}

TEST(SystemInfo, WideRegistersCountOnlyWhenTheSystemSavesThem)
{
    const struct { std::uint64_t xcr0; bool avx; bool avx512; } cases[] = {
        {0x0, false, false},   // XSAVE off
        {0x3, false, false},   // x87 and SSE state only
        {0x7, true, false},    // AVX state, AVX-512 left off by the kernel
        {0x67, true, false},   // mask and low ZMM but not the upper 16 registers
        {0xE7, true, true},    // everything saved
        {0xE1, false, false},  // AVX-512 state without SSE and AVX state
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.avx, CPUInfo::IsAVXStateEnabled(c.xcr0)) << std::hex << c.xcr0;
        EXPECT_EQ(c.avx512, CPUInfo::IsAVX512StateEnabled(c.xcr0)) << std::hex << c.xcr0;
    }
    if (CPUInfo::m_IsAVX512Supported)
    {
        EXPECT_TRUE(CPUInfo::m_IsAVXSupported);
    }
}
