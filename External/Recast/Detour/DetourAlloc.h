#pragma once
// Memory of the navigation core, through the engine allocator: long-lived
// blocks under the navigation label, 16-byte aligned; scratch arrays of one
// call from the temporary allocator. All return null when memory runs out.
#include <cstddef>

void* dtAlloc(size_t size);
// Keeps the contents; a failure leaves the old block valid.
void* dtRealloc(void* ptr, size_t size);
void dtFree(void* ptr);

void* dtAllocTemp(size_t size);
void dtFreeTemp(void* ptr);
