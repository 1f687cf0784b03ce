#pragma once
// A time stamp as stored: high seconds, fraction, low seconds.

#include <cstdint>

struct DateTime
{
    uint16_t highSeconds = 0;
    uint16_t fraction = 0;
    uint32_t lowSeconds = 0;

    bool operator<(const DateTime& o) const
    {
        if (highSeconds != o.highSeconds)
            return highSeconds < o.highSeconds;
        if (lowSeconds != o.lowSeconds)
            return lowSeconds < o.lowSeconds;
        return fraction < o.fraction;
    }
    bool operator==(const DateTime& o) const
    {
        return highSeconds == o.highSeconds && fraction == o.fraction && lowSeconds == o.lowSeconds;
    }
};

// Reverses the byte order of each field, for foreign-endian data.
inline void ByteSwapDateTime(DateTime& d)
{
    d.highSeconds = __builtin_bswap16(d.highSeconds);
    d.fraction = __builtin_bswap16(d.fraction);
    d.lowSeconds = __builtin_bswap32(d.lowSeconds);
}
