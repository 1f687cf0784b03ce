/*
 * Keeps one growing buffer that starts as a heap block and moves, at the mapping threshold, to
 * anonymous pages. Reserve provides the room and Write fills it without checking bounds, so a
 * caller reserves offset plus length before writing. m_Mapped records which allocator owns m_Data;
 * growth and the destructor both branch on it, and no path leads from a mapping back to the heap.
 */
#include "Runtime/Export/WWW/WWWReceiveBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// With 4096-byte pages, 5000 becomes 9095 / 4096 * 4096 = 8192, and 4096 stays 4096.
size_t RoundToPages(size_t size)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

void CopyPastTheCaches(unsigned char* target, const unsigned char* source, size_t length)
{
    const size_t kStreamFrom = 64u << 10;
    if (length < kStreamFrom)
    {
        std::memcpy(target, source, length);
        return;
    }
    // Streaming stores fault on a target that is not 16-byte aligned. An address ending in 5 gives
    // a head of 11; an aligned one gives 16, which the outer mask turns into 0. The source may
    // stay unaligned because it is read with loadu.
    const size_t head = (16 - (reinterpret_cast<uintptr_t>(target) & 15)) & 15;
    std::memcpy(target, source, head);
    size_t at = head;
    for (; at + 64 <= length; at += 64)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + at), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + at + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + at + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + at + 48), d);
    }
    std::memcpy(target + at, source + at, length - at);
    // Readers on other threads see the bytes once the count is published.
    _mm_sfence();
}
} // namespace

WWWReceiveBuffer::~WWWReceiveBuffer()
{
    if (m_Mapped)
        munmap(m_Data, m_Capacity);
    else
        std::free(m_Data);
}

bool WWWReceiveBuffer::Reserve(size_t capacity, size_t used)
{
    if (capacity <= m_Capacity)
        return true;
    if (m_Mapped || capacity >= kMappedFrom)
        return ReserveMapped(capacity, used);
    // On failure realloc leaves the old block valid, so m_Data is replaced only after the check.
    void* grown = std::realloc(m_Data, capacity);
    if (grown == nullptr)
        return false;
    m_Data = static_cast<unsigned char*>(grown);
    m_Capacity = capacity;
    return true;
}

bool WWWReceiveBuffer::ReserveMapped(size_t capacity, size_t used)
{
    capacity = RoundToPages(capacity);
    if (m_Mapped)
    {
        // The mapping may move to another address, so pointers taken from GetData before this call
        // are stale.
        void* moved = mremap(m_Data, m_Capacity, capacity, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED)
            return false;
        m_Data = static_cast<unsigned char*>(moved);
        m_Capacity = capacity;
        return true;
    }
    void* fresh = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED)
        return false;
    // Huge pages take most page faults off the receive path where the system
    // grants them (a hint only).
    madvise(fresh, capacity, MADV_HUGEPAGE);
    // The bytes so far are few (under the mapping size): copied once.
    if (used > 0)
        std::memcpy(fresh, m_Data, used);
    std::free(m_Data);
    m_Data = static_cast<unsigned char*>(fresh);
    m_Capacity = capacity;
    m_Mapped = true;
    return true;
}

void WWWReceiveBuffer::Write(size_t offset, const void* bytes, size_t length)
{
    CopyPastTheCaches(m_Data + offset, static_cast<const unsigned char*>(bytes), length);
}
