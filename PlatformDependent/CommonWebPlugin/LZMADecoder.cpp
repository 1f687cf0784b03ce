/*
 * Runs the SDK's LzmaDec behind an opaque state pointer, with an allocator pair that lends one
 * shared dictionary buffer to a single holder at a time and serves other requests from the heap. A
 * decoder is used in the order Allocate, Init, Decode, and Free returns its dictionary through the
 * same pair. One mutex guards the shared buffer and its in-use flag; the decoder state itself has
 * no lock.
 */
#include "PlatformDependent/CommonWebPlugin/LZMADecoder.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <lzma/LzmaDec.h>

#include <algorithm>

namespace
{
Mutex gLZMABufferLock;
void* gSharedBuffer = nullptr;
bool gSharedBufferInUse = false;

void* SzAlloc(void*, size_t size)
{
    if (size == LZMADecoder::kSharedDictionarySize)
    {
        Mutex::AutoLock lock(gLZMABufferLock);
        // A second 8 MiB request while the buffer is held falls through to a heap block of its
        // own, as does one whose shared allocation failed.
        if (!gSharedBufferInUse)
        {
            if (gSharedBuffer == nullptr)
            {
                gSharedBuffer = TOVIX_MALLOC_NULL(kMemFile, size);
                if (gSharedBuffer != nullptr)
                    assign_allocation_root(gSharedBuffer, kMemFile, "Shared file decompression buffer", "");
            }
            if (gSharedBuffer != nullptr)
            {
                gSharedBufferInUse = true;
                return gSharedBuffer;
            }
        }
    }
    return TOVIX_MALLOC_NULL(kMemFile, size);
}

void SzFree(void*, void* address)
{
    // Without this test a null address would match gSharedBuffer whenever no shared buffer exists.
    if (address == nullptr)
        return;
    {
        Mutex::AutoLock lock(gLZMABufferLock);
        if (address == gSharedBuffer)
        {
            gSharedBufferInUse = false;
            return;
        }
    }
    TOVIX_FREE(kMemFile, address);
}

ISzAlloc gAllocator = {&SzAlloc, &SzFree};

RegisterRuntimeInitializeAndCleanup gLZMABufferCallbacks(nullptr, &CleanupLZMASharedBuffer);

CLzmaDec* State(void* state)
{
    return static_cast<CLzmaDec*>(state);
}
} // namespace

void CleanupLZMASharedBuffer()
{
    Mutex::AutoLock lock(gLZMABufferLock);
    // A held buffer is left alone, since a decoder still uses it as its dictionary; its SzFree
    // only clears the flag, so a later call here can free it.
    if (gSharedBuffer != nullptr && !gSharedBufferInUse)
    {
        TOVIX_FREE(kMemFile, gSharedBuffer);
        gSharedBuffer = nullptr;
    }
}

bool IsLZMASharedBufferAllocated()
{
    Mutex::AutoLock lock(gLZMABufferLock);
    return gSharedBuffer != nullptr;
}

bool IsLZMASharedBufferInUse()
{
    Mutex::AutoLock lock(gLZMABufferLock);
    return gSharedBufferInUse;
}

LZMADecoder::LZMADecoder() : m_State(nullptr)
{
}

LZMADecoder::~LZMADecoder()
{
    Free();
}

int LZMADecoder::Allocate(const std::uint8_t* properties, std::uint64_t uncompressedSize)
{
    Free();
    std::uint8_t props[kPropertiesSize];
    std::copy(properties, properties + kPropertiesSize, props);
    const std::uint32_t dictionary = std::uint32_t(props[1]) | (std::uint32_t(props[2]) << 8) |
                                     (std::uint32_t(props[3]) << 16) | (std::uint32_t(props[4]) << 24);
    // With 1 MiB of output and a 64 MiB dictionary the limit is 8 MiB: the four size bytes become
    // 00 00 80 00, and the request can use the shared buffer. The cast below loses nothing,
    // because limit is then smaller than a 32-bit value.
    const std::uint64_t limit = std::max<std::uint64_t>(uncompressedSize, kSharedDictionarySize);
    if (dictionary > limit)
    {
        const std::uint32_t cut = std::uint32_t(limit);
        for (int i = 0; i < 4; ++i)
            props[1 + i] = std::uint8_t(cut >> (8 * i));
    }

    CLzmaDec* state = static_cast<CLzmaDec*>(TOVIX_MALLOC_NULL(kMemFile, sizeof(CLzmaDec)));
    if (state == nullptr)
        return kErrorMemory;
    // Clears the pointers in the raw memory; LzmaDec_Allocate may free old buffers first and would
    // otherwise act on garbage.
    LzmaDec_Construct(state);
    const SRes result = LzmaDec_Allocate(state, props, LZMA_PROPS_SIZE, &gAllocator);
    if (result != SZ_OK)
    {
        TOVIX_FREE(kMemFile, state);
        return result;
    }
    m_State = state;
    return kOK;
}

void LZMADecoder::Init()
{
    if (m_State != nullptr)
        LzmaDec_Init(State(m_State));
}

void LZMADecoder::Free()
{
    if (m_State == nullptr)
        return;
    // Must come before the state is freed, because the state holds the pointers to its buffers.
    LzmaDec_Free(State(m_State), &gAllocator);
    TOVIX_FREE(kMemFile, m_State);
    m_State = nullptr;
}

int LZMADecoder::Decode(std::uint8_t* destination, size_t& destinationLength, const std::uint8_t* source,
                        size_t& sourceLength, bool finishAtEnd)
{
    if (m_State == nullptr)
    {
        destinationLength = 0;
        sourceLength = 0;
        return kErrorData;
    }
    ELzmaStatus status;
    SizeT produced = destinationLength;
    SizeT consumed = sourceLength;
    // SZ_OK also covers input that ran out before the destination was full, so the two counts tell
    // how far decoding got.
    const SRes result = LzmaDec_DecodeToBuf(State(m_State), destination, &produced, source, &consumed,
                                            finishAtEnd ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status);
    destinationLength = produced;
    sourceLength = consumed;
    return result;
}
