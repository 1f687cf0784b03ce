#pragma once
// Growth of the crowd's record arrays: a new block of the larger size, the
// old records moved into it (never a byte copy of records that own memory),
// the new ones default-made. Blocks come from the navigation allocator.
#include "External/Recast/Detour/DetourAlloc.h"

#include <new>
#include <utility>

template<class T>
T* dtAllocRecords(int count)
{
    return static_cast<T*>(dtAlloc(sizeof(T) * size_t(count > 0 ? count : 1)));
}

// Moves oldCount records from `from` (freed) into the raw block `to` and
// makes the rest up to newCount.
template<class T>
T* dtMoveRecords(T* to, T* from, int oldCount, int newCount)
{
    for (int i = 0; i < oldCount; ++i)
    {
        new (&to[i]) T(std::move(from[i]));
        from[i].~T();
    }
    for (int i = oldCount; i < newCount; ++i)
        new (&to[i]) T();
    dtFree(from);
    return to;
}

template<class T>
void dtFreeRecords(T*& records, int count)
{
    if (records == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        records[i].~T();
    dtFree(records);
    records = nullptr;
}
