#pragma once
// Mutation tests of Ogg-based files (movies, Vorbis clips): after the bytes
// are damaged, every page that still reads as a page gets its checksum made
// right again, so the damage reaches the codecs instead of stopping at the
// page layer. Needs libogg.

#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void RepairOggPageChecksums(std::vector<std::uint8_t>& bytes)
{
    for (size_t start = 0; start + 27 <= bytes.size(); ++start)
    {
        if (std::memcmp(&bytes[start], "OggS", 4) != 0)
            continue;
        const size_t segments = bytes[start + 26];
        if (start + 27 + segments > bytes.size())
            return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += bytes[start + 27 + i];
        if (start + 27 + segments + body > bytes.size())
            return;
        ogg_page page;
        page.header = &bytes[start];
        page.header_len = long(27 + segments);
        page.body = page.header + page.header_len;
        page.body_len = long(body);
        ogg_page_checksum_set(&page);
        start += 27 + segments + body - 1;
    }
}
