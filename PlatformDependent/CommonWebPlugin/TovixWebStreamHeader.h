#pragma once
// The header of the engine's web-stream container: a signature ("TovixWeb":
// LZMA-compressed payload, "TovixRaw": stored payload), versions, the payload
// offset and, per level, how much of the payload must have arrived and been
// decompressed before the level can load. Integers are big-endian 32-bit,
// strings end with a 0 byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TovixWebStreamHeader
{
    struct LevelInfo
    {
        std::uint32_t compressedEnd = 0;   // payload bytes that must have arrived
        std::uint32_t uncompressedEnd = 0; // decompressed bytes that must be available
    };

    std::uint32_t streamVersion = 0;
    std::string playerVersion;
    std::string engineVersion;
    std::uint32_t unused = 0;
    std::uint32_t headerSize = 0;       // from the start of the container to the payload
    std::uint32_t completeFileSize = 0; // the whole container; 0 below stream version 2
    std::uint32_t levelsToDownload = 0; // leading levels that make the stream ready
    std::vector<LevelInfo> levels;
    bool parsed = false;
    bool compressed = false;
};

extern const char kTovixWebSignature[];
extern const char kTovixRawSignature[];

enum ParseStreamHeaderResult
{
    kParseHeaderComplete = 0,
    kParseHeaderNeedsMoreData = 1,
    kParseHeaderNotAContainer = 2
};

// Every read is checked against end. A level count whose entries cannot fit
// in the header size is not a container: nothing is sized from it.
int ParseStreamHeader(TovixWebStreamHeader& header, const std::uint8_t* begin, const std::uint8_t* end);

// Reads the big-endian 32-bit value at bytes.
inline std::uint32_t ReadBigEndian32(const std::uint8_t* bytes)
{
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           std::uint32_t(bytes[3]);
}
