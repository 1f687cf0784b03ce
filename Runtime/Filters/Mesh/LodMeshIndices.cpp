// Indices and sub-meshes of Mesh: one shared buffer of 16-bit indices, kept
// packed in sub-mesh order.
#include "Runtime/Filters/Mesh/LodMesh.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kSubMeshOutOfRange = "Failed getting triangles. Submesh index is out of bounds.";

// The buffer holds plain bytes, so an index is copied out with memcpy rather than read through a
// cast pointer, which frees callers from alignment concerns. The index counts 16-bit values, so
// index 3 reads bytes 6 and 7, in the machine's own byte order. Nothing is bounds-checked here;
// GetRange or the caller's loop does that.
uint16_t ReadIndex(const uint8_t* buffer, size_t index)
{
    uint16_t value;
    std::memcpy(&value, buffer + index * 2, 2);
    return value;
}

// The sub-mesh's indices, or an empty range when its slice lies outside the buffer.
struct IndexRange
{
    const uint8_t* data = nullptr;
    uint32_t count = 0;
    uint16_t operator[](uint32_t i) const { return ReadIndex(data, i); }
};

// The end of the slice is computed in 64 bits because a stored count can be large: 2147483648
// indices times 2 would wrap to 0 in 32 bits and pass. A refused slice comes back with count 0, so
// the readers' loops do nothing and need no error path of their own.
IndexRange GetRange(const std::vector<uint8_t>& buffer, const SubMesh& subMesh)
{
    IndexRange range;
    if (buffer.empty() || uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2 > buffer.size())
        return range;
    range.data = buffer.data() + subMesh.firstByte;
    range.count = subMesh.indexCount;
    return range;
}
} // namespace

// Changes the number of sub-meshes while keeping the index buffer packed. Shrinking drops the
// indices of the removed sub-meshes, and a count of 0 clears both the table and the buffer. An
// equal count changes nothing.
void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    WaitOnRenderThreadUse();
    const uint32_t current = GetSubMeshCount();
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
    }
    else if (count < current)
    {
        // Cut after the last kept slice, never past the buffer's end.
        m_IndexBuffer.resize(size_t(std::min<uint64_t>(PackedFirstByte(count), m_IndexBuffer.size())));
        m_SubMeshes.resize(count);
    }
    else if (count > current)
    {
        // New sub-meshes start at the packed end, where SetIndexData expects
        // them; bytes behind the last slice belong to no sub-mesh.
        const uint64_t packedEnd = PackedFirstByte(current);
        if (packedEnd < m_IndexBuffer.size())
            m_IndexBuffer.resize(size_t(packedEnd));
        SubMesh empty;
        empty.firstByte = uint32_t(m_IndexBuffer.size());
        // Every added sub-mesh gets the same first byte. That holds while they are filled in any
        // order, because SetIndexData recomputes the start of each later sub-mesh after every
        // change.
        m_SubMeshes.resize(count, empty);
        if (recalculateBounds)
        {
            RecalculateBoundsInternal();
            NotifyBoundsChanged();
        }
    }
}

// The element width is lost once the pointer becomes void, so k16BitIndices is what tells
// SetIndicesComplex how to step through the data. The 32-bit overload leaves that flag out.
bool Mesh::SetIndices(const uint16_t* indices, uint32_t count, uint32_t subMesh, GfxPrimitiveType topology)
{
    return SetIndicesComplex(indices, count, subMesh, topology, k16BitIndices | kRebuildCollisionTriangles);
}

bool Mesh::SetIndices(const uint32_t* indices, uint32_t count, uint32_t subMesh, GfxPrimitiveType topology)
{
    return SetIndicesComplex(indices, count, subMesh, topology, kRebuildCollisionTriangles);
}

// All checks run before SetIndexData touches the buffer, so a false return leaves the sub-mesh's
// old indices in place. Everything derived from the indices is refreshed only after the write
// succeeded.
bool Mesh::SetIndicesComplex(const void* indices, uint32_t count, uint32_t subMesh, GfxPrimitiveType topology, int flags)
{
    WaitOnRenderThreadUse();
    // With kDontAssignIndices the slice is only resized and the pointer is not read, so null is
    // accepted together with a count and the vertex check is skipped.
    const bool assign = !(flags & kDontAssignIndices);
    if (indices == nullptr && count != 0 && assign)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", GetInstanceID());
        return false;
    }
    if (assign)
    {
        // Indices are checked against the vertices the mesh has now, so vertices must be set
        // first: with 0 vertices a non-empty list is refused. An empty list passes, since all_of
        // is true for an empty range.
        const uint32_t vertexCount = GetVertexCount();
        bool inRange = true;
        if (flags & k16BitIndices)
        {
            const uint16_t* p = static_cast<const uint16_t*>(indices);
            inRange = std::all_of(p, p + count, [vertexCount](uint16_t i) { return i < vertexCount; });
        }
        else
        {
            const uint32_t* p = static_cast<const uint32_t*>(indices);
            inRange = std::all_of(p, p + count, [vertexCount](uint32_t i) { return i < vertexCount; });
        }
        if (!inRange)
        {
            ErrorStringObject("Failed setting triangles. Some indices are referencing out of bounds vertices.", GetInstanceID());
            return false;
        }
    }
    if (!SetIndexData(subMesh, count, indices, topology, flags))
        return false;
    // Here sub-mesh 0 is given all vertices and the bounds of the whole mesh, whichever sub-mesh
    // was written, instead of a range worked out from its indices.
    if (flags & kDontSupportSubMeshVertexRanges)
    {
        SubMesh& first = m_SubMeshes[0];
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        // Must follow SetIndexData, because the range is derived from the indices now in the
        // slice.
        UpdateSubMeshVertexRange(subMesh);
        if (!(flags & kDontRecalculateBounds))
        {
            RecalculateSubmeshBoundsInternal(subMesh);
            NotifyBoundsChanged();
        }
    }
    m_IndicesDirty = true;
    m_CollisionMesh.VertexDataHasChanged();
    m_CachedBonesAABB.clear();
    NotifyObjectUsers(kDidModifyMesh);
    return true;
}

// Resizes one slice inside the shared buffer and moves the later ones. With slices of 6, 3 and 3
// indices starting at bytes 0, 12 and 18, growing sub-mesh 1 to 6 indices inserts 6 bytes at 18
// and moves sub-mesh 2 to byte 24. It checks neither the sub-mesh number nor the index values;
// that is up to the caller.
bool Mesh::SetIndexData(uint32_t subMeshIndex, uint32_t count, const void* indices, GfxPrimitiveType topology, int flags)
{
    SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    const size_t sliceEnd = size_t(subMesh.firstByte) + size_t(subMesh.indexCount) * 2;
    const size_t newBytes = size_t(count) * 2, oldBytes = size_t(subMesh.indexCount) * 2;
    // The slice is resized in place, so it must lie inside the buffer; the
    // readers refuse tables that break this, so it only guards the write.
    if (sliceEnd > m_IndexBuffer.size() || subMesh.firstByte != PackedFirstByte(subMeshIndex))
    {
        ErrorStringObject("Failed setting triangles. The sub-mesh does not follow the one before it in the index buffer.",
                          GetInstanceID());
        return false;
    }
    // Bytes are added or removed at the tail of this slice, so the data of later sub-meshes shifts
    // as a block and keeps its contents. Added bytes are zero until the copy below.
    if (newBytes > oldBytes)
        m_IndexBuffer.insert(m_IndexBuffer.begin() + sliceEnd, newBytes - oldBytes, 0);
    else if (newBytes < oldBytes)
        m_IndexBuffer.erase(m_IndexBuffer.begin() + (subMesh.firstByte + newBytes), m_IndexBuffer.begin() + sliceEnd);
    subMesh.indexCount = count;
    subMesh.topology = topology;
    // Each start is derived from the sub-mesh before it, so the loop has to run upwards from the
    // one that changed.
    for (size_t k = subMeshIndex + 1; k < m_SubMeshes.size(); ++k)
        m_SubMeshes[k].firstByte = m_SubMeshes[k - 1].firstByte + 2 * m_SubMeshes[k - 1].indexCount;
    // An empty list ends here because its pointer may be null and there is nothing to copy.
    if ((flags & kDontAssignIndices) || count == 0)
        return true;
    // Taken only after the insert or erase, since an insert can reallocate the buffer and leave an
    // earlier pointer dangling.
    uint8_t* dst = m_IndexBuffer.data() + subMesh.firstByte;
    if (flags & k16BitIndices)
        std::memcpy(dst, indices, newBytes);
    else
    {
        const uint32_t* src = static_cast<const uint32_t*>(indices);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Only the low 16 bits survive: 65537 would be stored as 1. SetIndicesComplex
            // therefore compares the full 32-bit values with the vertex count before calling.
            const uint16_t low = uint16_t(src[i]);
            std::memcpy(dst + size_t(i) * 2, &low, 2);
        }
    }
    return true;
}

// Triangles are appended in sub-mesh order. ExtractTriangle numbers triangles by their place in
// this list, so the order matters.
void Mesh::GetTriangles(std::vector<uint32_t>& triangles) const
{
    triangles.clear();
    for (uint32_t k = 0; k < GetSubMeshCount(); ++k)
        AppendTriangles(triangles, k);
}

void Mesh::GetTriangles(std::vector<uint32_t>& triangles, uint32_t subMesh) const
{
    triangles.clear();
    AppendTriangles(triangles, subMesh);
}

// Appends without clearing, which lets GetTriangles gather several sub-meshes into one list.
// Strips and quads are expanded to plain triangles; lines and points report an error and add
// nothing.
void Mesh::AppendTriangles(std::vector<uint32_t>& triangles, uint32_t subMeshIndex) const
{
    if (subMeshIndex >= GetSubMeshCount())
    {
        ErrorStringObject(kSubMeshOutOfRange, GetInstanceID());
        return;
    }
    const SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    const IndexRange range = GetRange(m_IndexBuffer, subMesh);
    switch (subMesh.topology)
    {
        case kPrimitiveTriangles:
            for (uint32_t i = 0; i < range.count; ++i)
                triangles.push_back(range[i]);
            break;
        case kPrimitiveTriangleStrip:
        {
            // Destripify takes a pointer to 16-bit values, so the strip is first copied out of the
            // byte buffer.
            std::vector<uint16_t> strip(range.count);
            for (uint32_t i = 0; i < range.count; ++i)
                strip[i] = range[i];
            Destripify(strip.data(), int(strip.size()), triangles);
            break;
        }
        case kPrimitiveQuads:
            // A quad is split along the diagonal from its first to its third corner: 4, 5, 6, 7
            // becomes 4, 5, 6 and 4, 6, 7. The bound q + 3 drops an incomplete quad at the end.
            for (uint32_t q = 0; q + 3 < range.count; q += 4)
                triangles.insert(triangles.end(), {uint32_t(range[q]), uint32_t(range[q + 1]), uint32_t(range[q + 2]),
                                                   uint32_t(range[q]), uint32_t(range[q + 2]), uint32_t(range[q + 3])});
            break;
        default: ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID()); break;
    }
}

void Mesh::GetStrips(std::vector<uint32_t>& strips, uint32_t subMesh) const
{
    strips.clear();
    if (subMesh >= GetSubMeshCount())
    {
        ErrorStringObject(kSubMeshOutOfRange, GetInstanceID());
        return;
    }
    // Asking a sub-mesh of another topology for strips is not an error; the caller just gets an
    // empty list.
    if (m_SubMeshes[subMesh].topology != kPrimitiveTriangleStrip)
        return;
    const IndexRange range = GetRange(m_IndexBuffer, m_SubMeshes[subMesh]);
    for (uint32_t i = 0; i < range.count; ++i)
        strips.push_back(range[i]);
}

// Returns the indices as stored, for any topology and without expanding strips or quads.
void Mesh::GetIndices(std::vector<uint32_t>& indices, uint32_t subMesh) const
{
    indices.clear();
    if (subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const IndexRange range = GetRange(m_IndexBuffer, m_SubMeshes[subMesh]);
    for (uint32_t i = 0; i < range.count; ++i)
        indices.push_back(range[i]);
}

// The result points into the shared buffer, so it holds only until the next call that resizes or
// replaces the indices. An empty sub-mesh at the very end of the buffer also yields null, because
// its start equals the buffer size.
const uint16_t* Mesh::GetSubMeshBuffer16(uint32_t subMesh) const
{
    if (m_IndexBuffer.empty() || subMesh >= GetSubMeshCount() || m_SubMeshes[subMesh].firstByte >= m_IndexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + m_SubMeshes[subMesh].firstByte);
}

// Works from the index counts alone and never reads the indices. CalculateTriangleCount does look
// at the indices of a strip.
int Mesh::GetPrimitiveCount() const
{
    int count = 0;
    for (const SubMesh& s : m_SubMeshes)
    {
        const int n = int(s.indexCount);
        switch (s.topology)
        {
            case kPrimitiveTriangles: count += n / 3; break;
            case kPrimitiveTriangleStrip: count += n - 2; break;
            // Counts the two triangles AppendTriangles makes of each quad: 9 indices give 2 whole
            // quads and so 4 triangles.
            case kPrimitiveQuads: count += (n / 4) * 2; break;
            case kPrimitiveLines: count += n / 2; break;
            case kPrimitiveLineStrip: count += n - 1; break;
            case kPrimitivePoints: count += n; break;
            default: break;
        }
    }
    return count;
}

int Mesh::CalculateTriangleCount() const
{
    int count = 0;
    for (const SubMesh& s : m_SubMeshes)
    {
        if (s.topology == kPrimitiveTriangles)
            count += int(s.indexCount / 3);
        else if (s.topology == kPrimitiveTriangleStrip)
        {
            const IndexRange range = GetRange(m_IndexBuffer, s);
            // GetRange also returns 0 for a slice outside the buffer, so the pointer handed over
            // here is never null.
            if (range.count != 0)
                count += CountTrianglesInStrip(reinterpret_cast<const uint16_t*>(range.data), int(range.count));
        }
    }
    return count;
}

// Expands the whole mesh on each call, so it is costly in a loop. The triangle number runs across
// all sub-meshes, and indices must have room for 3 values; they are left untouched on false.
bool Mesh::ExtractTriangle(uint32_t triangle, uint32_t* indices) const
{
    std::vector<uint32_t> triangles;
    GetTriangles(triangles);
    // Computed in 64 bits so that a huge triangle number cannot wrap. With 15 list entries,
    // triangle 4 needs 15 and passes, while triangle 5 needs 18 and is refused.
    if (uint64_t(triangle) * 3 + 3 > triangles.size())
        return false;
    std::copy_n(triangles.begin() + size_t(triangle) * 3, 3, indices);
    return true;
}

void Mesh::UpdateSubMeshVertexRange(uint32_t subMeshIndex)
{
    SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    const IndexRange range = GetRange(m_IndexBuffer, subMesh);
    if (range.count == 0)
    {
        subMesh.firstVertex = 0;
        subMesh.vertexCount = 0;
        return;
    }
    // Starts from the widest opposite values so the first index replaces both. Indices 7, 3, 5
    // give first vertex 3 and count 5: the span counts vertices 4 and 6 although no index names
    // them.
    uint32_t lowest = 0xFFFF, highest = 0;
    for (uint32_t i = 0; i < range.count; ++i)
    {
        lowest = std::min<uint32_t>(lowest, range[i]);
        highest = std::max<uint32_t>(highest, range[i]);
    }
    subMesh.firstVertex = lowest;
    subMesh.vertexCount = highest - lowest + 1;
}

// Uses the vertex span of each sub-mesh, so unused vertices between the lowest and highest index
// count too. A mesh without sub-meshes passes.
bool Mesh::IsSuitableSizeForDynamicBatching() const
{
    return std::all_of(m_SubMeshes.begin(), m_SubMeshes.end(), [](const SubMesh& s) { return s.vertexCount <= 300; });
}

// Checks the given list, or the mesh's whole index buffer when indices is null. An index equal to
// vertexCount already fails.
bool Mesh::ValidateVertexCount(uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) const
{
    if (indices != nullptr)
        return std::all_of(indices, indices + indexCount, [vertexCount](uint16_t i) { return i < vertexCount; });
    for (size_t i = 0; i < m_IndexBuffer.size() / 2; ++i)
        if (ReadIndex(m_IndexBuffer.data(), i) >= vertexCount)
            return false;
    return true;
}

// Exchanges the two bytes of each index in place, so a second call restores the first state. A
// lone last byte is left alone.
void Mesh::ByteSwapIndices()
{
    for (size_t i = 0; i + 1 < m_IndexBuffer.size(); i += 2)
        std::swap(m_IndexBuffer[i], m_IndexBuffer[i + 1]);
}

void Mesh::DestripifyIndices()
{
    if (std::none_of(m_SubMeshes.begin(), m_SubMeshes.end(), [](const SubMesh& s) { return s.topology == kPrimitiveTriangleStrip; }))
        return;
    const uint32_t count = GetSubMeshCount();
    // All lists are gathered before anything is written, since clearing the sub-meshes below also
    // throws away the buffer they are read from.
    std::vector<std::vector<uint16_t>> lists(count);
    for (uint32_t k = 0; k < count; ++k)
    {
        std::vector<uint32_t> indices;
        if (m_SubMeshes[k].topology == kPrimitiveTriangleStrip)
            AppendTriangles(indices, k);
        else
            GetIndices(indices, k);
        lists[k].assign(indices.begin(), indices.end());
    }
    SetSubMeshCount(0, true);
    SetSubMeshCount(count, true);
    for (uint32_t k = 0; k < count; ++k)
        SetIndicesComplex(lists[k].data(), uint32_t(lists[k].size()), k, kPrimitiveTriangles, k16BitIndices | kRebuildCollisionTriangles);
}

void Mesh::CopyIndicesAndSubMeshes(const Mesh& source)
{
    WaitOnRenderThreadUse();
    // Sub-meshes refer to their indices by byte offset rather than by pointer, so the copied table
    // fits the copied buffer without any adjustment.
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_VertexColorsSwizzled = source.m_VertexColorsSwizzled;
}
