/*
 * Merges equal vertices in one pass over the input, using a hash table chained through one int
 * array. The input is checked before anything is written. Each vertex then looks for an equal one
 * among the output vertices already placed at the front of the same arrays, and either maps to it
 * or is appended. The remap filled on the way finally rewrites the indices, once the arrays have
 * been cut to the output count.
 */
#include "Runtime/Filters/Mesh/VertexWelding.h"

#include <cmath>
#include <cstring>
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Vertices that a 16-bit index can reach.
const size_t kMaxWeldVertices = 0x10000;
// Weights closer than this count as the same.
const float kWeightEpsilon = 0.000001f;

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// The sign bit of each coordinate lands on bit 31 (the multipliers are odd)
// and is masked away, so 0.0 and -0.0 share a bucket.
uint32_t HashPosition(const Vector3f& v)
{
    uint32_t h = FloatBits(v.x) + 11u * FloatBits(v.y) - 17u * FloatBits(v.z);
    h &= 0x7FFFFFFFu;
    return (h >> 12) ^ h ^ (h >> 22);
}

// Bone indices must match exactly, even where the weight is zero. The negated comparison makes a
// NaN weight count as different.
bool SameSkin(const BoneInfluence& a, const BoneInfluence& b)
{
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(a.weight[k] - b.weight[k]) < kWeightEpsilon) || a.boneIndex[k] != b.boneIndex[k])
            return false;
    return true;
}

bool CheckWeldInput(const WeldVertices& vertices, const WeldBoneInfluences& boneInfluences,
                    const WeldIndices& indices)
{
    const size_t vertexCount = vertices.size();
    // Exactly 65536 vertices still pass, because the highest index is then 65535.
    if (vertexCount > kMaxWeldVertices)
    {
        ErrorString(Format("WeldVertexArray: %zu vertices are more than 16-bit indices can reach", vertexCount).c_str());
        return false;
    }
    if (!boneInfluences.empty() && boneInfluences.size() != vertexCount)
    {
        ErrorString(Format("WeldVertexArray: %zu bone influences for %zu vertices", boneInfluences.size(),
                           vertexCount).c_str());
        return false;
    }
    // WeldVertexArray later reads remap[indices[n]] unchecked, so every index has to be proven in
    // range here.
    for (size_t n = 0; n < indices.size(); ++n)
    {
        if (indices[n] >= vertexCount)
        {
            ErrorString(Format("WeldVertexArray: index %u is out of range of %zu vertices", unsigned(indices[n]),
                               vertexCount).c_str());
            return false;
        }
    }
    return true;
}
}  // namespace

bool WeldVertexArray(WeldVertices& vertices, WeldBoneInfluences& boneInfluences, WeldIndices& indices,
                     WeldIndices& remap)
{
    if (!CheckWeldInput(vertices, boneInfluences, indices))
        return false;

    const int vertexCount = int(vertices.size());
    const bool hasSkin = !boneInfluences.empty();
    remap.resize(vertexCount);

    // A power of two lets the hash be masked instead of divided: 5 vertices get 8 buckets and the
    // mask 7. No vertices still give one bucket.
    int bucketCount = 1;
    while (bucketCount < vertexCount)
        bucketCount <<= 1;
    // Bucket heads (newest output vertex or -1), then one chain link per output vertex.
    int* table = new int[bucketCount + vertexCount];
    int* buckets = table;
    int* chain = table + bucketCount;
    for (int b = 0; b < bucketCount; ++b)
        buckets[b] = -1;

    int outputCount = 0;
    for (int j = 0; j < vertexCount; ++j)
    {
        const Vector3f position = vertices[j];
        const int bucket = int(HashPosition(position) & uint32_t(bucketCount - 1));
        int match = buckets[bucket];
        for (; match != -1; match = chain[match])
        {
            const Vector3f& candidate = vertices[match];
            // Exact comparison: 0.0 equals -0.0 and the first one seen is kept, while a position
            // with a NaN matches nothing and stays separate.
            if (candidate.x == position.x && candidate.y == position.y && candidate.z == position.z &&
                (!hasSkin || SameSkin(boneInfluences[match], boneInfluences[j])))
                break;
        }
        if (match != -1)
        {
            remap[j] = uint16_t(match);
            continue;
        }
        // Output vertices never overtake input ones, so compacting in place
        // only overwrites vertices already visited.
        remap[j] = uint16_t(outputCount);
        vertices[outputCount] = position;
        if (hasSkin)
            boneInfluences[outputCount] = boneInfluences[j];
        // The old head must be linked before the bucket is overwritten, or the rest of the chain
        // is lost.
        chain[outputCount] = buckets[bucket];
        buckets[bucket] = outputCount;
        ++outputCount;
    }
    delete[] table;

    // Without a merge each vertex was written onto itself and remap is the identity, so the
    // indices are already right.
    if (outputCount == vertexCount)
        return false;

    vertices.resize(outputCount);
    if (hasSkin)
        boneInfluences.resize(outputCount);
    // Positions A B A C give remap 0 1 0 2 and output A B C, so the indices 2 and 3 become 0 and
    // 2. remap must be a different array from indices.
    for (size_t n = 0; n < indices.size(); ++n)
        indices[n] = remap[indices[n]];
    return true;
}

bool WeldVertexArray(WeldVertices& vertices, WeldIndices& indices, WeldIndices& remap)
{
    WeldBoneInfluences noSkin;
    return WeldVertexArray(vertices, noSkin, indices, remap);
}
