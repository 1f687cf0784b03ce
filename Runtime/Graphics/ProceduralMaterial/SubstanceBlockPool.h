#pragma once
// Large blocks of the generation kit kept for reuse: every update hands the
// finished outputs back and the next generation asks for blocks of the same
// sizes, and each such block would otherwise go back to the system and be
// mapped again. Thread-safe; the blocks kept are bounded in bytes.

#include <cstddef>

namespace SubstanceBlockPool
{
// Blocks below this size are not tracked: the heap serves them cheaply.
const size_t kMinimumPooledBytes = 64 * 1024;
// At most this many bytes wait for reuse; a freed block beyond it is released.
const size_t kMaximumPooledBytes = 16 * 1024 * 1024;

void* Allocate(size_t byteCount, size_t alignment);
void Free(void* block);
// Releases the blocks waiting for reuse; later frees release at once until
// pooling is enabled again.
void ReleaseAll();
void SetPooling(bool enabled);
// Bytes waiting for reuse (for tests).
size_t GetPooledBytes();
} // namespace SubstanceBlockPool
