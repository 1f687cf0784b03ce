/*
 * Turns untrusted bytes into a checked, aligned block that the tome's accessors read in place.
 * Loading runs in stages, each relying on the one before: the header is checked against the byte
 * count, the bytes are copied, then the records are checked through the copy's own accessors. A
 * failure at any check yields a bare header carrying the status. Loaded and rejected tomes alike
 * are released through freeTome.
 */
#include "External/Umbra/UmbraTome.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Umbra
{
namespace
{
const size_t kAlignment = 16;

// A size of 50 becomes 65 / 16 * 16 = 64; 48 stays 48.
unsigned char* AllocateBlock(size_t size)
{
    // Rounded up: aligned_alloc wants a multiple of the alignment.
    const size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
    return static_cast<unsigned char*>(std::aligned_alloc(kAlignment, rounded));
}

// All counts stay zero, so loops over the rejected tome's records do nothing and its offsets are
// not followed.
const Tome* RejectedTome(TomeStatus status)
{
    unsigned char* block = AllocateBlock(sizeof(TomeHeader));
    if (block == nullptr)
        return nullptr;
    TomeHeader header = {};
    header.magic = kTomeMagic;
    header.version = kTomeVersion;
    header.status = uint32_t(status);
    header.totalSize = uint32_t(sizeof(TomeHeader));
    std::memcpy(block, &header, sizeof(header));
    return reinterpret_cast<const Tome*>(block);
}

// A section of count records of elementSize bytes at offset lies inside the
// size bytes, after the header, 4-byte aligned. 64-bit sums: no overflow.
bool SectionFits(int32_t count, int32_t offset, size_t elementSize, size_t size)
{
    // An empty section may carry any offset, since no record is read through it.
    if (count == 0)
        return true;
    if (offset < int32_t(sizeof(TomeHeader)) || (offset & 3) != 0)
        return false;
    // The caller has already refused negative counts, which the unsigned cast would turn huge. Two
    // gates at offset 48 end at 48 + 2 * 36 = 120, so 120 bytes suffice and 119 do not.
    return uint64_t(offset) + uint64_t(count) * elementSize <= uint64_t(size);
}

bool IsBox(const float* min, const float* max)
{
    // NaN needs its own test because min > max is false for it. Equal edges pass, so a flat portal
    // rectangle counts as a box.
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(min[a]) || !std::isfinite(max[a]) || min[a] > max[a])
            return false;
    return true;
}

TomeStatus CheckHeader(const TomeHeader& h, size_t size)
{
    if (h.magic != kTomeMagic)
        return kTomeBadMagic;
    if (h.version != kTomeVersion)
        return kTomeBadVersion;
    if (h.status != 0 || h.totalSize != size)
        return kTomeBadSize;
    if (h.cellCount < 0 || h.cellCount > kMaxCells || h.gateCount < 0 || h.gateCount > kMaxGates || h.objectCount < 0 ||
        h.objectCount > kMaxObjects || h.objectCellCount < 0 || h.objectCellCount > kMaxObjectCells)
        return kTomeBadCount;
    // Runs after the count limits, which SectionFits depends on.
    if (!SectionFits(h.cellCount, h.cellOffset, sizeof(TomeCell), size) || !SectionFits(h.gateCount, h.gateOffset, sizeof(TomeGate), size) ||
        !SectionFits(h.objectCount, h.objectOffset, sizeof(TomeObject), size) ||
        !SectionFits(h.objectCellCount, h.objectCellOffset, sizeof(int32_t), size))
        return kTomeBadOffset;
    return kTomeOk;
}

// Every index inside the tome names something inside it; every box is a box.
TomeStatus CheckContent(const Tome& tome, const TomeHeader& h)
{
    // The accessors do no range checks; CheckHeader must have accepted the counts and offsets
    // first.
    for (int i = 0; i < h.cellCount; ++i)
        if (!IsBox(tome.cell(i).min, tome.cell(i).max))
            return kTomeBadContent;
    for (int i = 0; i < h.gateCount; ++i)
    {
        const TomeGate& g = tome.gate(i);
        if (g.cellA < 0 || g.cellA >= h.cellCount || g.cellB < 0 || g.cellB >= h.cellCount || !IsBox(g.min, g.max))
            return kTomeBadContent;
    }
    for (int i = 0; i < h.objectCount; ++i)
    {
        const TomeObject& o = tome.object(i);
        // The sum is 64-bit so that two large values cannot wrap. With 8 list entries, firstCell 5
        // and cellCount 3 use entries 5 to 7 and pass; cellCount 4 fails.
        if (o.firstCell < 0 || o.cellCount < 0 || int64_t(o.firstCell) + o.cellCount > h.objectCellCount || !IsBox(o.min, o.max))
            return kTomeBadContent;
    }
    for (int i = 0; i < h.objectCellCount; ++i)
    {
        const int cell = tome.objectCell(i);
        if (cell < 0 || cell >= h.cellCount)
            return kTomeBadContent;
    }
    return kTomeOk;
}
} // namespace

size_t Tome::getStatistic(int which) const
{
    switch (which)
    {
    case 0:
        return getSize();
    case 1:
        return size_t(getGateCount()) * sizeof(TomeGate);
    default:
        return 0;
    }
}

int Tome::getObjectUserID(int object) const
{
    return object >= 0 && object < getObjectCount() ? objects()[object].userID : -1;
}

int Tome::getGateUserID(int gate) const
{
    return gate >= 0 && gate < getGateCount() ? gates()[gate].userID : -1;
}

const Tome* TomeLoader::loadFromBuffer(const void* data, size_t size, Allocator*)
{
    if (data == nullptr || size == 0)
        return RejectedTome(kTomeNoData);
    if (size < sizeof(TomeHeader))
        return RejectedTome(kTomeTruncated);
    // Copied out because the caller's bytes may not be aligned for a TomeHeader.
    TomeHeader header;
    std::memcpy(&header, data, sizeof(header));
    const TomeStatus headerStatus = CheckHeader(header, size);
    if (headerStatus != kTomeOk)
        return RejectedTome(headerStatus);

    // Checked in the aligned copy, so that the records are read in place.
    unsigned char* block = AllocateBlock(size);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, data, size);
    const Tome* tome = reinterpret_cast<const Tome*>(block);
    const TomeStatus contentStatus = CheckContent(*tome, header);
    if (contentStatus != kTomeOk)
    {
        std::free(block);
        return RejectedTome(contentStatus);
    }
    return tome;
}

void TomeLoader::freeTome(const Tome* tome)
{
    // Pairs with aligned_alloc; null is accepted and does nothing.
    std::free(const_cast<Tome*>(tome));
}
} // namespace Umbra
