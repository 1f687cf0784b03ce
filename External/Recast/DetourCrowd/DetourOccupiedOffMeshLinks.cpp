/*
 * Keeps a small unordered set of link references in one array, searched linearly, whose size
 * changes only in reset, so that must run with a positive capacity before an insert can store
 * anything.
 */
#include "External/Recast/DetourCrowd/DetourOccupiedOffMeshLinks.h"

#include "External/Recast/Detour/DetourAlloc.h"

dtOccupiedOffMeshLinks::~dtOccupiedOffMeshLinks()
{
    dtFree(m_refs);
}

void dtOccupiedOffMeshLinks::reset(int capacity)
{
    m_count = 0;
    if (capacity <= m_capacity)
        return;
    // Allocated before the old array is freed, so a failure leaves a usable one; the set is
    // already empty, so nothing is copied.
    dtPolyRef* refs = static_cast<dtPolyRef*>(dtAlloc(sizeof(dtPolyRef) * size_t(capacity)));
    if (refs == nullptr)
        return;
    dtFree(m_refs);
    m_refs = refs;
    m_capacity = capacity;
}

void dtOccupiedOffMeshLinks::insert(dtPolyRef linkRef)
{
    if (m_count >= m_capacity || contains(linkRef))
        return;
    m_refs[m_count++] = linkRef;
}

bool dtOccupiedOffMeshLinks::contains(dtPolyRef linkRef) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_refs[i] == linkRef)
            return true;
    return false;
}

void dtOccupiedOffMeshLinks::remove(dtPolyRef linkRef)
{
    for (int i = 0; i < m_count; ++i)
        if (m_refs[i] == linkRef)
        {
            // The last entry fills the gap; one match is enough because insert refuses duplicates.
            m_refs[i] = m_refs[--m_count];
            return;
        }
}
