/*
 * Hashes 16-bit ids by the cells their bounds overlap and finds them again by cell. init allocates
 * a power-of-two bucket table and a fixed pool; addItem takes one pool entry per covered cell and
 * pushes it at the head of that bucket's chain, linked by pool index. queryItems clips the asked
 * cells to the range filled so far, then walks the chains, comparing cell coordinates because
 * different cells can share a bucket. Nothing is stored until init has succeeded.
 */
#include "External/Recast/DetourCrowd/DetourProximityGrid.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourCommon.h"

#include <cmath>
#include <cstring>
#include <new>

dtProximityGrid* dtAllocProximityGrid()
{
    void* block = dtAlloc(sizeof(dtProximityGrid));
    return block != nullptr ? new (block) dtProximityGrid : nullptr;
}

void dtFreeProximityGrid(dtProximityGrid* grid)
{
    if (grid == nullptr)
        return;
    grid->~dtProximityGrid();
    dtFree(grid);
}

dtProximityGrid::dtProximityGrid()
    : m_invCellSizeX(1.0f), m_invCellSizeZ(1.0f), m_pool(nullptr), m_poolHead(0), m_poolSize(0), m_buckets(nullptr),
      m_bucketsSize(0)
{
    resetBounds();
}

dtProximityGrid::~dtProximityGrid()
{
    dtFree(m_buckets);
    dtFree(m_pool);
}

void dtProximityGrid::resetBounds()
{
    // An inverted range: the first item replaces all four values, and a query on an empty grid
    // finds x0 > x1 and returns 0.
    m_bounds[0] = 0xffff;
    m_bounds[1] = 0xffff;
    m_bounds[2] = -0xffff;
    m_bounds[3] = -0xffff;
}

bool dtProximityGrid::init(int poolSize)
{
    poolSize = dtClamp(poolSize, 0, int(kMaxItems));
    m_invCellSizeX = 1.0f;
    m_invCellSizeZ = 1.0f;
    // bucketOf masks with the size minus one, so the count must be a power of two: a pool of 100
    // gets 128 buckets.
    const int buckets = int(dtNextPow2(unsigned(dtMax(poolSize, 1))));
    unsigned short* newBuckets = static_cast<unsigned short*>(dtAlloc(sizeof(unsigned short) * size_t(buckets)));
    if (newBuckets == nullptr)
        return false;
    dtFree(m_buckets);
    m_buckets = newBuckets;
    m_bucketsSize = buckets;
    Item* newPool = static_cast<Item*>(dtAlloc(sizeof(Item) * size_t(dtMax(poolSize, 1))));
    if (newPool == nullptr)
    {
        m_poolSize = 0; // the old pool may not fit the new buckets' life; keep it unused
        clear();
        return false;
    }
    dtFree(m_pool);
    m_pool = newPool;
    m_poolSize = poolSize;
    clear();
    return true;
}

void dtProximityGrid::clear()
{
    // Bytes of 0xff make each 16-bit head 0xffff, which is kEnd. Pool entries need no wiping, as
    // no head leads to them any more.
    if (m_buckets != nullptr)
        std::memset(m_buckets, 0xff, sizeof(unsigned short) * size_t(m_bucketsSize));
    m_poolHead = 0;
    resetBounds();
}

void dtProximityGrid::resetCellSize(float cellSizeX, float cellSizeZ)
{
    // Stored cells were computed with the former scale and would not match new queries.
    clear();
    m_invCellSizeX = 1.0f / cellSizeX;
    m_invCellSizeZ = 1.0f / cellSizeZ;
}

int dtProximityGrid::bucketOf(int x, int z) const
{
    // Unsigned products may wrap, and negative cells convert cleanly to unsigned. With 64 buckets
    // cell (1, 0) gives 29, (0, 1) gives 31 and (1, 1) gives 29 ^ 31 = 2.
    const unsigned int h = (unsigned(x) * 73856093u) ^ (unsigned(z) * 19349663u);
    return int(h & unsigned(m_bucketsSize - 1));
}

void dtProximityGrid::cellRange(const float* bounds, int* range) const
{
    // Cells are 16-bit: far coordinates are clamped before the conversion.
    const float scale[4] = {m_invCellSizeX, m_invCellSizeZ, m_invCellSizeX, m_invCellSizeZ};
    for (int k = 0; k < 4; ++k)
        range[k] = int(dtClamp(std::floor(bounds[k] * scale[k]), -32768.0f, 32767.0f));
}

void dtProximityGrid::addItem(unsigned short id, const float* bounds)
{
    if (m_buckets == nullptr)
        return;
    int r[4];
    cellRange(bounds, r);
    m_bounds[0] = dtMin(m_bounds[0], r[0]);
    m_bounds[1] = dtMin(m_bounds[1], r[1]);
    m_bounds[2] = dtMax(m_bounds[2], r[2]);
    m_bounds[3] = dtMax(m_bounds[3], r[3]);
    for (int z = r[1]; z <= r[3]; ++z)
        for (int x = r[0]; x <= r[2]; ++x)
        {
            if (m_poolHead >= m_poolSize)
                return;
            // init caps the pool at 0xffff entries, so the last index is 0xfffe and cannot be
            // mistaken for kEnd.
            const int idx = m_poolHead++;
            Item& item = m_pool[idx];
            item.id = id;
            item.x = short(x);
            item.z = short(z);
            const int h = bucketOf(x, z);
            item.next = m_buckets[h];
            m_buckets[h] = (unsigned short)idx;
        }
}

int dtProximityGrid::queryItems(const float* bounds, unsigned short* ids, int maxIds, int directionBits) const
{
    if (m_buckets == nullptr || maxIds <= 0)
        return 0;
    int r[4];
    cellRange(bounds, r);
    const int x0 = dtMax(r[0], m_bounds[0]), z0 = dtMax(r[1], m_bounds[1]);
    const int x1 = dtMin(r[2], m_bounds[2]), z1 = dtMin(r[3], m_bounds[3]);
    if (x0 > x1 || z0 > z1)
        return 0;

    int n = 0;
    // addItem enters an id once per cell, so a single cell needs no duplicate search as long as an
    // id is added once between clears. The chain's order, newest first, decides here, not
    // directionBits.
    if (x0 == x1 && z0 == z1)
    {
        for (unsigned short idx = m_buckets[bucketOf(x0, z0)]; idx != kEnd && n < maxIds; idx = m_pool[idx].next)
            if (m_pool[idx].x == x0 && m_pool[idx].z == z0)
                ids[n++] = m_pool[idx].id;
        return n;
    }

    const bool zDown = (directionBits & 2) != 0, xDown = (directionBits & 1) != 0;
    for (int zi = 0; zi <= z1 - z0; ++zi)
    {
        const int z = zDown ? z1 - zi : z0 + zi;
        for (int xi = 0; xi <= x1 - x0; ++xi)
        {
            const int x = xDown ? x1 - xi : x0 + xi;
            for (unsigned short idx = m_buckets[bucketOf(x, z)]; idx != kEnd; idx = m_pool[idx].next)
            {
                const Item& item = m_pool[idx];
                if (item.x != x || item.z != z)
                    continue;
                // Items spanning several cells are returned once.
                bool seen = false;
                for (int k = 0; k < n && !seen; ++k)
                    seen = ids[k] == item.id;
                if (seen)
                    continue;
                ids[n++] = item.id;
                if (n >= maxIds)
                    return n;
            }
        }
    }
    return n;
}

int dtProximityGrid::getItemCountAt(int x, int z) const
{
    if (m_buckets == nullptr)
        return 0;
    int n = 0;
    for (unsigned short idx = m_buckets[bucketOf(x, z)]; idx != kEnd; idx = m_pool[idx].next)
        if (m_pool[idx].x == x && m_pool[idx].z == z)
            n++;
    return n;
}
