#include "Runtime/Utilities/Verification.h"

#include <zlib.h>

std::uint32_t CRCBegin()
{
    return 0xFFFFFFFFu;
}

std::uint32_t CRCFeed(std::uint32_t crc, const void* bytes, size_t count)
{
    // zlib keeps the running value complemented on both sides of a call.
    return std::uint32_t(crc32_z(~crc, static_cast<const Bytef*>(bytes), count)) ^ 0xFFFFFFFFu;
}

std::uint32_t CRCDone(std::uint32_t crc)
{
    return ~crc;
}
