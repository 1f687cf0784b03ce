#pragma once
// Shared pieces of the web-stream tests: containers packed by the project's
// writer, streams fed in chunks, and the bytes a memory sink holds.

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/TovixWebStream.h"
#include "Tools/WebStreamWriter/WebStreamWriter.h"

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<std::uint8_t> Bytes;

// Bytes that compress somewhat: runs and repeats mixed with noise.
Bytes MakeFileBytes(size_t size, std::uint32_t seed);
// Two named files of the given sizes.
std::vector<WebStreamFile> MakeFiles(size_t firstSize, size_t secondSize);

// A new stream holding one reference (the test's).
TovixWebStream* NewStream(const char* cacheURL = nullptr, int version = 0, std::uint32_t crc = 0);
// Feeds the container in chunks of the size, the last marked finished, then
// waits for the decompression.
void FeedAll(TovixWebStream& stream, const Bytes& container, size_t chunk);
// The stream's bytes of a file kept in memory.
Bytes MemoryFileBytes(const FileStream::Data& file);

// The header's byte count, and the payload that follows it.
size_t HeaderSizeOf(const Bytes& container);
Bytes PayloadOf(const Bytes& container);

// The big-endian value at offset replaced.
void PatchBigEndian32(Bytes& bytes, size_t offset, std::uint32_t value);
