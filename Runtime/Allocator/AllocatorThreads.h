#pragma once
// Which thread is the main one, as the allocators see it: the thread that
// built the memory manager (the first allocation of the process, during
// static initialisation), recorded again by MemoryManager::StaticInitialize.

namespace AllocatorThreads
{
void RecordMainThread();
bool IsMainThread();
}
