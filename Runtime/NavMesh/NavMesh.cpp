/*
 * Turns stored tile bytes into a live mesh and query, and answers path, ray and sampling requests
 * with them. Create drops the old run-time objects, loads the tiles, takes the search extents from
 * the tile in slot 0 and attaches a height query when the tile flags or terrains call for one. The
 * requests first snap their points to a polygon with findNearestPoly, and a zero reference means
 * that nothing was near enough. A failed build ends in Cleanup, so the requests test the query
 * pointer and report a miss when it is null.
 */
#include "Runtime/NavMesh/NavMesh.h"

#include "External/Recast/Detour/DetourCommon.h"
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshBuilder.h"
#include "External/Recast/Detour/DetourNavMeshQuery.h"
#include "External/Recast/Detour/DetourTileValidation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <climits>
#include <cstring>
#include <string>

namespace
{
// Multiplies the tile's walkableClimb to give the height query its lift: a climb of 0.4 lifts
// points by 0.42.
const float kHeightOffsetOfClimb = 1.05f;

CleanupMeshDependenciesFunction* gCleanupMeshDependencies = nullptr;

// Why a stored tile set was refused: the first tile entry the checks turn
// down, with its grid position; empty when no single tile explains it.
std::string DescribeRefusedTile(const std::vector<std::uint8_t>& set)
{
    // Too short for the set header, so no tile can be named.
    if (set.size() < size_t(kDtNavMeshSetHeaderSize))
        return std::string();
    std::int32_t tileCount = 0;
    // The tile count lies at byte 8 of the set header. memcpy reads it without asking anything of
    // the buffer's alignment.
    std::memcpy(&tileCount, &set[8], 4);
    size_t offset = kDtNavMeshSetHeaderSize;
    // offset never passes set.size(), because both steps below are checked first. The unsigned
    // subtraction therefore cannot wrap round to a huge remainder.
    for (std::int32_t i = 0; i < tileCount && set.size() - offset >= size_t(kDtNavMeshSetEntryHeaderSize); ++i)
    {
        std::int32_t entry[2];
        std::memcpy(entry, &set[offset], sizeof(entry));
        offset += kDtNavMeshSetEntryHeaderSize;
        // A negative length, or one longer than the bytes left, breaks the walk itself, so the
        // entries after it cannot be found either.
        if (entry[1] < 0 || size_t(entry[1]) > set.size() - offset)
            return std::string();
        const unsigned char* data = &set[offset];
        offset += size_t(entry[1]);
        // An entry without a reference or without data holds no tile to check, but it still counts
        // in the index that the message shows.
        if (entry[0] == 0 || entry[1] == 0)
            continue;
        const dtTileCheck check = dtCheckTileData(data, entry[1]);
        if (check == kDtTileValid)
            continue;
        std::string text = "tile " + std::to_string(i);
        // The grid position is read only when the data is long enough to hold a whole header; a
        // shorter tile is named by its index alone.
        if (size_t(entry[1]) >= sizeof(dtMeshHeader))
        {
            dtMeshHeader header;
            std::memcpy(&header, data, sizeof(header));
            text += " at (" + std::to_string(header.x) + ", " + std::to_string(header.y) + ")";
        }
        return text + ": " + dtTileCheckText(check);
    }
    return std::string();
}
} // namespace

// Marks a hit as a miss. The infinite position is more than a filler: DistanceToEdge tests it with
// IsFinite to learn whether an edge was written.
void InvalidateNavMeshHit(NavMeshHit& hit)
{
    hit.position = Vector3f::infinityVec;
    hit.normal = Vector3f::zero;
    hit.distance = Vector3f::infinity;
    hit.mask = 0;
    hit.hit = 0;
}

std::string DescribeNavMeshStatus(unsigned int status)
{
    static const struct
    {
        dtStatus bit;
        const char* text;
    } kDetails[] = {{kDtStatusWrongMagic, "wrong magic"},        {kDtStatusWrongVersion, "wrong version"},
                    {kDtStatusOutOfMemory, "out of memory"},     {kDtStatusInvalidParam, "invalid parameter"},
                    {kDtStatusBufferTooSmall, "buffer too small"}, {kDtStatusOutOfNodes, "out of nodes"},
                    {kDtStatusPartialResult, "partial result"},  {kDtStatusAlreadyOccupied, "already occupied"}};
    std::string text;
    // Empty text means that no detail has matched yet, so the first match opens the bracket and
    // later ones add a comma. Names come out in table order, and a status with none of these bits
    // gives an empty string.
    for (const auto& detail : kDetails)
        if ((status & detail.bit) != 0)
            text += (text.empty() ? " (status: " : ", ") + std::string(detail.text);
    return text.empty() ? text : text + ")";
}

void SetCleanupMeshDependenciesHook(CleanupMeshDependenciesFunction* hook)
{
    gCleanupMeshDependencies = hook;
}

void SwapNavMeshDataAfterReading(std::vector<std::uint8_t>& data)
{
    if (data.empty())
        return;
    // The swap takes an int length, so a larger buffer is refused before the cast could change its
    // size.
    if (data.size() > size_t(INT_MAX) || !dtNavMeshSetSwapEndian(&data[0], int(data.size())))
        ErrorString("!dtNavMeshSetSwapEndian (&data[0], data.size ())");
}

NavMesh::NavMesh(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NavMesh::~NavMesh()
{
    Cleanup();
}

void NavMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The scene's settings may have built it already while the level loads:
    // building it again would drop the crowd set up on it.
    if (m_NavMesh == nullptr)
        Create();
}

// Replaces the stored bytes and rebuilds at once, so mesh and query pointers fetched earlier are
// dead afterwards. The range must not lie inside m_MeshData, because assign does not allow a
// vector's own elements as its source.
void NavMesh::SetData(const std::uint8_t* data, size_t size)
{
    m_MeshData.assign(data, data + size);
    Create();
}

// The list object keeps its address, so an existing height query goes on pointing at it. Whether
// there is a height query at all was settled in Create: a mesh built without one ignores new
// terrains until it is built again.
void NavMesh::SetHeightmaps(const Heightmaps& heightmaps)
{
    m_Heightmaps = heightmaps;
}

// The hook must run first, while the mesh still exists, so that its users can let go of it. It is
// also called with null when no mesh was built. Setting the pointers to null lets Create and the
// destructor both call this without freeing anything twice.
void NavMesh::Cleanup()
{
    if (gCleanupMeshDependencies != nullptr)
        gCleanupMeshDependencies(m_NavMesh);
    dtFreeNavMesh(m_NavMesh);
    m_NavMesh = nullptr;
    dtFreeNavMeshQuery(m_NavMeshQuery);
    m_NavMeshQuery = nullptr;
    delete m_HeightMeshQuery;
    m_HeightMeshQuery = nullptr;
}

void NavMesh::Create()
{
    Cleanup();
    if (m_MeshData.empty())
        return;
    m_NavMesh = dtAllocNavMesh();
    // Stands as the result when the allocation gave null; otherwise initTiles or the size check
    // replaces it.
    dtStatus status = kDtStatusFailure | kDtStatusOutOfMemory;
    if (m_NavMesh != nullptr)
        status = m_MeshData.size() > size_t(INT_MAX) ? kDtStatusFailure | kDtStatusInvalidParam
                                                     : m_NavMesh->initTiles(&m_MeshData[0], int(m_MeshData.size()));
    if (dtStatusFailed(status))
    {
        const std::string why = DescribeRefusedTile(m_MeshData);
        std::string message = "Creating NavMesh failed";
        if (!why.empty())
            message += ": '" + std::string(GetName()) + "' " + why;
        message += DescribeNavMeshStatus(status);
        ErrorStringObject(message.c_str(), GetInstanceID());
        Cleanup();
        return;
    }
    // A set that loads but holds no tiles is not an error: the asset quietly ends up without a
    // mesh.
    if (m_NavMesh->getLoadedTileCount() == 0)
    {
        Cleanup();
        return;
    }
    m_NavMeshQuery = dtAllocNavMeshQuery(m_NavMesh, kQueryNodes);
    if (m_NavMeshQuery == nullptr)
    {
        ErrorStringObject("Creating NavMesh failed", GetInstanceID());
        Cleanup();
        return;
    }

    // Slot 0 speaks for the whole mesh: its header gives the search extents, the height flag and
    // the climb.
    const dtMeshHeader* header = m_NavMesh->getMaxTiles() > 0 ? m_NavMesh->getTile(0)->header : nullptr;
    if (header == nullptr)
    {
        // Slot 0 is empty although some other slot holds a tile. The query stays usable with unit
        // extents but gets no height query.
        m_QueryExtents = Vector3f(1.0f, 1.0f, 1.0f);
        return;
    }
    m_QueryExtents = Vector3f(header->walkableRadius, header->walkableHeight, header->walkableRadius);
    // Extra heights are needed only for a tile with the fan flag or when terrains lie under the
    // mesh; without either, the query works alone.
    if ((header->flags & kDtTileFlagFan) == 0 && m_Heightmaps.empty())
    {
        delete m_HeightMeshQuery;
        m_HeightMeshQuery = nullptr;
        m_NavMeshQuery->setHeightQuery(nullptr);
        return;
    }
    if (m_HeightMeshQuery == nullptr)
        m_HeightMeshQuery = new HeightMeshQuery();
    // Passes the address of the member list, not a copy, so the height query must not outlive this
    // asset. Cleanup deletes it.
    m_HeightMeshQuery->Init(&m_Heightmaps, header->walkableClimb * kHeightOffsetOfClimb);
    m_NavMeshQuery->setHeightQuery(m_HeightMeshQuery);
}

// Snaps both ends to polygons, runs the sliced search in a single call and stores the result in
// the path. A path that stops short counts as success: it is marked partial and its length is
// returned.
int NavMesh::CalculatePolygonPath(NavMeshPath* path, const Vector3f& source, const Vector3f& target,
                                  const dtQueryFilter& filter)
{
    if (m_NavMeshQuery == nullptr || path == nullptr || !IsFinite(source) || !IsFinite(target))
        return 0;
    dtPolyRef targetRef = 0, sourceRef = 0;
    Vector3f snappedTarget, snappedSource;
    m_NavMeshQuery->findNearestPoly(target.GetPtr(), m_QueryExtents.GetPtr(), &filter, &targetRef,
                                    snappedTarget.GetPtr());
    // Both ends are resolved before anything is written, which is what leaves the path untouched
    // when an end is off the mesh.
    if (targetRef == 0)
        return 0;
    m_NavMeshQuery->findNearestPoly(source.GetPtr(), m_QueryExtents.GetPtr(), &filter, &sourceRef,
                                    snappedSource.GetPtr());
    if (sourceRef == 0)
        return 0;

    // The project's layer costs in place of the caller's.
    dtQueryFilter costed = filter;
    if (const NavMeshLayers* layers =
            static_cast<const NavMeshLayers*>(GetManagerPtrFromContext(ManagerContext::kNavMeshLayers)))
        for (int i = 0; i < kDtQueryFilterAreaCount; ++i)
            costed.areaCosts[i] = layers->GetLayerCost(unsigned(i));

    dtStatus status = m_NavMeshQuery->initSlicedFindPath(sourceRef, targetRef, snappedSource.GetPtr(),
                                                         snappedTarget.GetPtr(), &costed);
    if (!dtStatusFailed(status))
        status = m_NavMeshQuery->updateSlicedFindPath(kPathSearchIterations, nullptr);
    int count = 0;
    // This status replaces the earlier ones, so a search that could not start or finish is noticed
    // only here, through the status or a zero count.
    status = m_NavMeshQuery->finalizeSlicedFindPath(path->m_Polygons, &count, NavMeshPath::kMaxPathPolygons);

    path->m_TimeStamp = m_NavMesh->getChangeCounter();
    path->m_PolygonCount = count;
    path->m_SourcePosition = snappedSource;
    path->m_TargetPosition = snappedTarget;
    if (dtStatusFailed(status) || count == 0)
    {
        path->m_Status = kPathInvalid;
        return 0;
    }
    // A path cut at the capacity also stops short of the target polygon.
    const bool partial =
        dtStatusDetail(status, kDtStatusPartialResult) || path->m_Polygons[count - 1] != targetRef;
    // The stored target moves to the point of the last polygon nearest the wanted one. If polygons
    // 4, 9, 12 were found for a target in 20, the path ends on the edge or inside of 12. Should
    // that lookup fail, the snapped target stays.
    if (partial)
    {
        Vector3f onLast;
        if (dtStatusSucceed(m_NavMeshQuery->closestPointOnPoly(path->m_Polygons[count - 1], snappedTarget.GetPtr(),
                                                               onLast.GetPtr())))
            path->m_TargetPosition = onLast;
        path->m_Status = kPathPartial;
    }
    else
        path->m_Status = kPathComplete;
    return count;
}

int NavMesh::CalculatePathCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path) const
{
    // The path comes from the caller, so its count is checked against the array's capacity before
    // the query reads the polygons.
    if (m_NavMeshQuery == nullptr || corners == nullptr || maxCorners < 1 || path.m_PolygonCount < 1 ||
        path.m_PolygonCount > NavMeshPath::kMaxPathPolygons)
        return 0;
    int count = 0;
    const dtStatus status = m_NavMeshQuery->findStraightPath(
        path.m_SourcePosition.GetPtr(), path.m_TargetPosition.GetPtr(), path.m_Polygons, path.m_PolygonCount,
        corners[0].GetPtr(), nullptr, nullptr, &count, maxCorners);
    // Compares the whole status word, so a success that carries a detail bit, such as a buffer too
    // small for the corners, also gives 0.
    return status == kDtStatusSuccess ? count : 0;
}

bool NavMesh::Raycast(NavMeshHit* hit, const Vector3f& source, const Vector3f& target,
                      const dtQueryFilter& filter) const
{
    dtPolyRef startRef = 0;
    Vector3f start;
    if (m_NavMeshQuery != nullptr)
        m_NavMeshQuery->findNearestPoly(source.GetPtr(), m_QueryExtents.GetPtr(), &filter, &startRef, start.GetPtr());
    float t = 0.0f, height = 0.0f;
    unsigned int flags = 0;
    Vector3f normal;
    // startRef stays 0 without a query, so the short circuit also keeps the null query from being
    // used.
    if (startRef == 0 || dtStatusFailed(m_NavMeshQuery->simpleRaycast(startRef, start.GetPtr(), target.GetPtr(),
                                                                       &filter, &t, normal.GetPtr(), &flags,
                                                                       nullptr, &height)))
    {
        InvalidateNavMeshHit(*hit);
        return false;
    }
    hit->mask = flags;
    // t is the fraction of the way covered. From x 0 to x 10 with t 0.25 the hit lies at x 2.5; at
    // 1 or more the target was reached. The height comes from the raycast in both cases.
    const bool blocked = t < 1.0f;
    if (blocked)
        hit->position = Vector3f(start.x + t * (target.x - start.x), height, start.z + t * (target.z - start.z));
    else
        hit->position = Vector3f(target.x, height, target.z);
    hit->hit = blocked ? 1 : 0;
    hit->normal = normal;
    // Measured from the caller's source, not from the snapped start, so the snapping gap is
    // included.
    hit->distance = Distance(hit->position, source);
    return blocked;
}

bool NavMesh::SamplePosition(NavMeshHit* hit, const Vector3f& position, const dtQueryFilter& filter,
                             float maxDistance) const
{
    dtPolyRef ref = 0;
    Vector3f nearest;
    if (m_NavMeshQuery != nullptr)
    {
        const Vector3f extents(maxDistance, maxDistance, maxDistance);
        m_NavMeshQuery->findNearestPoly(position.GetPtr(), extents.GetPtr(), &filter, &ref, nearest.GetPtr());
    }
    const float distance = Distance(position, nearest);
    // The search box reaches farther at its corners than maxDistance: with 1, a point off by 0.9
    // in x and z is about 1.27 away and is refused. The negated test also refuses a NaN distance.
    if (ref == 0 || !(distance <= maxDistance))
    {
        InvalidateNavMeshHit(*hit);
        return false;
    }
    hit->position = nearest;
    hit->distance = distance;
    hit->mask = m_NavMeshQuery->getPolygonFlags(ref);
    hit->normal = Vector3f::zero;
    hit->hit = 1;
    return true;
}

bool NavMesh::DistanceToEdge(NavMeshHit* hit, const Vector3f& position, const dtQueryFilter& filter) const
{
    InvalidateNavMeshHit(*hit);
    dtPolyRef ref = 0;
    Vector3f nearest;
    if (m_NavMeshQuery != nullptr)
        m_NavMeshQuery->findNearestPoly(position.GetPtr(), m_QueryExtents.GetPtr(), &filter, &ref, nearest.GetPtr());
    if (ref == 0)
        return false;
    unsigned int flags = 0;
    if (dtStatusFailed(m_NavMeshQuery->findEdge(ref, nearest.GetPtr(), &filter, &flags, hit->normal.GetPtr(),
                                                hit->position.GetPtr())) ||
        !IsFinite(hit->position))
    {
        // Failed, or no edge within the search's reach: the outputs were left as they were.
        InvalidateNavMeshHit(*hit);
        return false;
    }
    hit->mask = flags;
    // Measured from the position asked about, so any gap between it and the mesh counts too.
    hit->distance = Distance(hit->position, position);
    hit->hit = 1;
    return true;
}

bool NavMesh::MapPosition(std::uint32_t* nearestRef, Vector3f* nearestPos, const Vector3f& position,
                          const Vector3f& extents, const dtQueryFilter& filter) const
{
    dtPolyRef ref = 0;
    Vector3f nearest;
    if (m_NavMeshQuery != nullptr)
        m_NavMeshQuery->findNearestPoly(position.GetPtr(), extents.GetPtr(), &filter, &ref, nearest.GetPtr());
    // Both outputs are optional and are written even on a miss, so the return value decides
    // whether they mean anything.
    if (nearestRef != nullptr)
        *nearestRef = ref;
    if (nearestPos != nullptr)
        *nearestPos = nearest;
    return ref != 0;
}

void NavMesh::Triangulate(Triangulation& triangulation) const
{
    if (m_NavMesh == nullptr || m_NavMeshQuery == nullptr)
        return;
    // Every slot that holds a tile: restored or rebuilt tiles need not fill the first slots.
    for (int t = 0; t < m_NavMesh->getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = m_NavMesh->getTile(t);
        if (tile->header == nullptr)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const dtPoly* poly = &tile->polys[p];
            // Fewer than three vertices make no triangle, and only ground polygons are wanted.
            if (poly->vertCount <= 2 || poly->getType() != kDtPolyTypeGround)
                continue;
            // Polygons do not share vertices here: each adds its own, and its indices count from
            // this base.
            const int base = int(triangulation.vertices.size());
            for (int v = 0; v < poly->vertCount; ++v)
            {
                Vector3f vertex(&tile->verts[poly->verts[v] * 3]);
                float h;
                // Takes the query's height where it has one; otherwise the vertex keeps the height
                // stored in the tile.
                if (dtStatusSucceed(m_NavMeshQuery->getPolyHeight(tile, poly, vertex.GetPtr(), &h)))
                    vertex.y = h;
                triangulation.vertices.push_back(vertex);
            }
            // A fan round the first vertex: five vertices give 0 1 2, 0 2 3 and 0 3 4. The loop
            // below has the same bounds, which keeps one area per triangle.
            for (int k = 1; k + 1 < poly->vertCount; ++k)
            {
                triangulation.indices.push_back(base);
                triangulation.indices.push_back(base + k);
                triangulation.indices.push_back(base + k + 1);
            }
            for (int k = 1; k + 1 < poly->vertCount; ++k)
                triangulation.areas.push_back(poly->getArea());
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(NavMesh)
IMPLEMENT_CLASS(NavMesh)
