/*
 * Copies the node pool of a search into a record that outlives the query's next search. set builds
 * the record from the pool, copyFrom duplicates one, and purge releases it. Each info object owns
 * its record and the two arrays in it. When the arrays cannot be allocated the whole record is
 * dropped, so getRecord gives either null or a consistent record.
 */
#include "External/Recast/DetourCrowd/DetourPathQueryInfo.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "External/Recast/Detour/DetourNode.h"

#include <cstring>
#include <new>

namespace
{
dtPathQueryInfoRecord* AllocRecord(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos)
{
    dtPathQueryInfoRecord* record = static_cast<dtPathQueryInfoRecord*>(dtAlloc(sizeof(dtPathQueryInfoRecord)));
    if (record == nullptr)
        return nullptr;
    // Zeroing leaves both array pointers null and the node count 0, which lets FreeRecord take a
    // record that never got its arrays.
    std::memset(record, 0, sizeof(*record));
    record->startRef = startRef;
    record->endRef = endRef;
    dtVcopy(record->startPos, startPos);
    dtVcopy(record->endPos, endPos);
    return record;
}

void FreeRecord(dtPathQueryInfoRecord* record)
{
    if (record == nullptr)
        return;
    dtFree(record->parents);
    dtFree(record->positions);
    dtFree(record);
}

// On failure one array may already be allocated. It stays in the record, and the caller's purge
// frees it.
bool AllocNodes(dtPathQueryInfoRecord& record, int count)
{
    record.parents = static_cast<int*>(dtAlloc(sizeof(int) * size_t(count)));
    record.positions = static_cast<float*>(dtAlloc(sizeof(float) * 3 * size_t(count)));
    if (record.parents == nullptr || record.positions == nullptr)
        return false;
    record.nodeCount = count;
    return true;
}
} // namespace

dtPathQueryInfo* dtAllocPathQueryInfo()
{
    void* memory = dtAlloc(sizeof(dtPathQueryInfo));
    // Built by placement new in dtAlloc memory, so it must be released with dtFreePathQueryInfo
    // and not with delete.
    return memory != nullptr ? new (memory) dtPathQueryInfo : nullptr;
}

void dtFreePathQueryInfo(dtPathQueryInfo* info)
{
    if (info == nullptr)
        return;
    info->~dtPathQueryInfo();
    dtFree(info);
}

void dtPathQueryInfo::purge()
{
    FreeRecord(m_record);
    m_record = nullptr;
}

void dtPathQueryInfo::setAgentIdx(int index)
{
    if (m_record != nullptr)
        m_record->agentIdx = index;
}

void dtPathQueryInfo::set(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                          const dtNavMeshQuery* query)
{
    // Saved first, because purge frees the record that holds it.
    const int agentIdx = m_record != nullptr ? m_record->agentIdx : 0;
    purge();
    m_record = AllocRecord(startRef, endRef, startPos, endPos);
    if (m_record == nullptr)
        return;
    m_record->agentIdx = agentIdx;
    const dtNodePool* pool = query != nullptr ? query->getNodePool() : nullptr;
    // The record then carries only the ends of the search, with no nodes.
    if (pool == nullptr || pool->getNodeCount() == 0)
        return;

    // Record order is the pool's bucket order; pool index -> record index for the parents.
    const int poolCount = pool->getNodeCount();
    int* recordIndex = static_cast<int*>(dtAllocTemp(sizeof(int) * size_t(poolCount)));
    if (recordIndex == nullptr || !AllocNodes(*m_record, poolCount))
    {
        dtFreeTemp(recordIndex);
        purge();
        return;
    }
    // A pool node that the walk below does not reach keeps -1 and so reads as no parent.
    for (int i = 0; i < poolCount; ++i)
        recordIndex[i] = -1;
    int n = 0;
    for (int bucket = 0; bucket < pool->getHashSize(); ++bucket)
        for (unsigned short i = pool->getFirst(bucket); i != kDtNullNodeIndex && n < poolCount; i = pool->getNext(i))
        {
            recordIndex[i] = n;
            dtVcopy(&m_record->positions[n * 3], pool->getNodeByIndex(i)->pos);
            n++;
        }
    m_record->nodeCount = n;
    // A second pass is needed because a parent can sit in a later bucket than its child. The walk
    // repeats the order of the first, so k matches n.
    for (int bucket = 0, k = 0; bucket < pool->getHashSize(); ++bucket)
        for (unsigned short i = pool->getFirst(bucket); i != kDtNullNodeIndex && k < n; i = pool->getNext(i), ++k)
        {
            const unsigned int parent = pool->getNodeByIndex(i)->parent();
            // Parent numbers start at 1 and 0 means none: parent 3 is pool index 2, looked up as
            // recordIndex[2].
            m_record->parents[k] = parent != 0 && parent <= unsigned(poolCount) ? recordIndex[parent - 1] : -1;
        }
    dtFreeTemp(recordIndex);
}

void dtPathQueryInfo::copyFrom(const dtPathQueryInfo& other)
{
    const dtPathQueryInfoRecord* source = other.m_record;
    // Copying from itself has to stop here, since purge would free the source.
    if (source == nullptr || source == m_record)
        return;
    purge();
    m_record = AllocRecord(source->startRef, source->endRef, source->startPos, source->endPos);
    if (m_record == nullptr || source->nodeCount <= 0)
        return;
    if (!AllocNodes(*m_record, source->nodeCount))
    {
        purge();
        return;
    }
    std::memcpy(m_record->parents, source->parents, sizeof(int) * size_t(source->nodeCount));
    std::memcpy(m_record->positions, source->positions, sizeof(float) * 3 * size_t(source->nodeCount));
}
