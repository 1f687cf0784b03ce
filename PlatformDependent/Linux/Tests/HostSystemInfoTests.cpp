#include "PlatformDependent/Linux/HostSystemInfo.h"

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

    // The brand comes from CPUID, collapsed; a hypervisor may name the processor
    // differently in the kernel's model name, so the two are not compared.
    const std::string brand = systeminfo::GetProcessorType();
    EXPECT_FALSE(brand.empty());
    EXPECT_EQ(std::string::npos, brand.find("  ")) << brand;
    const std::string mac = systeminfo::GetMacAddress();
    EXPECT_TRUE(mac.empty() || mac.size() == 17) << mac;
}
