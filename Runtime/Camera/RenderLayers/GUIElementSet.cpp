/*
 * Queues requests to enter or leave the element set, applies them in one go, and makes the pool
 * the set's nodes come from. Request keeps at most one entry per instance ID, and
 * ApplyPendingChanges empties the list and its index together, since the index holds positions in
 * the list.
 */
#include "Runtime/Camera/RenderLayers/GUIElementSet.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

MemoryPool* CreateGUIElementNodePool(int recordSize)
{
    // Charged to no object: the pool outlives whichever element came first.
    const bool pushed = push_allocation_root(nullptr, true);
    MemoryPool* pool = TOVIX_NEW(MemoryPool(true, "mempoolalloc", recordSize, 32 * 1024, kMemPoolAlloc), kMemPoolAlloc);
    if (pushed)
        pop_allocation_root();
    MemoryPool::RegisterStaticMemoryPool(pool);
    return pool;
}

void GUIElementSet::Request(Change change, PPtr<GUIElement> element)
{
    const std::pair<std::unordered_map<int, size_t>::iterator, bool> entry =
        m_PendingIndex.emplace(element.GetInstanceID(), m_Pending.size());
    // An ID already queued keeps its place and takes the newer change: add then remove leaves one
    // kRemove.
    if (entry.second)
        m_Pending.push_back(std::make_pair(change, element));
    else
        m_Pending[entry.first->second].first = change;
}

void GUIElementSet::ApplyPendingChanges()
{
    for (const std::pair<Change, PPtr<GUIElement>>& change : m_Pending)
    {
        if (change.first == kAdd)
            m_Elements.insert(change.second);
        else
            m_Elements.erase(change.second);
    }
    m_Pending.clear();
    m_PendingIndex.clear();
}
