/*
 * Carries the out-of-line allocation calls over to the memory manager and adds what it does not do
 * itself: zero filling, and the bookkeeping that makes a labelled new an allocation root. A root's
 * new leaves its block on the root stack, and set_root_allocation takes it off once the
 * constructor has run.
 */
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"

void* calloc_internal(size_t count, size_t size, int align, const MemLabelId& label, int options, const char* file,
                      int line)
{
    size_t total;
    if (__builtin_mul_overflow(count, size, &total))
        total = ~size_t(0); // fails as out of memory
    void* p = GetMemoryManager().Allocate(total, align, label, options, file, line);
    // The fill runs only on success, when total is the real product: 3 elements of 8 bytes clear
    // 24.
    if (p != nullptr)
        std::memset(p, 0, total);
    return p;
}

void* realloc_internal(void* p, size_t size, int align, const MemLabelId& label, int options, const char* file,
                       int line)
{
    return GetMemoryManager().Reallocate(p, size, align, label, options, file, line);
}

void free_internal(void* p)
{
    GetMemoryManager().Deallocate(p);
}

void* operator new(size_t size, const MemLabelId& label, bool isRoot, int align, const char* file, int line)
{
    MemoryManager& manager = GetMemoryManager();
    if (!isRoot)
        return manager.Allocate(size, align, label, 0, file, line);

    // A root is charged to nobody; then it becomes the current root, so that
    // its constructor's allocations are charged to it.
    bool pushed = push_allocation_root(nullptr, false);
    void* p = manager.Allocate(size, align, label, 0, file, line);
    if (pushed)
        pop_allocation_root();
    if (p != nullptr)
    {
        assign_allocation_root(p, label, nullptr, nullptr);
        push_allocation_root(p, true);
    }
    return p;
}

void* operator new[](size_t size, const MemLabelId& label, bool isRoot, int align, const char* file, int line)
{
    return operator new(size, label, isRoot, align, file, line);
}

// The language calls this form when a constructor throws inside the matching new; TOVIX_DELETE
// goes through delete_internal instead.
void operator delete(void* p, const MemLabelId& label, bool, int, const char*, int)
{
    GetMemoryManager().Deallocate(p, label);
}

void operator delete[](void* p, const MemLabelId& label, bool, int, const char*, int)
{
    GetMemoryManager().Deallocate(p, label);
}
