/*
 * Checks the count of physical processors against a made-up topology folder, so the expected
 * numbers do not depend on the machine. Each test writes sibling lists below a fresh temporary
 * root, then passes that root and an affinity mask to the counter; the last test asks the real
 * machine and can expect only lower bounds.
 */
#include "Runtime/Threads/ProcessorCount.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A fake CPU topology folder: processors listing their core's siblings.
class FakeTopology : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tovix_topologyXXXXXX";
        // mkdtemp writes the final name over the X characters, so pattern has to be a writable
        // array.
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Root = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_Root);
    }

    // A null siblings leaves the topology folder without its list file, which stands for an
    // unreadable topology.
    void AddProcessor(int cpu, const char* siblings)
    {
        std::string folder = m_Root + "/cpu" + std::to_string(cpu);
        mkdir(folder.c_str(), 0700);
        folder += "/topology";
        mkdir(folder.c_str(), 0700);
        if (siblings == nullptr)
            return;
        FILE* file = std::fopen((folder + "/core_cpus_list").c_str(), "w");
        ASSERT_NE(nullptr, file);
        std::fprintf(file, "%s\n", siblings);
        std::fclose(file);
    }

    static cpu_set_t Set(std::initializer_list<int> cpus)
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cpus)
            CPU_SET(cpu, &set);
        return set;
    }

    std::string m_Root;
};
} // namespace

TEST_F(FakeTopology, HardwareThreadsOfOneCoreCountOnce)
{
    AddProcessor(0, "0,2");
    AddProcessor(1, "1,3");
    AddProcessor(2, "0,2");
    AddProcessor(3, "1,3");
    EXPECT_EQ(2, CountPhysicalProcessors(m_Root.c_str(), Set({0, 1, 2, 3})));
}

TEST_F(FakeTopology, AffinityMaskBoundsTheCount)
{
    AddProcessor(0, "0-1");
    AddProcessor(1, "0-1");
    AddProcessor(2, "2-3");
    AddProcessor(3, "2-3");
    EXPECT_EQ(1, CountPhysicalProcessors(m_Root.c_str(), Set({0, 1})));
    // Processors 1 and 2 belong to different cores, 0-1 and 2-3, so each core counts although one
    // of its siblings is outside the mask.
    EXPECT_EQ(2, CountPhysicalProcessors(m_Root.c_str(), Set({1, 2})));
}

TEST_F(FakeTopology, UnreadableTopologyCountsEachProcessorAndNeverZero)
{
    AddProcessor(0, nullptr);
    AddProcessor(1, nullptr);
    EXPECT_EQ(2, CountPhysicalProcessors(m_Root.c_str(), Set({0, 1})));
    // Even an empty mask gives 1.
    EXPECT_EQ(1, CountPhysicalProcessors(m_Root.c_str(), Set({})));
}

TEST(ProcessorCount, MachineHasAtLeastOne)
{
    EXPECT_GE(GetPhysicalProcessorCount(), 1);
    EXPECT_GE(GetAllowedProcessorNumber(0), 0);
}
