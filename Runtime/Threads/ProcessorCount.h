#pragma once
// Physical processor count of the machine as this process may use it: hardware
// threads of one core count once, and processors outside the process's
// affinity mask do not count.

#include <sched.h>

// Cached after the first call; 1 when nothing can be read.
int GetPhysicalProcessorCount();

// The counting itself, over a CPU topology folder laid out like
// /sys/devices/system/cpu (cpuN/topology/core_cpus_list), restricted to the
// processors in `allowed`. A processor without readable topology counts as a
// core of its own. Never returns less than 1.
int CountPhysicalProcessors(const char* cpuFolder, const cpu_set_t& allowed);

// The processor number of the index-th processor the process may run on
// (wrapping around the affinity mask), or -1 when the mask cannot be read.
int GetAllowedProcessorNumber(int index);
