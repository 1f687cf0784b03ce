#pragma once
// Arrays a record reaches through an OffsetPtr, with their count in a field of
// the record. Each helper leaves the pointer null and the count 0 for a count
// of 0, and on failure (the allocator gives nothing, or the link cannot be
// made), in which case nothing stays allocated.
#include <cstdint>
#include <type_traits>
#include "Runtime/kinemar/memory/Allocator.h"
#include "Runtime/kinemar/memory/OffsetPtr.h"

namespace kinemar
{
namespace memory
{
// count default-constructed elements.
template<class T>
bool AllocateLinkedArray(OffsetPtr<T>& pointer, std::uint32_t& countField, std::uint32_t count, Allocator& alloc)
{
    countField = 0;
    pointer = nullptr;
    if (count == 0)
        return true;
    T* elements = alloc.ConstructArray<T>(count);
    if (elements == nullptr || !pointer.Set(elements))
    {
        alloc.Deallocate(elements);
        return false;
    }
    countField = count;
    return true;
}

// The same, then element i := source[i] (source may be null: left default).
template<class T>
bool CopyLinkedArray(OffsetPtr<T>& pointer, std::uint32_t& countField, const T* source, std::uint32_t count,
                     Allocator& alloc)
{
    if (!AllocateLinkedArray(pointer, countField, count, alloc))
        return false;
    if constexpr (std::is_copy_assignable_v<T>)
        if (source != nullptr)
            for (std::uint32_t i = 0; i < count; ++i)
                pointer[i] = source[i];
    return true;
}

// An array of links, link i to records[i].
template<class T>
bool LinkRecords(OffsetPtr<OffsetPtr<T>>& array, std::uint32_t& countField, T* const* records, std::uint32_t count,
                 Allocator& alloc)
{
    if (!AllocateLinkedArray(array, countField, count, alloc))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!array[i].Set(records[i]))
        {
            alloc.Deallocate(array.Get());
            array = nullptr;
            countField = 0;
            return false;
        }
    return true;
}
} // namespace memory
} // namespace kinemar
