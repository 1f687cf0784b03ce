#pragma once
// Test tooling: packs files into the engine's web-stream container, stored
// ("TovixRaw") or LZMA-compressed ("TovixWeb", the payload from liblzma's
// LZMA-alone encoder with its size field set). Not a player feature.
//
//   std::vector<WebStreamFile> files = {{"CAB-1", bytes}};
//   std::vector<std::uint8_t> container = PackWebStream(files, WebStreamLayout());

#include <cstdint>
#include <string>
#include <vector>

struct WebStreamFile
{
    std::string name;
    std::vector<std::uint8_t> bytes;
};

struct WebStreamLayout
{
    bool compressed = true;
    std::uint32_t streamVersion = 3;
    // With these two texts the level entries start at byte 43 of the header,
    // where the reader of uncompressed bundle files takes them from.
    std::string playerVersion = "1.0.0";
    std::string engineVersion = "4.6.0f1";
    // Per level, the decompressed bytes it needs; empty: one level, all of
    // the data. The compressed ends are scaled from these.
    std::vector<std::uint32_t> levelEnds;
    std::uint32_t levelsToDownload = 1;
    // LZMA preset (0 to 9).
    std::uint32_t preset = 6;
};

// The data the payload holds: the directory (count, then name, offset and
// size per file, big-endian), then the files' bytes in order. Files start at
// multiples of 4, and so does the payload after the header: serialized files
// align their fields from where they start.
std::vector<std::uint8_t> BuildWebStreamData(const std::vector<WebStreamFile>& files);
// The directory's size in bytes at the start of that data.
std::uint32_t WebStreamDirectorySize(const std::vector<WebStreamFile>& files);
// LZMA-alone bytes of the data: properties, the size (8 bytes little-endian),
// the compressed stream. Empty when the encoder fails.
std::vector<std::uint8_t> CompressLZMAAlone(const std::vector<std::uint8_t>& data, std::uint32_t preset = 6);
// The header fields for a payload of the given size (header size, levels,
// complete size), followed by the payload.
std::vector<std::uint8_t> PackWebStreamPayload(const std::vector<std::uint8_t>& payload, std::uint32_t dataSize,
                                               std::uint32_t directorySize, const WebStreamLayout& layout);
std::vector<std::uint8_t> PackWebStream(const std::vector<WebStreamFile>& files, const WebStreamLayout& layout);

// Big-endian 32-bit value appended to bytes.
void AppendBigEndian32(std::vector<std::uint8_t>& bytes, std::uint32_t value);
void AppendCString(std::vector<std::uint8_t>& bytes, const std::string& text);
