#pragma once
// The LZMA decoder of compressed web streams, over the LZMA SDK's buffer
// interface. The SDK's headers stay inside LZMADecoder.cpp (they define
// macros such as True and False).
//
// Its memory comes from the engine allocator under the file label. One 8 MiB
// dictionary buffer, the most common dictionary size, is shared by the
// decoders and kept between downloads: a decoder that asks for exactly that
// size while no other decoder holds it gets it.

#include <cstddef>
#include <cstdint>

class LZMADecoder
{
public:
    enum
    {
        kPropertiesSize = 5,
        // Properties, then the uncompressed size as 8 bytes little-endian.
        kHeaderSize = 13,
        kSharedDictionarySize = 8 * 1024 * 1024
    };
    // Results of the SDK (0: no error).
    enum
    {
        kOK = 0,
        kErrorData = 1,
        kErrorMemory = 2,
        kErrorUnsupported = 4
    };

    LZMADecoder();
    ~LZMADecoder();
    LZMADecoder(const LZMADecoder&) = delete;
    LZMADecoder& operator=(const LZMADecoder&) = delete;

    // Allocates the state and dictionary for the 5 property bytes. A
    // dictionary larger than both the output it can ever serve and the shared
    // size is cut to that: a decoder never refers further back than it has
    // produced, so the result is the same and a hostile header cannot ask for
    // gigabytes.
    int Allocate(const std::uint8_t* properties, std::uint64_t uncompressedSize);
    void Init();
    void Free();
    bool IsAllocated() const { return m_State != nullptr; }

    // Decodes from source into destination. On return destinationLength is the
    // number of bytes produced and sourceLength the number consumed.
    // finishAtEnd: the destination's end is the end of the stream.
    int Decode(std::uint8_t* destination, size_t& destinationLength, const std::uint8_t* source, size_t& sourceLength,
               bool finishAtEnd);

private:
    void* m_State; // CLzmaDec
};

// Frees the shared dictionary buffer (run-time clean-up).
void CleanupLZMASharedBuffer();
// Whether the shared dictionary buffer exists, and whether a decoder holds it.
bool IsLZMASharedBufferAllocated();
bool IsLZMASharedBufferInUse();
