/*
 * Cuts obstacles out of one navigation tile and puts the result back in the same slot.
 * CarveNavMeshTile drives the work: BuildCarveHull turns each box into planes, TileToDynamicMesh
 * copies the ground polygons, the dynamic mesh clips them and finds neighbours, DynamicMeshToTile
 * writes a new block, and AddCarvedTile hands it to the navigation mesh. Hulls and vertices are
 * held relative to the tile's centre, so the same centre must be subtracted on the way in and
 * added on the way out. The old tile is removed after the new block is complete, so failures
 * before that point leave it in place.
 */
#include "Runtime/NavMesh/NavMeshCarveTile.h"

#include "External/Recast/Detour/DetourAlloc.h"
#include "External/Recast/Detour/DetourNavMesh.h"
#include "External/Recast/Detour/DetourNavMeshData.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A box normal within 10 degrees of a world axis, in either direction, counts as covering that
// axis in BuildCarveHull.
const float kAlignedAxisCosine = 0.9848077f; // cos 10 degrees
// Compared with a squared length, so it rejects axes shorter than 0.0001.
const float kMinAxisSqrLength = 1e-8f;
const float kBorderTolerance = 0.01f;
// In Detour the low six bits of areaAndType hold the area and the upper two the type, so a value
// from 0x40 up is not a ground polygon.
const unsigned char kGroundTypeLimit = 0x40;

float SignOf(float v)
{
    return v >= 0.0f ? 1.0f : -1.0f;
}

// The agent's reach beyond a face of outward normal m: its radius sideways,
// its height below.
Vector3f AgentOffset(const Vector3f& m, float radius, float height)
{
    // A plane depends on its point only through the dot product with the normal, so the sign
    // chosen for a zero component has no effect. For normal (0.6, 0, -0.8) and radius 0.5 the
    // offset is (0.5, 0, -0.5), which moves the face out by 0.3 + 0.4 = 0.7. Upward faces gain no
    // height; downward ones drop by the agent's height.
    return Vector3f(radius * SignOf(m.x), m.y < 0.0f ? -height : 0.0f, radius * SignOf(m.z));
}

Plane PlaneThrough(const Vector3f& normal, const Vector3f& point)
{
    Plane plane;
    plane.SetNormalAndPosition(normal, point);
    return plane;
}

void LogTooManyPolygons(int count, int maximum)
{
    ErrorString(Format("NavMesh carving failed. Too many polygons created (%i where maximum is %i)", count, maximum).c_str());
}

template<class T>
T* At(unsigned char* block, std::int64_t offset)
{
    return reinterpret_cast<T*>(block + offset);
}

// The larger distance below the tolerance, a NaN distance yielding to the
// other (as fmax does), without a library call per open edge.
bool OnLine(float a, float b, float line)
{
    const float da = std::fabs(a - line);
    const float db = std::fabs(b - line);
    // Only NaN differs from itself. One NaN distance leaves the decision to the other end, two
    // reject the edge.
    const bool nanA = da != da;
    const bool nanB = db != db;
    return (nanA || da < kBorderTolerance) && (nanB || db < kBorderTolerance) && !(nanA && nanB);
}

// The portal code of an open edge on the tile border, or 0.
unsigned short BorderCode(const float* va, const float* vb, const dtMeshHeader& header)
{
    // The direction test picks the side on which the polygon's outside lies, so an edge running
    // the other way along the same line gets no code. With bmax x = 10, an edge from z 4 to z 2 at
    // x = 10 gives kDtExtLink | 0. Sides 0, 2, 4 and 6 are +x, +z, -x and -z.
    if (vb[2] < va[2] && OnLine(va[0], vb[0], header.bmax[0]))
        return kDtExtLink | 0;
    if (vb[0] > va[0] && OnLine(va[2], vb[2], header.bmax[2]))
        return kDtExtLink | 2;
    if (vb[2] > va[2] && OnLine(va[0], vb[0], header.bmin[0]))
        return kDtExtLink | 4;
    if (vb[0] < va[0] && OnLine(va[2], vb[2], header.bmin[2]))
        return kDtExtLink | 6;
    return 0;
}
} // namespace

bool BuildCarveHull(DynamicMesh::Hull& hull, const Matrix4x4f& transform, const Vector3f& size, const MinMaxAABB& bounds,
                    const Vector3f& centre, float walkableRadius, float walkableHeight)
{
    hull.clear();
    const Vector3f position = transform.GetPosition() - centre;
    const Vector3f axes[3] = {transform.GetAxisX(), transform.GetAxisY(), transform.GetAxisZ()};
    Vector3f normals[3];
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f& a = axes[k];
        // Such an axis cannot be normalised. Planes from earlier axes may already be in the hull,
        // so it is emptied before refusing.
        if (SqrMagnitude(a) < kMinAxisSqrLength)
        {
            hull.clear();
            return false;
        }
        const Vector3f n = a / Magnitude(a);
        normals[k] = n;
        // The axis keeps its scale here, and size is a half extent: an axis of length 2 with size
        // 1.5 puts the faces 3 either side of the position.
        const Vector3f reach = a * size[k];
        hull.push_back(PlaneThrough(-n, position - reach + AgentOffset(-n, walkableRadius, walkableHeight)));
        hull.push_back(PlaneThrough(n, position + reach + AgentOffset(n, walkableRadius, walkableHeight)));
    }
    // A box turned away from a world axis is bounded along it by its bounds too.
    const Vector3f worldAxes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    // Growth along the world axes follows AgentOffset: the radius at the sides, the agent's height
    // below, nothing above.
    const float below[3] = {walkableRadius, walkableHeight, walkableRadius};
    const float above[3] = {walkableRadius, 0.0f, walkableRadius};
    for (int w = 0; w < 3; ++w)
    {
        bool covered = false;
        // A box turned 45 degrees about y has dot products of about 0.707 with x and z, so both
        // get a pair of planes and the hull has 10. At 5 degrees the cosine is about 0.996 and the
        // hull stays at 6. Without the extra planes, the grown faces of a turned box would meet in
        // corners reaching past its bounds plus the radius.
        for (const Vector3f& n : normals)
            covered = covered || std::fabs(Dot(n, worldAxes[w])) > kAlignedAxisCosine;
        if (covered)
            continue;
        hull.push_back(PlaneThrough(-worldAxes[w], bounds.GetMin() - centre - worldAxes[w] * below[w]));
        hull.push_back(PlaneThrough(worldAxes[w], bounds.GetMax() - centre + worldAxes[w] * above[w]));
    }
    return true;
}

bool TileToDynamicMesh(const dtMeshTile* tile, DynamicMesh& mesh, const Vector3f& origin)
{
    if (tile == nullptr || tile->header == nullptr)
        return false;
    const dtMeshHeader& header = *tile->header;
    mesh.Reserve(header.vertCount, header.polyCount);
    // Vertices go in first and in tile order, because the polygons below are added with the tile's
    // own vertex indices.
    for (int i = 0; i < header.vertCount; ++i)
    {
        const float* v = &tile->verts[i * 3];
        if (!mesh.AddVertex(Vector3f(v[0], v[1], v[2]) - origin))
            return false;
    }
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly& poly = tile->polys[i];
        // Off-mesh connections are not clipped; DynamicMeshToTile copies them from the source
        // tile.
        if (poly.areaAndType >= kGroundTypeLimit)
            continue;
        // The source polygon's index travels with it as data. DynamicMeshToTile reads it through
        // GetData to find the area and detail of the polygon a piece came from.
        if (!mesh.AddPolygon(poly.verts, i, poly.vertCount))
            return false;
    }
    return true;
}

unsigned char* DynamicMeshToTile(int& size, const DynamicMesh& mesh, const dtMeshTile* sourceTile, const Vector3f& origin,
                                 int maxPolygons)
{
    const dtMeshHeader& source = *sourceTile->header;
    const int pm = mesh.PolyCount();
    const int vm = mesh.VertCount();
    const int offMesh = source.offMeshConCount;
    if (pm > kMaxCarvedTilePolygons)
    {
        LogTooManyPolygons(pm, kMaxCarvedTilePolygons);
        return nullptr;
    }
    // Polygon indices past the reference's polygon bits would spill into its tile bits.
    if (pm + offMesh > maxPolygons)
    {
        LogTooManyPolygons(pm + offMesh, maxPolygons);
        return nullptr;
    }
    // Each off-mesh connection brings two vertices of its own, so they count towards the limit as
    // well.
    if (!mesh.IsComplete() || vm + 2 * offMesh > DynamicMesh::kMaxVertices)
    {
        ErrorString("NavMesh carving failed. Too many vertices created");
        return nullptr;
    }

    const bool fan = (source.flags & kDtTileFlagFan) != 0;
    int vertexSum = 0, detailVerts = 0, detailTris = 0;
    for (int i = 0; i < pm; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        const dtPolyDetail& detail = sourceTile->detailMeshes[mesh.GetData(i)];
        vertexSum += poly.m_VertexCount;
        // This condition must match the one in the detail loop below, since the arrays sized here
        // are filled there. Polygons with status 0, and those of a fan tile, keep the source
        // detail; the rest get n - 2 new triangles and no detail vertices.
        if (fan || poly.m_Status == 0)
        {
            detailVerts += detail.vertCount;
            detailTris += detail.triCount;
        }
        else
            detailTris += poly.m_VertexCount - 2;
    }

    // Starting from the source header keeps its bounds, agent sizes and flags; the counts are then
    // replaced.
    dtMeshHeader header = source;
    header.polyCount = pm + offMesh;
    header.vertCount = vm + 2 * offMesh;
    // Room for one link per polygon edge and four per connection: two quads, a triangle and one
    // connection give 4 + 4 + 3 + 4 = 15.
    header.maxLinkCount = vertexSum + 4 * offMesh;
    header.detailMeshCount = pm;
    header.detailVertCount = detailVerts;
    header.detailTriCount = detailTris;
    // No bounding volume tree is written, so Detour scans the tile's polygons one by one.
    header.bvNodeCount = 0;
    header.offMeshConCount = offMesh;
    header.offMeshBase = pm;
    dtTileLayout layout;
    // The size is returned as an int, so a larger total is refused.
    if (!dtComputeTileLayout(header, layout) || layout.total > 0x7fffffff)
        return nullptr;
    unsigned char* block = static_cast<unsigned char*>(dtAlloc(size_t(layout.total)));
    if (block == nullptr)
    {
        size = 0;
        return nullptr;
    }
    // Zeroing first gives a defined value to whatever is not written below, such as the unused
    // vertex and neighbour entries of small polygons.
    std::memset(block, 0, size_t(layout.total));
    std::memcpy(block, &header, sizeof(header));

    float* verts = At<float>(block, layout.verts);
    for (int i = 0; i < vm; ++i)
    {
        const Vector3f v = mesh.GetVertex(i) + origin;
        verts[i * 3 + 0] = v.x;
        verts[i * 3 + 1] = v.y;
        verts[i * 3 + 2] = v.z;
    }

    dtPoly* polys = At<dtPoly>(block, layout.polys);
    for (int i = 0; i < pm; ++i)
    {
        const DynamicMesh::Poly& from = mesh.GetPoly(i);
        const dtPoly& original = sourceTile->polys[mesh.GetData(i)];
        dtPoly& poly = polys[i];
        poly.vertCount = from.m_VertexCount;
        for (int k = 0; k < from.m_VertexCount; ++k)
        {
            poly.verts[k] = from.m_VertexIDs[k];
            // FindNeighbors must have run before this; a neighbour of 0 marks an open edge, which
            // the loop below checks against the tile border.
            poly.neis[k] = from.m_Neighbours[k];
        }
        // The flags are one bit chosen by the area: area 3 gives 8. The remainder keeps the shift
        // below 32, so area 35 shares that bit.
        poly.flags = 1u << (original.getArea() % 32);
        poly.areaAndType = original.areaAndType & 0x3F;
        poly.firstLink = 0;
        // Open edges on the tile border lead to the neighbouring tiles again.
        for (int k = 0; k < from.m_VertexCount; ++k)
            if (poly.neis[k] == 0)
                poly.neis[k] = BorderCode(&verts[poly.verts[k] * 3], &verts[poly.verts[k + 1 == poly.vertCount ? 0 : k + 1] * 3],
                                          source);
    }

    dtPolyDetail* details = At<dtPolyDetail>(block, layout.detailMeshes);
    float* detailVertices = At<float>(block, layout.detailVerts);
    unsigned short* triangles = At<unsigned short>(block, layout.detailTris);
    unsigned int vertexBase = 0, triangleBase = 0;
    for (int i = 0; i < pm; ++i)
    {
        const DynamicMesh::Poly& from = mesh.GetPoly(i);
        const int src = mesh.GetData(i);
        const dtPolyDetail& original = sourceTile->detailMeshes[src];
        dtPolyDetail& detail = details[i];
        if (!fan && from.m_Status != 0)
        {
            const int n = from.m_VertexCount;
            detail.vertBase = 0;
            detail.vertCount = 0;
            detail.triBase = triangleBase;
            detail.triCount = (unsigned short)(n - 2);
            // Triangles fan out from corner 0: a pentagon gives (0,1,2), (0,2,3) and (0,3,4). The
            // fourth value marks edges on the polygon's outline, two bits per edge. The middle
            // edge always lies on it, the first edge only in the first triangle and the last edge
            // only in the last, giving 5, 4 and 20 here.
            for (int k = 0; k <= n - 3; ++k)
            {
                unsigned short* t = &triangles[(triangleBase + unsigned(k)) * 4];
                t[0] = 0;
                t[1] = (unsigned short)(k + 1);
                t[2] = (unsigned short)(k + 2);
                t[3] = (unsigned short)(4 | (k == 0 ? 1 : 0) | (k == n - 3 ? 0x10 : 0));
            }
            triangleBase += unsigned(n - 2);
            continue;
        }
        detail.vertBase = vertexBase;
        detail.triBase = triangleBase;
        detail.vertCount = original.vertCount;
        detail.triCount = original.triCount;
        // A detail vertex is three floats, 12 bytes; a detail triangle below is four shorts, 8
        // bytes.
        std::memcpy(&detailVertices[vertexBase * 3], &sourceTile->detailVerts[original.vertBase * 3],
                    size_t(original.vertCount) * 12);
        const unsigned short* from4 = &sourceTile->detailTris[original.triBase * 4];
        unsigned short* to4 = &triangles[triangleBase * 4];
        std::memcpy(to4, from4, size_t(original.triCount) * 8);
        if (fan)
        {
            // Detail vertices are numbered after the polygon's corners, so the indices move with
            // the corner count. If a quad becomes a six-cornered piece, the shift is 2 and the
            // first detail vertex goes from 4 to 6.
            const int shift = from.m_VertexCount - sourceTile->polys[src].vertCount;
            for (int t = 0; t < original.triCount; ++t)
            {
                for (int k = 0; k < 3; ++k)
                    to4[t * 4 + k] = (unsigned short)(to4[t * 4 + k] + shift);
                to4[t * 4 + 3] = 0;
            }
        }
        vertexBase += original.vertCount;
        triangleBase += original.triCount;
    }

    if (offMesh > 0)
    {
        // The connections' polygons follow the ground polygons, matching offMeshBase, and their
        // vertices follow the mesh's. In the source tile those vertices are the last ones, two per
        // connection at 12 bytes each.
        std::memcpy(&polys[pm], &sourceTile->polys[source.offMeshBase], size_t(offMesh) * sizeof(dtPoly));
        dtOffMeshConnection* connections = At<dtOffMeshConnection>(block, layout.offMeshCons);
        std::memcpy(connections, sourceTile->offMeshCons, size_t(offMesh) * sizeof(dtOffMeshConnection));
        std::memcpy(&verts[vm * 3], &sourceTile->verts[(source.vertCount - 2 * offMesh) * 3], size_t(offMesh) * 24);
        for (int k = 0; k < offMesh; ++k)
        {
            // Carving changes both counts, so the copied indices are renumbered: with 50 mesh
            // vertices, connection 1 uses vertices 52 and 53.
            connections[k].poly = (unsigned short)(pm + k);
            polys[pm + k].verts[0] = (unsigned short)(vm + 2 * k);
            polys[pm + k].verts[1] = (unsigned short)(vm + 2 * k + 1);
            polys[pm + k].firstLink = 0;
        }
    }
    size = int(layout.total);
    return block;
}

void CarveNavMeshTile(const dtMeshTile* tile, dtNavMesh* navmesh, int count, const Matrix4x4f* transforms,
                      const Vector3f* sizes, const MinMaxAABB* bounds)
{
    if (count == 0 || tile == nullptr || tile->header == nullptr || navmesh == nullptr)
        return;
    const dtMeshHeader& header = *tile->header;
    const Vector3f bmin(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f bmax(header.bmax[0], header.bmax[1], header.bmax[2]);
    const Vector3f centre = (bmin + bmax) * 0.5f;

    // The hulls' and the mesh's arrays serve every tile this thread carves.
    struct Scratch
    {
        DynamicMesh::HullContainer hulls;
        DynamicMesh mesh{1.0f};
    };
    thread_local Scratch scratch;
    DynamicMesh::HullContainer& hulls = scratch.hulls;
    // The container grows but is not shrunk, so entries past hullCount may hold shapes from an
    // earlier tile; the count is what limits clipping.
    if (hulls.size() < size_t(count))
        hulls.resize(size_t(count));
    int hullCount = 0;
    // The count moves on only when a hull was built, so the next box overwrites a refused one and
    // the hulls stay contiguous.
    for (int i = 0; i < count; ++i)
        if (BuildCarveHull(hulls[size_t(hullCount)], transforms[i], sizes[i], bounds[i], centre, header.walkableRadius,
                           header.walkableHeight))
            ++hullCount;

    DynamicMesh& mesh = scratch.mesh;
    // The mesh still holds the previous tile's data until this reset. The value passed scales with
    // the tile's width, 1/16384 of it.
    mesh.Reset((bmax.x - bmin.x) * 6.1035156e-05f);
    if (!TileToDynamicMesh(tile, mesh, centre) || !mesh.ClipPolys(hulls.data(), hullCount))
        return;
    mesh.FindNeighbors();
    // With 10 polygon bits a reference can name 1024 polygons; with 14 it could name 16384, and
    // the limit of 4096 applies. Capping the bits at 16 keeps the shift in range.
    const int maxPolygons = std::min(kMaxCarvedTilePolygons, int(1u << std::min(navmesh->getPolyBits(), 16u)));
    int size = 0;
    unsigned char* block = DynamicMeshToTile(size, mesh, tile, centre, maxPolygons);
    if (block == nullptr)
        return;
    // The block's indices come from the mesh and the validated source tile,
    // so only its header is checked again; fan detail is shifted per polygon
    // and keeps the full check.
    const bool fan = (tile->header->flags & kDtTileFlagFan) != 0;
    // The reference, like the fan flag above, is taken while the tile is still in place, because
    // removal clears the tile's header. Passing it on puts the new tile in the same slot.
    const dtTileRef ref = navmesh->getTileRef(tile);
    navmesh->removeTile(ref, nullptr, nullptr);
    AddCarvedTile(*navmesh, block, size, fan, ref);
}

bool AddCarvedTile(dtNavMesh& navmesh, unsigned char* block, int size, bool fan, dtTileRef ref)
{
    const dtStatus added = fan ? navmesh.addTile(block, size, kDtTileFreeData, ref, nullptr)
                               : navmesh.addWrittenTile(block, size, kDtTileFreeData, ref, nullptr);
    if (!dtStatusFailed(added))
        return true;
    // With kDtTileFreeData the mesh owns the block once the tile is added. After a failure it is
    // still owned here.
    dtFree(block);
    ErrorString(Format("Adding the carved NavMesh tile %u failed%s", navmesh.decodePolyIdTile(ref),
                       DescribeNavMeshStatus(added).c_str())
                    .c_str());
    return false;
}
