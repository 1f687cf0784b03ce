/*
 * Computes vertex normals, surface area and per-bone bounds from raw mesh arrays. Vectors in
 * strided streams are copied with memcpy, so they need no alignment. Normals are summed in float
 * inside the output stream and then normalised; if a sum leaves the float range, the whole mesh is
 * redone in double. The bounds code goes straight from vertices to bones when there are no blend
 * shapes, and otherwise builds a box per vertex first. Triangle indices are used unchecked, so
 * they must fit the arrays passed in.
 */
#include "Runtime/Filters/Mesh/MeshUtility.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/MeshBlendShape.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GraphicsTypes/BoneInfluence.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
Vector3f LoadVector(const uint8_t* p)
{
    Vector3f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Small per-vertex arrays stay off the heap.
class TemporaryBoxes
{
public:
    explicit TemporaryBoxes(uint32_t count)
    {
        // The storage is raw: an entry must be constructed in place before it is read. Exactly
        // 2000 bytes already go to the heap, as the comparison is strict.
        const size_t bytes = size_t(count) * sizeof(MinMaxAABB);
        m_Heap = bytes < sizeof(m_Local) ? nullptr : static_cast<MinMaxAABB*>(TOVIX_MALLOC(kMemTempAlloc, bytes));
        m_Boxes = m_Heap != nullptr ? m_Heap : reinterpret_cast<MinMaxAABB*>(m_Local);
    }
    ~TemporaryBoxes()
    {
        if (m_Heap != nullptr)
            TOVIX_FREE(kMemTempAlloc, m_Heap);
    }
    // m_Boxes may point into the object itself, so a copy would refer to the other object's
    // buffer, and a copied heap block would be freed twice.
    TemporaryBoxes(const TemporaryBoxes&) = delete;
    TemporaryBoxes& operator=(const TemporaryBoxes&) = delete;
    MinMaxAABB& operator[](uint32_t i) { return m_Boxes[i]; }

private:
    alignas(16) unsigned char m_Local[2000];
    MinMaxAABB* m_Heap;
    MinMaxAABB* m_Boxes;
};
} // namespace

namespace
{
// The normals of a mesh whose float cross products or their sums overflow
// (triangles with legs beyond about 1e19): the same area-weighted rule in
// double, where they cannot. A triangle with a corner that is not finite
// has no direction and is left out.
void CalculateNormalsWide(const uint8_t* positions, uint32_t positionStride, const uint32_t* triangles, uint32_t vertexCount,
                          uint32_t triangleCount, uint8_t* normals, uint32_t normalStride)
{
    std::vector<double> sums(size_t(vertexCount) * 3, 0.0);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t corners[3] = {triangles[t * 3], triangles[t * 3 + 1], triangles[t * 3 + 2]};
        double p[3][3];
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f v = LoadVector(positions + size_t(corners[k]) * positionStride);
            p[k][0] = v.x, p[k][1] = v.y, p[k][2] = v.z;
        }
        // Widened before subtracting, because the difference alone can overflow a float: 3e38 -
        // (-3e38) = 6e38, past the limit of about 3.4e38.
        const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // Adding it would turn the sums at its corners into non-numbers and spoil the normals of
        // valid neighbouring triangles.
        if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]))
            continue;
        for (uint32_t corner : corners)
            for (int i = 0; i < 3; ++i)
                sums[size_t(corner) * 3 + size_t(i)] += n[i];
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const double* sum = &sums[size_t(v) * 3];
        // The squares fit too: edges up to about 7e38 give products near 1e78 and squares near
        // 1e156, while a double reaches about 1.8e308. A vertex that no triangle reached has
        // length 0 and gets a zero normal.
        const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        const Vector3f n = length > 0.0 ? Vector3f(float(sum[0] / length), float(sum[1] / length), float(sum[2] / length))
                                        : Vector3f(0, 0, 0);
        std::memcpy(normals + size_t(v) * normalStride, &n, sizeof(n));
    }
}
} // namespace

void CalculateNormals(const uint8_t* positions, uint32_t positionStride, const uint32_t* triangles, uint32_t vertexCount,
                      uint32_t triangleCount, uint8_t* normals, uint32_t normalStride)
{
    // The output doubles as the accumulator, so it must start at zero and must not share bytes
    // with the positions.
    const Vector3f zero(0, 0, 0);
    for (uint32_t v = 0; v < vertexCount; ++v)
        std::memcpy(normals + size_t(v) * normalStride, &zero, sizeof(zero));
    bool overflowed = false;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t a = triangles[t * 3], b = triangles[t * 3 + 1], c = triangles[t * 3 + 2];
        const Vector3f pa = LoadVector(positions + size_t(a) * positionStride);
        const Vector3f pb = LoadVector(positions + size_t(b) * positionStride);
        const Vector3f pc = LoadVector(positions + size_t(c) * positionStride);
        // Its length is twice the triangle's area, which gives the area weighting. A triangle
        // naming a vertex twice adds zero.
        const Vector3f n = Cross(pb - pa, pc - pa);
        for (uint32_t i : {a, b, c})
        {
            uint8_t* p = normals + size_t(i) * normalStride;
            const Vector3f sum = LoadVector(p) + n;
            // The flag stays set: once a sum is infinite or not a number, later additions cannot
            // repair it.
            overflowed = overflowed || !IsFinite(sum);
            std::memcpy(p, &sum, sizeof(sum));
        }
    }
    if (overflowed)
    {
        // Starts again from the positions and overwrites all normals, so the spoilt sums do no
        // harm.
        CalculateNormalsWide(positions, positionStride, triangles, vertexCount, triangleCount, normals, normalStride);
        return;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        uint8_t* p = normals + size_t(v) * normalStride;
        Vector3f n = LoadVector(p);
        // A sum of (1e-25, 0, 0) squares to 1e-50, which becomes 0 in float, and (1e20, 0, 0)
        // squares to 1e40, which becomes infinite, yet both have a direction. Only a sum that is
        // truly zero is left as it is.
        const float sqr = SqrMagnitude(n);
        if (sqr != 0.0f && std::isfinite(sqr))
            n = n * (1.0f / std::sqrt(sqr));
        else if (MaxAbsComponent(n) != 0.0f)
            n = DivideWide(n, MagnitudeWide(n)); // the float square overflows or underflows to 0
        std::memcpy(p, &n, sizeof(n));
    }
}

float CalculateSurfaceArea(const Matrix4x4f& matrix, const uint32_t* triangles, uint32_t indexCount, Vector3f* positions)
{
    if (indexCount < 3)
        return 0.0f;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < indexCount; ++i)
        highest = triangles[i] > highest ? triangles[i] : highest;
    // Transforms each position up to the highest index once; doing it per triangle would move
    // shared vertices repeatedly. The array needs highest + 1 entries, and a second call would
    // start from the moved positions.
    for (uint32_t v = 0; v <= highest; ++v)
        positions[v] = matrix.MultiplyPoint3(positions[v]);
    float area = 0.0f;
    // Leftover indices are ignored: with 7, triangles start at 0 and 3, and 6 + 2 < 7 fails. Legs
    // of 3 and 4 at a right angle give a cross product of length 12 and an area of 6.
    for (uint32_t t = 0; t + 2 < indexCount; t += 3)
    {
        const Vector3f& a = positions[triangles[t]];
        // No caller in the player; an area past the float range is +inf, which it is.
        area += Magnitude(Cross(positions[triangles[t + 1]] - a, positions[triangles[t + 2]] - a)) * 0.5f;
    }
    return area;
}

void CalculateBoneBindPoseBounds(const Matrix4x4f* bindPoses, uint32_t bindPoseCount, const uint8_t* positions, uint32_t positionStride,
                                 const BoneInfluence* weights, uint32_t vertexCount, const BlendShapeVertex* shapeVertices,
                                 uint32_t shapeVertexCount, MinMaxAABB* boxes)
{
    // Boxes are only grown here, so the caller must pass them initialised.
    if (shapeVertexCount == 0)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const Vector3f position = LoadVector(positions + size_t(v) * positionStride);
            for (int i = 0; i < 4; ++i)
            {
                // A negative index wraps to a large unsigned value, so the single comparison with
                // bindPoseCount rejects it too.
                const uint32_t bone = uint32_t(weights[v].boneIndex[i]);
                if (weights[v].weight[i] > 0.0f && bone < bindPoseCount)
                    boxes[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(position));
            }
        }
        return;
    }
    TemporaryBoxes vertexBoxes(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const Vector3f position = LoadVector(positions + size_t(v) * positionStride);
        new (&vertexBoxes[v]) MinMaxAABB(position, position);
    }
    for (uint32_t s = 0; s < shapeVertexCount; ++s)
    {
        // Each offset is added to the base position on its own: offsets of +1 and +2 in x stretch
        // the box to +2, not +3.
        const uint32_t v = shapeVertices[s].index;
        if (v < vertexCount)
            vertexBoxes[v].Encapsulate(LoadVector(positions + size_t(v) * positionStride) + shapeVertices[s].vertex);
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        Vector3f corners[8];
        vertexBoxes[v].GetVertices(corners);
        for (int i = 0; i < 4; ++i)
        {
            const uint32_t bone = uint32_t(weights[v].boneIndex[i]);
            // The negated comparison also skips a weight that is not a number, as the path without
            // shapes does.
            if (!(weights[v].weight[i] > 0.0f) || bone >= bindPoseCount)
                continue;
            for (const Vector3f& corner : corners)
                boxes[bone].Encapsulate(bindPoses[bone].MultiplyPoint3(corner));
        }
    }
}
