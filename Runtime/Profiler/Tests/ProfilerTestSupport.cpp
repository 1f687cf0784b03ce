#include "Runtime/Profiler/Tests/ProfilerTestSupport.h"

#include "Runtime/Profiler/ProfilerTime.h"
#include "Runtime/Utilities/LogAssert.h"

namespace profilertest
{
uint64_t g_NowNS = 0;

static uint64_t InjectedTicks()
{
    return g_NowNS;
}

void InstallClock()
{
    g_NowNS = 0;
    SetProfilerTickSourceForTesting(InjectedTicks, 1, 1);
}

void RemoveClock()
{
    SetProfilerTickSourceForTesting(nullptr);
}

static LogCatcher* g_Catcher = nullptr;

static void Catch(const std::string& message, int, const char*, int, int, int, int)
{
    if (g_Catcher)
        g_Catcher->messages.push_back(message);
}

LogCatcher::LogCatcher()
{
    g_Catcher = this;
    RegisterLogToConsole(Catch);
}

LogCatcher::~LogCatcher()
{
    RegisterLogToConsole(nullptr);
    g_Catcher = nullptr;
}

int LogCatcher::Count(const std::string& message) const
{
    int n = 0;
    for (const std::string& m : messages)
        n += m.find(message) != std::string::npos ? 1 : 0;
    return n;
}
}
