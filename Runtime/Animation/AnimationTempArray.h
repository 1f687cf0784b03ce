#pragma once
// A short-lived array of plain values for one update: on the stack when it
// is smaller than 2000 bytes, else from the calling thread's temporary
// allocator, so updates never allocate from the general heap.
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstddef>
#include <type_traits>

template<class T>
class AnimationTempArray
{
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");

public:
    static constexpr size_t kStackBytes = 2000;

    explicit AnimationTempArray(size_t count) : m_Size(count)
    {
        if (count * sizeof(T) < kStackBytes)
            m_Data = reinterpret_cast<T*>(m_Stack);
        else
            m_Data = static_cast<T*>(TOVIX_MALLOC(kMemTempAlloc, count * sizeof(T)));
    }
    ~AnimationTempArray()
    {
        if (m_Data != reinterpret_cast<T*>(m_Stack))
            TOVIX_FREE(kMemTempAlloc, m_Data);
    }
    AnimationTempArray(const AnimationTempArray&) = delete;
    AnimationTempArray& operator=(const AnimationTempArray&) = delete;

    T& operator[](size_t index) { return m_Data[index]; }
    T* data() { return m_Data; }
    size_t size() const { return m_Size; }
    bool OnStack() const { return m_Data == reinterpret_cast<const T*>(m_Stack); }

private:
    alignas(16) unsigned char m_Stack[kStackBytes];
    T* m_Data;
    size_t m_Size;
};
