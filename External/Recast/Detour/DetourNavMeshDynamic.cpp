// Dynamic off-mesh links: extra polygons of the tile where they start, kept in
// per-slot storage outside the read-only tile data, and the overrides that
// scene objects apply to baked off-mesh connections.
#include "External/Recast/Detour/DetourNavMesh.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourCommon.h"

#include <climits>
#include <cstring>

namespace
{
// As an unsigned link index this converts to 0xffffffff, the same value as kDtNullLink, so the int
// list heads and the unsigned next fields share one end mark.
const int kNone = -1;
const int kFirstCapacity = 4;

// Doubles an array (kFirstCapacity when empty); false leaves it as it was.
template<class T>
bool GrowArray(T*& array, int& capacity)
{
    // Rejecting anything above INT_MAX / 2 keeps the doubling below from overflowing int.
    // Capacities run 0, 4, 8, 16 and so on.
    if (capacity > INT_MAX / 2)
        return false;
    const int grown = capacity == 0 ? kFirstCapacity : capacity * 2;
    // The old pointer is overwritten only after success, so a failed allocation loses nothing. On
    // success the array may move, which invalidates pointers and references to its elements;
    // indices stay good.
    T* bigger = static_cast<T*>(dtRealloc(array, sizeof(T) * size_t(grown)));
    if (bigger == nullptr)
        return false;
    array = bigger;
    capacity = grown;
    return true;
}

// Threads slots first to count - 1 in ascending order and hangs the previous free list behind the
// last one. Growing from 4 to 8 with an empty list gives 4, 5, 6, 7, end. An empty range leaves
// freeList alone.
void ChainLinks(dtLink* links, int first, int count, int& freeList)
{
    for (int i = first; i < count; ++i)
        links[i].next = i + 1 < count ? unsigned(i + 1) : unsigned(freeList);
    if (first < count)
        freeList = first;
}

// Works as ChainLinks does, but on int indices, and also empties each record's own link list so
// that a free record leads to no links.
void ChainData(dtDynamicOffMeshLinkData* data, int first, int count, int& freeList)
{
    for (int i = first; i < count; ++i)
    {
        data[i].firstLink = kNone;
        data[i].next = i + 1 < count ? i + 1 : freeList;
    }
    if (first < count)
        freeList = first;
}

// Puts every slot of both arrays back on its free list without releasing memory. List heads kept
// in polyFirstLink are not touched, so the caller must replace or reset them, or they would point
// into free slots.
void ChainAllIntoFreeLists(dtDynamicTileLinks& record)
{
    record.linkFreeList = kNone;
    ChainLinks(record.links, 0, record.linkCapacity, record.linkFreeList);
    record.dataFreeList = kNone;
    ChainData(record.data, 0, record.dataCapacity, record.dataFreeList);
    record.usedHead = kNone;
}

int LinkIndex(unsigned int next)
{
    return next == kDtNullLink ? kNone : int(next);
}
} // namespace

// Steps over zero when the counter wraps, so the counter is never zero after this call.
void dtNavMesh::advanceChangeCounter()
{
    ++m_changeCounter;
    if (m_changeCounter == 0)
        m_changeCounter = 1;
}

// Gives the tile one empty list head per polygon and resets its slots. polyCount also becomes the
// first polygon index used for dynamic links: with 100 polygons, record 0 is addressed as polygon
// 100.
bool dtNavMesh::prepareDynamicTile(int tileIndex, int polyCount)
{
    dtDynamicTileLinks& record = m_dynamic[tileIndex];
    int* heads = nullptr;
    if (polyCount > 0)
    {
        // Allocated before the old heads are freed, so that on failure the record is still exactly
        // as it was.
        heads = static_cast<int*>(dtAlloc(sizeof(int) * size_t(polyCount)));
        if (heads == nullptr)
            return false;
        for (int i = 0; i < polyCount; ++i)
            heads[i] = kNone;
    }
    dtFree(record.polyFirstLink);
    record.polyFirstLink = heads;
    record.polyCount = polyCount;
    ChainAllIntoFreeLists(record);
    return true;
}

// Drops the heads but keeps the link and data arrays for the next use of this slot. Their free
// lists are not rebuilt here; prepareDynamicTile does that.
void dtNavMesh::releaseDynamicTile(int tileIndex)
{
    dtDynamicTileLinks& record = m_dynamic[tileIndex];
    dtFree(record.polyFirstLink);
    record.polyFirstLink = nullptr;
    record.polyCount = 0;
    record.usedHead = kNone;
}

// Pops the free head, growing the array first when the list is empty. Growth may move the tile's
// links, so a dtLink pointer must not be held across this call. Returns kNone if growth fails.
int dtNavMesh::allocDynamicLink(int tileIndex)
{
    dtDynamicTileLinks& record = m_dynamic[tileIndex];
    if (record.linkFreeList == kNone)
    {
        const int first = record.linkCapacity;
        if (!GrowArray(record.links, record.linkCapacity))
            return kNone;
        ChainLinks(record.links, first, record.linkCapacity, record.linkFreeList);
    }
    const int link = record.linkFreeList;
    record.linkFreeList = LinkIndex(record.links[link].next);
    return link;
}

// Pushes the slot onto the free list by overwriting its next field. Callers must unlink the slot,
// and read its next, before calling.
void dtNavMesh::freeDynamicLink(int tileIndex, int link)
{
    dtDynamicTileLinks& record = m_dynamic[tileIndex];
    record.links[link].next = unsigned(record.linkFreeList);
    record.linkFreeList = link;
}

// Removes every link to target from one list, not just the first. The head is taken by reference
// because it may live in polyFirstLink or in a data record, and it has to change when the first
// link goes.
void dtNavMesh::dropDynamicLinksTo(int tileIndex, int& head, dtPolyRef target)
{
    dtDynamicTileLinks& record = m_dynamic[tileIndex];
    int prev = kNone;
    int cur = head;
    while (cur != kNone && cur < record.linkCapacity)
    {
        // Read before the slot can be freed, since freeing reuses next for the free list. After a
        // removal prev stays where it is, because the following link now comes directly after it.
        const int next = LinkIndex(record.links[cur].next);
        if (record.links[cur].ref == target)
        {
            if (prev == kNone)
                head = next;
            else
                record.links[prev].next = unsigned(next);
            freeDynamicLink(tileIndex, cur);
        }
        else
            prev = cur;
        cur = next;
    }
}

// Maps a reference to a data record by subtracting the tile's polygon count. With 100 polygons and
// capacity 4, indices 100 to 103 give records 0 to 3; 99 and 104 give null.
dtDynamicTileLinks* dtNavMesh::dynamicRecordOf(dtPolyRef ref, int* dataIndex) const
{
    const dtMeshTile* tile = resolveTile(ref);
    if (tile == nullptr)
        return nullptr;
    dtDynamicTileLinks* record = &m_dynamic[tileIndexOf(tile)];
    const unsigned int ip = decodePolyIdPoly(ref);
    // The first test has to come first: it keeps the unsigned subtraction in the second from
    // wrapping.
    if (ip < unsigned(record->polyCount) || ip - unsigned(record->polyCount) >= unsigned(record->dataCapacity))
        return nullptr;
    *dataIndex = int(ip - unsigned(record->polyCount));
    return record;
}

// Snaps both ends to polygons, takes a data record in the start tile and wires it to those
// polygons. Returns the new link's reference, or 0 when an end has no tile or no polygon close
// enough, or no record can be had.
dtPolyRef dtNavMesh::AddDynamicOffMeshLink(const float* startPos, const float* endPos, int instanceID,
                                           bool bidirectional, unsigned char area)
{
    if (m_tileCount == 0)
        return 0;
    int tx, ty;
    calcTileLoc(startPos, &tx, &ty);
    // Only layer 0 is considered, here and for the end tile below.
    const dtMeshTile* startTile = getTileAt(tx, ty, 0);
    if (startTile == nullptr)
        return 0;
    // Yields just a direction out of the start tile, not a distance. An end lying beyond the
    // adjacent tile is turned down later, when no polygon of that tile is near enough.
    const unsigned char endSide = classifyPoint(endPos, startTile->header->bmin, startTile->header->bmax);
    const dtMeshTile* endTile = nullptr;
    if (endSide == kDtSideInside)
        endTile = startTile;
    else
    {
        const dtMeshTile* neighbours[kDtMaxLayers];
        const int count = getNeighbourTilesAt(tx, ty, endSide, neighbours, kDtMaxLayers);
        for (int i = 0; i < count && endTile == nullptr; ++i)
            if (neighbours[i]->header->layer == 0)
                endTile = neighbours[i];
        if (endTile == nullptr)
            return 0;
    }

    const float radius = startTile->header->walkableRadius;
    const float climb = startTile->header->walkableClimb;
    const float halfExtents[3] = {radius, climb, radius};
    float snappedStart[3], snappedEnd[3];
    const dtPolyRef startRef = findNearestPolyInTile(startTile, startPos, halfExtents, snappedStart);
    const dtPolyRef endRef = findNearestPolyInTile(endTile, endPos, halfExtents, snappedEnd);
    if (startRef == 0 || endRef == 0)
        return 0;
    // The search box has square corners, so the reach is checked again as a circle. With radius
    // 0.5, an offset of 0.4 on both ground axes fits the box, but 0.16 + 0.16 = 0.32 exceeds 0.25
    // and is rejected. Height is compared separately with the climb.
    if (dtVdist2DSqr(startPos, snappedStart) > radius * radius || dtAbs(startPos[1] - snappedStart[1]) > climb ||
        dtVdist2DSqr(endPos, snappedEnd) > radius * radius || dtAbs(endPos[1] - snappedEnd[1]) > climb)
        return 0;

    const int startIndex = tileIndexOf(startTile);
    const int endIndex = tileIndexOf(endTile);
    dtDynamicTileLinks& record = m_dynamic[startIndex];
    // The record about to be taken: the free head, or the first one of a grown array.
    const int dataIndex = record.dataFreeList != kNone ? record.dataFreeList : record.dataCapacity;
    // The polygon index must fit its bits in the reference, or it would spill into the tile part.
    // With 10 bits and 1020 polygons, record 3 gives 1023 and fits; record 4 gives 1024 and is
    // refused. Testing before growing or taking a record leaves nothing to undo.
    if (std::int64_t(record.polyCount) + dataIndex >= (std::int64_t(1) << m_polyBits))
        return 0;
    if (record.dataFreeList == kNone)
    {
        const int first = record.dataCapacity;
        if (!GrowArray(record.data, record.dataCapacity))
            return 0;
        // The free head becomes first, the old capacity, which is the value dataIndex was given in
        // advance.
        ChainData(record.data, first, record.dataCapacity, record.dataFreeList);
    }
    // Must come before the memset, which wipes the next field that chains the free records.
    record.dataFreeList = record.data[dataIndex].next;

    // This reference stays good through the pushes below, because they grow only the links array
    // and never the data array.
    dtDynamicOffMeshLinkData& link = record.data[dataIndex];
    std::memset(&link, 0, sizeof(link));
    dtVcopy(&link.pos[0], startPos);
    dtVcopy(&link.pos[3], endPos);
    link.rad = radius;
    link.costOverride = -1.0f;
    link.flags = bidirectional ? kDtOffMeshConBidir : 0;
    link.side = endSide;
    link.instanceID = instanceID;
    link.firstLink = kNone;
    dtVcopy(link.snappedStart, snappedStart);
    dtVcopy(link.snappedEnd, snappedEnd);
    link.linkType = 0;
    // One flag bit per area, wrapped at 32 to keep the shift in range: area 3 gives 8, and so does
    // area 35.
    link.polyFlags = 1u << (area % 32);
    link.area = area;
    link.next = record.usedHead;
    record.usedHead = dataIndex;

    // Joining with OR works because the range check above guarantees that the sum stays inside the
    // polygon bits.
    const dtPolyRef linkRef = getTileRef(startTile) | dtPolyRef(record.polyCount + dataIndex);
    auto pushLink = [this](int tileIndex, int& head, dtPolyRef target, unsigned char edge, unsigned char side) {
        const int idx = allocDynamicLink(tileIndex);
        if (idx == kNone)
            return;
        dtLink& made = m_dynamic[tileIndex].links[idx];
        made.ref = target;
        made.edge = edge;
        made.side = side;
        made.bmin = 0;
        made.bmax = 0;
        made.next = unsigned(head);
        head = idx;
    };
    // The heads are re-read after each push: a push may grow the arrays.
    int head = kNone;
    // The link record's own list holds the ways out: edge 0 leads to the start polygon and edge 1
    // to the end polygon. GetDynamicOffMeshConnectionPolyEndPoints relies on this numbering to
    // tell the direction of travel.
    pushLink(startIndex, head, startRef, 0, kDtSideInside);
    pushLink(startIndex, head, endRef, 1, kDtSideInside);
    m_dynamic[startIndex].data[dataIndex].firstLink = head;
    // The way in from the start polygon. Without it a walk over that polygon's links would never
    // reach the new one.
    pushLink(startIndex, m_dynamic[startIndex].polyFirstLink[decodePolyIdPoly(startRef)], linkRef, 0, kDtSideInside);
    // The end polygon gets a way in only for two-way links. Its side is seen from the end tile,
    // pointing back at the start tile, and RemoveExtDynamicLinks finds it by that value when the
    // start tile is cleared.
    if (bidirectional)
        pushLink(endIndex, m_dynamic[endIndex].polyFirstLink[decodePolyIdPoly(endRef)], linkRef, 1,
                 endSide == kDtSideInside ? kDtSideInside : (unsigned char)dtOppositeTile(endSide));

    advanceChangeCounter();
    return linkRef;
}

// Undoes AddDynamicOffMeshLink: takes the ways in off the polygons at both ends, frees the
// record's own links, then moves the record from the used list to the free list. A reference that
// names no dynamic record is ignored.
void dtNavMesh::RemoveDynamicOffMeshLink(dtPolyRef ref)
{
    int dataIndex;
    dtDynamicTileLinks* record = dynamicRecordOf(ref, &dataIndex);
    if (record == nullptr)
        return;
    const int owner = int(record - m_dynamic);
    dtDynamicOffMeshLinkData& link = record->data[dataIndex];

    // Each way out names a polygon that may hold a way back in. For a one-way link the search at
    // the end polygon simply finds nothing.
    for (int cur = link.firstLink; cur != kNone && cur < record->linkCapacity;)
    {
        const dtLink& leaving = record->links[cur];
        const unsigned int targetIndex = decodePolyIdTile(leaving.ref);
        const unsigned int targetPoly = decodePolyIdPoly(leaving.ref);
        // The target's tile may have been released since, leaving a polygon count of 0 and no
        // heads to index.
        if (targetIndex < unsigned(m_maxTiles) && targetPoly < unsigned(m_dynamic[targetIndex].polyCount))
            dropDynamicLinksTo(int(targetIndex), m_dynamic[targetIndex].polyFirstLink[targetPoly], ref);
        // Read before freeDynamicLink overwrites it, or the loop would carry on along the free
        // list.
        const int next = LinkIndex(record->links[cur].next);
        freeDynamicLink(owner, cur);
        cur = next;
    }
    link.firstLink = kNone;

    // The used list is singly linked, so the predecessor has to be found by walking from the head.
    int prev = kNone;
    for (int cur = record->usedHead; cur != kNone; prev = cur, cur = record->data[cur].next)
    {
        if (cur != dataIndex)
            continue;
        if (prev == kNone)
            record->usedHead = link.next;
        else
            record->data[prev].next = link.next;
        link.next = record->dataFreeList;
        record->dataFreeList = dataIndex;
        // Needed because the record's next now leads into the free list, and the loop step would
        // follow it there.
        break;
    }
    advanceChangeCounter();
}

// Empties every tile slot at once. Ways in and ways out vanish together, so no list has to be
// unpicked link by link; the arrays keep their capacity.
void dtNavMesh::ClearDynamicOffMeshLinks()
{
    for (int i = 0; i < m_maxTiles; ++i)
    {
        dtDynamicTileLinks& record = m_dynamic[i];
        ChainAllIntoFreeLists(record);
        for (int p = 0; p < record.polyCount; ++p)
            record.polyFirstLink[p] = kNone;
    }
}

// Detaches the tile from its neighbours, then releases its record. An empty slot has no header to
// give a position, so it goes straight to the release.
void dtNavMesh::ClearDynamicTile(int tileIndex)
{
    if (tileIndex < 0 || tileIndex >= m_maxTiles)
        return;
    const dtMeshTile* tile = &m_tiles[tileIndex];
    if (tile->header != nullptr)
    {
        // Neighbours drop their reverse links back into this tile.
        for (int side = 0; side < 8; ++side)
        {
            const dtMeshTile* neighbours[kDtMaxLayers];
            const int count = getNeighbourTilesAt(tile->header->x, tile->header->y, side, neighbours, kDtMaxLayers);
            // The neighbour stored its links with the side as seen from itself, hence the
            // opposite. For a neighbour on side 0, the links carrying side 4 are dropped.
            for (int j = 0; j < count; ++j)
                RemoveExtDynamicLinks(tileIndexOf(neighbours[j]), dtOppositeTile(side));
        }
    }
    releaseDynamicTile(tileIndex);
}

// Removes the links with the given side from the tile's polygon lists. Links inside a tile carry
// 0xff, so they never match one of the eight sides.
void dtNavMesh::RemoveExtDynamicLinks(int tileIndex, int side)
{
    if (tileIndex < 0 || tileIndex >= m_maxTiles)
        return;
    dtDynamicTileLinks& record = m_dynamic[tileIndex];
    for (int p = 0; p < record.polyCount; ++p)
    {
        int prev = kNone;
        int cur = record.polyFirstLink[p];
        while (cur != kNone && cur < record.linkCapacity)
        {
            const int next = LinkIndex(record.links[cur].next);
            if (record.links[cur].side == side)
            {
                if (prev == kNone)
                    record.polyFirstLink[p] = next;
                else
                    record.links[prev].next = unsigned(next);
                freeDynamicLink(tileIndex, cur);
            }
            else
                prev = cur;
            cur = next;
        }
    }
}

// Cuts the links from one polygon to a target, in that direction only. The polygon may be an
// ordinary one, with its head in polyFirstLink, or a dynamic link, with its head in its data
// record.
void dtNavMesh::RemoveDynamicPolyLink(dtPolyRef polyRef, dtPolyRef targetRef)
{
    const dtMeshTile* tile = resolveTile(polyRef);
    if (tile == nullptr)
        return;
    const int tileIndex = tileIndexOf(tile);
    dtDynamicTileLinks& record = m_dynamic[tileIndex];
    const unsigned int ip = decodePolyIdPoly(polyRef);
    if (ip < unsigned(record.polyCount))
    {
        dropDynamicLinksTo(tileIndex, record.polyFirstLink[ip], targetRef);
        return;
    }
    int dataIndex;
    if (dynamicRecordOf(polyRef, &dataIndex) != nullptr)
        dropDynamicLinksTo(tileIndex, record.data[dataIndex].firstLink, targetRef);
}

// The pointer goes into an array that AddDynamicOffMeshLink may move when it grows, so it should
// not be kept across additions. Null means the reference names no dynamic record.
const dtDynamicOffMeshLinkData* dtNavMesh::GetDynamicOffMeshLinkData(dtPolyRef ref) const
{
    int dataIndex;
    const dtDynamicTileLinks* record = dynamicRecordOf(ref, &dataIndex);
    return record != nullptr ? &record->data[dataIndex] : nullptr;
}

dtDynamicOffMeshLinkData* dtNavMesh::GetDynamicOffMeshLink(dtPolyRef ref)
{
    int dataIndex;
    dtDynamicTileLinks* record = dynamicRecordOf(ref, &dataIndex);
    return record != nullptr ? &record->data[dataIndex] : nullptr;
}

bool dtNavMesh::GetDynamicOffMeshLinkTileAndIndex(dtPolyRef ref, int* tileIndex, int* dataIndex) const
{
    int index;
    const dtDynamicTileLinks* record = dynamicRecordOf(ref, &index);
    if (record == nullptr)
        return false;
    *tileIndex = int(record - m_dynamic);
    *dataIndex = index;
    return true;
}

// Starts a walk that GetNextDynamicLink continues. Only the polygon part of ref is decoded and the
// tile is taken as given, so the two must belong together.
const dtLink* dtNavMesh::GetFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const
{
    if (tile == nullptr || m_dynamic == nullptr)
        return nullptr;
    const dtDynamicTileLinks& record = m_dynamic[tileIndexOf(tile)];
    const unsigned int ip = decodePolyIdPoly(ref);
    int head = kNone;
    if (ip < unsigned(record.polyCount))
        head = record.polyFirstLink[ip];
    else if (ip - unsigned(record.polyCount) < unsigned(record.dataCapacity))
        head = record.data[ip - unsigned(record.polyCount)].firstLink;
    return head != kNone && head < record.linkCapacity ? &record.links[head] : nullptr;
}

// Link indices are local to a tile, so tile must be the one the link came from; another tile would
// give an unrelated link.
const dtLink* dtNavMesh::GetNextDynamicLink(const dtMeshTile* tile, const dtLink* link) const
{
    if (tile == nullptr || link == nullptr)
        return nullptr;
    const dtDynamicTileLinks& record = m_dynamic[tileIndexOf(tile)];
    const int next = LinkIndex(link->next);
    return next != kNone && next < record.linkCapacity ? &record.links[next] : nullptr;
}

// False means one thing: a ground polygon whose list has no link to this dynamic link. A linkRef
// that is not dynamic, or a polyRef that is invalid or not ground, gives true, so callers get no
// objection where the question does not apply.
bool dtNavMesh::IsPolyConnectedToDynamicOffMeshLink(dtPolyRef polyRef, dtPolyRef linkRef) const
{
    if (GetDynamicOffMeshLinkData(linkRef) == nullptr)
        return true;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(getTileAndPolyByRef(polyRef, &tile, &poly)) || poly->getType() != kDtPolyTypeGround)
        return true;
    for (const dtLink* link = GetFirstDynamicLink(tile, polyRef); link != nullptr; link = GetNextDynamicLink(tile, link))
        if (link->ref == linkRef)
            return true;
    return false;
}

// ---- Off-mesh references ------------------------------------------------------

bool dtNavMesh::resolveOffMeshConnection(dtPolyRef ref, BakedConnection& baked) const
{
    const dtMeshTile* found = resolveTile(ref);
    if (found == nullptr)
        return false;
    const unsigned int ip = decodePolyIdPoly(ref);
    if (ip >= unsigned(found->header->polyCount))
        return false;
    dtPoly* poly = &found->polys[ip];
    if (poly->getType() != kDtPolyTypeOffMeshConnection)
        return false;
    // Connections are stored in the order of their polygons, so with a base of 120, polygon 121 is
    // connection 1. Below the base this wraps, which the next test catches.
    const unsigned int index = ip - unsigned(found->header->offMeshBase);
    if (ip < unsigned(found->header->offMeshBase) || index >= unsigned(found->header->offMeshConCount))
        return false;
    baked.tile = const_cast<dtMeshTile*>(found);
    baked.poly = poly;
    baked.con = &found->offMeshCons[index];
    return true;
}

// Orders the snapped end points by direction of travel: the link back to prevRef tells which end
// was entered. If prevRef is neither end the call fails and the outputs are left unwritten.
dtStatus dtNavMesh::GetDynamicOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, const dtDynamicOffMeshLinkData* link,
                                                             int tileIndex, float* startPos, float* endPos) const
{
    if (link == nullptr || tileIndex < 0 || tileIndex >= m_maxTiles)
        return kDtStatusFailure;
    const dtDynamicTileLinks& record = m_dynamic[tileIndex];
    for (int cur = link->firstLink; cur != kNone && cur < record.linkCapacity; cur = LinkIndex(record.links[cur].next))
    {
        const dtLink& leaving = record.links[cur];
        if (leaving.ref != prevRef)
            continue;
        if (leaving.edge == 0)
        {
            dtVcopy(startPos, link->snappedStart);
            dtVcopy(endPos, link->snappedEnd);
            return kDtStatusSuccess;
        }
        if (leaving.edge == 1)
        {
            dtVcopy(startPos, link->snappedEnd);
            dtVcopy(endPos, link->snappedStart);
            return kDtStatusSuccess;
        }
        return kDtStatusFailure;
    }
    return kDtStatusFailure;
}

dtStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos,
                                                      float* endPos) const
{
    int tileIndex, dataIndex;
    // Tried first because a dynamic reference has no polygon in the tile data to read from.
    if (GetDynamicOffMeshLinkTileAndIndex(polyRef, &tileIndex, &dataIndex))
        return GetDynamicOffMeshConnectionPolyEndPoints(prevRef, &m_dynamic[tileIndex].data[dataIndex], tileIndex,
                                                        startPos, endPos);
    BakedConnection baked;
    if (!resolveOffMeshConnection(polyRef, baked))
        return kDtStatusFailure;
    // The stored order is assumed, and kept if no link has edge 0. That edge belongs to the start
    // vertex, so when it leads somewhere other than prevRef, the connection was entered from its
    // end and the two are swapped.
    int first = 0, second = 1;
    for (unsigned int i = baked.poly->firstLink; i != kDtNullLink; i = baked.tile->links[i].next)
    {
        if (baked.tile->links[i].edge != 0)
            continue;
        if (baked.tile->links[i].ref != prevRef)
        {
            first = 1;
            second = 0;
        }
        break;
    }
    dtVcopy(startPos, &baked.tile->verts[baked.poly->verts[first] * 3]);
    dtVcopy(endPos, &baked.tile->verts[baked.poly->verts[second] * 3]);
    return kDtStatusSuccess;
}

bool dtNavMesh::getOffMeshConnectionAndPoly(dtPolyRef ref, const dtOffMeshConnection** con, const dtPoly** poly) const
{
    BakedConnection baked;
    if (!resolveOffMeshConnection(ref, baked))
        return false;
    *con = baked.con;
    *poly = baked.poly;
    return true;
}

dtStatus dtNavMesh::getOffMeshLinkInstanceIDByRef(dtPolyRef ref, int* instanceID) const
{
    int linkType;
    bool activated;
    return GetOffMeshLinkData(ref, instanceID, &linkType, &activated) ? kDtStatusSuccess : kDtStatusFailure;
}

// Answers for both kinds of link. Dynamic ones always report type 0 and activated; for baked ones
// activated means nonzero flags, the state that setOffMeshPolyAccess switches.
bool dtNavMesh::GetOffMeshLinkData(dtPolyRef ref, int* instanceID, int* linkType, bool* activated) const
{
    if (const dtDynamicOffMeshLinkData* link = GetDynamicOffMeshLinkData(ref))
    {
        *instanceID = link->instanceID;
        *linkType = 0;
        *activated = true;
        return true;
    }
    BakedConnection baked;
    // A baked link's type is read from the last vertex slot of its polygon, as the end points take
    // up only the first two.
    if (!resolveOffMeshConnection(ref, baked))
        return false;
    *instanceID = int(baked.con->userId);
    *linkType = baked.poly->verts[5];
    *activated = baked.poly->flags != 0;
    return true;
}

int dtNavMesh::GetStaticOffMeshLinkIndexFromPolyRef(dtPolyRef ref) const
{
    BakedConnection baked;
    if (!resolveOffMeshConnection(ref, baked))
        return -1;
    return int(decodePolyIdPoly(ref)) - baked.tile->header->offMeshBase;
}

// The reverse of GetStaticOffMeshLinkIndexFromPolyRef, using the polygon index stored in the
// connection. Returns 0 for an empty tile slot or an index out of range.
dtPolyRef dtNavMesh::GetPolyRefFromStaticOffMeshLinkIndex(int tileIndex, int index) const
{
    if (tileIndex < 0 || tileIndex >= m_maxTiles)
        return 0;
    const dtMeshTile* tile = &m_tiles[tileIndex];
    if (tile->header == nullptr || index < 0 || index >= tile->header->offMeshConCount)
        return 0;
    return getPolyRefBase(tile) | dtPolyRef(tile->offMeshCons[index].poly);
}

// Works on baked connections only; a dynamic reference fails. The ID is stored unsigned and cast
// back on reading, so negative values survive the round trip.
dtStatus dtNavMesh::setOffMeshPolyInstanceID(dtPolyRef ref, int instanceID)
{
    BakedConnection baked;
    if (!resolveOffMeshConnection(ref, baked))
        return kDtStatusFailure;
    baked.con->userId = unsigned(instanceID);
    return kDtStatusSuccess;
}

dtStatus dtNavMesh::setOffMeshPolyAccess(dtPolyRef ref, bool access)
{
    BakedConnection baked;
    if (!resolveOffMeshConnection(ref, baked))
        return kDtStatusFailure;
    // Zero flags match no include mask, which closes the polygon. Opening rebuilds the flags from
    // the area alone, so area 5 gives 32 and any other bits set earlier are not restored.
    baked.poly->flags = access ? 1u << (baked.poly->getArea() % 32) : 0u;
    advanceChangeCounter();
    return kDtStatusSuccess;
}

dtStatus dtNavMesh::setOffMeshPolyCostOverride(dtPolyRef ref, float cost)
{
    // Zero is kept as a real cost, while any negative value, and NaN because its comparison is
    // false, becomes the -1 that stands for no override.
    const float stored = cost >= 0.0f ? cost : -1.0f;
    if (dtDynamicOffMeshLinkData* link = GetDynamicOffMeshLink(ref))
    {
        link->costOverride = stored;
        advanceChangeCounter();
        return kDtStatusSuccess;
    }
    BakedConnection baked;
    if (!resolveOffMeshConnection(ref, baked))
        return kDtStatusFailure;
    baked.con->costOverride = stored;
    advanceChangeCounter();
    return kDtStatusSuccess;
}
