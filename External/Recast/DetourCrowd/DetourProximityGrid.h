#pragma once
// A spatial hash of 16-bit item ids over square cells: every agent and
// obstacle is entered once per frame, then neighbours are found by cell.
// Filled on the main thread, only read by the crowd's jobs.

class dtProximityGrid
{
public:
    enum { kMaxItems = 0xffff, kEnd = 0xffff };

    dtProximityGrid();
    ~dtProximityGrid();
    dtProximityGrid(const dtProximityGrid&) = delete;
    dtProximityGrid& operator=(const dtProximityGrid&) = delete;

    // poolSize is capped to 0xffff; false when an allocation fails.
    bool init(int poolSize);
    void resetCellSize(float cellSizeX, float cellSizeZ);
    void clear();
    // bounds: min x, min z, max x, max z. Items past the pool are dropped.
    void addItem(unsigned short id, const float* bounds);
    // directionBits 1: cells from high x first, 2: rows from high z first.
    int queryItems(const float* bounds, unsigned short* ids, int maxIds, int directionBits) const;

    int getItemCountAt(int x, int z) const;
    const int* getBounds() const { return m_bounds; }
    int getPoolSize() const { return m_poolSize; }

private:
    struct Item
    {
        unsigned short id;
        unsigned short next;
        short x, z;
    };

    int bucketOf(int x, int z) const;
    void cellRange(const float* bounds, int* range) const;
    void resetBounds();

    float m_invCellSizeX, m_invCellSizeZ;
    Item* m_pool;
    int m_poolHead;
    int m_poolSize;
    unsigned short* m_buckets;
    int m_bucketsSize;
    int m_bounds[4];
};

dtProximityGrid* dtAllocProximityGrid();
void dtFreeProximityGrid(dtProximityGrid* grid);
