#pragma once
// Block layout shared by the heap allocators. A request of `size` bytes at
// alignment A takes a raw region of GetRawSize(size, A) bytes, whose start is
// at least 8-byte aligned; inside it, from the start:
//   padding P (a multiple of 8, so the user block lands on A), whose last 4
//   bytes hold P when P is not 0;
//   the size word (size_t): size * 4, bit 0 set when padding is present,
//   bit 1 when the raw region holds at least its size class (ClassSized);
//   the profiler header (sizeof(ProfilerAllocationHeader) bytes);
//   the user block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Profiler/MemoryProfiler.h"

namespace HeapBlock
{
const size_t kProfilerHeaderSize = sizeof(ProfilerAllocationHeader);
const size_t kSizeWordSize = sizeof(size_t);
// Counted per live block: profiler header, size word and the padding that
// alignment 16 may need.
const size_t kOverhead = kProfilerHeaderSize + kSizeWordSize + 8;

inline size_t GetRawSize(size_t size, int align)
{
    return kProfilerHeaderSize + kSizeWordSize + size + (align > 8 ? size_t(align) - 8 : 0);
}

// The raw size a reallocation must keep so that the old contents, still at
// the old padding, survive until they are moved to the new one: a block
// trimmed or copied to the new layout's size alone would lose their tail.
inline size_t GetRawSizeKeeping(size_t size, int align, size_t oldPadding, size_t oldSize)
{
    const size_t kept = kProfilerHeaderSize + kSizeWordSize + oldPadding + (oldSize < size ? oldSize : size);
    const size_t raw = GetRawSize(size, align);
    return raw > kept ? raw : kept;
}

inline size_t GetPadding(const void* raw, int align)
{
    uintptr_t firstUser = reinterpret_cast<uintptr_t>(raw) + kProfilerHeaderSize + kSizeWordSize;
    return size_t(-firstUser) & size_t(align - 1);
}

inline size_t& SizeWord(const void* user)
{
    return *reinterpret_cast<size_t*>(const_cast<char*>(static_cast<const char*>(user)) - kProfilerHeaderSize -
                                      kSizeWordSize);
}

const size_t kPaddingBit = 1;
const size_t kClassSizedBit = 2;
const int kSizeShift = 2;

inline size_t GetSize(const void* user) { return SizeWord(user) >> kSizeShift; }
// Set for blocks whose raw region was taken whole from a size class of the
// heap's free cache: the class then follows from the size, without asking TLSF.
inline bool IsClassSized(const void* user) { return (SizeWord(user) & kClassSizedBit) != 0; }

inline size_t GetPaddingOf(const void* user)
{
    if ((SizeWord(user) & kPaddingBit) == 0)
        return 0;
    return *reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(&SizeWord(user)) - 4);
}

inline void* GetRaw(const void* user)
{
    return const_cast<char*>(static_cast<const char*>(user)) - kProfilerHeaderSize - kSizeWordSize -
           GetPaddingOf(user);
}

// The same for a class-sized block: its alignment is at most 16, so its
// padding is 0 or 8 and follows from the size word alone. TLSF blocks start
// at either 8-byte phase, so a test of the padding would be a coin toss.
inline void* GetRawOfClassSized(const void* user)
{
    return const_cast<char*>(static_cast<const char*>(user)) - kProfilerHeaderSize - kSizeWordSize -
           ((SizeWord(user) & kPaddingBit) << 3);
}

inline ProfilerAllocationHeader* GetProfilerHeader(const void* user)
{
    return reinterpret_cast<ProfilerAllocationHeader*>(const_cast<char*>(static_cast<const char*>(user)) -
                                                       kProfilerHeaderSize);
}

// Writes padding and size word into the raw region; returns the user block.
inline void* Write(void* raw, size_t size, int align, bool classSized = false)
{
    size_t padding = GetPadding(raw, align);
    char* user = static_cast<char*>(raw) + padding + kSizeWordSize + kProfilerHeaderSize;
    // Without a branch on the padding (as good as random): with none, the
    // padding word lands where the size word goes next and is overwritten.
    size_t hasPadding = size_t(padding != 0);
    uint32_t paddingWord = uint32_t(padding);
    std::memcpy(static_cast<char*>(raw) + padding - (hasPadding << 2), &paddingWord, sizeof(paddingWord));
    SizeWord(user) = (size << kSizeShift) | (hasPadding * kPaddingBit) | (classSized ? kClassSizedBit : 0);
    return user;
}
}
