// Byte-order conversion of tiles and tile sets, in place.
#include "External/Recast/Detour/DetourNavMeshBuilder.h"

#include <cstring>
#include <utility>

namespace
{
// Works on single bytes, so the address needs no alignment and signed and unsigned fields are
// treated alike.
void Swap16(void* p)
{
    unsigned char* b = static_cast<unsigned char*>(p);
    std::swap(b[0], b[1]);
}

// Reverses four bytes, 01 02 03 04 becoming 04 03 02 01. It serves floats too, since the value is
// never loaded as a number while its bytes are being moved.
void Swap32(void* p)
{
    unsigned char* b = static_cast<unsigned char*>(p);
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
}

// Copies the bytes out because a position in a raw byte buffer need not be aligned for an int.
int ReadInt(const unsigned char* p)
{
    int value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

int Swapped(int value)
{
    Swap32(&value);
    return value;
}

// The header is swapped as a run of 4-byte words, which is right only while its fields are four
// bytes wide; two 16-bit fields sharing a word would trade places.
const int kHeaderWords = int(sizeof(dtMeshHeader) / 4);
const int kSetHeaderWords = kDtNavMeshSetHeaderSize / 4;
} // namespace

// Turns a tile header from either byte order into the other and leaves the arrays behind it alone.
// The present order is found by comparing magic and version with the constants, both as they stand
// and byte-reversed; a header matching neither is refused before a byte changes.
bool dtNavMeshHeaderSwapEndian(unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < int(sizeof(dtMeshHeader)))
        return false;
    const int magic = ReadInt(data);
    const int version = ReadInt(data + 4);
    const bool machineOrder = magic == kDtNavMeshMagic && version == kDtNavMeshVersion;
    const bool otherOrder = magic == Swapped(kDtNavMeshMagic) && version == Swapped(kDtNavMeshVersion);
    if (!machineOrder && !otherOrder)
        return false;
    for (int i = 0; i < kHeaderWords; ++i)
        Swap32(data + i * 4);
    return true;
}

// Swaps the arrays behind the header, not the header itself, whose counts must be in machine order
// when this is called.
bool dtNavMeshDataSwapEndian(unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < int(sizeof(dtMeshHeader)))
        return false;
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kDtNavMeshMagic || header.version != kDtNavMeshVersion)
        return false;
    dtTileLayout layout;
    // The layout has to fit the buffer before the first write, as the loops below rely on its
    // offsets and the header's counts.
    if (!dtComputeTileLayout(header, layout) || layout.total > dataSize)
        return false;

    unsigned char* verts = data + layout.verts;
    for (int i = 0; i < header.vertCount * 3; ++i)
        Swap32(verts + i * 4);
    for (int i = 0; i < header.polyCount; ++i)
    {
        dtPoly* poly = reinterpret_cast<dtPoly*>(data + layout.polys) + i;
        for (int j = 0; j < kDtVertsPerPolygon; ++j)
        {
            Swap16(&poly->verts[j]);
            Swap16(&poly->neis[j]);
        }
        Swap32(&poly->flags);
    }
    for (int i = 0; i < header.detailMeshCount; ++i)
    {
        dtPolyDetail* detail = reinterpret_cast<dtPolyDetail*>(data + layout.detailMeshes) + i;
        Swap32(&detail->vertBase);
        Swap32(&detail->triBase);
        Swap16(&detail->vertCount);
        Swap16(&detail->triCount);
    }
    unsigned char* detailVerts = data + layout.detailVerts;
    for (int i = 0; i < header.detailVertCount * 3; ++i)
        Swap32(detailVerts + i * 4);
    unsigned char* detailTris = data + layout.detailTris;
    for (int i = 0; i < header.detailTriCount * 4; ++i)
        Swap16(detailTris + i * 2);
    for (int i = 0; i < header.bvNodeCount; ++i)
    {
        dtBVNode* node = reinterpret_cast<dtBVNode*>(data + layout.bvTree) + i;
        for (int k = 0; k < 3; ++k)
        {
            Swap16(&node->bmin[k]);
            Swap16(&node->bmax[k]);
        }
        Swap32(&node->i);
    }
    for (int i = 0; i < header.offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = reinterpret_cast<dtOffMeshConnection*>(data + layout.offMeshCons) + i;
        for (int k = 0; k < 6; ++k)
            Swap32(&con->pos[k]);
        Swap32(&con->rad);
        Swap32(&con->costOverride);
        Swap16(&con->poly);
        Swap32(&con->userId);
    }
    // Bytes left over after the layout make the result false, although the arrays have been
    // swapped by then.
    return layout.total == dataSize;
}

// Converts the set header, then each entry header with its tile. A false result can come after
// part of the buffer has been swapped.
bool dtNavMeshSetSwapEndian(unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < kDtNavMeshSetHeaderSize)
        return false;
    const int magic = ReadInt(data);
    const int version = ReadInt(data + 4);
    const bool machineOrder = magic == kDtNavMeshSetMagic && version == kDtNavMeshSetVersion;
    const bool otherOrder = magic == Swapped(kDtNavMeshSetMagic) && version == Swapped(kDtNavMeshSetVersion);
    if (!machineOrder && !otherOrder)
        return false;
    // Counts are read in the machine's order: before swapping when writing
    // out, after swapping when reading in.
    const int storedTileCount = ReadInt(data + 8);
    for (int i = 0; i < kSetHeaderWords; ++i)
        Swap32(data + i * 4);
    // A count of 3 reads as 0x03000000 in the other order, so it is taken from whichever side of
    // the swap has it in machine order.
    const int tileCount = machineOrder ? storedTileCount : ReadInt(data + 8);
    if (tileCount < 0)
        return false;

    int offset = kDtNavMeshSetHeaderSize;
    for (int i = 0; i < tileCount; ++i)
    {
        if (dataSize - offset < kDtNavMeshSetEntryHeaderSize)
            return false;
        const int storedSize = ReadInt(data + offset + 4);
        Swap32(data + offset);
        Swap32(data + offset + 4);
        const int tileSize = machineOrder ? storedSize : ReadInt(data + offset + 4);
        offset += kDtNavMeshSetEntryHeaderSize;
        // Comparing with the bytes left avoids computing offset + tileSize, which could overflow
        // for a huge stored size.
        if (tileSize < 0 || tileSize > dataSize - offset)
            return false;
        unsigned char* tile = data + offset;
        if (tileSize > 0)
        {
            // Writing out, the arrays go first because swapping the header would garble the counts
            // they need; reading in, the header goes first to make those counts readable.
            if (machineOrder)
            {
                if (!dtNavMeshDataSwapEndian(tile, tileSize) || !dtNavMeshHeaderSwapEndian(tile, tileSize))
                    return false;
            }
            else if (!dtNavMeshHeaderSwapEndian(tile, tileSize) || !dtNavMeshDataSwapEndian(tile, tileSize))
                return false;
        }
        offset += tileSize;
    }
    return offset == dataSize;
}
