#pragma once
// CRC-32 of downloaded data and development-tool messages: the standard
// reflected CRC-32 (polynomial 0x04C11DB7, initial value 0xFFFFFFFF, final
// complement), as zlib computes it.
//
//   UInt32 crc = CRCBegin();
//   crc = CRCFeed(crc, part1, size1);
//   crc = CRCFeed(crc, part2, size2);
//   UInt32 value = CRCDone(crc);

#include <cstddef>
#include <cstdint>

std::uint32_t CRCBegin();
// Any number of bytes, in as many pieces as the caller likes.
std::uint32_t CRCFeed(std::uint32_t crc, const void* bytes, size_t count);
std::uint32_t CRCDone(std::uint32_t crc);
