#pragma once
// The self-relative pointer of every kinemar record: a signed 32-bit offset
// from the pointer's own address to its target (0 is null), then a 32-bit
// word kept for debuggers that nothing reads and that stays 0. A record made
// only of values and OffsetPtr links can be copied or moved as one block and
// stays valid at its new address; blobs are these records used in place.
//
// The offset reaches 2 GiB either way: every kinemar allocator takes its
// blocks from the one kinemar heap, a single reserved address range of at
// most 2 GiB (KinemarHeap.h), so links between kinemar records always fit.
// A link that does not fit (a record on the stack aiming at the heap) is
// refused: the pointer stays null and Set reports false, so the caller's
// operation fails instead of storing a truncated offset.
//
// Get() is const and writes nothing: job threads read shared constants at
// the same time.

#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

template<class T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() = default;
    // A relative pointer cannot be copied member-wise to another address.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    // False, with an error logged and the pointer null, when the target lies
    // beyond the 32-bit reach (or is the pointer itself, which 0 cannot name).
    bool Set(T* target);
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        // Through an integer: the target is another object, and the compiler
        // must not take the pointer for one into this 8-byte field.
        return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(this) + std::intptr_t(m_Offset));
    }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }
    std::int32_t GetOffset() const { return m_Offset; }

private:
    std::int32_t m_Offset = 0;
    std::uint32_t m_DebugWord = 0;
};

static_assert(sizeof(OffsetPtr<int>) == 8 && alignof(OffsetPtr<int>) == 4, "the blob layout holds 8-byte pointer slots");

template<class T>
bool OffsetPtr<T>::Set(T* target)
{
    m_Offset = 0;
    if (target == nullptr)
        return true;
    const std::intptr_t distance = reinterpret_cast<std::intptr_t>(target) - reinterpret_cast<std::intptr_t>(this);
    if (distance == 0 || distance < INT32_MIN || distance > INT32_MAX)
    {
        DebugStringToFile("A relative pointer cannot reach its target: the records lie more than 2 GiB apart", 0,
                          __FILE__, __LINE__, kLogModeError);
        return false;
    }
    m_Offset = static_cast<std::int32_t>(distance);
    return true;
}

// An OffsetPtr to `size` elements, the record keeping the count in a field of
// its own: stored as a "vector".
template<class T>
struct OffsetPtrArrayTransfer
{
    OffsetPtr<T>& data;
    std::uint32_t& size;
};

// A fixed-capacity array inside the record: stored as a "staticvector" whose
// count is always the capacity.
template<class T, int kCount>
struct StaticArrayTransfer
{
    T (&data)[kCount];
};
