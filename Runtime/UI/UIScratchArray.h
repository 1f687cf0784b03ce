#pragma once
// Scratch storage of the canvas code: on the stack when the array needs at
// most 1999 bytes with 15 bytes of alignment slack, else from the calling
// thread's temporary allocator. Elements are left uninitialised; only for
// plain records. Released when it goes out of scope.

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>
#include <type_traits>

namespace UI
{
template<class T>
class UIScratchArray
{
    static_assert(std::is_trivially_destructible_v<T>, "scratch records are plain");

public:
    enum
    {
        kMaxStackBytes = 1999,
        kAlignmentSlack = 15
    };

    static bool FitsOnStack(size_t count) { return count * sizeof(T) + kAlignmentSlack <= kMaxStackBytes; }

    explicit UIScratchArray(size_t count)
    {
        if (FitsOnStack(count))
            m_Data = reinterpret_cast<T*>(m_Stack);
        else
        {
            m_Data = static_cast<T*>(malloc_internal(count * sizeof(T), 16, kMemTempAlloc, 0, __FILE__, __LINE__));
            m_OnHeap = true;
        }
    }
    ~UIScratchArray()
    {
        if (m_OnHeap)
            free_alloc_internal(m_Data, kMemTempAlloc);
    }
    UIScratchArray(const UIScratchArray&) = delete;
    UIScratchArray& operator=(const UIScratchArray&) = delete;

    T* data() { return m_Data; }
    T& operator[](size_t index) { return m_Data[index]; }
    bool IsOnHeap() const { return m_OnHeap; }

private:
    alignas(16) unsigned char m_Stack[kMaxStackBytes - kAlignmentSlack];
    T* m_Data = nullptr;
    bool m_OnHeap = false;
};
} // namespace UI
