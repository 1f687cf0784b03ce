/*
 * Hands out blocks from one pool by keeping free blocks in lists sorted by size class, with two
 * levels of bitmaps that tell which lists hold a block. A request is rounded, mapped to a class,
 * taken from the first list that fits, split if the rest can stand alone, and marked used. Freeing
 * runs the other way: mark, merge with both neighbours, insert. A block's list is computed from
 * its size, so a free block must leave its list before its size changes and enter one only when
 * the size is final.
 */
#include "Runtime/Allocator/tlsf/tlsf.h"

#include <cstdint>
#include <cstring>
#include "Runtime/Utilities/LogAssert.h"

namespace
{
enum : size_t
{
    kAlignSizeLog2 = 3,
    kAlignSize = size_t(1) << kAlignSizeLog2,
    kSlIndexCountLog2 = 5,
    kSlIndexCount = size_t(1) << kSlIndexCountLog2,
    kFlIndexMax = 30, // largest block 1 GB
    // 5 + 3 = 8, so blocks below 256 bytes share first level 0, cut into 32 lists 8 bytes apart;
    // each doubling above that gets its own first level, which makes 30 - 8 + 1 = 23.
    kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2,
    kFlIndexCount = kFlIndexMax - kFlIndexShift + 1,
    kSmallBlockSize = size_t(1) << kFlIndexShift,
};

// A block's header. prev_phys is valid only while the previous block is free
// (it lies in that block's last word); next_free/prev_free only while this
// block is free (they lie in its user area).
struct BlockHeader
{
    BlockHeader* prevPhys;
    size_t size; // bit 0: this block free, bit 1: previous block free
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

const size_t kBlockFreeBit = 1;
const size_t kBlockPrevFreeBit = 2;
// Only the size word is charged to a block, because prevPhys overlaps the last word of the
// previous block's user area.
const size_t kBlockHeaderOverhead = sizeof(size_t);
const size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// 32 - 8 = 24 bytes: room for the two list links, plus the last word that the next block uses as
// its prevPhys while this one is free.
const size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
const size_t kBlockSizeMax = size_t(1) << kFlIndexMax;
// The first block header starts one word before the pool area, the sentinel
// header at its end.
const size_t kPoolOverhead = 2 * kBlockHeaderOverhead;

// blockNull ends the lists and stands for "no block", so link updates can write through it without
// a null test. A second-level bit is set while its list has a block, and a first-level bit while
// that level has a second-level bit.
struct Control
{
    BlockHeader blockNull;
    unsigned int flBitmap;
    unsigned int slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

// The builtins are undefined for zero, hence the -1. Both return a bit position counted from the
// lowest bit.
inline int Ffs(unsigned int word) { return word ? __builtin_ctz(word) : -1; }
inline int Fls(size_t size) { return size ? 63 - __builtin_clzll(size) : -1; }

// Sizes are multiples of 8, which leaves the low bits free for the two flags; they must be masked
// off before any arithmetic on the size.
inline size_t BlockSize(const BlockHeader* b) { return b->size & ~(kBlockFreeBit | kBlockPrevFreeBit); }
inline void BlockSetSize(BlockHeader* b, size_t size) { b->size = size | (b->size & (kBlockFreeBit | kBlockPrevFreeBit)); }
inline bool BlockIsLast(const BlockHeader* b) { return BlockSize(b) == 0; }
inline bool BlockIsFree(const BlockHeader* b) { return (b->size & kBlockFreeBit) != 0; }
inline void BlockSetFree(BlockHeader* b) { b->size |= kBlockFreeBit; }
inline void BlockSetUsed(BlockHeader* b) { b->size &= ~kBlockFreeBit; }
inline bool BlockIsPrevFree(const BlockHeader* b) { return (b->size & kBlockPrevFreeBit) != 0; }
inline void BlockSetPrevFree(BlockHeader* b) { b->size |= kBlockPrevFreeBit; }
inline void BlockSetPrevUsed(BlockHeader* b) { b->size &= ~kBlockPrevFreeBit; }

inline BlockHeader* BlockFromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset);
}
inline void* BlockToPtr(const BlockHeader* b)
{
    return const_cast<char*>(reinterpret_cast<const char*>(b)) + kBlockStartOffset;
}
inline BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset);
}
inline BlockHeader* BlockPrev(const BlockHeader* b) { return b->prevPhys; }
// The next header starts on the last word of this user area. With the user area at 0x1010 and size
// 32, the next header is at 0x1028, its size word at 0x1030 and its user area at 0x1038. Must not
// be called on the sentinel, whose size of 0 would lead backwards.
inline BlockHeader* BlockNext(const BlockHeader* b)
{
    return OffsetToBlock(BlockToPtr(b), ptrdiff_t(BlockSize(b) - kBlockHeaderOverhead));
}
// Writes into the last word of b's user area, so that word must not hold live user data.
inline BlockHeader* BlockLinkNext(BlockHeader* b)
{
    BlockHeader* next = BlockNext(b);
    next->prevPhys = b;
    return next;
}
// The neighbour needs both the back pointer and the flag: merging reads prevPhys only when the
// flag is set.
inline void BlockMarkAsFree(BlockHeader* b)
{
    BlockHeader* next = BlockLinkNext(b);
    BlockSetPrevFree(next);
    BlockSetFree(b);
}
// Clearing the neighbour's flag is enough; the stale prevPhys becomes user data and is no longer
// read.
inline void BlockMarkAsUsed(BlockHeader* b)
{
    BlockSetPrevUsed(BlockNext(b));
    BlockSetUsed(b);
}

// The alignment must be a power of two, since the mask is align - 1: 13 aligned up to 8 gives 16.
inline size_t AlignUp(size_t x, size_t align) { return (x + (align - 1)) & ~(align - 1); }
inline size_t AlignDown(size_t x, size_t align) { return x - (x & (align - 1)); }
inline void* AlignPtr(const void* ptr, size_t align)
{
    return reinterpret_cast<void*>(AlignUp(reinterpret_cast<uintptr_t>(ptr), align));
}

// 0 when the request cannot be served.
size_t AdjustRequestSize(size_t size, size_t align)
{
    // Testing the raw size first keeps the rounding below from wrapping around for huge requests.
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    size_t aligned = AlignUp(size, align);
    if (aligned >= kBlockSizeMax)
        return 0;
    // A request of 1 byte is aligned to 8 and then raised to 24, so the block can hold its links
    // once freed.
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

// Gives the list whose range contains size. For 100: first level 0, second 100 / 8 = 12. For 1000:
// the highest bit is 9, 1000 >> 4 is 62, the xor drops the leading bit to give 30, and the first
// level is 9 - 7 = 2; that list holds 992 to 1007.
void MappingInsert(size_t size, int* fli, int* sli)
{
    int fl, sl;
    if (size < kSmallBlockSize)
    {
        fl = 0;
        sl = int(size / (kSmallBlockSize / kSlIndexCount));
    }
    else
    {
        fl = Fls(size);
        sl = int(size >> (fl - kSlIndexCountLog2)) ^ int(kSlIndexCount);
        fl -= int(kFlIndexShift - 1);
    }
    *fli = fl;
    *sli = sl;
}

// Rounds up to the next list, so that any block found there is large enough.
void MappingSearch(size_t size, int* fli, int* sli)
{
    // A list for larger sizes spans a range, so its head could be too small. 1000 becomes 1015,
    // which maps to second level 31, where blocks start at 1008. Small lists hold a single size
    // and need no rounding.
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (Fls(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fli, sli);
}

// Looks for the smallest non-empty list at or above the given class, and writes the list it found
// back to fli and sli so the caller can unlink the block from it.
BlockHeader* SearchSuitableBlock(Control* control, int* fli, int* sli)
{
    int fl = *fli;
    int sl = *sli;
    // Rounding up a request just under 1 GB can carry it past the last first level.
    if (fl >= int(kFlIndexCount))
        return nullptr;
    unsigned int slMap = control->slBitmap[fl] & (~0u << sl);
    if (!slMap)
    {
        // Nothing is left in this first level, so go to the next higher one in use; any block
        // there is large enough, so its lowest list is taken.
        unsigned int flMap = (fl + 1 >= 32) ? 0 : control->flBitmap & (~0u << (fl + 1));
        if (!flMap)
            return nullptr;
        fl = Ffs(flMap);
        *fli = fl;
        slMap = control->slBitmap[fl];
    }
    sl = Ffs(slMap);
    *sli = sl;
    return control->blocks[fl][sl];
}

// fl and sl must name the list that holds the block: the head and the bitmaps are corrected only
// there. The neighbour writes may land in blockNull, which is harmless.
void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        // The list is now empty, so its bit goes, and the first-level bit too if this was the last
        // list in use there.
        if (next == &control->blockNull)
        {
            control->slBitmap[fl] &= ~(1u << sl);
            if (!control->slBitmap[fl])
                control->flBitmap &= ~(1u << fl);
        }
    }
}

// Puts the block at the head, so the most recently freed block of a class is reused first.
void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->blockNull;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

// Finds the list from the current size, so it has to run before a merge changes that size.
void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

// The rest needs 8 bytes of header and 24 of user area. A block of 64 can be split at 32, leaving
// 64 - (32 + 8) = 24; one of 56 cannot.
bool BlockCanSplit(BlockHeader* block, size_t size)
{
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

// Splits off the tail past size as a new free block.
BlockHeader* BlockSplit(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), ptrdiff_t(size - kBlockHeaderOverhead));
    size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    // A plain store: the old bytes there are user data, and reading them
    // first would stall on a cold line. Callers set both flags afterwards.
    remaining->size = remainSize;
    // Comes after the remainder is measured, which needs the old size.
    BlockSetSize(block, size);
    BlockMarkAsFree(remaining);
    return remaining;
}

// The absorbed header becomes user space as well: 24 + 40 + 8 = 72. Adding multiples of 8 leaves
// prev's flags alone. Neither block may be in a free list here.
BlockHeader* BlockAbsorb(BlockHeader* prev, BlockHeader* block)
{
    prev->size += BlockSize(block) + kBlockHeaderOverhead;
    BlockLinkNext(prev);
    return prev;
}

BlockHeader* BlockMergePrev(Control* control, BlockHeader* block)
{
    if (BlockIsPrevFree(block))
    {
        BlockHeader* prev = BlockPrev(block);
        BlockRemove(control, prev);
        block = BlockAbsorb(prev, block);
    }
    return block;
}

// The sentinel is marked used, so a merge stops at the end of the pool.
BlockHeader* BlockMergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    if (BlockIsFree(next))
    {
        BlockRemove(control, next);
        block = BlockAbsorb(block, next);
    }
    return block;
}

// For a block that is still free. No merge is needed after the split, as the neighbour of a free
// block is in use.
void BlockTrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size))
    {
        BlockHeader* remaining = BlockSplit(block, size);
        BlockLinkNext(block);
        BlockSetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

// For a block that stays in use. The block after it may be free, so the tail is merged with it
// before it is inserted.
void BlockTrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size))
    {
        BlockHeader* remaining = BlockSplit(block, size);
        BlockSetPrevUsed(remaining);
        remaining = BlockMergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

// Cuts off the first size bytes as a free block and returns the rest. Splitting 8 bytes earlier
// leaves room for the new header, so the rest's user area starts exactly size bytes in.
BlockHeader* BlockTrimFreeLeading(Control* control, BlockHeader* block, size_t size)
{
    BlockHeader* remaining = block;
    if (BlockCanSplit(block, size))
    {
        remaining = BlockSplit(block, size - kBlockHeaderOverhead);
        BlockSetPrevFree(remaining);
        BlockLinkNext(block);
        BlockInsert(control, block);
    }
    return remaining;
}

BlockHeader* BlockLocateFree(Control* control, size_t size)
{
    if (size == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(size, &fl, &sl);
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block != nullptr && block != &control->blockNull)
    {
        RemoveFreeBlock(control, block, fl, sl);
        return block;
    }
    return nullptr;
}

// Trimming comes first, while the block is free; marking it used then clears the "previous free"
// flag that the trim set on the tail.
void* BlockPrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    BlockTrimFree(control, block, size);
    BlockMarkAsUsed(block);
    return BlockToPtr(block);
}

// Its prevPhys overlaps the last word of Control, so the first block's "previous free" flag must
// stay clear.
BlockHeader* FirstBlock(Control* control)
{
    return OffsetToBlock(reinterpret_cast<char*>(control) + sizeof(Control), -ptrdiff_t(kBlockHeaderOverhead));
}

void DefaultWalker(void* ptr, size_t size, int used, void*)
{
    printf_console("\t%p %s size: %zx (%p)\n", ptr, used ? "used" : "free", size, (void*)BlockFromPtr(ptr));
}
}

size_t tlsf_overhead() { return sizeof(Control) + kPoolOverhead; }
size_t tlsf_block_size_min() { return kBlockSizeMin; }
size_t tlsf_block_size_max() { return kBlockSizeMax; }

tlsf_t tlsf_create(void* mem, size_t bytes)
{
    size_t usable = bytes > tlsf_overhead() ? AlignDown(bytes - tlsf_overhead(), kAlignSize) : 0;
    if (reinterpret_cast<uintptr_t>(mem) % kAlignSize != 0 || usable < kBlockSizeMin || usable > kBlockSizeMax)
    {
        printf_console("tlsf_create: Pool size must be between %u and %u bytes.\n",
                       (unsigned)(tlsf_overhead() + kBlockSizeMin), (unsigned)(tlsf_overhead() + kBlockSizeMax));
        return nullptr;
    }
    Control* control = static_cast<Control*>(mem);
    control->blockNull.nextFree = &control->blockNull;
    control->blockNull.prevFree = &control->blockNull;
    control->flBitmap = 0;
    for (size_t i = 0; i < kFlIndexCount; i++)
    {
        control->slBitmap[i] = 0;
        for (size_t j = 0; j < kSlIndexCount; j++)
            control->blocks[i][j] = &control->blockNull;
    }

    BlockHeader* block = FirstBlock(control);
    block->size = usable;
    BlockSetFree(block);
    BlockSetPrevUsed(block);
    BlockInsert(control, block);

    // The sentinel gives the last real block a neighbour to flag. Size 0 ends walks, and its
    // "previous free" bit is set because the whole pool starts as one free block.
    BlockHeader* sentinel = BlockLinkNext(block);
    sentinel->size = 0;
    BlockSetUsed(sentinel);
    BlockSetPrevFree(sentinel);
    return control;
}

// The control structure lives in the caller's memory, so there is nothing to release.
void tlsf_destroy(tlsf_t) {}

// A refused size becomes 0, which passes through as a null block and then a null result.
void* tlsf_malloc(tlsf_t tlsf, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    return BlockPrepareUsed(control, BlockLocateFree(control, adjust), adjust);
}

void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0 || align == 0 || (align & (align - 1)) != 0)
        return nullptr;
    // A leading gap must be able to hold a free block header.
    const size_t gapMinimum = sizeof(BlockHeader);
    // Size 100 at alignment 64: 104 + 64 + 32 = 200, rounded to 256. That leaves room to move the
    // start forward and still fit the request.
    size_t withGap = AdjustRequestSize(adjust + align + gapMinimum, align);
    size_t alignedSize = align > kAlignSize ? withGap : adjust;
    if (alignedSize == 0)
        return nullptr;
    BlockHeader* block = BlockLocateFree(control, alignedSize);
    if (block != nullptr)
    {
        void* ptr = BlockToPtr(block);
        void* aligned = AlignPtr(ptr, align);
        size_t gap = size_t(static_cast<char*>(aligned) - static_cast<char*>(ptr));
        // A gap under 32 bytes cannot become a free block, so the start moves on. From 0x1038,
        // 0x1040 leaves a gap of 8; the next step, 0x1080, leaves 72.
        if (gap && gap < gapMinimum)
        {
            size_t offset = gapMinimum - gap > align ? gapMinimum - gap : align;
            aligned = AlignPtr(static_cast<char*>(aligned) + offset, align);
            gap = size_t(static_cast<char*>(aligned) - static_cast<char*>(ptr));
        }
        if (gap)
            block = BlockTrimFreeLeading(control, block, gap);
    }
    // Trims to adjust rather than alignedSize, so the unused part of the margin returns to the
    // pool.
    return BlockPrepareUsed(control, block, adjust);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = static_cast<Control*>(tlsf);
    BlockHeader* block = BlockFromPtr(ptr);
    // Insertion waits until both merges are done, because the merged size decides the list.
    BlockMarkAsFree(block);
    block = BlockMergePrev(control, block);
    block = BlockMergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size)
{
    Control* control = static_cast<Control*>(tlsf);
    if (ptr != nullptr && size == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return tlsf_malloc(tlsf, size);

    size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0)
        return nullptr;
    BlockHeader* block = BlockFromPtr(ptr);
    BlockHeader* next = BlockNext(block);
    size_t current = BlockSize(block);
    // Means something only when next is free. Growing 64 to 96 works in place over a free
    // neighbour of 24, as 64 + 24 + 8 = 96.
    size_t combined = current + BlockSize(next) + kBlockHeaderOverhead;

    if (adjust > current && (!BlockIsFree(next) || adjust > combined))
    {
        void* moved = tlsf_malloc(tlsf, size);
        if (moved != nullptr)
        {
            std::memcpy(moved, ptr, current < size ? current : size);
            tlsf_free(tlsf, ptr);
        }
        return moved;
    }
    if (adjust > current)
    {
        // The block keeps its address and its data. Marking it used again clears the flag on the
        // block after the absorbed one.
        BlockMergeNext(control, block);
        BlockMarkAsUsed(block);
    }
    // Serves both shrinking and the surplus of an in-place growth.
    BlockTrimUsed(control, block, adjust);
    return ptr;
}

size_t tlsf_block_size(void* ptr)
{
    return ptr ? BlockSize(BlockFromPtr(ptr)) : 0;
}

void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = DefaultWalker;
    BlockHeader* block = FirstBlock(static_cast<Control*>(tlsf));
    while (block != nullptr && !BlockIsLast(block))
    {
        // The next block is found from this one's size after the call, so the walker must leave
        // the block's header intact.
        walker(BlockToPtr(block), BlockSize(block), !BlockIsFree(block), user);
        block = BlockNext(block);
    }
}

int tlsf_check_heap(tlsf_t tlsf)
{
    Control* control = static_cast<Control*>(tlsf);
    int status = 0;
    // Failures are counted instead of stopping, so one run reports the total.
    auto check = [&status](bool ok) { if (!ok) status--; };

    // Free lists agree with the bitmaps and hold free, unmerged blocks of their class.
    for (int i = 0; i < int(kFlIndexCount); i++)
    {
        for (int j = 0; j < int(kSlIndexCount); j++)
        {
            bool flBit = (control->flBitmap & (1u << i)) != 0;
            unsigned int slList = control->slBitmap[i];
            bool slBit = (slList & (1u << j)) != 0;
            BlockHeader* block = control->blocks[i][j];
            check(!(slList && !flBit));
            if (!slBit)
            {
                check(block == &control->blockNull);
                continue;
            }
            check(block != &control->blockNull);
            while (block != &control->blockNull)
            {
                check(BlockIsFree(block));
                // Two adjacent free blocks would mean a merge was missed.
                check(!BlockIsPrevFree(block));
                check(!BlockIsFree(BlockNext(block)));
                check(BlockIsPrevFree(BlockNext(block)));
                check(BlockSize(block) >= kBlockSizeMin);
                int fli, sli;
                MappingInsert(BlockSize(block), &fli, &sli);
                check(fli == i && sli == j);
                block = block->nextFree;
            }
        }
    }

    // Physical walk: every block's "previous free" bit matches its neighbour.
    BlockHeader* block = FirstBlock(control);
    bool prevFree = false;
    while (!BlockIsLast(block))
    {
        check(BlockIsPrevFree(block) == prevFree);
        check(BlockSize(block) % kAlignSize == 0);
        prevFree = BlockIsFree(block);
        block = BlockNext(block);
    }
    // The loop stops at the sentinel, whose flag must still match the last real block.
    check(BlockIsPrevFree(block) == prevFree);
    return status;
}
