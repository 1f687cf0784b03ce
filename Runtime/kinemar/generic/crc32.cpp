/*
 * Raises and reads one atomic flag; the crc32 class works from its constant table without ever
 * consulting it.
 */
#include "Runtime/kinemar/generic/crc32.h"

#include <atomic>

namespace kinemar
{
namespace
{
std::atomic<bool> s_TableInitialized{false};
}

void init_table()
{
    s_TableInitialized.store(true, std::memory_order_release);
}

bool IsCRC32TableInitialized()
{
    return s_TableInitialized.load(std::memory_order_acquire);
}
} // namespace kinemar
