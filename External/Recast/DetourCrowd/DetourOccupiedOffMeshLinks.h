#pragma once
// The off-mesh links agents are crossing, so that one agent at a time uses a
// link. Filled and changed on the main thread only.
#include "External/Recast/Detour/DetourNavMeshData.h"

class dtOccupiedOffMeshLinks
{
public:
    dtOccupiedOffMeshLinks() = default;
    ~dtOccupiedOffMeshLinks();
    dtOccupiedOffMeshLinks(const dtOccupiedOffMeshLinks&) = delete;
    dtOccupiedOffMeshLinks& operator=(const dtOccupiedOffMeshLinks&) = delete;

    // Empties the set; the array grows to capacity when smaller (the old one
    // is kept when growing fails).
    void reset(int capacity);
    // Nothing when present or full.
    void insert(dtPolyRef linkRef);
    bool contains(dtPolyRef linkRef) const;
    void remove(dtPolyRef linkRef);

    int count() const { return m_count; }
    int capacity() const { return m_capacity; }

private:
    dtPolyRef* m_refs = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};
