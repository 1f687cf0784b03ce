#pragma once
// The bound of one hostile-input case that plays what its loader kept: the
// case must end within its time, and the memory it makes the process touch
// (the peak resident size above what was resident when it began) must stay
// below its limit. A loader that keeps an absurd size shows up here even
// when it frees it again before the case ends.
//
//   PlayBound bound(2.0, 256 << 20);
//   ... load, play ...
//   EXPECT_TRUE(bound.Check()) << what;

#include "Tests/Support/Instrumented.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// Mutation tests run a few hundred cases with a fixed seed; a longer run sets
// TOVIX_MUTATION_CASES (and TOVIX_MUTATION_SEED for other cases).
inline int MutationCases(int standard)
{
    const char* text = std::getenv("TOVIX_MUTATION_CASES");
    const long cases = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return cases > 0 ? int(cases) : standard;
}
inline unsigned MutationSeed(unsigned standard)
{
    const char* text = std::getenv("TOVIX_MUTATION_SEED");
    return text != nullptr ? unsigned(std::strtoul(text, nullptr, 10)) : standard;
}

class PlayBound
{
public:
    // The time and size are for plain builds: instrumented ones get them
    // scaled, and the address build's quarantine on top (freed blocks stay
    // resident there, so a case that frees and allocates again grows the
    // peak by what the quarantine takes in).
    PlayBound(double seconds, long long bytes)
        : m_Seconds(seconds * kInstrumentedSlowdown), m_Bytes(bytes * kResidentFactor + kQuarantineBytes)
    {
        // Writing 5 resets the peak resident size to the current one.
        std::ofstream("/proc/self/clear_refs") << "5";
        m_Resident = StatusBytes("VmRSS:");
    }

    double Elapsed() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    }
    // For play loops: stop stepping once the time is up (Check then fails).
    bool Expired() const { return Elapsed() > m_Seconds; }

    testing::AssertionResult Check() const
    {
        const double elapsed = Elapsed();
        const long long grown = StatusBytes("VmHWM:") - m_Resident;
        if (elapsed > m_Seconds)
            return testing::AssertionFailure() << "took " << elapsed << " s, the bound is " << m_Seconds << " s";
        if (grown > m_Bytes)
            return testing::AssertionFailure() << "touched " << (grown >> 20) << " MB more, the bound is "
                                               << (m_Bytes >> 20) << " MB";
        return testing::AssertionSuccess();
    }

    // A "kB" line of /proc/self/status, in bytes (0 when missing).
    static long long StatusBytes(const char* key)
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, std::strlen(key), key) == 0)
                return std::stoll(line.substr(std::strlen(key))) * 1024;
        return 0;
    }

private:
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
    double m_Seconds;
    long long m_Bytes;
    long long m_Resident = 0;
};
