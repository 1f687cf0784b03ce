#pragma once
// Hands out consecutive, aligned pieces of one buffer the caller owns; never
// frees. Null once a piece would pass the buffer's end.
#include <cstdint>
#include "Runtime/kinemar/memory/Allocator.h"

namespace kinemar
{
namespace memory
{
class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t size)
        : m_Begin(static_cast<char*>(buffer)), m_End(static_cast<char*>(buffer) + size), m_Cursor(m_Begin) {}

    void* Allocate(size_t size, size_t align) override
    {
        if (align == 0 || (align & (align - 1)) != 0)
            return nullptr;
        const std::uintptr_t cursor = reinterpret_cast<std::uintptr_t>(m_Cursor);
        const std::uintptr_t aligned = (cursor + align - 1) & ~std::uintptr_t(align - 1);
        const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(m_End);
        if (aligned < cursor || aligned > end || size > end - aligned)
            return nullptr;
        m_Cursor = m_Begin + (aligned - reinterpret_cast<std::uintptr_t>(m_Begin)) + size;
        return m_Begin + (aligned - reinterpret_cast<std::uintptr_t>(m_Begin));
    }
    void Deallocate(void*) override {}

    size_t GetUsedSize() const { return size_t(m_Cursor - m_Begin); }

private:
    char* m_Begin;
    char* m_End;
    char* m_Cursor;
};
} // namespace memory
} // namespace kinemar
