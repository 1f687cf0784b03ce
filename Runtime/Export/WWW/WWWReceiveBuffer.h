#pragma once
// The memory a download's body is received into. Small bodies live on the
// heap. Large ones get a mapping of their own that grows in place: the
// kernel moves page tables, never bytes, so a body of hundreds of megabytes
// is written once instead of being copied at every growth into fresh pages.
// Large chunks are stored past the caches: a body is read later, if at all,
// and a plain store would first read every line it overwrites.
//
// Thread warnings: one thread at a time (its owner locks around moves).

#include <cstddef>

class WWWReceiveBuffer
{
public:
    WWWReceiveBuffer() = default;
    ~WWWReceiveBuffer();
    WWWReceiveBuffer(const WWWReceiveBuffer&) = delete;
    WWWReceiveBuffer& operator=(const WWWReceiveBuffer&) = delete;

    // Room for at least `capacity` bytes, keeping the first `used` bytes;
    // false (and the old room kept) when no memory is to be had.
    bool Reserve(size_t capacity, size_t used);
    // Copies bytes in at offset (inside the capacity); large chunks bypass
    // the caches. Complete for other threads once the caller publishes them.
    void Write(size_t offset, const void* bytes, size_t length);
    unsigned char* GetData() const { return m_Data; }
    size_t GetCapacity() const { return m_Capacity; }
    bool IsMapped() const { return m_Mapped; }

    // From this size on a body gets a mapping of its own.
    static constexpr size_t kMappedFrom = 1u << 20;

private:
    bool ReserveMapped(size_t capacity, size_t used);

    unsigned char* m_Data = nullptr;
    size_t m_Capacity = 0;
    bool m_Mapped = false;
};
