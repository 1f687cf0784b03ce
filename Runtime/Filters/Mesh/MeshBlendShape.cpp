/*
 * Builds, looks up and checks blend-shape data. Each frame is a run of sparse records in one
 * shared vertex array, and each channel is a run of frames with one full weight per frame.
 * SetBlendShapeVertices appends a frame's records and InitializeChannel then names a run of
 * frames. ValidateBlendShapeData confirms that these ranges stay inside their arrays, which the
 * blending code relies on when it indexes them without checks of its own.
 */
#include "Runtime/Filters/Mesh/MeshBlendShape.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace
{
constexpr float kSignificant = 1e-5f;
bool Significant(const Vector3f& v) { return Magnitude(v) > kSignificant; }

// Blending between frames divides by the step between their full weights.
bool FullWeightsRise(const float* weights, int count)
{
    // The rise must be strict: 50, 100 passes, while 50, 50 would give a step of zero. The
    // comparison is written as a negated "greater", and non-finite values are refused first.
    for (int i = 0; i < count; ++i)
        if (!IsFinite(weights[i]) || (i > 0 && !(weights[i] > weights[i - 1])))
            return false;
    return true;
}
} // namespace

// Works the flags out again from the stored records. The second bound stops the loop at the end of
// the array when the frame's range has not been validated.
void BlendShape::UpdateFlags(const std::vector<BlendShapeVertex>& vertices)
{
    hasNormals = hasTangents = false;
    for (uint32_t i = firstVertex; i < firstVertex + vertexCount && i < vertices.size(); ++i)
    {
        hasNormals |= Significant(vertices[i].normal);
        hasTangents |= Significant(vertices[i].tangent);
    }
}

// Appends one frame to the shared array, leaving out vertices whose deltas are all negligible. If
// only vertex 2 of 4 moves, one record with index 2 is added and vertexCount is 1.
void SetBlendShapeVertices(const std::vector<Vector3f>& deltaVertices, const std::vector<Vector3f>& deltaNormals,
                           const std::vector<Vector3f>& deltaTangents, std::vector<BlendShapeVertex>& vertices, BlendShape& frame)
{
    frame.firstVertex = uint32_t(vertices.size());
    vertices.reserve(vertices.size() + deltaVertices.size());
    frame.hasNormals = frame.hasTangents = false;
    for (size_t i = 0; i < deltaVertices.size(); ++i)
    {
        // Normal and tangent arrays may be empty or shorter than the vertex deltas; what is
        // missing counts as zero.
        const Vector3f n = i < deltaNormals.size() ? deltaNormals[i] : Vector3f(0, 0, 0);
        const Vector3f t = i < deltaTangents.size() ? deltaTangents[i] : Vector3f(0, 0, 0);
        const bool nSignificant = !deltaNormals.empty() && Significant(n);
        const bool tSignificant = !deltaTangents.empty() && Significant(t);
        frame.hasNormals |= nSignificant;
        frame.hasTangents |= tSignificant;
        if (Significant(deltaVertices[i]) || nSignificant || tSignificant)
            vertices.push_back(BlendShapeVertex{deltaVertices[i], n, t, uint32_t(i)});
    }
    // The count comes from how far the array grew, not from the number of deltas, since some were
    // dropped.
    frame.vertexCount = uint32_t(vertices.size()) - frame.firstVertex;
}

// The terminating zero is not hashed. Name and hash are set together in InitializeChannel, so the
// two lookups agree unless names collide.
uint32_t GetBlendShapeNameHash(const char* name)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
}

void InitializeChannel(const char* name, int frameIndex, int frameCount, BlendShapeChannel& channel)
{
    channel.name.assign(name, kMemGeometry);
    channel.nameHash = GetBlendShapeNameHash(name);
    channel.frameIndex = frameIndex;
    channel.frameCount = frameCount;
}

const char* GetChannelName(const BlendShapeData& data, int index)
{
    // The sign is tested before the cast, as a negative index would turn into a huge size_t.
    return index >= 0 && size_t(index) < data.channels.size() ? data.channels[size_t(index)].name.c_str() : "";
}

// With duplicate names the first channel wins; the lookup by hash behaves the same way.
int GetChannelIndex(const BlendShapeData& data, const char* name)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (std::strcmp(data.channels[i].name.c_str(), name) == 0)
            return int(i);
    return -1;
}

int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == nameHash)
            return int(i);
    return -1;
}

// All four arrays are emptied together, so the empty set still passes validation, with 0 frames
// against 0 full weights.
void ClearBlendShapes(BlendShapeData& data)
{
    data.vertices = {};
    data.shapes = {};
    data.fullWeights = {};
    data.channels.clear();
}

bool ValidateBlendShapeData(const BlendShapeData& data, uint32_t meshVertexCount, const char* ownerName)
{
    const char* problem = nullptr;
    for (const BlendShapeVertex& v : data.vertices)
        if (v.index >= meshVertexCount)
            problem = "a blend-shape vertex moves a vertex the mesh does not have";
    // Summed in 64 bits, so a large firstVertex cannot wrap round and appear to fit.
    for (const BlendShape& s : data.shapes)
        if (uint64_t(s.firstVertex) + s.vertexCount > data.vertices.size())
            problem = "a blend-shape frame runs past the blend-shape vertices";
    if (data.fullWeights.size() != data.shapes.size())
        problem = "blend-shape frames and full weights differ in count";
    // With 5 frames, frameIndex 2 and frameCount 3 just fit, as 2 + 3 = 5. The weights are read
    // only after that range and the array sizes have been checked, otherwise the pointer could run
    // past fullWeights.
    for (const BlendShapeChannel& c : data.channels)
        if (c.frameIndex < 0 || c.frameCount < 1 || int64_t(c.frameIndex) + c.frameCount > int64_t(data.shapes.size()))
            problem = "a blend-shape channel runs past the frames";
        else if (data.fullWeights.size() == data.shapes.size() && !FullWeightsRise(data.fullWeights.data() + c.frameIndex, c.frameCount))
            problem = "a blend-shape channel's full weights do not rise";
    if (problem == nullptr)
        return true;
    char message[256];
    std::snprintf(message, sizeof(message), "Mesh '%s': blend shapes refused, %s.", ownerName ? ownerName : "", problem);
    ErrorString(message);
    return false;
}
