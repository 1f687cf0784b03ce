/*
 * Makes, configures and frees the context that handles render with, and sends the kit's memory
 * through it. The setters store callbacks in the context; KitAllocate and KitFree look them up on
 * every call and fall back to the C heap when the one they need is not set. A block is released by
 * whatever callback is set at that moment, so the malloc and free callbacks belong together and
 * should be set before a handle is made and kept until the last one is released.
 */
#include "External/Substance/SubstanceContextInternal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace substancekit
{
void* KitAllocate(const SubstanceContext& context, size_t bytes, bool zeroFill)
{
    // Empty requests become one byte, so a null result can mean failure only.
    const size_t size = bytes == 0 ? 1 : bytes;
    void* block = nullptr;
    // aligned_alloc gets a size rounded up to a multiple of 16, 20 bytes becoming 32; the size
    // test keeps that rounding from wrapping to a tiny block.
    if (context.allocate)
        block = context.allocate(size, 16);
    else if (size <= SIZE_MAX - 15)
        block = std::aligned_alloc(16, (size + 15) & ~size_t(15));
    if (block != nullptr && zeroFill)
        std::memset(block, 0, size);
    return block;
}

void KitFree(const SubstanceContext& context, void* block)
{
    if (block == nullptr)
        return;
    if (context.release)
        context.release(block);
    else
        std::free(block);
}
} // namespace substancekit

int SubstanceInputComponentCount(unsigned kind)
{
    // Indexed by the input kind's number, so the order must follow the enum. A 0 marks kinds whose
    // value is not a row of 32-bit words.
    static const int kCounts[kSubstanceInputKindCount] = {1, 2, 3, 4, 1, 0, 0, 0, 2, 3, 4};
    return kind < unsigned(kSubstanceInputKindCount) ? kCounts[kind] : 0;
}

bool SubstanceInputIsInteger(unsigned kind)
{
    // Counts every kind from Integer2 to the end as integer; a float kind appended to the enum
    // would be misread here.
    return kind == kSubstanceInputInteger || (kind >= kSubstanceInputInteger2 && kind < kSubstanceInputKindCount);
}

int substanceContextInitImpl(SubstanceContext** context, void* userData, unsigned version, unsigned reserved)
{
    if (context == nullptr || reserved != 0)
        return kSubstanceErrorInvalidArgument;
    if (version != kSubstanceContextVersion)
        return kSubstanceErrorVersion;
    // Made before any allocation callback can be set: the C++ heap.
    SubstanceContext* made = new (std::nothrow) SubstanceContext;
    if (made == nullptr)
        return kSubstanceErrorOutOfMemory;
    made->userData = userData;
    *context = made;
    return kSubstanceOk;
}

int substanceContextSetCallback(SubstanceContext* context, unsigned callbackId, void* function)
{
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    // A null function takes the callback off again.
    switch (callbackId)
    {
        case kSubstanceCallbackOutputCompleted:
            context->outputCompleted = reinterpret_cast<SubstanceOutputCompletedCallback>(function);
            return kSubstanceOk;
        case kSubstanceCallbackOutOfMemory:
            context->outOfMemory = reinterpret_cast<SubstanceOutOfMemoryCallback>(function);
            return kSubstanceOk;
        case kSubstanceCallbackMalloc:
            context->allocate = reinterpret_cast<SubstanceMallocCallback>(function);
            return kSubstanceOk;
        case kSubstanceCallbackFree:
            context->release = reinterpret_cast<SubstanceFreeCallback>(function);
            return kSubstanceOk;
        case kSubstanceCallbackInputImageLock:
            context->imageLock = reinterpret_cast<SubstanceInputImageLockCallback>(function);
            return kSubstanceOk;
        case kSubstanceCallbackInputImageUnlock:
            context->imageUnlock = reinterpret_cast<SubstanceInputImageUnlockCallback>(function);
            return kSubstanceOk;
        default: return kSubstanceErrorUnknownCallback;
    }
}

int substanceContextSetPreferredImageFormat(SubstanceContext* context, unsigned pixelFormat)
{
    // The format is later stored in the uint8_t fields of an image descriptor, hence the limit.
    if (context == nullptr || pixelFormat > 0xFF)
        return kSubstanceErrorInvalidArgument;
    context->preferredImageFormat = pixelFormat;
    return kSubstanceOk;
}

void* substanceContextGetUserData(const SubstanceContext* context)
{
    return context ? context->userData : nullptr;
}

int substanceContextRelease(SubstanceContext* context)
{
    if (context == nullptr)
        return kSubstanceErrorInvalidArgument;
    // Handles keep a plain pointer to the context and free their memory through it, so they have
    // to be released first.
    delete context;
    return kSubstanceOk;
}
