#pragma once
// The allocation interface of the kinemar runtime: every record is created and
// destroyed through one, and destroyed with the allocator that created it.
#include <cstddef>
#include <new>

namespace kinemar
{
namespace memory
{
class Allocator
{
public:
    virtual ~Allocator() {}
    // A block of `size` bytes at a multiple of `align` (a power of two), or null.
    virtual void* Allocate(size_t size, size_t align) = 0;
    // Null is ignored.
    virtual void Deallocate(void* p) = 0;

    // Constructs a T in a block of its own size and alignment; null when the
    // allocator gives nothing.
    template<class T>
    T* Construct()
    {
        void* p = Allocate(sizeof(T), alignof(T));
        return p != nullptr ? new (p) T() : nullptr;
    }
    // count default-constructed T; null for 0 or when the allocator gives nothing.
    template<class T>
    T* ConstructArray(size_t count)
    {
        if (count == 0 || count > size_t(-1) / sizeof(T))
            return nullptr;
        T* elements = static_cast<T*>(Allocate(count * sizeof(T), alignof(T)));
        if (elements != nullptr)
            for (size_t i = 0; i < count; ++i)
                new (&elements[i]) T();
        return elements;
    }
};
} // namespace memory
} // namespace kinemar
