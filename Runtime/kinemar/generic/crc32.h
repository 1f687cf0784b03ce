#pragma once
// CRC-32 keys: the runtime knows every name (parameter, state, tag, transform
// path, binding, skeleton node) only by the CRC-32 of its bytes, the same
// checksum as zlib's crc32 (reflected 0x04C11DB7, preset and final
// complement). The lookup table is a compile-time constant, so no key depends
// on start-up order.
#include <cstddef>
#include <cstdint>

namespace kinemar
{
struct crc32_table_t
{
    std::uint32_t table[256];
    bool isInitialized;
};

namespace detail
{
constexpr std::uint32_t Reflect(std::uint32_t value, int bits)
{
    std::uint32_t result = 0;
    for (int i = 0; i < bits; ++i)
        if (value & (1u << i))
            result |= 1u << (bits - 1 - i);
    return result;
}

// Entry i: the remainder of the reflected byte i under the normal polynomial,
// reflected back.
constexpr crc32_table_t MakeCRC32Table()
{
    crc32_table_t t{};
    for (std::uint32_t i = 0; i < 256; ++i)
    {
        std::uint32_t r = Reflect(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
        t.table[i] = Reflect(r, 32);
    }
    t.isInitialized = false;
    return t;
}
} // namespace detail

inline constexpr crc32_table_t kCRC32Table = detail::MakeCRC32Table();

// The flag start-up code raises once the table is usable; the table itself is
// constant, so this only records that the set-up ran.
void init_table();
bool IsCRC32TableInitialized();

// A running checksum: the register before the final complement.
class crc32
{
public:
    enum : std::uint32_t { kPreset = 0xFFFFFFFFu };

    constexpr crc32() = default;
    constexpr explicit crc32(std::uint32_t runningRegister) : m_Register(runningRegister) {}

    constexpr void process_byte(std::uint8_t byte)
    {
        m_Register = (m_Register >> 8) ^ kCRC32Table.table[(m_Register ^ byte) & 0xFFu];
    }
    constexpr void process_bytes(const void* data, size_t size)
    {
        const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            process_byte(bytes[i]);
    }
    // Zero-terminated text, without its terminator.
    constexpr void process_text(const char* text)
    {
        for (; *text != 0; ++text)
            process_byte(std::uint8_t(*text));
    }
    constexpr std::uint32_t running() const { return m_Register; }
    constexpr std::uint32_t checksum() const { return ~m_Register; }

private:
    std::uint32_t m_Register = kPreset;
};

// The key of a zero-terminated string (0 for the empty string).
constexpr std::uint32_t processCRC32(const char* text)
{
    crc32 c;
    c.process_text(text);
    return c.checksum();
}

// Extends a running path register by one element: "/" first unless the
// register is still the preset (the empty path), then the name. The result is
// a register; the path key is its complement.
constexpr std::uint32_t AppendPathToHash(std::uint32_t runningRegister, const char* name)
{
    crc32 c(runningRegister);
    if (runningRegister != crc32::kPreset)
        c.process_byte('/');
    c.process_text(name);
    return c.running();
}
} // namespace kinemar
