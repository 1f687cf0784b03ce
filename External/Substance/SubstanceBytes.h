#pragma once
// Little-endian 32-bit words in and out of byte blocks: the one way the
// package and linked-block code touches stored bytes. The reader never reads
// past its end; a failed read leaves its position where it was.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace substancekit
{
class ByteReader
{
public:
    ByteReader(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(data ? size : 0) {}

    size_t Position() const { return m_Position; }
    size_t Remaining() const { return m_Size - m_Position; }

    bool Word(uint32_t& out)
    {
        if (Remaining() < 4)
            return false;
        const uint8_t* p = m_Data + m_Position;
        out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_Position += 4;
        return true;
    }
    bool Words(uint32_t* out, size_t count)
    {
        if (Remaining() / 4 < count)
            return false;
        for (size_t i = 0; i < count; ++i)
            Word(out[i]);
        return true;
    }
    bool Float(float& out)
    {
        uint32_t bits;
        if (!Word(bits))
            return false;
        std::memcpy(&out, &bits, 4);
        return true;
    }
    // The next `bytes` bytes as a reader of their own; this one moves past them.
    bool Take(size_t bytes, ByteReader& part)
    {
        if (bytes > Remaining())
            return false;
        part = ByteReader(m_Data + m_Position, bytes);
        m_Position += bytes;
        return true;
    }
    // A byte count, the bytes, padding to 4; refused past maxBytes or the end.
    bool String(std::string& out, size_t maxBytes)
    {
        const size_t start = m_Position;
        uint32_t length;
        if (!Word(length))
            return false;
        const size_t padded = (size_t(length) + 3) & ~size_t(3);
        if (length > maxBytes || padded > Remaining())
        {
            m_Position = start;
            return false;
        }
        out.assign(reinterpret_cast<const char*>(m_Data + m_Position), length);
        m_Position += padded;
        return true;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

class ByteWriter
{
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_Out(out) {}

    size_t Position() const { return m_Out.size(); }
    void Word(uint32_t value)
    {
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        m_Out.insert(m_Out.end(), bytes, bytes + 4);
    }
    void Float(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        Word(bits);
    }
    void String(const std::string& text)
    {
        Word(uint32_t(text.size()));
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        while (m_Out.size() % 4 != 0)
            m_Out.push_back(0);
    }
    // Overwrites a word written earlier (sizes known only at the end).
    void PatchWord(size_t position, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Out[position + size_t(i)] = uint8_t(value >> (8 * i));
    }

private:
    std::vector<uint8_t>& m_Out;
};

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
} // namespace substancekit
