// The global operator new and delete in every form, so that no block is
// allocated by one side and freed by the other. All forms live in this one
// object file: pulling one in pulls in all (see this folder's CMakeLists.txt).
#include <cstdlib>
#include <new>
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
int AlignOf(std::align_val_t align)
{
    size_t a = static_cast<size_t>(align);
    return a < 16 ? 16 : static_cast<int>(a);
}

// Plain new never returns null: a failure has been reported; there is no way on.
void* NewOrAbort(size_t size, int align, const char* what)
{
    void* p = GetMemoryManager().Allocate(size == 0 ? 4 : size, align, kMemNewDelete, 0, what, 0);
    if (p == nullptr)
        std::abort();
    return p;
}

void* NewNothrow(size_t size, int align, const char* what)
{
    return GetMemoryManager().Allocate(size, align, kMemNewDelete, kAllocateOptionReturnNullIfOutOfMemory, what, 0);
}

void Delete(void* p)
{
    GetMemoryManager().Deallocate(p, kMemNewDelete);
}
}

void* operator new(size_t size) { return NewOrAbort(size, 16, "Overloaded New"); }
void* operator new[](size_t size) { return NewOrAbort(size, 16, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewNothrow(size, 16, "Overloaded New"); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewNothrow(size, 16, "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t align) { return NewOrAbort(size, AlignOf(align), "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t align) { return NewOrAbort(size, AlignOf(align), "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return NewNothrow(size, AlignOf(align), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return NewNothrow(size, AlignOf(align), "Overloaded New[]");
}

void operator delete(void* p) noexcept { Delete(p); }
void operator delete[](void* p) noexcept { Delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Delete(p); }
void operator delete(void* p, size_t) noexcept { Delete(p); }
void operator delete[](void* p, size_t) noexcept { Delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { Delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Delete(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Delete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Delete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Delete(p); }
