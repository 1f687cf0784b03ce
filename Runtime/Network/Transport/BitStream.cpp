#include "Runtime/Network/Transport/BitStream.h"

namespace RakNet
{
BitStream::BitStream(const unsigned char* data, unsigned lengthInBytes, bool)
    : m_Data(data, data + lengthInBytes), m_BitsUsed(lengthInBytes * 8)
{
}

void BitStream::Reset()
{
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}

void BitStream::Reserve(unsigned bits)
{
    const size_t bytes = (size_t(m_BitsUsed) + bits + 7) / 8;
    if (bytes > m_Data.size())
        m_Data.resize(bytes < m_Data.size() * 2 ? m_Data.size() * 2 : bytes, 0);
}

void BitStream::SetWriteOffset(unsigned bits)
{
    if (bits > m_BitsUsed)
    {
        const unsigned grow = bits - m_BitsUsed;
        Reserve(grow);
    }
    m_BitsUsed = bits;
}

void BitStream::WriteBit(bool value)
{
    Reserve(1);
    unsigned char& byte = m_Data[m_BitsUsed >> 3];
    const unsigned char mask = (unsigned char)(0x80u >> (m_BitsUsed & 7));
    if (value)
        byte |= mask;
    else
        byte &= (unsigned char)~mask;
    ++m_BitsUsed;
}

bool BitStream::ReadBit(bool& value)
{
    if (GetNumberOfUnreadBits() < 1)
        return false;
    value = (m_Data[m_ReadOffset >> 3] & (0x80u >> (m_ReadOffset & 7))) != 0;
    ++m_ReadOffset;
    return true;
}

bool BitStream::Read(bool& value)
{
    return ReadBit(value);
}

void BitStream::WriteBits(const unsigned char* input, unsigned bits, bool rightAligned)
{
    if (bits == 0)
        return;
    Reserve(bits);
    if ((m_BitsUsed & 7) == 0 && (bits & 7) == 0)
    {
        std::memcpy(&m_Data[m_BitsUsed >> 3], input, bits >> 3);
        m_BitsUsed += bits;
        return;
    }
    unsigned index = 0;
    while (bits > 0)
    {
        unsigned char byte = input[index++];
        const unsigned take = bits < 8 ? bits : 8;
        if (take < 8 && rightAligned)
            byte = (unsigned char)(byte << (8 - take)); // move the low bits up to the top
        for (unsigned b = 0; b < take; ++b)
            WriteBit((byte & (0x80u >> b)) != 0);
        bits -= take;
    }
}

bool BitStream::ReadBits(unsigned char* output, unsigned bits, bool alignRight)
{
    if (bits == 0)
        return true;
    if (GetNumberOfUnreadBits() < bits)
        return false;
    if ((m_ReadOffset & 7) == 0 && (bits & 7) == 0)
    {
        std::memcpy(output, &m_Data[m_ReadOffset >> 3], bits >> 3);
        m_ReadOffset += bits;
        return true;
    }
    unsigned index = 0;
    while (bits > 0)
    {
        const unsigned take = bits < 8 ? bits : 8;
        unsigned char byte = 0;
        for (unsigned b = 0; b < take; ++b)
        {
            bool bit = false;
            ReadBit(bit);
            if (bit)
                byte |= (unsigned char)(0x80u >> b);
        }
        if (take < 8 && alignRight)
            byte = (unsigned char)(byte >> (8 - take));
        output[index++] = byte;
        bits -= take;
    }
    return true;
}

void BitStream::WriteScalar(const void* value, unsigned bytes)
{
    unsigned char swapped[8];
    const unsigned char* in = static_cast<const unsigned char*>(value);
    for (unsigned i = 0; i < bytes; ++i)
        swapped[i] = in[bytes - 1 - i]; // little-endian memory to network order
    WriteBits(swapped, bytes * 8, false);
}

bool BitStream::ReadScalar(void* value, unsigned bytes)
{
    unsigned char swapped[8];
    if (!ReadBits(swapped, bytes * 8, false))
        return false;
    unsigned char* out = static_cast<unsigned char*>(value);
    for (unsigned i = 0; i < bytes; ++i)
        out[i] = swapped[bytes - 1 - i];
    return true;
}

void BitStream::Write(const SystemAddress& address)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &address.binaryAddress, 4);
    for (unsigned char& b : bytes)
        b = (unsigned char)~b;
    WriteBits(bytes, 32, false);
    Write(address.port);
}

bool BitStream::Read(SystemAddress& address)
{
    if (GetNumberOfUnreadBits() < 48)
        return false;
    unsigned char bytes[4];
    ReadBits(bytes, 32, false);
    for (unsigned char& b : bytes)
        b = (unsigned char)~b;
    std::memcpy(&address.binaryAddress, bytes, 4);
    return Read(address.port);
}

bool BitStream::Write(BitStream& other, unsigned bits)
{
    if (other.GetNumberOfUnreadBits() < bits)
        return false;
    while (bits > 0)
    {
        unsigned char chunk[256];
        const unsigned take = bits < sizeof(chunk) * 8 ? bits : unsigned(sizeof(chunk) * 8);
        other.ReadBits(chunk, take, false);
        WriteBits(chunk, take, false);
        bits -= take;
    }
    return true;
}

void BitStream::IgnoreBits(unsigned bits)
{
    m_ReadOffset += bits;
    if (m_ReadOffset > m_BitsUsed)
        m_ReadOffset = m_BitsUsed;
}

void BitStream::AlignReadToByteBoundary()
{
    if (m_ReadOffset & 7)
        IgnoreBits(8 - (m_ReadOffset & 7));
}
} // namespace RakNet
