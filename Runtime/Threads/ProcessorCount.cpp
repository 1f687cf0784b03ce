/*
 * Counts the distinct cores among the processors in the affinity mask, and maps an index to one of
 * those processors. Each allowed processor is turned into a text key read from its topology
 * folder, and the size of the set of keys is the count. GetPhysicalProcessorCount keeps its first
 * answer, so a later change of the mask does not alter it, while GetAllowedProcessorNumber caches
 * nothing.
 */
#include "Runtime/Threads/ProcessorCount.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace
{
bool ReadFirstLine(const char* path, std::string& line)
{
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    char buffer[256];
    bool ok = std::fgets(buffer, sizeof(buffer), file) != nullptr;
    std::fclose(file);
    if (!ok)
        return false;
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return !line.empty();
}

// The processors sharing one core list the same siblings, so the list itself
// names the core.
std::string CoreKey(const char* cpuFolder, int cpu)
{
    static const char* const kSiblingFiles[] = {"core_cpus_list", "thread_siblings_list"};
    char path[512];
    std::string line;
    for (const char* file : kSiblingFiles)
    {
        std::snprintf(path, sizeof(path), "%s/cpu%d/topology/%s", cpuFolder, cpu, file);
        if (ReadFirstLine(path, line))
            return line;
    }
    return "cpu" + std::to_string(cpu);
}
} // namespace

int CountPhysicalProcessors(const char* cpuFolder, const cpu_set_t& allowed)
{
    std::set<std::string> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        // Processors 0 to 3 with the sibling lists 0,2 and 1,3 leave two keys in the set, so two
        // cores.
        if (CPU_ISSET(cpu, &allowed))
            cores.insert(CoreKey(cpuFolder, cpu));
    }
    return cores.empty() ? 1 : (int)cores.size();
}

int GetPhysicalProcessorCount()
{
    static std::atomic<int> cached(0);
    int count = cached.load(std::memory_order_relaxed);
    // 0 can stand for "not yet counted", since a count is at least 1.
    if (count != 0)
        return count;

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        count = 1;
    else
        count = CountPhysicalProcessors("/sys/devices/system/cpu", allowed);
    cached.store(count, std::memory_order_relaxed);
    return count;
}

int GetAllowedProcessorNumber(int index)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (index < 0 || sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return -1;
    int allowedCount = CPU_COUNT(&allowed);
    if (allowedCount == 0)
        return -1;
    int wanted = index % allowedCount;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        // The countdown moves on allowed processors only: with 2, 3 and 6 allowed, index 4 gives
        // wanted 1, which skips 2 and returns 3.
        if (CPU_ISSET(cpu, &allowed) && wanted-- == 0)
            return cpu;
    }
    return -1;
}
