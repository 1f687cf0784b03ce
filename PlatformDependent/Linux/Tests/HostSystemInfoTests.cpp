#include "PlatformDependent/Linux/HostSystemInfo.h"

#include <cpuid.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

TEST(HostSystemInfo, WhiteSpaceRunsCollapse)
{
    EXPECT_EQ("Intel(R) Core(TM) i7 CPU", systeminfo::CollapseWhiteSpace("Intel(R)  Core(TM)   i7 CPU"));
    EXPECT_EQ(" A", systeminfo::CollapseWhiteSpace("   A"));
    EXPECT_EQ("", systeminfo::CollapseWhiteSpace(""));
}

TEST(HostSystemInfo, LanguageFromTheLocaleName)
{
    const struct { const char* locale; int code; } cases[] = {
        {"pt_BR.UTF-8", 28}, {"zh_CN.UTF-8", 6}, {"hr_HR", 31}, {"sr_RS", 31}, {"en_US.UTF-8", 10},
        {"iw_IL", 17}, {"C", 40}, {"", 40}, {"POSIX", 40}};
    for (const auto& c : cases)
        EXPECT_EQ(c.code, systeminfo::LanguageCodeForLocale(c.locale)) << c.locale;
}

namespace
{
// The brand string of CPUID leaves 0x80000002 to 0x80000004, white space
// collapsed; "Unknown" when the processor has none.
std::string CPUIDBrand()
{
    unsigned int regs[12] = {};
    if (__get_cpuid_max(0x80000000u, nullptr) < 0x80000004u)
        return "Unknown";
    for (unsigned int leaf = 0; leaf < 3; ++leaf)
        __cpuid(0x80000002u + leaf, regs[leaf * 4], regs[leaf * 4 + 1], regs[leaf * 4 + 2], regs[leaf * 4 + 3]);
    char brand[49] = {};
    std::memcpy(brand, regs, 48);
    const std::string text = systeminfo::CollapseWhiteSpace(brand);
    return text.empty() ? "Unknown" : text;
}
} // namespace

TEST(HostSystemInfo, MachineFactsAgreeWithTheSystem)
{
    EXPECT_EQ(int(sysconf(_SC_NPROCESSORS_ONLN)), systeminfo::GetProcessorCount());
    systeminfo::SetProcessorCountOverride(3);
    EXPECT_EQ(3, systeminfo::GetProcessorCount());
    systeminfo::SetProcessorCountOverride(0);
    EXPECT_GE(systeminfo::GetNumberOfCores(), 1);
    EXPECT_LE(systeminfo::GetNumberOfCores(), systeminfo::GetProcessorCount());
    EXPECT_GT(systeminfo::GetPhysicalMemoryMB(), 0);
    EXPECT_EQ(0, systeminfo::GetOperatingSystem().find("Linux "));
    EXPECT_GT(systeminfo::GetOperatingSystemNumeric(), 0);

    // The name is CPUID's own brand string: on a virtual machine it may differ
    // from the model name the kernel reports, so that is not compared.
    EXPECT_EQ(CPUIDBrand(), systeminfo::GetProcessorType());
    const std::string mac = systeminfo::GetMacAddress();
    EXPECT_TRUE(mac.empty() || mac.size() == 17) << mac;
}
