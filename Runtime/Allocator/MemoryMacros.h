#pragma once
// Allocation calls for engine code. Every engine allocation names a memory
// label (Runtime/Allocator/MemoryLabels.h) and goes through the memory manager.
//
//   TOVIX_MALLOC(label, size)                      16-byte aligned block
//   TOVIX_MALLOC_ALIGNED(label, size, align)       align rounded up to a multiple of 16
//   TOVIX_MALLOC_NULL(label, size)                 null without an out-of-memory report
//   TOVIX_MALLOC_ALIGNED_NULL(label, size, align)
//   TOVIX_CALLOC(label, count, size)               zero-filled
//   TOVIX_REALLOC(label, ptr, size)                ptr may be null; on failure ptr stays valid
//   TOVIX_REALLOC_ALIGNED(label, ptr, size, align)
//   TOVIX_FREE(label, ptr)                         null ignored; label may differ from the allocating one
//   TOVIX_NEW(Type(args), label)                   object under a label (template commas need a typedef)
//   TOVIX_NEW_ALIGNED(Type(args), label, align)
//   TOVIX_NEW_AS_ROOT(Type(args), label, area, object)
//                                                  the object becomes a named allocation root; everything
//                                                  its constructor allocates is charged to it
//   TOVIX_DELETE(ptr, label)                       destroys and frees; null ignored
//
// The label is a MemLabelId (kMemDefault, kMemTempAlloc, ...). Blocks of
// kMemTempAlloc come from the calling thread's temporary stack: free them soon,
// in reverse order where possible.
#include <cstddef>
#include <new>
#include <type_traits>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/StackAllocator.h"

// The full paths through the memory manager.
void* malloc_internal_slow(size_t size, int align, const MemLabelId& label, int options, const char* file, int line);
void free_alloc_internal_slow(void* p, const MemLabelId& label);

// Temporary blocks that fit the calling thread's stack, and freeing its top,
// are served inline: they are the hot short-lived case.
inline void* malloc_internal(size_t size, int align, const MemLabelId& label, int options, const char* file, int line)
{
    if (label.label == kMemTempAllocId && align <= 16)
    {
        if (StackAllocator* stack = t_ThreadTempStack)
        {
            if (void* p = stack->AllocateInBlock(size, 16))
                return p;
        }
    }
    return malloc_internal_slow(size, align, label, options, file, line);
}

inline void free_alloc_internal(void* p, const MemLabelId& label)
{
    if (label.label == kMemTempAllocId)
    {
        if (StackAllocator* stack = t_ThreadTempStack)
        {
            if (stack->DeallocateTop(p))
                return;
        }
    }
    free_alloc_internal_slow(p, label);
}

void* calloc_internal(size_t count, size_t size, int align, const MemLabelId& label, int options, const char* file,
                      int line);
void* realloc_internal(void* p, size_t size, int align, const MemLabelId& label, int options, const char* file,
                       int line);
// Frees a block of any label (the owner is found by search).
void free_internal(void* p);

// Labelled new: with isRoot the block becomes an allocation root and stays the
// current root until set_root_allocation pops it.
void* operator new(size_t size, const MemLabelId& label, bool isRoot, int align, const char* file, int line);
void* operator new[](size_t size, const MemLabelId& label, bool isRoot, int align, const char* file, int line);
void operator delete(void* p, const MemLabelId& label, bool isRoot, int align, const char* file, int line);
void operator delete[](void* p, const MemLabelId& label, bool isRoot, int align, const char* file, int line);

template <class T>
inline void delete_internal(T* p, const MemLabelId& label)
{
    if (p == nullptr)
        return;
    void* block = p;
    if constexpr (std::is_polymorphic_v<T>)
        block = dynamic_cast<void*>(p);
    p->~T();
    free_alloc_internal(block, label);
}

template <class T>
inline T* set_root_allocation_and_return(T* p, const MemLabelId& label, const char* areaName, const char* objectName)
{
    set_root_allocation(p, label, areaName, objectName);
    return p;
}

#define TOVIX_MALLOC(label, size) malloc_internal((size), 16, (label), 0, __FILE__, __LINE__)
#define TOVIX_MALLOC_ALIGNED(label, size, align) malloc_internal((size), (align), (label), 0, __FILE__, __LINE__)
#define TOVIX_MALLOC_NULL(label, size) malloc_internal((size), 16, (label), 1, __FILE__, __LINE__)
#define TOVIX_MALLOC_ALIGNED_NULL(label, size, align) malloc_internal((size), (align), (label), 1, __FILE__, __LINE__)
#define TOVIX_CALLOC(label, count, size) calloc_internal((count), (size), 16, (label), 0, __FILE__, __LINE__)
#define TOVIX_REALLOC(label, ptr, size) realloc_internal((ptr), (size), 16, (label), 0, __FILE__, __LINE__)
#define TOVIX_REALLOC_ALIGNED(label, ptr, size, align) \
    realloc_internal((ptr), (size), (align), (label), 0, __FILE__, __LINE__)
#define TOVIX_FREE(label, ptr) free_alloc_internal((ptr), (label))

#define TOVIX_NEW(type, label) new ((label), false, 16, __FILE__, __LINE__) type
#define TOVIX_NEW_ALIGNED(type, label, align) new ((label), false, (align), __FILE__, __LINE__) type
#define TOVIX_NEW_AS_ROOT(type, label, areaName, objectName) \
    set_root_allocation_and_return(new ((label), true, 16, __FILE__, __LINE__) type, (label), (areaName), (objectName))
#define TOVIX_DELETE(ptr, label) delete_internal((ptr), (label))
