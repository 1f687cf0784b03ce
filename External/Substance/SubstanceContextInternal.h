#pragma once
// The rendering context as handles see it: its callbacks and the one path
// their memory takes.

#include "External/Substance/SubstanceKit.h"

struct SubstanceContext
{
    void* userData = nullptr;
    SubstanceOutputCompletedCallback outputCompleted = nullptr;
    SubstanceOutOfMemoryCallback outOfMemory = nullptr;
    SubstanceMallocCallback allocate = nullptr;
    SubstanceFreeCallback release = nullptr;
    SubstanceInputImageLockCallback imageLock = nullptr;
    SubstanceInputImageUnlockCallback imageUnlock = nullptr;
    unsigned preferredImageFormat = kSubstancePixelRGBA8;
};

namespace substancekit
{
// Through callback 5, else aligned malloc; null on failure. Alignment 16;
// zero-filled unless asked not to be (pixel buffers written whole).
void* KitAllocate(const SubstanceContext& context, size_t bytes, bool zeroFill = true);
void KitFree(const SubstanceContext& context, void* block);

// An array of `count` T (trivially constructible), zero-filled; null on failure.
template<class T>
T* KitAllocateArray(const SubstanceContext& context, size_t count)
{
    if (count > SIZE_MAX / sizeof(T))
        return nullptr;
    return static_cast<T*>(KitAllocate(context, count * sizeof(T)));
}
} // namespace substancekit
