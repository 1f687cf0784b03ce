#pragma once
// A snapshot of a finished search's tree: every node the search touched, with
// its position and the record index of its parent, for inspection.
#include "External/Recast/Detour/DetourNavMeshData.h"

class dtNavMeshQuery;

struct dtPathQueryInfoRecord
{
    int agentIdx;
    dtPolyRef startRef;
    dtPolyRef endRef;
    float startPos[3];
    float endPos[3];
    int* parents;     // per node: the parent's record index, -1 none
    float* positions; // three per node
    int nodeCount;
};

class dtPathQueryInfo
{
public:
    dtPathQueryInfo() = default;
    ~dtPathQueryInfo() { purge(); }
    dtPathQueryInfo(const dtPathQueryInfo&) = delete;
    dtPathQueryInfo& operator=(const dtPathQueryInfo&) = delete;

    // The query's node pool, in hash-bucket order; the agent index is kept.
    void set(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
             const dtNavMeshQuery* query);
    // A deep copy of the other's record, agent index 0; nothing when it has none.
    void copyFrom(const dtPathQueryInfo& other);
    void purge();
    void setAgentIdx(int index);

    const dtPathQueryInfoRecord* getRecord() const { return m_record; }

private:
    dtPathQueryInfoRecord* m_record = nullptr;
};

// Null when memory runs out.
dtPathQueryInfo* dtAllocPathQueryInfo();
void dtFreePathQueryInfo(dtPathQueryInfo* info);
