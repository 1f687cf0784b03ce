/*
 * Sleeps, names and pins the calling thread, and reads any thread's processor time, through
 * pthread and Linux calls. Naming and pinning act on pthread_self(), so they must run on the
 * thread concerned; the Thread argument only supplies the name or an identity check. No state is
 * kept between calls.
 */
#include "Runtime/Threads/ThreadHelper.h"

#include "Runtime/Threads/ProcessorCount.h"
#include "Runtime/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sched.h>

timespec ThreadHelper::SleepDuration(double seconds)
{
    // No number, or none above zero, is no sleep; a huge one is capped where
    // the conversion to whole seconds stays defined (about 68 years).
    const double kLongestSleep = 2147483647.0;
    if (!(seconds > 0.0))
        return timespec{0, 0};
    if (seconds > kLongestSleep)
        return timespec{time_t(kLongestSleep), 0};
    float value = (float)seconds;
    float whole = std::floor(value);
    // 2.25 gives whole 2 and 250000 microseconds, so tv_nsec is 250000000, below the one billion
    // nanosleep requires.
    long microseconds = (long)((value - whole) * 1000000.0f);
    timespec duration;
    duration.tv_sec = (time_t)whole;
    duration.tv_nsec = microseconds * 1000;
    return duration;
}

void ThreadHelper::Sleep(double seconds)
{
    timespec remaining = SleepDuration(seconds);
    if (remaining.tv_sec <= 0 && remaining.tv_nsec <= 0)
        return;
    // A signal handler cuts nanosleep short with EINTR and the unslept time in remaining, so the
    // loop resumes with just that.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

void ThreadHelper::SetThreadName(const Thread* thread)
{
    if (thread == nullptr || thread->GetName() == nullptr)
        return;
    char name[kMaxThreadNameLength + 1];
    std::strncpy(name, thread->GetName(), kMaxThreadNameLength);
    // strncpy writes no terminator when the name has 15 or more characters.
    name[kMaxThreadNameLength] = '\0';
    pthread_setname_np(pthread_self(), name);
}

void ThreadHelper::SetThreadProcessor(const Thread* thread, int processor)
{
    if (processor == -1)
        return;
    if (thread != nullptr && !thread->IsCurrentThread())
        return;
    int cpu = GetAllowedProcessorNumber(processor);
    if (cpu < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
}

double ThreadHelper::GetThreadRunningTime(pthread_t thread)
{
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) != 0)
        return 0.0;
    timespec time;
    if (clock_gettime(clock, &time) != 0)
        return 0.0;
    return (double)time.tv_sec + (double)time.tv_nsec / 1e9;
}
