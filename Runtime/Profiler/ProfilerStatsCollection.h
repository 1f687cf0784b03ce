#pragma once
// Fills a recorded frame's statistics from the memory manager, the graphics
// device, the object counts and the modules. Main thread, inside the
// profiler's frame end.
#include <cstdint>
#include <string>

struct AllProfilerStats;
struct MemoryStats;
struct DrawStats;

void CollectProfilerStats(AllProfilerStats& stats);
void CollectMemoryAllocationStats(MemoryStats& stats);
void CollectDrawStats(DrawStats& stats);

// The memory manager's total allocated bytes.
uint64_t GetUsedHeapSize();
// "Allocated: <bytes> Objects: <count>".
std::string GetMiniMemoryOverview();
