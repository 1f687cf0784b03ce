// Detail patch meshes: how many instances each cell of a patch gets, where
// they stand and what they look like, baked into one mesh per render mode.
// Each cell seeds its own generator, so a patch rebuilds to the same bytes.
#include "Runtime/Terrain/DetailDatabase.h"

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Terrain/MeshChannelWriter.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace
{
const int kRuntimeHideFlags = 13;
ProfilerInformation gBuildPatchMesh("Terrain.Details.BuildPatchMesh", kProfilerRender);

// The 8 x 8 ordered-dither thresholds, [cx mod 8][cy mod 8].
const float kDitherTable[64] = {
    1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
    8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
    34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22,
};

float Dither(int cx, int cy)
{
    return kDitherTable[(cx & 7) * 8 + (cy & 7)];
}

int Instances(int count, float density, float dither)
{
    const float n = float(count) * density + (dither - 0.5f) / 64.0f;
    return n > 0.0f ? int(n) : 0;
}

// A billboard's vertices take their corner offsets from a four-entry table:
// a prototype of more vertices has none for the rest and makes no instances.
bool HasCorners(const DetailPrototype& prototype, DetailRenderMode mode)
{
    return mode != kDetailModeBillboard || prototype.vertices.size() <= 4;
}
} // namespace

void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, DetailRenderMode mode, float density,
                                                   int* vertexCount, int* indexCount) const
{
    *vertexCount = 0;
    *indexCount = 0;
    const int S = Samples();
    const size_t cells = size_t(S) * size_t(S);
    for (size_t l = 0; l < patch.layerIndices.size(); ++l)
    {
        if (!IsUsableLayer(patch.layerIndices[l]) || !HasCounts(patch, l))
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[l]];
        if (prototype.renderMode != mode || prototype.vertices.empty() || !HasCorners(prototype, mode))
            continue;
        const uint8_t* counts = patch.numberOfObjects.data() + l * cells;
        unsigned sum = 0;
        for (int cy = 0; cy < S; ++cy)
            for (int cx = 0; cx < S; ++cx)
                if (counts[cy * S + cx] != 0)
                    sum += unsigned(Instances(counts[cy * S + cx], density, Dither(cx, cy)));
        const unsigned P = unsigned(prototype.vertices.size());
        const unsigned n = std::min((unsigned(kMaxDetailPatchVertices) - unsigned(*vertexCount)) / P, sum);
        *indexCount += int(n * prototype.triangles.size());
        *vertexCount += int(n * P);
    }
}

Mesh* DetailDatabase::BuildMesh(int x, int y, const Vector3f& terrainSize, int lightmapIndex, DetailRenderMode mode,
                                float density)
{
    ProfilerScope sample(gBuildPatchMesh, nullptr);
    const DetailPatch* patch = PatchAt(x, y);
    if (patch == nullptr)
        return nullptr;
    int vertexCount = 0, indexCount = 0;
    ComputeVertexAndTriangleCount(*patch, mode, density, &vertexCount, &indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    mesh->SetHideFlags(kRuntimeHideFlags);
    GenerateMesh(*mesh, x, y, terrainSize, lightmapIndex, mode, density, vertexCount, indexCount);
    return mesh;
}

namespace
{
// The heightmap's heights and sample normals under one patch (with the ring
// around it that interpolation reads), worked out once per mesh. A patch over
// more samples than is worth a table reads the heightmap itself.
class PatchSamples
{
public:
    PatchSamples(const Heightmap& map, float uMin, float uMax, float vMin, float vMax) : m_Map(map)
    {
        const int W = map.GetWidth(), H = map.GetHeight();
        m_X0 = int(float(W - 1) * uMin) - 1;
        m_Z0 = int(float(H - 1) * vMin) - 1;
        m_Width = int(float(W - 1) * uMax) + 3 - m_X0;
        m_Height = int(float(H - 1) * vMax) + 3 - m_Z0;
        m_SpanX = float(W - 1);
        m_SpanZ = float(H - 1);
        if (W <= 0 || H <= 0 || size_t(m_Width) * size_t(m_Height) > kMaxSamples)
        {
            m_Width = m_Height = 0;
            return;
        }
        // Heights with one more sample on every side, so that each table
        // normal takes its eight neighbours from the table.
        const size_t ringWidth = size_t(m_Width) + 2;
        m_Heights.resize(ringWidth * (size_t(m_Height) + 2));
        for (int k = -1; k <= m_Height; ++k)
            for (int i = -1; i <= m_Width; ++i)
                // The heightmap clamps samples past its border: so does the table.
                m_Heights[size_t(k + 1) * ringWidth + size_t(i + 1)] = map.GetHeight(m_X0 + i, m_Z0 + k);
        m_Normals.resize(size_t(m_Width) * size_t(m_Height));
        const Vector3f& scale = map.GetScale();
        for (int k = 0; k < m_Height; ++k)
            for (int i = 0; i < m_Width; ++i)
            {
                // Heightmap::CalculateNormalSobel, term for term.
                const float* centre = m_Heights.data() + size_t(k + 1) * ringWidth + size_t(i + 1);
                auto H = [centre, ringWidth](int dx, int dz) { return centre[ptrdiff_t(dz) * ptrdiff_t(ringWidth) + dx]; };
                const float gx = ((H(1, -1) + 2.0f * H(1, 0) + H(1, 1)) - (H(-1, -1) + 2.0f * H(-1, 0) + H(-1, 1))) / scale.x;
                const float gz = ((H(-1, 1) + 2.0f * H(0, 1) + H(1, 1)) - (H(-1, -1) + 2.0f * H(0, -1) + H(1, -1))) / scale.z;
                m_Normals[size_t(k) * size_t(m_Width) + size_t(i)] = Normalize(Vector3f(-gx, 8.0f, -gz));
            }
    }

    // Heightmap::GetInterpolatedHeight and GetInterpolatedNormal (the same
    // steps) at one point, over the table; the cell found once for both.
    void InterpolatedHeightAndNormal(float u, float v, float& height, Vector3f& normal) const
    {
        if (m_Width == 0)
        {
            height = m_Map.GetInterpolatedHeight(u, v);
            normal = m_Map.GetInterpolatedNormal(u, v);
            return;
        }
        float tx, tz;
        int i, k;
        Locate(u, v, tx, tz, i, k);
        height = HeightAt(size_t(k + 1) * size_t(m_Width + 2) + size_t(i + 1), tx, tz);
        normal = NormalAt(size_t(k) * size_t(m_Width) + size_t(i), tx, tz);
    }

private:
    static constexpr size_t kMaxSamples = 1u << 16;

    float HeightAt(size_t at, float tx, float tz) const
    {
        const float h00 = m_Heights[at];
        const float h10 = m_Heights[at + 1];
        const float h01 = m_Heights[at + size_t(m_Width) + 2];
        const float h11 = m_Heights[at + size_t(m_Width) + 3];
        if (tz < tx)
            return h00 + tx * (h10 - h00) + tz * (h11 - h10);
        return h00 + tz * (h01 - h00) + tx * (h11 - h01);
    }

    Vector3f NormalAt(size_t at, float tx, float tz) const
    {
        const Vector3f* n = m_Normals.data() + at;
        const Vector3f a = n[0] * (1.0f - tx) + n[1] * tx;
        const Vector3f b = n[m_Width] * (1.0f - tx) + n[m_Width + 1] * tx;
        return Normalize(a * (1.0f - tz) + b * tz);
    }

    // The heightmap cell under (u, v), as the heightmap finds it: the table
    // column and row of its first corner (kept inside the table whatever the
    // rounding) and the position inside it.
    void Locate(float u, float v, float& tx, float& tz, int& i, int& k) const
    {
        const float fx = m_SpanX * u;
        const float fz = m_SpanZ * v;
        const int x0 = int(fx);
        const int z0 = int(fz);
        tx = fx - float(x0);
        tz = fz - float(z0);
        i = std::clamp(x0 - m_X0, 0, m_Width - 2);
        k = std::clamp(z0 - m_Z0, 0, m_Height - 2);
    }

    const Heightmap& m_Map;
    int m_X0 = 0, m_Z0 = 0, m_Width = 0, m_Height = 0;
    float m_SpanX = 0.0f, m_SpanZ = 0.0f; // the heightmap's sample counts less one
    std::vector<float> m_Heights;    // (m_Width + 2) x (m_Height + 2), from (m_X0 - 1, m_Z0 - 1)
    std::vector<Vector3f> m_Normals; // m_Width x m_Height, from (m_X0, m_Z0)
};

// The transform of a turn about the vertical (quaternion (0, sine, 0, cosine)
// of the half angle), a scale and a translation: the terms of the full
// rotation-scale-translation matrix that are not zero, in its own order of
// operations.
struct YawScaleTranslation
{
    float m00, m02, m20, m22, sy;
    Vector3f t;

    YawScaleTranslation(const Vector3f& position, float sine, float cosine, const Vector3f& scale) : t(position)
    {
        const float y2 = sine * 2.0f;
        const float yy = sine * y2, wy = cosine * y2;
        m00 = (1.0f - yy) * scale.x;
        m02 = wy * scale.z;
        m20 = (0.0f - wy) * scale.x;
        m22 = (1.0f - yy) * scale.z;
        sy = scale.y;
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m00 * v.x + m02 * v.z + t.x, sy * v.y + t.y, m20 * v.x + m22 * v.z + t.z);
    }
};

} // namespace

void DetailDatabase::GenerateMesh(Mesh& mesh, int x, int y, const Vector3f& terrainSize, int, DetailRenderMode mode,
                                  float density, int vertexCount, int indexCount)
{
    const DetailPatch* found = PatchAt(x, y);
    if (found == nullptr)
        return;
    const DetailPatch& patch = *found;
    const bool billboard = mode == kDetailModeBillboard;
    const bool grassMesh = mode == kDetailModeGrassMesh;
    vertexCount = std::max(vertexCount, 0);
    uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                        (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    if (billboard)
        channels |= 1u << kShaderChannelTangent;
    // The vertices are written in place, in the default layout (float
    // channels, 32-bit colours).
    mesh.Clear(true);
    ResizeVerticesForWriting(mesh, uint32_t(vertexCount), channels);
    const DetailVertexWriter out(mesh, billboard);
    std::vector<uint16_t> indices(size_t(std::max(indexCount, 0)));
    uint16_t* const indexOut = indices.data();
    int V = 0, I = 0;
    float maxHeight = 0.0f, maxHalfWidth = 0.0f;
    // The box in locals, not a MinMaxAABB in memory that every vertex store might alias.
    Vector3f boxMin = Vector3f::infinityVec, boxMax = -Vector3f::infinityVec;
    const int S = Samples(), N = m_PatchCount;
    const float cellSize = 1.0f / float(N * S);
    const float patchU = float(x) / float(N), patchW = float(y) / float(N);
    const size_t cells = size_t(S) * size_t(S);
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    const PatchSamples samples(m_Owner->GetHeightmap(), patchU, float(x + 1) / float(N), patchW, float(y + 1) / float(N));
    // A local generator: the vertex bytes written below could alias a member.
    Rand random = m_Random;
    for (size_t l = 0; l < patch.layerIndices.size(); ++l)
    {
        if (!IsUsableLayer(patch.layerIndices[l]) || !HasCounts(patch, l))
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[l]];
        if (prototype.renderMode != mode || prototype.vertices.empty())
            continue;
        const int P = int(prototype.vertices.size());
        const int Q = int(prototype.triangles.size());
        if (!HasCorners(prototype, mode))
            continue;
        // What every copy of the prototype shares, in locals for the same reason.
        std::vector<Vector3f> ownVertices(prototype.vertices);
        std::vector<Vector2f> ownUVs(size_t(P), Vector2f(0, 0));
        std::vector<ColorRGBA32> ownColors(size_t(P), ColorRGBA32(255, 255, 255, 255));
        std::vector<Vector3f> ownNormals(size_t(P), Vector3f(0, 1, 0)); // quads have none of their own: they face up
        std::vector<uint16_t> ownTriangles(static_cast<size_t>(Q));
        for (int i = 0; i < P; ++i)
        {
            if (i < int(prototype.uvs.size()))
                ownUVs[size_t(i)] = prototype.uvs[size_t(i)];
            if (i < int(prototype.colors.size()))
                ownColors[size_t(i)] = prototype.colors[size_t(i)];
            if (i < int(prototype.normals.size()))
                ownNormals[size_t(i)] = prototype.normals[size_t(i)];
        }
        for (int q = 0; q < Q; ++q)
            ownTriangles[size_t(q)] = uint16_t(prototype.triangles[size_t(q)]);
        const float noiseSpread = prototype.noiseSpread;
        const ColorRGBAf hc = prototype.healthyColor;
        const ColorRGBAf dc = prototype.dryColor;
        const float minWidth = prototype.minWidth, widthRange = prototype.maxWidth - prototype.minWidth;
        const float minHeight = prototype.minHeight, heightRange = prototype.maxHeight - prototype.minHeight;
        const uint8_t* counts = patch.numberOfObjects.data() + l * cells;
        for (int cy = 0; cy < S; ++cy)
            for (int cx = 0; cx < S; ++cx)
            {
                const int v = counts[cy * S + cx];
                if (v == 0)
                    continue;
                random.SetSeed(uint32_t((x * N + y) * 1013 + (int(l) * S + cy) * S + cx));
                const int b = (kMaxDetailPatchVertices - V) / P;
                const int n = Instances(std::min(b, v), density, Dither(cx, cy));
                const float cellU = float(cx) / float(N * S) + patchU;
                const float cellW = float(cy) / float(N * S) + patchW;
                for (int k = 0; k < n; ++k)
                {
                    // Never past what was counted: counting and placing round differently near the cap.
                    if (V + P > vertexCount || I + Q > indexCount)
                        break;
                    const float u = random.GetFloat() * cellSize + cellU;
                    const float w = random.GetFloat() * cellSize + cellW;
                    float rootHeight;
                    Vector3f terrainNormal;
                    samples.InterpolatedHeightAndNormal(u, w, rootHeight, terrainNormal);
                    const Vector3f root(terrainSize.x * u, rootHeight, terrainSize.z * w);
                    const float t = (PerlinNoise::Noise(root.x * noiseSpread, root.z * noiseSpread) + 0.69f) / 1.483f;
                    auto byte = [t](float healthy, float dry) {
                        return uint32_t(std::clamp(healthy * t + dry * (1.0f - t), 0.0f, 1.0f) * 255.0f + 0.5f);
                    };
                    // One more than each instance byte, for the byte products below.
                    const uint32_t tr = byte(hc.r, dc.r) + 1, tg = byte(hc.g, dc.g) + 1, tb = byte(hc.b, dc.b) + 1,
                                   ta = byte(hc.a, dc.a) + 1;
                    const float width = minWidth + widthRange * t;
                    const float height = minHeight + heightRange * t;
                    Quaternionf rotation(0, 0, 0, 1);
                    if (!billboard)
                    {
                        const float angle = random.GetFloat() * 2.0f * 3.14159265f;
                        rotation = Quaternionf(0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f));
                    }
                    const YawScaleTranslation transform(root, rotation.y, rotation.w, Vector3f(width, height, width));
                    const float halfWidth = width * 0.5f;
                    const Vector2f corners[4] = {Vector2f(-halfWidth, 0), Vector2f(-halfWidth, height),
                                                 Vector2f(halfWidth, height), Vector2f(halfWidth, 0)};
                    const Vector2f uv1(u, w);
                    for (int i = 0; i < P; ++i)
                    {
                        const ColorRGBA32 p = ownColors[size_t(i)];
                        const uint32_t r = (p.r * tr) >> 8, g = (p.g * tg) >> 8, bl = (p.b * tb) >> 8, a = (p.a * ta) >> 8;
                        const uint32_t color = swizzle ? (bl | (g << 8) | (r << 16) | (a << 24)) : (r | (g << 8) | (bl << 16) | (a << 24));
                        Vector3f position, normal;
                        Vector4f tangent(0, 0, 0, 0);
                        if (billboard)
                        {
                            position = root;
                            tangent = Vector4f(corners[i].x, corners[i].y, 0, 0);
                            normal = terrainNormal;
                        }
                        else
                        {
                            position = transform.MultiplyPoint3(ownVertices[size_t(i)]);
                            normal = grassMesh ? terrainNormal : RotateVectorByQuat(rotation, ownNormals[size_t(i)]);
                        }
                        boxMin = min(boxMin, position);
                        boxMax = max(boxMax, position);
                        out.Put(size_t(V + i), position, normal, color, ownUVs[size_t(i)], uv1, billboard ? &tangent : nullptr);
                    }
                    if (billboard)
                    {
                        maxHeight = std::max(maxHeight, height);
                        maxHalfWidth = std::max(maxHalfWidth, halfWidth);
                    }
                    for (int q = 0; q < Q; ++q)
                        indexOut[I + q] = uint16_t(ownTriangles[size_t(q)] + V);
                    V += P;
                    I += Q;
                }
            }
    }
    m_Random = random;
    mesh.SetVertexColorsSwizzled(swizzle);
    if (V < vertexCount)
        ResizeVerticesForWriting(mesh, uint32_t(V), channels);
    // Every vertex is in a triangle: the mesh's and its one sub-mesh's range
    // and bounds are all the vertices'.
    const AABB vertexBounds = V > 0 ? MinMaxToAABB(MinMaxAABB(boxMin, boxMax)) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    mesh.SetBounds(vertexBounds);
    mesh.SetIndicesComplex(indices.data(), uint32_t(I), 0, kPrimitiveTriangles,
                           Mesh::k16BitIndices | Mesh::kDontSupportSubMeshVertexRanges);
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), true);
    if (billboard)
    {
        AABB bounds = vertexBounds;
        const float m = std::max(maxHeight, maxHalfWidth);
        bounds.GetExtent().x += m;
        bounds.GetExtent().z += m;
        bounds.GetCenter().y += maxHeight * 0.5f;
        bounds.GetExtent().y += maxHeight * 0.5f;
        mesh.SetBounds(bounds);
    }
}
