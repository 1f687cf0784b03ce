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
#include <cstddef>
#include <cstring>
#include <emmintrin.h>
#include <memory>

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
        {
            const float* centre = m_Heights.data() + size_t(k + 1) * ringWidth + 1;
            Vector4f* normals = m_Normals.data() + size_t(k) * size_t(m_Width);
            int i = 0;
            for (; i + 4 <= m_Width; i += 4)
                SobelNormals4(centre + i, ringWidth, scale, normals + i);
            for (; i < m_Width; ++i)
            {
                // Heightmap::CalculateNormalSobel, term for term.
                const float* c = centre + i;
                auto H = [c, ringWidth](int dx, int dz) { return c[ptrdiff_t(dz) * ptrdiff_t(ringWidth) + dx]; };
                const float gx = ((H(1, -1) + 2.0f * H(1, 0) + H(1, 1)) - (H(-1, -1) + 2.0f * H(-1, 0) + H(-1, 1))) / scale.x;
                const float gz = ((H(-1, 1) + 2.0f * H(0, 1) + H(1, 1)) - (H(-1, -1) + 2.0f * H(0, -1) + H(1, -1))) / scale.z;
                const Vector3f n = Normalize(Vector3f(-gx, 8.0f, -gz));
                normals[i] = Vector4f(n.x, n.y, n.z, 0.0f);
            }
        }
    }

    // Heightmap::GetInterpolatedHeight and GetInterpolatedNormal (the same
    // steps, lane by lane) at four points (u[i], v[i]) at once, over the
    // table; each point's cell found once for both. Normals as (x, y, z, 0).
    void InterpolatedHeightsAndNormals4(const float* u, const float* v, float* height, Vector4f* normal) const
    {
        if (m_Width == 0)
        {
            for (int i = 0; i < 4; ++i)
            {
                height[i] = m_Map.GetInterpolatedHeight(u[i], v[i]);
                const Vector3f n = m_Map.GetInterpolatedNormal(u[i], v[i]);
                normal[i] = Vector4f(n.x, n.y, n.z, 0.0f);
            }
            return;
        }
        const __m128 fx = _mm_mul_ps(_mm_set1_ps(m_SpanX), _mm_loadu_ps(u));
        const __m128 fz = _mm_mul_ps(_mm_set1_ps(m_SpanZ), _mm_loadu_ps(v));
        const __m128i x0 = _mm_cvttps_epi32(fx), z0 = _mm_cvttps_epi32(fz);
        const __m128 tx = _mm_sub_ps(fx, _mm_cvtepi32_ps(x0));
        const __m128 tz = _mm_sub_ps(fz, _mm_cvtepi32_ps(z0));
        // The table column and row of each cell's first corner, kept inside
        // the table whatever the rounding.
        alignas(16) int column[4], row[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(column), ClampLanes(_mm_sub_epi32(x0, _mm_set1_epi32(m_X0)), m_Width - 2));
        _mm_store_si128(reinterpret_cast<__m128i*>(row), ClampLanes(_mm_sub_epi32(z0, _mm_set1_epi32(m_Z0)), m_Height - 2));
        // Each point's cell corners: (h00, h10) side by side in one row of
        // the table, (h01, h11) in the next; pairs of points to lanes.
        const size_t ringWidth = size_t(m_Width) + 2;
        const float* h[4];
        for (int i = 0; i < 4; ++i)
            h[i] = m_Heights.data() + size_t(row[i] + 1) * ringWidth + size_t(column[i] + 1);
        auto pairs = [](const float* a, const float* b) {
            return _mm_castpd_ps(_mm_unpacklo_pd(LoadPair(a), LoadPair(b)));
        };
        const __m128 near01 = pairs(h[0], h[1]), near23 = pairs(h[2], h[3]);
        const __m128 far01 = pairs(h[0] + ringWidth, h[1] + ringWidth), far23 = pairs(h[2] + ringWidth, h[3] + ringWidth);
        const __m128 a00 = _mm_shuffle_ps(near01, near23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 a10 = _mm_shuffle_ps(near01, near23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 a01 = _mm_shuffle_ps(far01, far23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 a11 = _mm_shuffle_ps(far01, far23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 lower = _mm_add_ps(_mm_add_ps(a00, _mm_mul_ps(tx, _mm_sub_ps(a10, a00))), _mm_mul_ps(tz, _mm_sub_ps(a11, a10)));
        const __m128 upper = _mm_add_ps(_mm_add_ps(a00, _mm_mul_ps(tz, _mm_sub_ps(a01, a00))), _mm_mul_ps(tx, _mm_sub_ps(a11, a01)));
        const __m128 below = _mm_cmplt_ps(tz, tx);
        _mm_storeu_ps(height, _mm_or_ps(_mm_and_ps(below, lower), _mm_andnot_ps(below, upper)));
        // The normals point by point, each in one register.
        alignas(16) float txs[4], tzs[4];
        _mm_store_ps(txs, tx);
        _mm_store_ps(tzs, tz);
        for (int i = 0; i < 4; ++i)
            _mm_storeu_ps(&normal[i].x, NormalAt(size_t(row[i]) * size_t(m_Width) + size_t(column[i]), txs[i], tzs[i]));
    }

private:
    static constexpr size_t kMaxSamples = 1u << 16;

    // The Sobel normals of four samples side by side along x, the first at
    // centre in a height table of rows of the given width: lane by lane
    // Heightmap::CalculateNormalSobel.
    static void SobelNormals4(const float* centre, size_t rowWidth, const Vector3f& scale, Vector4f* out)
    {
        auto H = [centre, rowWidth](int dx, int dz) {
            return _mm_loadu_ps(centre + ptrdiff_t(dz) * ptrdiff_t(rowWidth) + dx);
        };
        auto add = [](__m128 a, __m128 b) { return _mm_add_ps(a, b); };
        const __m128 two = _mm_set1_ps(2.0f);
        const __m128 gx = _mm_div_ps(_mm_sub_ps(add(add(H(1, -1), _mm_mul_ps(two, H(1, 0))), H(1, 1)),
                                                add(add(H(-1, -1), _mm_mul_ps(two, H(-1, 0))), H(-1, 1))),
                                     _mm_set1_ps(scale.x));
        const __m128 gz = _mm_div_ps(_mm_sub_ps(add(add(H(-1, 1), _mm_mul_ps(two, H(0, 1))), H(1, 1)),
                                                add(add(H(-1, -1), _mm_mul_ps(two, H(0, -1))), H(1, -1))),
                                     _mm_set1_ps(scale.z));
        const __m128 sign = _mm_set1_ps(-0.0f);
        __m128 x = _mm_xor_ps(gx, sign), y = _mm_set1_ps(8.0f), z = _mm_xor_ps(gz, sign);
        const __m128 length = _mm_sqrt_ps(add(add(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
        x = _mm_div_ps(x, length);
        y = _mm_div_ps(y, length);
        z = _mm_div_ps(z, length);
        __m128 w = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(x, y, z, w);
        _mm_storeu_ps(&out[0].x, x);
        _mm_storeu_ps(&out[1].x, y);
        _mm_storeu_ps(&out[2].x, z);
        _mm_storeu_ps(&out[3].x, w);
    }

    // Two floats side by side in the low half of a register.
    static __m128d LoadPair(const float* at)
    {
        double both;
        std::memcpy(&both, at, sizeof(both));
        return _mm_set_sd(both);
    }

    // std::clamp(value, 0, hi) in each lane.
    static __m128i ClampLanes(__m128i value, int hi)
    {
        value = _mm_and_si128(value, _mm_cmpgt_epi32(value, _mm_setzero_si128()));
        const __m128i top = _mm_set1_epi32(hi);
        const __m128i over = _mm_cmpgt_epi32(value, top);
        return _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, value));
    }

    // The heightmap's blend and normalisation, each lane as its component
    // (the length's squares summed x, y, z in that order).
    __m128 NormalAt(size_t at, float tx, float tz) const
    {
        const float* n = &m_Normals[at].x;
        const float* next = &m_Normals[at + size_t(m_Width)].x;
        const __m128 sx = _mm_set1_ps(1.0f - tx), wx = _mm_set1_ps(tx);
        const __m128 a = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(n), sx), _mm_mul_ps(_mm_loadu_ps(n + 4), wx));
        const __m128 b = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(next), sx), _mm_mul_ps(_mm_loadu_ps(next + 4), wx));
        const __m128 blend = _mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(1.0f - tz)), _mm_mul_ps(b, _mm_set1_ps(tz)));
        const __m128 squares = _mm_mul_ps(blend, blend);
        const __m128 sum = _mm_add_ss(_mm_add_ss(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1))),
                                      _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(2, 2, 2, 2)));
        const __m128 length = _mm_sqrt_ss(sum);
        return _mm_div_ps(blend, _mm_shuffle_ps(length, length, _MM_SHUFFLE(0, 0, 0, 0)));
    }

    const Heightmap& m_Map;
    int m_X0 = 0, m_Z0 = 0, m_Width = 0, m_Height = 0;
    float m_SpanX = 0.0f, m_SpanZ = 0.0f; // the heightmap's sample counts less one
    std::vector<float> m_Heights;    // (m_Width + 2) x (m_Height + 2), from (m_X0 - 1, m_Z0 - 1)
    std::vector<Vector4f> m_Normals; // m_Width x m_Height, from (m_X0, m_Z0); w is 0
};

// A prototype's vertices as the instance loop reads them: what every copy
// shares, in locals (the vertex bytes written could alias the prototype's
// own arrays), laid out for register arithmetic.
struct PrototypeCopy
{
    // Position terms: (x, y, x, 0) and (z, 0, z, 0), so that one multiply-add
    // of each by a row of the instance transform gives the moved vertex.
    std::vector<Vector4f> across, along;
    std::vector<Vector4f> uvs; // (u, v, 0, 0), atlas space
    // The vertex colours in the byte order written, padded with zeros to a
    // whole number of groups of four.
    std::vector<uint32_t> colors;
    std::vector<Vector3f> normals; // quads have none of their own: they face up
    // Padded with zeros to a whole number of groups of eight.
    std::vector<uint16_t> triangles;
    int P = 0, Q = 0;

    PrototypeCopy(const DetailPrototype& prototype, bool swizzle)
        : P(int(prototype.vertices.size())), Q(int(prototype.triangles.size()))
    {
        across.resize(size_t(P));
        along.resize(size_t(P));
        uvs.resize(size_t(P));
        colors.assign(size_t((P + 3) & ~3), 0u);
        normals.assign(size_t(P), Vector3f(0, 1, 0));
        for (int i = 0; i < P; ++i)
        {
            const Vector3f& v = prototype.vertices[size_t(i)];
            across[size_t(i)] = Vector4f(v.x, v.y, v.x, 0.0f);
            along[size_t(i)] = Vector4f(v.z, 0.0f, v.z, 0.0f);
            const Vector2f uv = i < int(prototype.uvs.size()) ? prototype.uvs[size_t(i)] : Vector2f(0, 0);
            uvs[size_t(i)] = Vector4f(uv.x, uv.y, 0.0f, 0.0f);
            const ColorRGBA32 c = i < int(prototype.colors.size()) ? prototype.colors[size_t(i)] : ColorRGBA32(255, 255, 255, 255);
            colors[size_t(i)] = swizzle ? (uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | uint32_t(c.a) << 24)
                                        : (uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24);
            if (i < int(prototype.normals.size()))
                normals[size_t(i)] = prototype.normals[size_t(i)];
        }
        triangles.assign(size_t((Q + 7) & ~7), 0);
        std::copy(prototype.triangles.begin(), prototype.triangles.end(), triangles.begin());
    }
};

// A prototype's size and colour ranges, the colours in the byte order written.
struct PrototypeLook
{
    __m128 healthy, dry;
    float minWidth, widthRange, minHeight, heightRange;

    PrototypeLook(const DetailPrototype& prototype, bool swizzle)
        : minWidth(prototype.minWidth), widthRange(prototype.maxWidth - prototype.minWidth), minHeight(prototype.minHeight),
          heightRange(prototype.maxHeight - prototype.minHeight)
    {
        const ColorRGBAf& h = prototype.healthyColor;
        const ColorRGBAf& d = prototype.dryColor;
        healthy = swizzle ? _mm_setr_ps(h.b, h.g, h.r, h.a) : _mm_setr_ps(h.r, h.g, h.b, h.a);
        dry = swizzle ? _mm_setr_ps(d.b, d.g, d.r, d.a) : _mm_setr_ps(d.r, d.g, d.b, d.a);
    }
};

// An instance's weight between dry (0) and healthy (1) as the four bytes of
// its colour, each plus one, in 16-bit lanes (twice), for the byte products
// of the vertex colours: clamp(healthy t + dry (1 - t), 0, 1) * 255 + 0.5,
// truncated; lanes in the byte order written.
__m128i InstanceColorFactors(__m128 healthy, __m128 dry, float t)
{
    const __m128 blend = _mm_add_ps(_mm_mul_ps(healthy, _mm_set1_ps(t)), _mm_mul_ps(dry, _mm_set1_ps(1.0f - t)));
    // std::clamp's comparisons, operands in its order.
    const __m128 clamped = _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), blend));
    const __m128 scaled = _mm_add_ps(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    // Every lane is at most 255 but a NaN one, which converts to 0x80000000:
    // its low byte, 0, is what the scalar conversion gives.
    const __m128i bytes = _mm_and_si128(_mm_cvttps_epi32(scaled), _mm_set1_epi32(0xFF));
    const __m128i factors = _mm_add_epi32(bytes, _mm_set1_epi32(1));
    return _mm_packs_epi32(factors, factors);
}

// Four vertex colours of a prototype times the instance's factors, byte by
// byte (p (q + 1)) >> 8: the products stay below 2^16.
__m128i TintColors(const uint32_t* prototype, __m128i factors)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prototype));
    const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(four, zero), factors), 8);
    const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(four, zero), factors), 8);
    return _mm_packus_epi16(low, high);
}

// The transform of a turn about the vertical (quaternion (0, sine, 0, cosine)
// of the half angle), a scale and a translation: the terms of the full
// rotation-scale-translation matrix that are not zero, in its own order of
// operations, as two rows of lanes x, y, z. Applied to a PrototypeCopy
// vertex: x = m00 vx + m02 vz + tx, y = sy vy + (-0) + ty (adding -0 keeps
// every value), z = m20 vx + m22 vz + tz.
struct YawScaleTranslation
{
    __m128 first, second, translation;

    YawScaleTranslation(__m128 position, float sine, float cosine, float width, float height) : translation(position)
    {
        const float y2 = sine * 2.0f;
        const float yy = sine * y2, wy = cosine * y2;
        first = _mm_setr_ps((1.0f - yy) * width, height, (0.0f - wy) * width, 0.0f);
        second = _mm_setr_ps(wy * width, -0.0f, (1.0f - yy) * width, 0.0f);
    }
    __m128 MultiplyPoint3(const Vector4f& across, const Vector4f& along) const
    {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(first, _mm_loadu_ps(&across.x)), _mm_mul_ps(second, _mm_loadu_ps(&along.x))),
                          translation);
    }
};

// A cell's instances between the steps that place them, one array per
// quantity, in whole groups of four: the lanes past the cell's count hold
// valid positions whose results are not used.
struct CellBatch
{
    std::vector<float> u, w;                // normalised terrain position
    std::vector<float> angle, sine, cosine; // the turn about the vertical and its half angle's
    std::vector<float> height, noiseX, noiseZ;
    std::vector<float> t;               // weight from dry (0) to healthy (1)
    std::vector<Vector4f> root, normal; // terrain-local position and the terrain's normal, (x, y, z, 0)

    // Room for count instances; returns the count in whole groups.
    size_t Fit(size_t count)
    {
        const size_t padded = (count + 3) & ~size_t(3);
        if (u.size() < padded)
        {
            for (std::vector<float>* lane : {&u, &w, &angle, &sine, &cosine, &height, &noiseX, &noiseZ, &t})
                lane->resize(padded);
            root.resize(padded);
            normal.resize(padded);
        }
        return padded;
    }
};

// A cell of a row that places instances: its column, how many, its seed.
struct CellToPlace
{
    int cx, placed;
    uint32_t seed;
};

// Eight generators side by side, one lane each (two registers of four, two
// chains of steps that do not wait on each other), seeded as Rand::SetSeed
// and stepped as Rand::Get: steps float draws (Rand::GetFloat) of each, step
// s of lane j at out[8 s + j].
constexpr int kDrawLanes = 8;
void DrawSideBySide(const uint32_t seeds[kDrawLanes], int steps, float* out)
{
    alignas(16) uint32_t words[4][kDrawLanes];
    for (int j = 0; j < kDrawLanes; ++j)
    {
        const Rand r(seeds[j]);
        words[0][j] = r.x;
        words[1][j] = r.y;
        words[2][j] = r.z;
        words[3][j] = r.w;
    }
    auto load = [&](int word, int half) { return _mm_load_si128(reinterpret_cast<const __m128i*>(&words[word][4 * half])); };
    __m128i X0 = load(0, 0), Y0 = load(1, 0), Z0 = load(2, 0), W0 = load(3, 0);
    __m128i X1 = load(0, 1), Y1 = load(1, 1), Z1 = load(2, 1), W1 = load(3, 1);
    const __m128i mantissa = _mm_set1_epi32(0x7FFFFF);
    const __m128 scale = _mm_set1_ps(Rand::GetFloatFromInt(1u));
    auto step = [](__m128i& X, __m128i& Y, __m128i& Z, __m128i& W) {
        const __m128i t = _mm_xor_si128(X, _mm_slli_epi32(X, 11));
        X = Y;
        Y = Z;
        Z = W;
        W = _mm_xor_si128(_mm_xor_si128(W, _mm_srli_epi32(W, 19)), _mm_xor_si128(t, _mm_srli_epi32(t, 8)));
    };
    for (int s = 0; s < steps; ++s)
    {
        step(X0, Y0, Z0, W0);
        step(X1, Y1, Z1, W1);
        float* at = out + size_t(kDrawLanes) * size_t(s);
        _mm_storeu_ps(at, _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(W0, mantissa)), scale));
        _mm_storeu_ps(at + 4, _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(W1, mantissa)), scale));
    }
}

// A whole vertex of the detail meshes' channels, in the default layout's
// order.
struct DetailVertex
{
    Vector3f position, normal;
    ColorRGBA32 color;
    Vector2f uv0, uv1;
    Vector4f tangent;
};
constexpr size_t kDetailVertexWithoutTangent = offsetof(DetailVertex, tangent);

// Where the mesh's stream holds the detail channels back to back (tangent
// last and optional): a vertex is three 16-byte stores (four with the
// tangent) and the colour's four bytes, each overlapping the next, all
// inside the vertex.
struct PackedVertexWriter
{
    uint8_t* base;
    size_t size;

    // position and normal in x, y, z; uvs: texcoord0 in x, y and texcoord1
    // in z, w.
    void Put(size_t vertex, __m128 position, __m128 normal, uint32_t color, __m128 uvs, const __m128* tangent) const
    {
        uint8_t* const at = base + vertex * size;
        _mm_storeu_ps(reinterpret_cast<float*>(at + offsetof(DetailVertex, position)), position);
        _mm_storeu_ps(reinterpret_cast<float*>(at + offsetof(DetailVertex, normal)), normal);
        std::memcpy(at + offsetof(DetailVertex, color), &color, sizeof(uint32_t));
        _mm_storeu_ps(reinterpret_cast<float*>(at + offsetof(DetailVertex, uv0)), uvs);
        if (tangent != nullptr)
            _mm_storeu_ps(reinterpret_cast<float*>(at + offsetof(DetailVertex, tangent)), *tangent);
    }
};

// Any other arrangement: channel by channel.
struct ChannelVertexWriter
{
    MeshChannelWriter position, normal, color, uv0, uv1, tangent;

    void Put(size_t vertex, __m128 p, __m128 n, uint32_t c, __m128 uvs, const __m128* t) const
    {
        alignas(16) float pf[4], nf[4], uvf[4], tf[4];
        _mm_store_ps(pf, p);
        _mm_store_ps(nf, n);
        _mm_store_ps(uvf, uvs);
        position.Put(vertex, Vector3f(pf[0], pf[1], pf[2]));
        normal.Put(vertex, Vector3f(nf[0], nf[1], nf[2]));
        color.Put(vertex, c);
        uv0.Put(vertex, Vector2f(uvf[0], uvf[1]));
        uv1.Put(vertex, Vector2f(uvf[2], uvf[3]));
        if (tangent.base != nullptr && t != nullptr)
        {
            _mm_store_ps(tf, *t);
            tangent.Put(vertex, Vector4f(tf[0], tf[1], tf[2], tf[3]));
        }
    }
};

// What the instances add up to: vertices and indices written so far, the
// box of the vertices (in registers, not a MinMaxAABB in memory that every
// vertex store might alias) and the billboards' largest sizes.
struct MeshTally
{
    uint16_t* indices; // with room for seven more than counted
    int V = 0, I = 0;
    __m128 boxMin = _mm_set1_ps(Vector3f::infinity), boxMax = _mm_set1_ps(-Vector3f::infinity);
    float maxHeight = 0.0f, maxHalfWidth = 0.0f;
};

// The last step of a cell: each instance's vertices and indices.
template<DetailRenderMode kMode, class Writer>
void WriteInstances(const CellBatch& cell, int count, const PrototypeCopy& own, const PrototypeLook& look, const Writer& out,
                    uint32_t* tinted, MeshTally& tally)
{
    const int P = own.P, Q = own.Q;
    int V = tally.V, I = tally.I;
    __m128 boxMin = tally.boxMin, boxMax = tally.boxMax;
    for (int k = 0; k < count; ++k)
    {
        const float t = cell.t[size_t(k)];
        const float u = cell.u[size_t(k)], w = cell.w[size_t(k)];
        const __m128 root = _mm_loadu_ps(&cell.root[size_t(k)].x);
        const __m128 terrainNormal = _mm_loadu_ps(&cell.normal[size_t(k)].x);
        const __m128i factors = InstanceColorFactors(look.healthy, look.dry, t);
        for (int i = 0; i < P; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(tinted + i), TintColors(own.colors.data() + i, factors));
        const float width = look.minWidth + look.widthRange * t;
        const float height = look.minHeight + look.heightRange * t;
        const __m128 uv1 = _mm_setr_ps(u, w, u, w);
        if constexpr (kMode == kDetailModeBillboard)
        {
            // The corner offsets of the quad for the billboard shader.
            const float halfWidth = width * 0.5f;
            const __m128 corners[4] = {_mm_setr_ps(-halfWidth, 0, 0, 0), _mm_setr_ps(-halfWidth, height, 0, 0),
                                       _mm_setr_ps(halfWidth, height, 0, 0), _mm_setr_ps(halfWidth, 0, 0, 0)};
            boxMin = _mm_min_ps(boxMin, root);
            boxMax = _mm_max_ps(boxMax, root);
            for (int i = 0; i < P; ++i)
                out.Put(size_t(V + i), root, terrainNormal, tinted[i], _mm_movelh_ps(_mm_loadu_ps(&own.uvs[size_t(i)].x), uv1),
                        &corners[i]);
            tally.maxHeight = std::max(tally.maxHeight, height);
            tally.maxHalfWidth = std::max(tally.maxHalfWidth, halfWidth);
        }
        else
        {
            const Quaternionf rotation(0, cell.sine[size_t(k)], 0, cell.cosine[size_t(k)]);
            const YawScaleTranslation transform(root, rotation.y, rotation.w, width, height);
            for (int i = 0; i < P; ++i)
            {
                const __m128 position = transform.MultiplyPoint3(own.across[size_t(i)], own.along[size_t(i)]);
                boxMin = _mm_min_ps(boxMin, position);
                boxMax = _mm_max_ps(boxMax, position);
                __m128 normal = terrainNormal;
                if constexpr (kMode == kDetailModeVertexLit)
                {
                    const Vector3f turned = RotateVectorByQuat(rotation, own.normals[size_t(i)]);
                    normal = _mm_setr_ps(turned.x, turned.y, turned.z, 0.0f);
                }
                out.Put(size_t(V + i), position, normal, tinted[i], _mm_movelh_ps(_mm_loadu_ps(&own.uvs[size_t(i)].x), uv1),
                        nullptr);
            }
        }
        // Eight at a time, 16-bit sums as uint16_t(index + V) gives them; a
        // group's lanes past Q are overwritten by the next instance's or
        // land in the room past the count.
        const __m128i first = _mm_set1_epi16(short(V));
        for (int q = 0; q < Q; q += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(tally.indices + I + q),
                             _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(own.triangles.data() + q)), first));
        V += P;
        I += Q;
    }
    tally.V = V;
    tally.I = I;
    tally.boxMin = boxMin;
    tally.boxMax = boxMax;
}

template<DetailRenderMode kMode>
void WriteInstances(const CellBatch& cell, int count, const PrototypeCopy& own, const PrototypeLook& look,
                    const PackedVertexWriter* packed, const ChannelVertexWriter& channels, uint32_t* tinted, MeshTally& tally)
{
    if (packed != nullptr)
        WriteInstances<kMode>(cell, count, own, look, *packed, tinted, tally);
    else
        WriteInstances<kMode>(cell, count, own, look, channels, tinted, tally);
}
} // namespace

void DetailDatabase::GenerateMesh(Mesh& mesh, int x, int y, const Vector3f& terrainSize, int, DetailRenderMode mode,
                                  float density, int vertexCount, int indexCount)
{
    const DetailPatch* found = PatchAt(x, y);
    if (found == nullptr)
        return;
    const DetailPatch& patch = *found;
    const bool billboard = mode == kDetailModeBillboard;
    vertexCount = std::max(vertexCount, 0);
    uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                        (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    if (billboard)
        channels |= 1u << kShaderChannelTangent;
    // The vertices are written in place, in the default layout (float
    // channels, 32-bit colours), every one of them: not zeroed first.
    mesh.Clear(true);
    mesh.ResizeVerticesForOverwrite(uint32_t(vertexCount), channels, VertexDataInfo::kVertexStreamsDefault,
                                    VertexDataInfo::kVertexChannelsDefault);
    const ChannelVertexWriter channelWriter{MeshChannelWriter(mesh, kShaderChannelVertex), MeshChannelWriter(mesh, kShaderChannelNormal),
                                            MeshChannelWriter(mesh, kShaderChannelColor), MeshChannelWriter(mesh, kShaderChannelTexCoord0),
                                            MeshChannelWriter(mesh, kShaderChannelTexCoord1),
                                            billboard ? MeshChannelWriter(mesh, kShaderChannelTangent) : MeshChannelWriter()};
    const PackedVertexWriter packedWriter{channelWriter.position.base, billboard ? sizeof(DetailVertex) : kDetailVertexWithoutTangent};
    uint8_t* const base = packedWriter.base;
    const bool packed = base != nullptr && channelWriter.position.stride == packedWriter.size &&
                        channelWriter.normal.base == base + offsetof(DetailVertex, normal) &&
                        channelWriter.color.base == base + offsetof(DetailVertex, color) &&
                        channelWriter.uv0.base == base + offsetof(DetailVertex, uv0) &&
                        channelWriter.uv1.base == base + offsetof(DetailVertex, uv1) &&
                        (!billboard || channelWriter.tangent.base == base + offsetof(DetailVertex, tangent));
    VertexData& vertexData = mesh.GetVertexDataForWriting();
    if (!packed && vertexData.m_Data != nullptr)
        std::memset(vertexData.m_Data, 0, vertexData.m_DataSize); // channel by channel may leave gaps
    // Every index is written before it is read: no zeroing.
    const std::unique_ptr<uint16_t[]> indices(new uint16_t[size_t(std::max(indexCount, 0)) + 7]);
    MeshTally tally;
    tally.indices = indices.get();
    const int S = Samples(), N = m_PatchCount;
    const float cellSize = 1.0f / float(N * S);
    const float patchU = float(x) / float(N), patchW = float(y) / float(N);
    const size_t cells = size_t(S) * size_t(S);
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    const PatchSamples samples(m_Owner->GetHeightmap(), patchU, float(x + 1) / float(N), patchW, float(y + 1) / float(N));
    std::vector<uint32_t> tinted;
    CellBatch cell;
    std::vector<CellToPlace> row;
    std::vector<float> draws;
    uint32_t lastSeed = 0;
    int lastDraws = 0;
    bool seeded = false;
    for (size_t l = 0; l < patch.layerIndices.size(); ++l)
    {
        if (!IsUsableLayer(patch.layerIndices[l]) || !HasCounts(patch, l))
            continue;
        const DetailPrototype& prototype = m_DetailPrototypes[patch.layerIndices[l]];
        if (prototype.renderMode != mode || prototype.vertices.empty())
            continue;
        if (!HasCorners(prototype, mode))
            continue;
        const PrototypeCopy own(prototype, swizzle);
        const PrototypeLook look(prototype, swizzle);
        const int P = own.P, Q = own.Q;
        tinted.resize(own.colors.size());
        const float noiseSpread = prototype.noiseSpread;
        const uint8_t* counts = patch.numberOfObjects.data() + l * cells;
        const int drawsPerInstance = billboard ? 2 : 3;
        for (int cy = 0; cy < S; ++cy)
        {
            // The row's cells that place instances, with their seeds and
            // counts; the budget runs on as the cells will spend it.
            row.clear();
            int rowV = tally.V, rowI = tally.I;
            for (int cx = 0; cx < S; ++cx)
            {
                const int v = counts[cy * S + cx];
                if (v == 0)
                    continue;
                const uint32_t seed = uint32_t((x * N + y) * 1013 + (int(l) * S + cy) * S + cx);
                const int b = (kMaxDetailPatchVertices - rowV) / P;
                const int n = Instances(std::min(b, v), density, Dither(cx, cy));
                // Never past what was counted: counting and placing round differently near the cap.
                int placed = 0;
                while (placed < n && rowV + (placed + 1) * P <= vertexCount && rowI + (placed + 1) * Q <= indexCount)
                    ++placed;
                rowV += placed * P;
                rowI += placed * Q;
                lastSeed = seed;
                lastDraws = placed * drawsPerInstance;
                seeded = true;
                if (placed > 0)
                    row.push_back(CellToPlace{cx, placed, seed});
            }
            for (size_t first = 0; first < row.size(); first += kDrawLanes)
            {
                // Up to eight cells' draws side by side, then each cell in its turn.
                const size_t together = std::min<size_t>(kDrawLanes, row.size() - first);
                uint32_t seeds[kDrawLanes] = {};
                int steps = 0;
                for (size_t j = 0; j < together; ++j)
                {
                    seeds[j] = row[first + j].seed;
                    steps = std::max(steps, row[first + j].placed * drawsPerInstance);
                }
                draws.resize(size_t(steps) * kDrawLanes);
                DrawSideBySide(seeds, steps, draws.data());
                for (size_t j = 0; j < together; ++j)
                {
                    const CellToPlace& c = row[first + j];
                    const float cellU = float(c.cx) / float(N * S) + patchU;
                    const float cellW = float(cy) / float(N * S) + patchW;
                    const int placed = c.placed;
                    const size_t groups = cell.Fit(size_t(placed));
                    // The cell's instances in steps, each a loop of
                    // independent iterations: the positions and turns from
                    // the draws (in their order), then the ground under
                    // each root, the noise, the turn's sine and cosine, and
                    // the vertices.
                    const float* lane = draws.data() + j;
                    for (int k = 0; k < placed; ++k)
                    {
                        const float* d = lane + size_t(k * drawsPerInstance) * kDrawLanes;
                        cell.u[size_t(k)] = d[0] * cellSize + cellU;
                        cell.w[size_t(k)] = d[kDrawLanes] * cellSize + cellW;
                        if (!billboard)
                            cell.angle[size_t(k)] = d[2 * kDrawLanes] * 2.0f * 3.14159265f;
                    }
                    for (size_t k = size_t(placed); k < groups; ++k)
                    {
                        cell.u[k] = cellU;
                        cell.w[k] = cellW;
                    }
                    for (size_t k = 0; k < groups; k += 4)
                    {
                        samples.InterpolatedHeightsAndNormals4(&cell.u[k], &cell.w[k], &cell.height[k], &cell.normal[k]);
                        const __m128 rootX = _mm_mul_ps(_mm_set1_ps(terrainSize.x), _mm_loadu_ps(&cell.u[k]));
                        const __m128 rootZ = _mm_mul_ps(_mm_set1_ps(terrainSize.z), _mm_loadu_ps(&cell.w[k]));
                        _mm_storeu_ps(&cell.noiseX[k], _mm_mul_ps(rootX, _mm_set1_ps(noiseSpread)));
                        _mm_storeu_ps(&cell.noiseZ[k], _mm_mul_ps(rootZ, _mm_set1_ps(noiseSpread)));
                        __m128 x0 = rootX, y0 = _mm_loadu_ps(&cell.height[k]), z0 = rootZ, w0 = _mm_setzero_ps();
                        _MM_TRANSPOSE4_PS(x0, y0, z0, w0);
                        _mm_storeu_ps(&cell.root[k].x, x0);
                        _mm_storeu_ps(&cell.root[k + 1].x, y0);
                        _mm_storeu_ps(&cell.root[k + 2].x, z0);
                        _mm_storeu_ps(&cell.root[k + 3].x, w0);
                    }
                    for (size_t k = 0; k < groups; k += 4)
                    {
                        PerlinNoise::Noise4(&cell.noiseX[k], &cell.noiseZ[k], &cell.t[k]);
                        const __m128 noise = _mm_loadu_ps(&cell.t[k]);
                        _mm_storeu_ps(&cell.t[k], _mm_div_ps(_mm_add_ps(noise, _mm_set1_ps(0.69f)), _mm_set1_ps(1.483f)));
                    }
                    if (!billboard)
                        for (int k = 0; k < placed; ++k)
                        {
                            // One argument for both, which the compiler takes to one sincos.
                            const float half = cell.angle[size_t(k)] * 0.5f;
                            cell.sine[size_t(k)] = std::sin(half);
                            cell.cosine[size_t(k)] = std::cos(half);
                        }
                    const PackedVertexWriter* fast = packed ? &packedWriter : nullptr;
                    if (mode == kDetailModeBillboard)
                        WriteInstances<kDetailModeBillboard>(cell, placed, own, look, fast, channelWriter, tinted.data(), tally);
                    else if (mode == kDetailModeVertexLit)
                        WriteInstances<kDetailModeVertexLit>(cell, placed, own, look, fast, channelWriter, tinted.data(), tally);
                    else
                        WriteInstances<kDetailModeGrassMesh>(cell, placed, own, look, fast, channelWriter, tinted.data(), tally);
                }
            }
        }
    }
    // The generator as the last seeded cell left it.
    if (seeded)
    {
        m_Random.SetSeed(lastSeed);
        for (int d = 0; d < lastDraws; ++d)
            m_Random.Get();
    }
    const int V = tally.V, I = tally.I;
    mesh.SetVertexColorsSwizzled(swizzle);
    if (V < vertexCount)
    {
        // The vertices not placed read as zero, as a zeroed block would
        // have them, before they are cut off.
        if (packed)
            std::memset(base + size_t(V) * packedWriter.size, 0, size_t(vertexCount - V) * packedWriter.size);
        ResizeVerticesForWriting(mesh, uint32_t(V), channels);
    }
    // Every vertex is in a triangle: the mesh's and its one sub-mesh's range
    // and bounds are all the vertices'.
    alignas(16) float lo[4], hi[4];
    _mm_store_ps(lo, tally.boxMin);
    _mm_store_ps(hi, tally.boxMax);
    const AABB vertexBounds = V > 0 ? MinMaxToAABB(MinMaxAABB(Vector3f(lo[0], lo[1], lo[2]), Vector3f(hi[0], hi[1], hi[2])))
                                    : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    mesh.SetBounds(vertexBounds);
    mesh.SetIndicesComplex(indices.get(), uint32_t(I), 0, kPrimitiveTriangles,
                           Mesh::k16BitIndices | Mesh::kDontSupportSubMeshVertexRanges);
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), true);
    if (billboard)
    {
        AABB bounds = vertexBounds;
        const float m = std::max(tally.maxHeight, tally.maxHalfWidth);
        bounds.GetExtent().x += m;
        bounds.GetExtent().z += m;
        bounds.GetCenter().y += tally.maxHeight * 0.5f;
        bounds.GetExtent().y += tally.maxHeight * 0.5f;
        mesh.SetBounds(bounds);
    }
}
