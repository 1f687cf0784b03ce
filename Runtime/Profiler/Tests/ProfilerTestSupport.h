#pragma once
// A controllable clock and a log catcher for the profiler tests.
#include <cstdint>
#include <string>
#include <vector>

namespace profilertest
{
// Nanoseconds of the injected tick source (ratio 1/1).
extern uint64_t g_NowNS;
inline void SetNowUS(uint64_t us)
{
    g_NowNS = us * 1000;
}
void InstallClock();
void RemoveClock();

// Collects the messages logged while it lives.
class LogCatcher
{
public:
    LogCatcher();
    ~LogCatcher();
    int Count(const std::string& message) const;
    std::vector<std::string> messages;
};
}
