// Tile sets: the stored form of a whole mesh, a 40-byte header (magic,
// version, tile count, mesh parameters) and one entry per slot (saved tile
// reference, data size, the tile data).
#include "External/Recast/Detour/DetourNavMesh.h"

#include "External/Recast/Detour/DetourAlloc.h"

#include <cstring>

namespace
{
// Rebuilds a navigation mesh, or one of its slots, from a single stored block of bytes. Both entry
// points validate the set header, then walk the entries from the front, since each has its own
// length, and give the mesh a private copy of the tile data. The stored block is only read and may
// be released afterwards. Once addTile succeeds the copy belongs to the mesh; until then it must
// be freed here.
struct SetHeader
{
    int magic;
    int version;
    int tileCount;
    dtNavMeshParams params;
};
static_assert(sizeof(SetHeader) == kDtNavMeshSetHeaderSize, "stored form of the tile set header");

// Precedes each tile's data. An entry with a zero reference or zero size marks an empty slot but
// still takes its place in the order.
struct EntryHeader
{
    dtTileRef ref;
    int dataSize;
};

dtStatus ReadSetHeader(const unsigned char* set, int setSize, SetHeader& header)
{
    if (set == nullptr || setSize < 8)
        return kDtStatusFailure | kDtStatusInvalidParam;
    // Magic and version are read first, so a short block of another kind is reported as wrong
    // magic or version and not merely as too short.
    std::memcpy(&header, set, 8);
    if (header.magic != kDtNavMeshSetMagic)
        return kDtStatusFailure | kDtStatusWrongMagic;
    if (header.version != kDtNavMeshSetVersion)
        return kDtStatusFailure | kDtStatusWrongVersion;
    if (setSize < kDtNavMeshSetHeaderSize)
        return kDtStatusFailure | kDtStatusInvalidParam;
    std::memcpy(&header, set, sizeof(header));
    // Every entry takes at least its 8 header bytes.
    if (header.tileCount < 0 || header.tileCount > (setSize - kDtNavMeshSetHeaderSize) / kDtNavMeshSetEntryHeaderSize)
        return kDtStatusFailure | kDtStatusInvalidParam;
    return kDtStatusSuccess;
}

// The entry at offset, checked to lie within the set; advances offset past it.
bool ReadEntry(const unsigned char* set, int setSize, int& offset, EntryHeader& entry, const unsigned char*& data)
{
    if (setSize - offset < kDtNavMeshSetEntryHeaderSize)
        return false;
    std::memcpy(&entry, set + offset, sizeof(entry));
    offset += kDtNavMeshSetEntryHeaderSize;
    // Compares with the bytes left instead of adding to offset, so a huge size cannot overflow. An
    // entry at offset 40 holding 100 bytes has its data at 48 and moves offset to 148.
    if (entry.dataSize < 0 || entry.dataSize > setSize - offset)
        return false;
    data = set + offset;
    offset += entry.dataSize;
    return true;
}

unsigned char* CopyTile(const unsigned char* data, int size)
{
    // Allocated with dtAlloc because the mesh frees tile data flagged kDtTileFreeData with dtFree.
    unsigned char* copy = static_cast<unsigned char*>(dtAlloc(size_t(size)));
    if (copy != nullptr)
        std::memcpy(copy, data, size_t(size));
    return copy;
}
} // namespace

dtStatus dtNavMesh::initTiles(const unsigned char* set, int setSize)
{
    SetHeader header;
    const dtStatus headerStatus = ReadSetHeader(set, setSize, header);
    if (dtStatusFailed(headerStatus))
        return headerStatus;
    // An empty set succeeds without calling init, so the mesh stays as it was.
    if (header.tileCount == 0)
        return kDtStatusSuccess;
    // Slots must exist before tiles are added; one is made per entry, empty ones included.
    const dtStatus initStatus = init(&header.params, header.tileCount);
    if (dtStatusFailed(initStatus))
        return initStatus;

    int offset = kDtNavMeshSetHeaderSize;
    for (int i = 0; i < header.tileCount; ++i)
    {
        EntryHeader entry;
        const unsigned char* data = nullptr;
        if (!ReadEntry(set, setSize, offset, entry, data))
            return kDtStatusFailure | kDtStatusInvalidParam;
        if (entry.ref == 0 || entry.dataSize == 0)
            continue;
        unsigned char* copy = CopyTile(data, entry.dataSize);
        if (copy == nullptr)
            return kDtStatusFailure | kDtStatusOutOfMemory;
        // Passing the saved reference puts the tile back in its old slot, so references stored
        // elsewhere still match. A failure here leaves the tiles already added in place.
        const dtStatus status = addTile(copy, entry.dataSize, kDtTileFreeData, entry.ref, nullptr);
        if (dtStatusFailed(status))
        {
            dtFree(copy);
            return status;
        }
    }
    return kDtStatusSuccess;
}

dtStatus dtNavMesh::restoreTile(const unsigned char* set, int setSize, int tileIndex)
{
    SetHeader header;
    const dtStatus headerStatus = ReadSetHeader(set, setSize, header);
    if (dtStatusFailed(headerStatus))
        return headerStatus;
    // The index must exist both in the set and in this mesh, whose slot count may differ.
    if (tileIndex < 0 || tileIndex >= header.tileCount || tileIndex >= m_maxTiles)
        return kDtStatusFailure | kDtStatusInvalidParam;

    const dtMeshTile* current = &m_tiles[tileIndex];
    // The slot has to be empty before addTile can fill it, so a failure further down leaves it
    // empty.
    if (current->header != nullptr)
        removeTile(getTileRef(current), nullptr, nullptr);

    int offset = kDtNavMeshSetHeaderSize;
    EntryHeader entry;
    const unsigned char* data = nullptr;
    // Reads up to and including the wanted entry: index 2 takes three reads, and entry and data
    // then describe the last one.
    for (int i = 0; i <= tileIndex; ++i)
        if (!ReadEntry(set, setSize, offset, entry, data))
            return kDtStatusFailure | kDtStatusInvalidParam;
    if (entry.ref == 0 || entry.dataSize == 0)
        return kDtStatusFailure;
    unsigned char* copy = CopyTile(data, entry.dataSize);
    if (copy == nullptr)
        return kDtStatusFailure | kDtStatusOutOfMemory;
    // Into this slot by its reference (its salt moved on when the old tile
    // left), whichever slot heads the free list.
    const dtStatus status = addTile(copy, entry.dataSize, kDtTileFreeData, getTileRef(&m_tiles[tileIndex]), nullptr);
    if (dtStatusFailed(status))
        dtFree(copy);
    return status;
}
