#pragma once
// The byte stream that carries cooked collision data between cooking and
// the kit: one growable buffer with separate read and write positions, so a
// stream written by cooking is read back from its start. Reads never go past
// the bytes that hold data (what was written, or the whole borrowed buffer);
// a typed read beyond them gives 0.

#include "External/PhysicsKit/NxMeshes.h"

#include <cstddef>
#include <cstdint>

class MemoryStream : public NxStream
{
public:
    // With data: reads and writes that buffer in place, not owned. Without:
    // owns a new buffer of that many bytes.
    MemoryStream(uint8_t* data, unsigned size);
    ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    size_t readBuffer(void* buffer, size_t size) const override;
    size_t storeBuffer(const void* buffer, size_t size) override;

    uint8_t readByte() const;
    uint16_t readWord() const;
    uint32_t readDword() const;
    float readFloat() const;
    double readDouble() const;
    MemoryStream& storeByte(uint8_t value);
    MemoryStream& storeWord(uint16_t value);
    MemoryStream& storeDword(uint32_t value);
    MemoryStream& storeFloat(float value);
    MemoryStream& storeDouble(double value);

    unsigned GetReadPosition() const { return m_ReadPosition; }
    unsigned GetWritePosition() const { return m_WritePosition; }
    unsigned GetCapacity() const { return m_Capacity; }
    const uint8_t* GetData() const { return m_Data; }
    bool OwnsData() const { return m_OwnsData; }

private:
    bool m_OwnsData;
    mutable unsigned m_ReadPosition;
    unsigned m_WritePosition;
    unsigned m_Capacity;
    uint8_t* m_Data;
    unsigned m_ReadableEnd; // bytes holding data: a borrowed buffer's size, or what was written
};
