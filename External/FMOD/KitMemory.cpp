/*
 * Hands out memory blocks with a small header in front and keeps running byte counts, in total and
 * per kind. Allocating, resizing and freeing make the same choice between the installed callbacks
 * and the C heap, from the type they are given. The type is not stored in the block, so a block
 * has to be resized and freed with the type it was allocated with. The counts are atomics and are
 * updated without a lock.
 */
#include "External/FMOD/KitMemory.h"

#include "External/FMOD/FMODKit.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
FMOD_MEMORY_ALLOCCALLBACK gAlloc = nullptr;
FMOD_MEMORY_REALLOCCALLBACK gRealloc = nullptr;
FMOD_MEMORY_FREECALLBACK gFree = nullptr;
unsigned gTypeFlags = FMOD_MEMORY_ALL;

// Each block carries its size and kind in front, so the statistics need no
// table. 16 bytes keep the payload as aligned as the callback's block.
constexpr size_t kHeader = 16;
constexpr size_t kKindOffset = sizeof(size_t);
static_assert(kKindOffset + sizeof(unsigned) <= kHeader, "the header holds the size and the kind");
std::atomic<long long> gCurrent{0};
std::atomic<long long> gMax{0};
std::atomic<long long> gKinds[FMOD::kKitMemoryKindCount] = {};

bool UsesCallbacks(unsigned type)
{
    return gAlloc != nullptr && (type == 0 ? true : (gTypeFlags & type) != 0);
}

void Count(long long delta, unsigned kind)
{
    long long now = gCurrent.fetch_add(delta) + delta;
    long long seen = gMax.load();
    // A failed exchange reloads seen, so the loop ends once this thread has stored its total or
    // another thread has stored one at least as high.
    while (now > seen && !gMax.compare_exchange_weak(seen, now)) {}
    gKinds[kind < unsigned(FMOD::kKitMemoryKindCount) ? kind : unsigned(FMOD::kKitMemoryOther)].fetch_add(delta);
}

unsigned KindOf(const char* block)
{
    unsigned kind;
    std::memcpy(&kind, block + kKindOffset, sizeof(kind));
    return kind;
}
} // namespace

namespace FMOD
{
// The stored size and the counts leave the header out: a request for 100 bytes takes 116 but
// counts as 100.
void* KitAlloc(size_t size, unsigned type, const char* where, KitMemoryKind kind)
{
    size_t total = size + kHeader;
    void* block = UsesCallbacks(type) ? gAlloc(unsigned(total), type, where) : std::malloc(total);
    if (block == nullptr)
        return nullptr;
    const unsigned kindWord = unsigned(kind);
    std::memcpy(block, &size, sizeof(size));
    std::memcpy(static_cast<char*>(block) + kKindOffset, &kindWord, sizeof(kindWord));
    Count((long long)size, kindWord);
    return static_cast<char*>(block) + kHeader;
}

size_t KitMemoryOfKind(KitMemoryKind kind)
{
    const long long bytes = kind < kKitMemoryKindCount ? gKinds[kind].load() : 0;
    // A negative total is given as 0, because the cast would turn it into a huge size.
    return bytes > 0 ? size_t(bytes) : 0;
}

void* KitRealloc(void* ptr, size_t size, unsigned type, const char* where)
{
    // A block first made here gets the kind kKitMemoryOther, the default of KitAlloc.
    if (ptr == nullptr)
        return KitAlloc(size, type, where);
    char* block = static_cast<char*>(ptr) - kHeader;
    size_t old;
    std::memcpy(&old, block, sizeof(old));
    size_t total = size + kHeader;
    void* moved = UsesCallbacks(type) ? gRealloc(block, unsigned(total), type, where) : std::realloc(block, total);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, &size, sizeof(size));
    // Just the difference is counted: growing from 100 to 160 bytes adds 60. The kind came along
    // with the moved bytes.
    Count((long long)size - (long long)old, KindOf(static_cast<const char*>(moved)));
    return static_cast<char*>(moved) + kHeader;
}

void KitFree(void* ptr, unsigned type, const char* where)
{
    if (ptr == nullptr)
        return;
    char* block = static_cast<char*>(ptr) - kHeader;
    size_t size;
    // The size and kind lie inside the block, so they are read before it is given back.
    std::memcpy(&size, block, sizeof(size));
    Count(-(long long)size, KindOf(block));
    if (UsesCallbacks(type))
        gFree(block, type, where);
    else
        std::free(block);
}
} // namespace FMOD

FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                                   FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                                   unsigned memtypeflags)
{
    if (poolmem != nullptr || poollen != 0)
        return FMOD_ERR_INVALID_PARAM;
    // Alloc and free come as a pair, and alloc also needs realloc: once gAlloc is set, KitRealloc
    // and KitFree call the other two without a null test.
    if ((useralloc == nullptr) != (userfree == nullptr) || (useralloc != nullptr && userrealloc == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    // Blocks already handed out must go back the way they came.
    if (gCurrent.load() != 0 && useralloc != gAlloc)
        return FMOD_ERR_INITIALIZED;
    gAlloc = useralloc;
    gRealloc = userrealloc;
    gFree = userfree;
    gTypeFlags = memtypeflags;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Memory_GetStats(int* currentalloced, int* maxalloced, bool)
{
    if (currentalloced != nullptr)
        *currentalloced = int(gCurrent.load());
    if (maxalloced != nullptr)
        *maxalloced = int(gMax.load());
    return FMOD_OK;
}
