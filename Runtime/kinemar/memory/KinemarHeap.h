#pragma once
// The one heap every kinemar allocator takes its blocks from. It lies in a
// single reserved address range of at most 2 GiB (ReservedAddressRange.h),
// committed as it grows, so every OffsetPtr between kinemar records fits its
// 32-bit offset wherever the records sit in the heap. Running out of the range
// is an ordinary out-of-memory report of the memory manager.
//
// Blocks are counted under the caller's memory label and charged to the
// label's allocation root. The system-malloc build keeps this heap (malloc
// would scatter the blocks across the address space); under AddressSanitizer
// freed blocks are poisoned and held back a while before their memory is
// reused, so a use after free is caught as with malloc.
//
// Thread-safe: loading threads read assets while the main thread and jobs
// create per-instance records.
#include <cstddef>

struct MemLabelId;

namespace kinemar
{
namespace memory
{
void* KinemarHeapAllocate(size_t size, size_t align, const MemLabelId& label, const char* file, int line);
void KinemarHeapDeallocate(void* p, const MemLabelId& label);
// Whether the block lies in the heap's range.
bool KinemarHeapContains(const void* p);
} // namespace memory
} // namespace kinemar
