#pragma once
// A growable stream of bits: the wire form of every engine message.
// Multi-byte scalars go in network byte order (most significant byte first),
// single bits most significant bit of each byte first, so a bit leaves the
// following fields unaligned. Every read checks the unread bits first: a short
// read returns false and leaves the value alone.

#include "Runtime/Network/Transport/RakNetTypes.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace RakNet
{
class BitStream
{
public:
    BitStream() = default;
    // A stream over a copy of the bytes (all of them unread).
    BitStream(const unsigned char* data, unsigned lengthInBytes, bool copyData = true);

    void Reset();
    void ResetReadPointer() { m_ReadOffset = 0; }
    void ResetWritePointer() { m_BitsUsed = 0; }

    // Scalars in network byte order.
    void Write(uint8_t value) { WriteScalar(&value, 1); }
    void Write(int8_t value) { WriteScalar(&value, 1); }
    void Write(char value) { WriteScalar(&value, 1); }
    void Write(uint16_t value) { WriteScalar(&value, 2); }
    void Write(int16_t value) { WriteScalar(&value, 2); }
    void Write(uint32_t value) { WriteScalar(&value, 4); }
    void Write(int32_t value) { WriteScalar(&value, 4); }
    void Write(uint64_t value) { WriteScalar(&value, 8); }
    void Write(int64_t value) { WriteScalar(&value, 8); }
    void Write(float value) { WriteScalar(&value, 4); }
    void Write(double value) { WriteScalar(&value, 8); }
    // One bit.
    void Write(bool value) { WriteBit(value); }
    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    // The complemented address bytes (network order), then the port.
    void Write(const SystemAddress& address);
    // Raw bytes, at the current bit position.
    void Write(const char* data, unsigned bytes) { WriteBits(reinterpret_cast<const unsigned char*>(data), bytes * 8, false); }
    // All used bits of another stream, from its start.
    void Write(const BitStream& other) { WriteBits(other.GetData(), other.GetNumberOfBitsUsed(), false); }
    // The unread bits of another stream, up to bits; the other's read position advances.
    bool Write(BitStream& other, unsigned bits);

    bool Read(uint8_t& value) { return ReadScalar(&value, 1); }
    bool Read(int8_t& value) { return ReadScalar(&value, 1); }
    bool Read(char& value) { return ReadScalar(&value, 1); }
    bool Read(uint16_t& value) { return ReadScalar(&value, 2); }
    bool Read(int16_t& value) { return ReadScalar(&value, 2); }
    bool Read(uint32_t& value) { return ReadScalar(&value, 4); }
    bool Read(int32_t& value) { return ReadScalar(&value, 4); }
    bool Read(uint64_t& value) { return ReadScalar(&value, 8); }
    bool Read(int64_t& value) { return ReadScalar(&value, 8); }
    bool Read(float& value) { return ReadScalar(&value, 4); }
    bool Read(double& value) { return ReadScalar(&value, 8); }
    bool Read(bool& value);
    bool Read(SystemAddress& address);
    bool Read(char* data, unsigned bytes) { return ReadBits(reinterpret_cast<unsigned char*>(data), bytes * 8, false); }

    // Bits taken from memory in byte order; with rightAligned, the last
    // partial byte contributes its low bits (the low bits of a little-endian
    // integer come first).
    void WriteBits(const unsigned char* input, unsigned bits, bool rightAligned = true);
    // The inverse; the output bytes are overwritten only for the bits read
    // (a partial last byte is stored right-aligned when asked). False, with
    // nothing read, when fewer bits are unread.
    bool ReadBits(unsigned char* output, unsigned bits, bool alignRight = true);
    void WriteBit(bool value);
    bool ReadBit(bool& value);

    void IgnoreBits(unsigned bits);
    void IgnoreBytes(unsigned bytes) { IgnoreBits(bytes * 8); }
    void AlignReadToByteBoundary();

    unsigned GetNumberOfBitsUsed() const { return m_BitsUsed; }
    unsigned GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    unsigned GetReadOffset() const { return m_ReadOffset; }
    void SetReadOffset(unsigned bits) { m_ReadOffset = bits; }
    void SetWriteOffset(unsigned bits);
    unsigned GetNumberOfUnreadBits() const { return m_BitsUsed > m_ReadOffset ? m_BitsUsed - m_ReadOffset : 0; }
    unsigned char* GetData() { return m_Data.data(); }
    const unsigned char* GetData() const { return m_Data.data(); }

private:
    void WriteScalar(const void* value, unsigned bytes);
    bool ReadScalar(void* value, unsigned bytes);
    void Reserve(unsigned bits);

    std::vector<unsigned char> m_Data;
    unsigned m_BitsUsed = 0;
    unsigned m_ReadOffset = 0;
};
} // namespace RakNet
