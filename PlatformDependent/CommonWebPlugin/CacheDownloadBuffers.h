#pragma once
// The pool of download buffers that web streams queue their incoming bytes
// in. A stream may hold a limited number at once: a feeder that needs one
// more waits until the decompression thread has returned one, which is what
// keeps a fast download from running ahead of a slow decompression.
//
// Thread warnings: any thread; the held counts are the callers' own atomics.

#include <atomic>
#include <cstdint>

class CacheDownloadBuffers
{
public:
    enum
    {
        kBufferSize = 0x20000,
        kMaxBuffersPerStream = 9,
        kMaxFreeBuffers = 4
    };

    // Counts the buffer into held and returns it; waits while held would pass
    // the limit, looking again every 0.05 s at the latest and as soon as a
    // buffer comes back. Null once giveUp turns true.
    static std::uint8_t* AllocateBuffer(std::atomic<int>& held, const std::atomic<bool>& giveUp);
    static void DeallocateBuffer(std::atomic<int>& held, std::uint8_t* buffer);
    // Lets waiting feeders look at their give-up flags now.
    static void WakeWaitingFeeders();

    static int GetFreeBufferCount();

    static void StaticInitialize();
    static void StaticDestroy();
};
