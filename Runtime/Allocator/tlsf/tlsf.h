#pragma once
// Two-level segregated fit heap over one memory pool: constant-time malloc and
// free, free blocks merged with their free neighbours. The control structure
// sits at the start of the pool given to tlsf_create. Not thread-safe: the
// owner locks.
//
// 64-bit configuration: blocks aligned to 8 bytes, 32 second-level lists per
// power of two, largest block 1 GB, one size word (8 bytes) of overhead per
// used block; tlsf_overhead() is the control structure plus the pool's end
// sentinel.
#include <cstddef>

typedef void* tlsf_t;
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

// Null (with a console message) when the pool is too small or too large.
tlsf_t tlsf_create(void* mem, size_t bytes);
void tlsf_destroy(tlsf_t tlsf);

void* tlsf_malloc(tlsf_t tlsf, size_t bytes);
void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t bytes);
// Null ptr allocates; size 0 frees and returns null; on failure ptr stays valid.
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size);
void tlsf_free(tlsf_t tlsf, void* ptr);

// Usable size of a used block.
size_t tlsf_block_size(void* ptr);
size_t tlsf_overhead();
size_t tlsf_block_size_min();
size_t tlsf_block_size_max();

// Calls the walker with every physical block of the pool; null prints each.
void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);
// 0 for a sound heap, otherwise minus the number of failed checks.
int tlsf_check_heap(tlsf_t tlsf);
