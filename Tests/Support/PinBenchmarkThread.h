#pragma once
// Keeps a benchmark's thread on one processor while it runs, the same one for
// every benchmark of the program, so that the two sides of a ratio are timed
// on one core without migrations. The previous affinity comes back at the end
// of the scope: threads started later (a GL rasteriser's) are not confined.
#include <pthread.h>
#include <sched.h>

class PinBenchmarkThread
{
public:
    PinBenchmarkThread()
    {
        static const int cpu = sched_getcpu();
        m_Restore = cpu >= 0 && pthread_getaffinity_np(pthread_self(), sizeof(m_Previous), &m_Previous) == 0;
        if (!m_Restore)
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        m_Restore = pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
    }
    ~PinBenchmarkThread()
    {
        if (m_Restore)
            pthread_setaffinity_np(pthread_self(), sizeof(m_Previous), &m_Previous);
    }
    PinBenchmarkThread(const PinBenchmarkThread&) = delete;
    PinBenchmarkThread& operator=(const PinBenchmarkThread&) = delete;

private:
    cpu_set_t m_Previous;
    bool m_Restore = false;
};
