/*
 * Hands out page-granular blocks from one inaccessible mapping, making pages usable only when a
 * block needs them. A request tries a warm run of its exact length first, then the first free run
 * that is long enough, then the untouched space above m_Top; the last two need mprotect. A freed
 * run becomes warm or is decommitted into the free list. The public calls take m_Mutex, and the
 * private helpers rely on it being held, since they change the run lists and counters without
 * locking. The allocator at the end picks between this range and system memory by size when
 * allocating and by address when freeing.
 */
#include "Runtime/Allocator/ReservedAddressRange.h"

#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
size_t RoundUp(size_t value, size_t step)
{
    // With 4096-byte pages, a 20000-byte request plus its 16-byte header is 20016 and rounds to
    // 20480, five pages.
    return (value + step - 1) / step * step;
}

// The kinemar heap's range: 2 GiB is the reach of a 32-bit offset.
const size_t kRangeMaxSize = size_t(1) << 31;
const size_t kRangeMinSize = size_t(64) << 20;
// Requests below this are bookkeeping records, not pools or large blocks.
const size_t kSmallRequest = 16384;
}

bool ReservedAddressRange::Reserve(size_t maxBytes, size_t minBytes)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Base != nullptr)
        return true;
    long page = sysconf(_SC_PAGESIZE);
    m_PageSize = page > 0 ? size_t(page) : 4096;
    // From 2 GiB down to 64 MiB this makes at most six attempts: 2048, 1024, 512, 256, 128 and 64
    // MiB. The page-size test also ends the loop when minBytes is zero.
    for (size_t size = maxBytes; size >= minBytes && size >= m_PageSize; size /= 2)
    {
        // PROT_NONE and MAP_NORESERVE claim addresses only; a run can be touched only after
        // Allocate has called mprotect on it.
        void* base = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base != MAP_FAILED)
        {
            m_Base = static_cast<char*>(base);
            m_Size = size;
            return true;
        }
    }
    return false;
}

bool ReservedAddressRange::TakeFreeRun(size_t length, size_t& offset)
{
    for (int i = 0; i < m_FreeRunCount; i++)
    {
        Run& run = m_FreeRuns[i];
        if (run.length < length)
            continue;
        // The front of the run is taken, so the rest keeps its place in the offset order: {8192,
        // 12288} asked for 4096 yields 8192 and stays as {12288, 8192}.
        offset = run.offset;
        run.offset += length;
        run.length -= length;
        if (run.length == 0)
        {
            std::memmove(&m_FreeRuns[i], &m_FreeRuns[i + 1], sizeof(Run) * size_t(m_FreeRunCount - i - 1));
            m_FreeRunCount--;
        }
        return true;
    }
    return false;
}

// With free runs {0, 4096} and {8192, 4096} and m_Top at 20480, adding {4096, 4096} joins both
// neighbours and stores the single run {0, 12288}.
void ReservedAddressRange::AddFreeRun(size_t offset, size_t length)
{
    // Sorted by offset; merged with its neighbours; a run that reaches the top
    // lowers it instead.
    int at = 0;
    while (at < m_FreeRunCount && m_FreeRuns[at].offset < offset)
        at++;
    if (at > 0 && m_FreeRuns[at - 1].offset + m_FreeRuns[at - 1].length == offset)
    {
        at--;
        offset = m_FreeRuns[at].offset;
        length += m_FreeRuns[at].length;
        std::memmove(&m_FreeRuns[at], &m_FreeRuns[at + 1], sizeof(Run) * size_t(m_FreeRunCount - at - 1));
        m_FreeRunCount--;
    }
    if (at < m_FreeRunCount && offset + length == m_FreeRuns[at].offset)
    {
        length += m_FreeRuns[at].length;
        std::memmove(&m_FreeRuns[at], &m_FreeRuns[at + 1], sizeof(Run) * size_t(m_FreeRunCount - at - 1));
        m_FreeRunCount--;
    }
    // Merging came first, so the run is as long as it can be and no listed run ends at the lowered
    // top.
    if (offset + length == m_Top)
    {
        m_Top = offset;
        return;
    }
    if (m_FreeRunCount == kMaxFreeRuns)
    {
        if (!m_ReportedFullFreeList)
            printf_console("The reserved address range keeps no more freed runs; their addresses are not reused\n");
        m_ReportedFullFreeList = true;
        return;
    }
    std::memmove(&m_FreeRuns[at + 1], &m_FreeRuns[at], sizeof(Run) * size_t(m_FreeRunCount - at));
    m_FreeRuns[at] = {offset, length};
    m_FreeRunCount++;
}

bool ReservedAddressRange::TakeWarmRun(size_t length, size_t& offset)
{
    for (int i = 0; i < m_WarmRunCount; i++)
    {
        // Only an exact match will do, as warm runs are not split. Their pages were never taken
        // off m_Committed, so it stays unchanged here.
        if (m_WarmRuns[i].length != length)
            continue;
        offset = m_WarmRuns[i].offset;
        m_WarmBytes -= length;
        m_WarmRuns[i] = m_WarmRuns[--m_WarmRunCount];
        return true;
    }
    return false;
}

bool ReservedAddressRange::KeepWarm(size_t offset, size_t length)
{
    // Past this test the eviction loop must succeed, since an empty warm list has room for the
    // run. With 40 MiB warm, a 30 MiB run would make 70 MiB, so runs are evicted until the sum is
    // within 64 MiB.
    if (length > kWarmBudget)
        return false;
    // The oldest warm runs make room.
    while (m_WarmRunCount > 0 && (m_WarmRunCount == kWarmRuns || m_WarmBytes + length > kWarmBudget))
    {
        // Copied before the memmove overwrites the first slot.
        const Run oldest = m_WarmRuns[0];
        std::memmove(&m_WarmRuns[0], &m_WarmRuns[1], sizeof(Run) * size_t(m_WarmRunCount - 1));
        m_WarmRunCount--;
        m_WarmBytes -= oldest.length;
        Decommit(oldest.offset, oldest.length);
    }
    m_WarmRuns[m_WarmRunCount++] = {offset, length};
    m_WarmBytes += length;
    return true;
}

void ReservedAddressRange::Decommit(size_t offset, size_t length)
{
    // The pages go back to the system and the run becomes inaccessible again.
    char* run = m_Base + offset;
    madvise(run, length, MADV_DONTNEED);
    mprotect(run, length, PROT_NONE);
    m_Committed -= length;
    AddFreeRun(offset, length);
}

void* ReservedAddressRange::Allocate(size_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    // Bounding size by m_Size also keeps the header and rounding additions below from wrapping.
    if (m_Base == nullptr || size > m_Size)
        return nullptr;
    const size_t length = RoundUp(size + kHeaderSize, m_PageSize);
    size_t offset = 0;
    if (TakeWarmRun(length, offset))
    {
        // A warm run is already accessible and still holds its former contents, so callers can't
        // expect zeroed memory.
        size_t header[2] = {length, 0};
        std::memcpy(m_Base + offset, header, sizeof(header));
        return m_Base + offset + kHeaderSize;
    }
    if (!TakeFreeRun(length, offset))
    {
        // m_Top never exceeds m_Size, so the subtraction can't wrap, whereas m_Top + length might.
        if (length > m_Size - m_Top)
            return nullptr;
        offset = m_Top;
        m_Top += length;
    }
    char* run = m_Base + offset;
    if (mprotect(run, length, PROT_READ | PROT_WRITE) != 0)
    {
        // Gives the addresses back; a run just cut from the top simply lowers m_Top again.
        AddFreeRun(offset, length);
        return nullptr;
    }
    m_Committed += length;
    size_t header[2] = {length, 0};
    std::memcpy(run, header, sizeof(header));
    return run + kHeaderSize;
}

// Returns the page-rounded capacity, not the requested size: a 16384-byte request takes 20480
// bytes and reports 20464.
size_t ReservedAddressRange::GetSize(const void* p) const
{
    size_t length;
    std::memcpy(&length, static_cast<const char*>(p) - kHeaderSize, sizeof(length));
    return length - kHeaderSize;
}

void ReservedAddressRange::Free(void* p)
{
    if (p == nullptr)
        return;
    Mutex::AutoLock lock(m_Mutex);
    char* run = static_cast<char*>(p) - kHeaderSize;
    size_t length;
    std::memcpy(&length, run, sizeof(length));
    if (!KeepWarm(size_t(run - m_Base), length))
        Decommit(size_t(run - m_Base), length);
}

size_t ReservedAddressRange::GetCommittedSize() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Committed;
}

ReservedAddressRange& ReservedRangeLowLevelAllocator::Range()
{
    // Never destroyed: blocks may be freed during static destruction.
    alignas(ReservedAddressRange) static unsigned char storage[sizeof(ReservedAddressRange)];
    // A failed reservation still yields an object: its Allocate returns null and its Contains is
    // false for every address.
    static ReservedAddressRange* range = [] {
        ReservedAddressRange* made = new (storage) ReservedAddressRange();
        if (!made->Reserve(kRangeMaxSize, kRangeMinSize))
            printf_console("Could not reserve the address range of the kinemar heap\n");
        return made;
    }();
    return *range;
}

void* ReservedRangeLowLevelAllocator::Malloc(size_t size)
{
    if (size < kSmallRequest)
        return MemoryManager::LowLevelAllocate(size);
    return Range().Allocate(size);
}

void* ReservedRangeLowLevelAllocator::Realloc(void* p, size_t size)
{
    if (p == nullptr)
        return Malloc(size);
    ReservedAddressRange& range = Range();
    if (!range.Contains(p))
        return MemoryManager::LowLevelReallocate(p, size);
    // The new size alone picks the place, so a block shrunk below 16384 bytes moves out to system
    // memory. On failure the old block stays valid.
    void* moved = Malloc(size);
    if (moved == nullptr)
        return nullptr;
    const size_t old = range.GetSize(p);
    std::memcpy(moved, p, old < size ? old : size);
    range.Free(p);
    return moved;
}

void ReservedRangeLowLevelAllocator::Free(void* p)
{
    if (p == nullptr)
        return;
    ReservedAddressRange& range = Range();
    if (range.Contains(p))
        range.Free(p);
    else
        MemoryManager::LowLevelFree(p);
}
