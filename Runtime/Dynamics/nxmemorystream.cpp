/*
 * Holds bytes in one buffer, either lent by the caller or allocated and freed here, with reading
 * and writing each at their own position. The typed reads and stores go through readBuffer and
 * storeBuffer, which copy raw bytes without tags or padding, so values must be read back in the
 * order and widths they were stored. A store that needs more room moves the bytes to a new block,
 * so a pointer from GetData must be fetched again afterwards.
 */
#include "Runtime/Dynamics/nxmemorystream.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>
#include <cstring>

MemoryStream::MemoryStream(uint8_t* data, unsigned size)
    : m_OwnsData(data == nullptr)
    , m_ReadPosition(0)
    , m_WritePosition(0)
    , m_Capacity(size)
    , m_Data(data)
    , m_ReadableEnd(data != nullptr ? size : 0)
{
    if (m_OwnsData && size > 0)
        m_Data = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemFile, size, 16));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsData && m_Data != nullptr)
        TOVIX_FREE(kMemFile, m_Data);
}

// Bytes past the data (up to the capacity) were never written: reads stop
// at the data, leaving the destination and the position untouched.
size_t MemoryStream::readBuffer(void* buffer, size_t size) const
{
    // The first test keeps the unsigned subtraction from wrapping round. With 3 bytes left, a
    // 4-byte read is refused whole, not cut short.
    if (m_ReadPosition > m_ReadableEnd || size > size_t(m_ReadableEnd - m_ReadPosition))
        return 0;
    if (size > 0)
        std::memcpy(buffer, m_Data + m_ReadPosition, size);
    m_ReadPosition += unsigned(size);
    return size;
}

size_t MemoryStream::storeBuffer(const void* buffer, size_t size)
{
    if (size == 0)
        return 0;
    if (size_t(m_WritePosition) + size >= size_t(m_Capacity))
    {
        // Small stores add a flat 4096 bytes, larger ones twice their size: at capacity 100 and
        // write position 95, storing 10 bytes gives a capacity of 4196.
        const size_t growth = size <= 4096 ? 4096 : 2 * size;
        const size_t capacity = size_t(m_Capacity) + growth;
        uint8_t* grown = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemFile, capacity, 16));
        if (m_Data != nullptr && m_WritePosition > 0)
            std::memcpy(grown, m_Data, m_WritePosition);
        // A borrowed buffer stays with its owner; from here on the stream owns the new block, and
        // later stores no longer reach the caller's memory.
        if (m_OwnsData && m_Data != nullptr)
            TOVIX_FREE(kMemFile, m_Data);
        m_Data = grown;
        m_Capacity = unsigned(capacity);
        m_OwnsData = true;
        // Only what was written came along.
        m_ReadableEnd = std::min(m_ReadableEnd, m_WritePosition);
    }
    std::memcpy(m_Data + m_WritePosition, buffer, size);
    m_WritePosition += unsigned(size);
    m_ReadableEnd = std::max(m_ReadableEnd, m_WritePosition);
    return size;
}

namespace
{
template<class T>
T ReadValue(const MemoryStream& stream)
{
    T value{};
    stream.readBuffer(&value, sizeof(T));
    return value;
}
} // namespace

uint8_t MemoryStream::readByte() const { return ReadValue<uint8_t>(*this); }
uint16_t MemoryStream::readWord() const { return ReadValue<uint16_t>(*this); }
uint32_t MemoryStream::readDword() const { return ReadValue<uint32_t>(*this); }
float MemoryStream::readFloat() const { return ReadValue<float>(*this); }
double MemoryStream::readDouble() const { return ReadValue<double>(*this); }

MemoryStream& MemoryStream::storeByte(uint8_t value) { storeBuffer(&value, sizeof(value)); return *this; }
MemoryStream& MemoryStream::storeWord(uint16_t value) { storeBuffer(&value, sizeof(value)); return *this; }
MemoryStream& MemoryStream::storeDword(uint32_t value) { storeBuffer(&value, sizeof(value)); return *this; }
MemoryStream& MemoryStream::storeFloat(float value) { storeBuffer(&value, sizeof(value)); return *this; }
MemoryStream& MemoryStream::storeDouble(double value) { storeBuffer(&value, sizeof(value)); return *this; }
