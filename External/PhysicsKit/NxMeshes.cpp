/*
 * Cooks triangle and convex meshes into streams, reads them back into Bullet shapes or hull data,
 * and keeps the samples of height fields. Each cooked stream starts with a magic number and a
 * version, and the readers consume the fields in exactly the order the cooking functions wrote
 * them. Readers check counts, indices and coordinates again and return null on bad data. A height
 * field holds its own copy of the samples plus a transposed copy of the heights for Bullet, and
 * tells the shapes registered as its users when either changes.
 */
#include "External/PhysicsKit/NxMeshes.h"

#include "External/PhysicsKit/NxKitStreams.h"
#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxShape.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// "NXTM" and "NXCV" in the stream's first four bytes.
const uint32_t kTriangleMeshMagic = 0x4D54584Eu;
const uint32_t kConvexMeshMagic = 0x5643584Eu;
// The readers accept this number alone, so a changed layout needs a new one, or old streams would
// be misread.
const uint32_t kCookedVersion = 1;

void StoreDword(NxStream& stream, uint32_t value)
{
    stream.storeBuffer(&value, 4);
}

// The stride is in bytes, so points may sit inside larger vertex records.
const float* PointAt(const void* points, uint32_t stride, uint32_t i)
{
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(points) + size_t(i) * stride);
}

bool PointsFinite(const void* points, uint32_t stride, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const float* p = PointAt(points, stride, i);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return false;
    }
    return true;
}

// The hull of a point set as points and outward triangles (fans of its
// faces); false when the points span no volume.
bool ComputeHull(const float* points, uint32_t count, std::vector<float>& hullPoints, std::vector<int32_t>& triangles, float& volume)
{
    if (count < 4)
        return false;
    btConvexHullComputer hull;
    hull.compute(points, 12, int(count), 0.0f, 0.0f);
    if (hull.vertices.size() < 4 || hull.faces.size() < 4)
        return false;
    hullPoints.clear();
    triangles.clear();
    for (int i = 0; i < hull.vertices.size(); ++i)
    {
        hullPoints.push_back(hull.vertices[i].x());
        hullPoints.push_back(hull.vertices[i].y());
        hullPoints.push_back(hull.vertices[i].z());
    }
    volume = 0.0f;
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // A face is stored as the index of one of its edges; the others follow through
        // getNextEdgeOfFace until the first comes round again.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const int a = first->getSourceVertex();
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        int b = edge->getSourceVertex();
        // The fan keeps corner a and moves b along: a face a, b, c, d gives (a, b, c) and (a, c,
        // d).
        for (edge = edge->getNextEdgeOfFace(); edge != first; edge = edge->getNextEdgeOfFace())
        {
            const int c = edge->getSourceVertex();
            triangles.push_back(a);
            triangles.push_back(b);
            triangles.push_back(c);
            // Signed volume of the tetrahedron from the origin to the triangle. Over a closed hull
            // the parts outside cancel, so the origin need not lie within it.
            volume += hull.vertices[a].dot(hull.vertices[b].cross(hull.vertices[c])) / 6.0f;
            b = c;
        }
    }
    volume = std::fabs(volume);
    // Nearly flat hulls fail here, after the output arrays have already been filled; on false the
    // caller must not use them.
    return volume > 1e-12f;
}
} // namespace

bool NxInitCooking()
{
    return true;
}

void NxCloseCooking() {}

// Everything is checked before the first write, so a rejected mesh leaves the stream untouched.
bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    const bool sixteenBit = (desc.flags & NX_MF_16_BIT_INDICES) != 0;
    // A triangle needs three indices: 6 bytes at 16 bits, 12 at 32 bits. A point needs three
    // floats, 12 bytes.
    if (desc.numVertices == 0 || desc.numTriangles == 0 || desc.points == nullptr || desc.triangles == nullptr ||
        desc.pointStrideBytes < 12 || desc.triangleStrideBytes < (sixteenBit ? 6u : 12u) ||
        !PointsFinite(desc.points, desc.pointStrideBytes, desc.numVertices))
        return false;
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
        for (int c = 0; c < 3; ++c)
            if (NxTriangleIndexAt(desc.triangles, desc.triangleStrideBytes, sixteenBit, t, c) >= desc.numVertices)
                return false;

    // The width depends on the vertex count, not on the input's format: with 65536 vertices the
    // highest index is 65535, which still fits 16 bits.
    const bool narrow = desc.numVertices <= 65536u;
    StoreDword(stream, kTriangleMeshMagic);
    StoreDword(stream, kCookedVersion);
    // The flip is only recorded here. The indices go out in their input order, and the reader
    // swaps them.
    StoreDword(stream, (desc.flags & NX_MF_FLIPNORMALS) | (narrow ? uint32_t(NX_MF_16_BIT_INDICES) : 0u));
    StoreDword(stream, desc.numVertices);
    StoreDword(stream, desc.numTriangles);
    // Whole arrays in one write each: a stream grows by what one write needs.
    std::vector<float> points;
    points.reserve(size_t(desc.numVertices) * 3);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
        points.insert(points.end(), PointAt(desc.points, desc.pointStrideBytes, i), PointAt(desc.points, desc.pointStrideBytes, i) + 3);
    stream.storeBuffer(points.data(), points.size() * sizeof(float));
    std::vector<uint16_t> narrowIndices;
    std::vector<uint32_t> wideIndices;
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t index = NxTriangleIndexAt(desc.triangles, desc.triangleStrideBytes, sixteenBit, t, c);
            if (narrow)
                narrowIndices.push_back(uint16_t(index));
            else
                wideIndices.push_back(index);
        }
    if (narrow)
        stream.storeBuffer(narrowIndices.data(), narrowIndices.size() * sizeof(uint16_t));
    else
        stream.storeBuffer(wideIndices.data(), wideIndices.size() * sizeof(uint32_t));
    return true;
}

// Stores just the hull's points, so points inside the hull are dropped. The faces computed here
// serve to prove that the hull has volume; NxConvexMesh computes them again on loading.
bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    if (desc.numVertices == 0 || desc.points == nullptr || desc.pointStrideBytes < 12 ||
        !PointsFinite(desc.points, desc.pointStrideBytes, desc.numVertices))
        return false;
    std::vector<float> points;
    points.reserve(size_t(desc.numVertices) * 3);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
        points.insert(points.end(), PointAt(desc.points, desc.pointStrideBytes, i), PointAt(desc.points, desc.pointStrideBytes, i) + 3);
    std::vector<float> hullPoints;
    std::vector<int32_t> triangles;
    float volume;
    if (!ComputeHull(points.data(), desc.numVertices, hullPoints, triangles, volume))
        return false;
    StoreDword(stream, kConvexMeshMagic);
    StoreDword(stream, kCookedVersion);
    StoreDword(stream, uint32_t(hullPoints.size() / 3));
    stream.storeBuffer(hullPoints.data(), hullPoints.size() * sizeof(float));
    return true;
}

// ---- Reading cooked data (NxPhysicsSDK) -------------------------------------

NxTriangleMesh* NxReadCookedTriangleMesh(const NxStream& stream)
{
    uint32_t magic, version, flags, vertexCount, triangleCount;
    // The short-circuit order matters: each read moves the stream on, so these must stay in the
    // order the fields were written.
    if (!NxReadDword(stream, magic) || magic != kTriangleMeshMagic || !NxReadDword(stream, version) || version != kCookedVersion ||
        !NxReadDword(stream, flags) || !NxReadDword(stream, vertexCount) || !NxReadDword(stream, triangleCount) || vertexCount == 0 ||
        triangleCount == 0)
        return nullptr;
    std::vector<float> points;
    if (!NxReadArray(stream, size_t(vertexCount) * 3, points))
        return nullptr;
    std::vector<int32_t> indices;
    const size_t indexCount = size_t(triangleCount) * 3;
    if ((flags & NX_MF_16_BIT_INDICES) != 0)
    {
        std::vector<uint16_t> narrow;
        if (!NxReadArray(stream, indexCount, narrow))
            return nullptr;
        indices.assign(narrow.begin(), narrow.end());
    }
    else
    {
        std::vector<uint32_t> wide;
        if (!NxReadArray(stream, indexCount, wide))
            return nullptr;
        for (uint32_t v : wide)
        {
            if (v >= vertexCount)
                return nullptr;
            indices.push_back(int32_t(v));
        }
    }
    // An index beyond the points would make Bullet read past the array. The narrow indices get
    // their only check here.
    for (int32_t v : indices)
        if (uint32_t(v) >= vertexCount)
            return nullptr;
    for (float v : points)
        if (!std::isfinite(v))
            return nullptr;
    // Swapping two corners reverses the winding: (0, 1, 2) becomes (0, 2, 1). The flag stays set
    // in the mesh although the indices are already turned, so it must not be applied a second
    // time.
    if ((flags & NX_MF_FLIPNORMALS) != 0)
        for (size_t t = 0; t < indices.size(); t += 3)
            std::swap(indices[t + 1], indices[t + 2]);
    return new NxTriangleMesh(std::move(points), std::move(indices), flags);
}

NxConvexMesh* NxReadCookedConvexMesh(const NxStream& stream)
{
    uint32_t magic, version, vertexCount;
    if (!NxReadDword(stream, magic) || magic != kConvexMeshMagic || !NxReadDword(stream, version) || version != kCookedVersion ||
        !NxReadDword(stream, vertexCount) || vertexCount < 4)
        return nullptr;
    std::vector<float> points;
    if (!NxReadArray(stream, size_t(vertexCount) * 3, points))
        return nullptr;
    for (float v : points)
        if (!std::isfinite(v))
            return nullptr;
    NxConvexMesh* mesh = new NxConvexMesh(std::move(points), std::vector<int32_t>());
    // The constructor can't return a failure. No triangles means that ComputeHull found fewer than
    // four vertices or faces.
    if (mesh->getNbTriangles() == 0)
    {
        delete mesh;
        return nullptr;
    }
    return mesh;
}

// ---- Meshes ------------------------------------------------------------------

NxTriangleMesh::NxTriangleMesh(std::vector<float>&& points, std::vector<int32_t>&& indices, uint32_t flags)
    : m_Points(std::move(points))
    , m_Indices(std::move(indices))
    , m_Flags(flags)
{
    // Bullet's array keeps pointers into both vectors and copies nothing, so neither may be
    // resized or moved from while the shape lives.
    m_Array = new btTriangleIndexVertexArray(int(m_Indices.size() / 3), m_Indices.data(), 12, int(m_Points.size() / 3), m_Points.data(), 12);
    m_Shape = new btBvhTriangleMeshShape(m_Array, true);
}

NxTriangleMesh::~NxTriangleMesh()
{
    // The shape refers to the array, so it goes first.
    delete m_Shape;
    delete m_Array;
    delete m_EdgeInfo;
}

// Built at the first request and kept, as the walk over neighbouring triangles is costly. Bullet
// also stores the map in the shape, so the mesh must own it for as long as the shape.
btTriangleInfoMap* NxTriangleMesh::internalEdgeInfo()
{
    if (m_EdgeInfo == nullptr)
    {
        m_EdgeInfo = new btTriangleInfoMap();
        btGenerateInternalEdgeInfo(m_Shape, m_EdgeInfo);
    }
    return m_EdgeInfo;
}

// The index list is ignored. The points may change order, as m_Points takes the new hull's
// vertices, which m_Triangles refers to.
NxConvexMesh::NxConvexMesh(std::vector<float>&& points, std::vector<int32_t>&&)
{
    // The stored points are a hull already; computing it again gives its faces.
    ComputeHull(points.data(), uint32_t(points.size() / 3), m_Points, m_Triangles, m_Volume);
}

// ---- Height fields -------------------------------------------------------------

bool NxHeightFieldDesc::isValid() const
{
    // Two rows and two columns make the smallest cell. The size_t product avoids 32-bit overflow,
    // and the cap of 2^28 samples still admits 16384 by 16384.
    return nbRows >= 2 && nbColumns >= 2 && format == NX_HF_S16_TM && sampleStride >= 4 && samples != nullptr &&
           std::isfinite(verticalExtent) && std::isfinite(thickness) && std::isfinite(convexEdgeThreshold) &&
           size_t(nbRows) * size_t(nbColumns) <= (size_t(1) << 28);
}

// Makes no check of its own, so the description must have passed isValid.
NxHeightField::NxHeightField(const NxHeightFieldDesc& desc)
{
    CopySamples(desc);
}

void NxHeightField::CopySamples(const NxHeightFieldDesc& desc)
{
    m_Desc = desc;
    const size_t count = size_t(desc.nbRows) * size_t(desc.nbColumns);
    m_Samples.resize(count);
    const uint8_t* source = static_cast<const uint8_t*>(desc.samples);
    for (size_t k = 0; k < count; ++k)
        std::memcpy(&m_Samples[k], source + k * desc.sampleStride, 4);
    // The copied description still points at the caller's buffer; redirecting it to the packed
    // copy lets the caller free that buffer.
    m_Desc.samples = m_Samples.data();
    m_Desc.sampleStride = 4;
    UpdateRange();
}

// Bullet reads heights with its x (our rows) fastest: the transposed copy.
void NxHeightField::UpdateRange()
{
    const uint32_t rows = m_Desc.nbRows, columns = m_Desc.nbColumns;
    m_Heights.resize(m_Samples.size());
    // Starting from a real sample matters: from 0, a field with heights 50 to 90 would get a
    // minimum of 0.
    m_Min = m_Max = m_Samples.empty() ? int16_t(0) : m_Samples[0].height;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
        {
            const int16_t h = m_Samples[size_t(r) * columns + c].height;
            // With 3 rows and 4 columns, the sample at row 2, column 1 moves from index 2 * 4 + 1
            // = 9 to 1 * 3 + 2 = 5.
            m_Heights[size_t(c) * rows + r] = h;
            m_Min = std::min(m_Min, h);
            m_Max = std::max(m_Max, h);
        }
}

// An invalid description leaves the field as it was. The users are told last, once the samples,
// heights and range agree.
bool NxHeightField::loadFromDesc(const NxHeightFieldDesc& desc)
{
    if (!desc.isValid())
        return false;
    CopySamples(desc);
    RebuildUsers();
    return true;
}

bool NxHeightField::saveToDesc(NxHeightFieldDesc& desc) const
{
    // The samples pointer handed out is the field's own storage, not a copy, so it lasts no longer
    // than that storage.
    desc = m_Desc;
    return true;
}

// Writes the part of the block that lies on the field and returns false if none does. rowStride is
// in bytes, at least 4 per column.
bool NxHeightField::updateBlock(int row, int column, int rows, int columns, int rowStride, const void* samples)
{
    if (samples == nullptr || rows <= 0 || columns <= 0 || rowStride < 4 * columns)
        return false;
    const uint8_t* source = static_cast<const uint8_t*>(samples);
    bool changed = false;
    for (int r = std::max(row, 0); r < std::min(row + rows, int(m_Desc.nbRows)); ++r)
        for (int c = std::max(column, 0); c < std::min(column + columns, int(m_Desc.nbColumns)); ++c)
        {
            // The source offset counts from the block's own corner, so clipping skips the right
            // samples: with row -1, field row 0 reads source row 1.
            const uint8_t* s = source + size_t(r - row) * size_t(rowStride) + size_t(c - column) * 4;
            std::memcpy(&m_Samples[size_t(r) * m_Desc.nbColumns + size_t(c)], s, 4);
            changed = true;
        }
    if (changed)
    {
        // The range must be fresh before the shapes rebuild from it.
        UpdateRange();
        RebuildUsers();
    }
    return changed;
}

NxHeightFieldSample NxHeightField::getSample(uint32_t row, uint32_t column) const
{
    // Outside the field the answer is an all-zero sample, which a caller can't tell from a real
    // one of that content.
    if (row >= m_Desc.nbRows || column >= m_Desc.nbColumns)
        return NxHeightFieldSample{0, 0, 0, 0, 0};
    return m_Samples[size_t(row) * m_Desc.nbColumns + column];
}

// The list doesn't own the shapes, so each must be removed before it is destroyed.
void NxHeightField::addUser(NxShape& shape)
{
    m_Users.push_back(&shape);
}

// Drops every entry of the shape. True means that the last user is gone and the field has been
// marked released, so nothing registered here holds it any more.
bool NxHeightField::removeUser(NxShape& shape)
{
    m_Users.erase(std::remove(m_Users.begin(), m_Users.end(), &shape), m_Users.end());
    return m_Users.empty() && m_Released;
}

// Bullet's field keeps the range it was made with: every shape over the
// field takes a new one.
void NxHeightField::RebuildUsers()
{
    // heightFieldChanged must not add or remove users of this field, as that would invalidate the
    // loop's iterators.
    for (NxShape* shape : m_Users)
        shape->heightFieldChanged();
}
