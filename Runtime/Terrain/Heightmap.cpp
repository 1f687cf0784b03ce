/*
 * Keeps a terrain's elevation samples together with what is derived from them: a geometric error
 * and a height range per quadtree patch, patch vertices for drawing, and a physics height field.
 * SetHeights, SetSize and SetResolution share one order of work: change the samples or scale,
 * bring the patch arrays and the height field in line, re-create collider shapes through a hook,
 * then notify the owner. Queries read the samples directly and clamp coordinates to the border.
 * Patch errors can be left stale during an edit, marked by infinity, and filled in later by
 * RecomputeInvalidPatches. The physics field is optional: without a physics interface the grid and
 * patch meshes still work.
 */
#include "Runtime/Terrain/Heightmap.h"

#include "External/PhysicsKit/NxMeshes.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainNeighborLinks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <emmintrin.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <initializer_list>
#include <string>

namespace
{
// Both hooks start as null. RecreateShapes then does nothing and GetPhysicMaterialIndex answers 0,
// so the heightmap works before they are installed.
RecreateTerrainColliderFunction* gRecreateCollider = nullptr;
PhysicMaterialIndexFunction* gMaterialIndex = nullptr;

// Turns a raw sample into its fraction of the full range: 32766 becomes 1.
const float kInvMaxHeight = 1.0f / 32766.0f;
// As a patch error this means "not computed": PrecomputeError stores it when delayed,
// RecomputeInvalidPatches looks for it, and GetMaximumHeightError returns it for an index outside
// the array.
const float kInfinity = std::numeric_limits<float>::infinity();

inline int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The rectangle's part inside [0, size) on one axis; false when nothing is left.
// Worked in 64 bits: a base near either end of int must not wrap around
// into the map.
bool ClipSpan(int& base, int& extent, int size, int& skipped)
{
    // Example with size 33: base -3 and extent 10 give skip 3, start 0 and length 7, so the caller
    // gets base 0, extent 7 and skipped 3, the number of input entries to pass over.
    skipped = 0;
    int64_t start = base;
    int64_t length = extent;
    int64_t skip = 0;
    if (start < 0)
    {
        skip = -start;
        length += start;
        start = 0;
    }
    if (start + length > size)
        length = size - start;
    // Also catches a start past the end, where size - start is zero or negative, and an extent
    // that was not positive to begin with. On this path base and extent keep the caller's values.
    if (length <= 0)
        return false;
    base = int(start);
    extent = int(length);
    skipped = int(skip);
    return true;
}
} // namespace

void SetRecreateTerrainColliderHook(RecreateTerrainColliderFunction* hook)
{
    gRecreateCollider = hook;
}

void SetPhysicMaterialIndexHook(PhysicMaterialIndexFunction* hook)
{
    gMaterialIndex = hook;
}

int GetPhysicMaterialIndex(const PhysicMaterialReference& material)
{
    if (material.IsNull() || gMaterialIndex == nullptr)
        return 0;
    // A negative answer from the hook falls back to material 0, so callers can pack the result
    // into sample bytes without a sign check.
    const int index = gMaterialIndex(material.instanceID);
    return index < 0 ? 0 : index;
}

Heightmap::Heightmap(TerrainData* owner)
    : m_Owner(owner), m_Width(0), m_Height(0), m_Levels(0), m_Scale(1.0f, 1.0f, 1.0f), m_HeightField(nullptr)
{
    // A consistent grid from the start: anything stored or copied before the
    // first SetResolution reads back valid.
    ResizeFlat(0);
}

Heightmap::~Heightmap()
{
    CleanupNx();
    // The colliders unlinked themselves on the owner's destruction notice;
    // whatever is left is cut loose without telling them.
    m_Colliders.clear();
}

// Each grid cell is two flat triangles that meet along the diagonal from (x0, z0) to (x0 + 1, z0 +
// 1). The larger of tx and tz picks the triangle; on the diagonal both formulas give h00 + t *
// (h11 - h00), so the surface has no step there. At u = 1, x0 is the last sample and tx is 0, and
// the read at x0 + 1 clamps to the border.
float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    const float fx = ClampedSampleCoordinate(float(m_Width - 1) * u);
    const float fz = ClampedSampleCoordinate(float(m_Height - 1) * v);
    const int x0 = int(fx);
    const int z0 = int(fz);
    const float tx = fx - float(x0);
    const float tz = fz - float(z0);
    const float h00 = GetHeight(x0, z0);
    const float h10 = GetHeight(x0 + 1, z0);
    const float h01 = GetHeight(x0, z0 + 1);
    const float h11 = GetHeight(x0 + 1, z0 + 1);
    if (tz < tx)
        return h00 + tx * (h10 - h00) + tz * (h11 - h10);
    return h00 + tz * (h01 - h00) + tx * (h11 - h01);
}

// Corners are ordered (0,0), (1,0), (0,1), (1,1). The blend is linear over the same two triangles
// as GetInterpolatedHeight, not a four-corner product: with corners 0, 0, 0, 1 the centre gives
// 0.5, where a product blend would give 0.25.
float Heightmap::Bilerp(const float c[4], float u, float v)
{
    if (u > v)
        return c[0] + u * (c[1] - c[0]) + v * (c[3] - c[1]);
    return c[0] + u * (c[3] - c[2]) + v * (c[2] - c[0]);
}

// With no neighbour links, samples outside the grid repeat the border sample.
Vector3f Heightmap::CalculateNormalSobel(int x, int z) const
{
    return CalculateNormalSobelRespectingNeighbors(x, z, nullptr);
}

// Walks at most one tile along x and then one along z, starting the second step from the tile the
// first one reached, so a corner sample comes from the diagonal tile. Adjacent tiles share their
// border samples: x = -1 beside a 33-wide tile becomes 31, because the neighbour's 32 lies at this
// tile's 0.
float Heightmap::GetHeightRespectingNeighbors(int x, int z, const TerrainNeighborLinks* renderer) const
{
    const Heightmap* map = this;
    if (renderer != nullptr)
    {
        const TerrainNeighborLinks* links = renderer;
        auto hop = [&](TerrainNeighborLinks::Side side) -> const Heightmap* {
            const TerrainNeighborLinks* next = links->GetNeighbor(side);
            if (next == nullptr)
                return nullptr;
            const Heightmap* nextMap = next->GetLinkedHeightmap();
            // The link position moves only when the neighbour has a heightmap. Otherwise the z
            // step carries on from the tile still in use.
            if (nextMap != nullptr)
                links = next;
            return nextMap;
        };
        if (x < 0)
            if (const Heightmap* next = hop(TerrainNeighborLinks::kLeft))
            {
                map = next;
                x += next->m_Width - 1;
            }
        if (x >= map->m_Width)
        {
            // Going right, x is rebased by the width of the map being left: with 33 samples, x =
            // 33 becomes 1, as the next map's 0 is the shared border. Going left it is the width
            // of the map being entered that counts.
            const int width = map->m_Width;
            if (const Heightmap* next = hop(TerrainNeighborLinks::kRight))
            {
                x += 1 - width;
                map = next;
            }
        }
        if (z < 0)
            if (const Heightmap* next = hop(TerrainNeighborLinks::kBottom))
            {
                map = next;
                z += next->m_Height - 1;
            }
        if (z >= map->m_Height)
        {
            const int height = map->m_Height;
            if (const Heightmap* next = hop(TerrainNeighborLinks::kTop))
            {
                z += 1 - height;
                map = next;
            }
        }
    }
    // A coordinate still outside, because no neighbour was found on that side, clamps to the
    // border here. The height uses the scale of the map that was reached.
    return map->GetHeight(x, z);
}

// Sobel differences with weights 1, 2, 1 across two cells add up to eight times the slope, which
// is why the y component is 8. With a scale of 1 and heights rising by 1 per sample along x, gx is
// 4 - (-4) = 8 and the normal is (-8, 8, 0) before normalizing: a 45 degree slope.
Vector3f Heightmap::CalculateNormalSobelRespectingNeighbors(int x, int z, const TerrainNeighborLinks* renderer) const
{
    auto H = [&](int dx, int dz) { return GetHeightRespectingNeighbors(x + dx, z + dz, renderer); };
    const float gx = ((H(1, -1) + 2.0f * H(1, 0) + H(1, 1)) - (H(-1, -1) + 2.0f * H(-1, 0) + H(-1, 1))) / m_Scale.x;
    const float gz = ((H(-1, 1) + 2.0f * H(0, 1) + H(1, 1)) - (H(-1, -1) + 2.0f * H(0, -1) + H(1, -1))) / m_Scale.z;
    return Normalize(Vector3f(-gx, 8.0f, -gz));
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    return InterpolateNormal(u, v, [this](int x, int z) { return CalculateNormalSobel(x, z); });
}

float Heightmap::GetSteepness(float u, float v) const
{
    // Rounding in the normalization can leave y slightly above 1, for which acos returns NaN.
    const float y = std::clamp(GetInterpolatedNormal(u, v).y, -1.0f, 1.0f);
    // Radians to degrees: y = 0.7071 gives about 0.7854 and then 45. Flat ground gives 0.
    return std::acos(y) * 0.5f / 3.1415927f * 360.0f;
}

// u and v are in units of 17 grid steps, so vertex r lies at r / 17 and the last one, 16, at 16 /
// 17. At u = 2.5 / 17 the result is halfway between rows 2 and 3. From the last vertex on, both
// rows clamp to 16 and the height stays constant.
float Heightmap::InterpolatePatchHeight(const float* grid, float u, float v)
{
    const float a = 17.0f * u;
    const float c = 17.0f * v;
    const int r0 = Clamp(int(a), 0, 16);
    const int c0 = Clamp(int(c), 0, 16);
    const int r1 = std::min(r0 + 1, 16);
    const int c1 = std::min(c0 + 1, 16);
    const float fa = a - float(r0);
    const float fc = c - float(c0);
    auto g = [grid](int r, int col) { return grid[r * kPatchVertices + col]; };
    return (1.0f - fc) * (g(r0, c0) * (1.0f - fa) + g(r1, c0) * fa) + fc * (g(r0, c1) * (1.0f - fa) + g(r1, c1) * fa);
}

// Writes 17 x 17 world heights with x as the outer index. Neighbouring patches share their border
// vertices: patch x = 1 at level 1 reads samples 32 to 64 in steps of 2, and patch 0 ends at 32.
void Heightmap::GetPatchData(int x, int z, int level, float* heights) const
{
    const int step = 1 << level;
    for (int r = 0; r < kPatchVertices; ++r)
        for (int c = 0; c < kPatchVertices; ++c)
            heights[r * kPatchVertices + c] = GetHeight((kPatchSize * x + r) * step, (kPatchSize * z + c) * step);
}

// Patches are numbered finest level first, with x running fastest inside a level, unlike the
// samples, where z does. With m_Levels = 2, level 0 takes 0 to 15, level 1 takes 16 to 19 and
// level 2 is 20; patch (1, 1) of level 1 is 1 + 2 + 16 = 19.
int Heightmap::GetPatchIndex(int x, int z, int level) const
{
    int offset = 0;
    for (int i = 0; i < level; ++i)
        offset += 1 << (2 * (m_Levels - i));
    return x + (z << (m_Levels - level)) + offset;
}

int Heightmap::GetPatchCount() const
{
    // Sum of the powers of 4 from the single top patch down to level 0: with m_Levels = 2 it is 63
    // / 3 = 21, that is 16 + 4 + 1.
    return ((1 << (2 * (m_Levels + 1))) - 1) / 3;
}

namespace
{
// Where each full-resolution sample of a level-l patch falls on the patch's
// 17 x 17 grid, worked out as InterpolatePatchHeight does (i / (17 * 2^l),
// times 17, truncated and clamped), once per level instead of per sample.
// Rows and columns use the same table.
struct PatchSampleWeights
{
    // Consecutive samples between the same two grid columns.
    struct Run
    {
        // Samples first up to but not including end blend grid columns low and high.
        int first, end, low, high;
    };
    // Indexed by the sample's offset from the patch start, 0 to 16 * 2^level inclusive.
    std::vector<int> low, high;
    std::vector<float> fraction, rest; // f and 1 - f
    std::vector<Run> runs;

    explicit PatchSampleWeights(int level)
    {
        const int step = 1 << level;
        const int samples = Heightmap::kPatchSize * step;
        const float invScale = 1.0f / float(17 * step);
        low.resize(size_t(samples) + 1);
        high.resize(low.size());
        fraction.resize(low.size());
        rest.resize(low.size());
        for (int i = 0; i <= samples; ++i)
        {
            // This is i / step up to rounding: sample 5 at level 1 gives 2.5, so low 2, high 3,
            // fraction 0.5. If rounding leaves a just under a whole number, low is one less and
            // the fraction nearly 1, which blends to practically the same height.
            const float a = 17.0f * (float(i) * invScale);
            const int r0 = Clamp(int(a), 0, 16);
            low[size_t(i)] = r0;
            high[size_t(i)] = std::min(r0 + 1, 16);
            fraction[size_t(i)] = a - float(r0);
            rest[size_t(i)] = 1.0f - fraction[size_t(i)];
            // low never decreases as i grows, so each grid column forms at most one run and the
            // runs cover the samples without gaps.
            if (runs.empty() || runs.back().low != r0)
                runs.push_back({i, i + 1, r0, high[size_t(i)]});
            else
                runs.back().end = i + 1;
        }
    }
};

// The largest |h * scaleY * kInvMaxHeight - (rest * a + fraction * b)| over
// a run of samples sharing the grid values a and b, four at a time: the same
// operations in the same order as one at a time.
float RunError(const int16_t* real, const float* rest, const float* fraction, int count, float a, float b, float scaleY,
               float maxError)
{
    // maxError comes in as the largest error so far and goes out updated, so calls can be chained
    // over runs and rows.
    int j = 0;
    if (count >= 4)
    {
        const __m128 va = _mm_set1_ps(a), vb = _mm_set1_ps(b);
        const __m128 vs = _mm_set1_ps(scaleY), vk = _mm_set1_ps(kInvMaxHeight);
        // Holds just the sign bit; the andnot below clears it in each lane, which is fabs.
        const __m128 sign = _mm_set1_ps(-0.0f);
        __m128 vmax = _mm_set1_ps(maxError);
        for (; j + 4 <= count; j += 4)
        {
            const __m128 interpolated =
                _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(rest + j), va), _mm_mul_ps(_mm_loadu_ps(fraction + j), vb));
            // Loads 8 bytes, exactly the four samples that the loop condition has checked for.
            const __m128i h16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(real + j));
            // Unpacking the samples with themselves puts each one in the upper half of a 32-bit
            // lane; the arithmetic shift by 16 then brings it down with its sign extended, ready
            // for conversion to float.
            const __m128 h = _mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(h16, h16), 16)), vs), vk);
            vmax = _mm_max_ps(vmax, _mm_andnot_ps(sign, _mm_sub_ps(h, interpolated)));
        }
        float lanes[4];
        _mm_storeu_ps(lanes, vmax);
        maxError = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    }
    // Handles the last one to three samples, and whole runs shorter than four, as at level 1 where
    // a run has about two samples.
    for (; j < count; ++j)
    {
        const float interpolated = rest[j] * a + fraction[j] * b;
        const float error = std::fabs(float(real[j]) * scaleY * kInvMaxHeight - interpolated);
        maxError = error > maxError ? error : maxError;
    }
    return maxError;
}

// The largest difference between the patch's bilinear surface (its vertex
// heights in `grid`) and the real samples it covers: the arithmetic of
// InterpolatePatchHeight and GetHeight, with the x blend of each sample row
// done once per grid column instead of once per sample.
float PatchError(const Heightmap& map, const float* grid, int x, int z, int level, const PatchSampleWeights& weights)
{
    // The weights must have been built for this same level: they supply both the sample count and
    // the grid columns.
    const int step = 1 << level;
    const int samples = Heightmap::kPatchSize * step;
    const int xBase = Heightmap::kPatchSize * x * step;
    const int zBase = Heightmap::kPatchSize * z * step;
    const int width = map.GetWidth();
    const int height = map.GetHeight();
    const std::vector<int16_t>& heights = map.GetHeightsRaw();
    const float scaleY = map.GetScale().y;
    // Rows are contiguous when the patch ends inside the grid along z, as it
    // does on every consistent grid; otherwise reads clamp as GetHeight does.
    const bool contiguous = zBase + samples < height && heights.size() >= size_t(width) * size_t(height);
    float maxError = 0.0f;
    for (int i = 0; i <= samples; ++i)
    {
        const float fa = weights.fraction[size_t(i)];
        const float ra = weights.rest[size_t(i)];
        const float* g0 = grid + weights.low[size_t(i)] * Heightmap::kPatchVertices;
        const float* g1 = grid + weights.high[size_t(i)] * Heightmap::kPatchVertices;
        float row[Heightmap::kPatchVertices];
        for (int c = 0; c < Heightmap::kPatchVertices; ++c)
            row[c] = g0[c] * ra + g1[c] * fa;
        // Clamps x as GetHeight would; the direct pointer below bypasses that function's own
        // clamping.
        const int sx = std::min(xBase + i, width - 1);
        const int16_t* real = contiguous ? heights.data() + size_t(sx) * size_t(height) + size_t(zBase) : nullptr;
        if (real != nullptr)
        {
            // Inside a run the two blended column heights are constant, so RunError needs just two
            // grid values for it.
            for (const PatchSampleWeights::Run& run : weights.runs)
                maxError = RunError(real + run.first, weights.rest.data() + run.first, weights.fraction.data() + run.first,
                                    run.end - run.first, row[run.low], row[run.high], scaleY, maxError);
            continue;
        }
        for (int j = 0; j <= samples; ++j)
        {
            const float interpolated = weights.rest[size_t(j)] * row[weights.low[size_t(j)]] +
                                       weights.fraction[size_t(j)] * row[weights.high[size_t(j)]];
            const float h = map.GetHeight(sx, zBase + j);
            const float error = std::fabs(h - interpolated);
            maxError = error > maxError ? error : maxError;
        }
    }
    return maxError;
}

float PatchError(const Heightmap& map, int x, int z, int level, const PatchSampleWeights& weights)
{
    // At level 0 the patch vertices are the samples themselves, so nothing is approximated.
    if (level == 0)
        return 0.0f;
    float grid[Heightmap::kPatchVertices * Heightmap::kPatchVertices];
    map.GetPatchData(x, z, level, grid);
    return PatchError(map, grid, x, z, level, weights);
}
} // namespace

// Builds a weight table for this one patch. The loops over many patches share one table per level
// instead.
float Heightmap::ComputeMaximumHeightError(int x, int z, int level) const
{
    return PatchError(*this, x, z, level, PatchSampleWeights(level));
}

float Heightmap::GetMaximumHeightError(int x, int z, int level) const
{
    const size_t index = size_t(GetPatchIndex(x, z, level));
    // An unknown patch reads as infinitely wrong, the same value as one whose error is still
    // pending.
    return index < m_PrecomputedError.size() ? m_PrecomputedError[index] : kInfinity;
}

// Takes the range over the patch's 17 x 17 vertices, the points that FillPatchVertices emits at
// this level, and stores it as a pair at 2 * index. GetBounds multiplies it by the height scale.
void Heightmap::RecalculateMinMaxHeight(int x, int z, int level)
{
    const size_t index = size_t(GetPatchIndex(x, z, level));
    if (2 * index + 1 >= m_MinMaxPatchHeights.size())
        return;
    const int step = 1 << level;
    int lo = std::numeric_limits<int>::max();
    int hi = std::numeric_limits<int>::min();
    for (int r = 0; r < kPatchVertices; ++r)
        for (int c = 0; c < kPatchVertices; ++c)
        {
            const int h = GetRawHeight((kPatchSize * x + r) * step, (kPatchSize * z + c) * step);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    // World height / m_Scale.y is the sample's fraction of the full range.
    m_MinMaxPatchHeights[2 * index] = float(lo) * kInvMaxHeight;
    m_MinMaxPatchHeights[2 * index + 1] = float(hi) * kInvMaxHeight;
}

// Refreshes the patches, at each level, that the changed rectangle may touch. With delay set the
// costly error is replaced by infinity for RecomputeInvalidPatches to fill in, while the height
// range is still updated at once so that bounds follow the edit.
void Heightmap::PrecomputeError(int xBase, int zBase, int width, int height, bool delay)
{
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int span = kPatchSize << level;
        // One step past the patch's last vertex, and the tests below include both ends, so the
        // choice errs towards extra patches. Changing the single sample x = 32 at level 0 selects
        // patches 1 (16 to 33) and 2 (from 32), which share that sample.
        const int reach = 17 << level;
        const int patches = 1 << (m_Levels - level);
        // A delayed pass never reads the weights, so it builds the smallest table.
        const PatchSampleWeights weights(delay ? 0 : level);
        for (int z = 0; z < patches; ++z)
        {
            if (!(z * span <= zBase + height && z * span + reach >= zBase))
                continue;
            for (int x = 0; x < patches; ++x)
            {
                if (!(x * span <= xBase + width && x * span + reach >= xBase))
                    continue;
                const size_t index = size_t(GetPatchIndex(x, z, level));
                if (index < m_PrecomputedError.size())
                    m_PrecomputedError[index] = delay ? kInfinity : PatchError(*this, x, z, level, weights);
                RecalculateMinMaxHeight(x, z, level);
            }
        }
    }
}

// Finishes what delayed edits left behind. The list is cleared first and then receives the flat
// indices of the patches computed here, in ascending order.
void Heightmap::RecomputeInvalidPatches(std::vector<int>& recomputed)
{
    recomputed.clear();
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int patches = 1 << (m_Levels - level);
        const PatchSampleWeights weights(level);
        for (int z = 0; z < patches; ++z)
            for (int x = 0; x < patches; ++x)
            {
                const int index = GetPatchIndex(x, z, level);
                // Written as a negated comparison so that a NaN error is skipped as well; positive
                // infinity alone counts as pending.
                if (size_t(index) >= m_PrecomputedError.size() || !(m_PrecomputedError[index] >= kInfinity))
                    continue;
                m_PrecomputedError[index] = PatchError(*this, x, z, level, weights);
                RecalculateMinMaxHeight(x, z, level);
                recomputed.push_back(index);
            }
    }
}

// Returns fractions of the full height range, not world heights. The output holds x fastest, at k
// * width + i, while the stored samples hold z fastest; SetHeights takes its input in this same
// layout.
void Heightmap::GetHeights(int xBase, int zBase, int width, int height, float* heights) const
{
    if (width <= 0 || height <= 0 || m_Heights.empty())
        return;
    const int64_t last = int64_t(m_Heights.size()) - 1;
    for (int i = 0; i < width; ++i)
        for (int k = 0; k < height; ++k)
        {
            int64_t flat = int64_t(xBase + i) * m_Height + zBase + k;
            flat = std::clamp<int64_t>(flat, 0, last);
            heights[k * width + i] = float(m_Heights[size_t(flat)]) * kInvMaxHeight;
        }
}

uint8_t Heightmap::MaterialByte() const
{
    // Keeps 7 bits so that callers can use the top bit of the byte for themselves: index 130
    // becomes 2.
    return uint8_t(GetMaterialIndex() & 0x7f);
}

// Input is in fractions of the height range, laid out as GetHeights writes it. One pass stores the
// samples and builds the matching physics block.
void Heightmap::SetHeights(int xBase, int zBase, int width, int height, const float* heights, bool delay)
{
    // Clip to the grid: a rectangle reaching outside would write before or
    // past the samples and hand the physics field a block it does not have.
    const int inputWidth = width;
    int skipX = 0, skipZ = 0;
    if (heights == nullptr || !ClipSpan(xBase, width, m_Width, skipX) || !ClipSpan(zBase, height, m_Height, skipZ))
        return;
    // Four bytes per sample: two of height, then two material bytes, the layout that BuildDesc
    // uses for the whole grid.
    uint8_t* buffer = static_cast<uint8_t*>(TOVIX_MALLOC(kMemTerrain, size_t(width) * size_t(height) * 4));
    const uint8_t m = MaterialByte();
    for (int i = 0; i < width; ++i)
        for (int k = 0; k < height; ++k)
        {
            // With xBase = -3, skipX is 3 and i = 0 reads input column 3, the one that falls on
            // sample 0.
            const float h = heights[size_t(i + skipX) + size_t(k + skipZ) * size_t(inputWidth)];
            // Rounds to the nearest step: 0.5 becomes 16383.5 and then 16383. The cast below is
            // reached only for values above 0 and under 32766, so it cannot overflow 16 bits.
            const float scaled = std::floor(h * 32766.0f + 0.5f);
            // NaN fails both comparisons and lands on 0.
            const int16_t s = scaled >= 32766.0f ? int16_t(32766) : (scaled > 0.0f ? int16_t(scaled) : int16_t(0));
            m_Heights[size_t(xBase + i) * size_t(m_Height) + size_t(zBase + k)] = s;
            // The block holds z fastest like m_Heights, which makes one row height * 4 bytes, the
            // stride passed to the physics update.
            uint8_t* out = buffer + (size_t(i) * size_t(height) + size_t(k)) * 4;
            std::memcpy(out, &s, 2);
            out[2] = uint8_t(m | 0x80);
            out[3] = m;
        }
    if (m_HeightField != nullptr)
    {
        if (IPhysics* physics = GetIPhysics())
            physics->UpdateHeightFieldBlock(*m_HeightField, xBase, zBase, width, height, height * 4, buffer);
        // Runs after the field update, so that shapes are re-created from the new samples.
        RecreateShapes();
    }
    TOVIX_FREE(kMemTerrain, buffer);
    // Comes before the notice, so that users reading errors or bounds in response see the values
    // for the new heights.
    PrecomputeError(xBase, zBase, width, height, delay);
    NotifyUsers(delay ? TerrainData::kHeightsChangedDelayedLod : TerrainData::kHeightsChanged);
}

// A side of 33 samples spans 32 cells, hence the - 1. The y component is the height of a
// full-range sample.
Vector3f Heightmap::GetSize() const
{
    return Vector3f(float(m_Width - 1) * m_Scale.x, m_Scale.y, float(m_Height - 1) * m_Scale.z);
}

void Heightmap::SetSize(const Vector3f& size)
{
    // Spacing between samples: a size of 1000 over 33 samples gives 31.25. ResizeFlat makes at
    // least 33 samples per side, which keeps the divisor above zero.
    m_Scale.x = size.x / float(m_Width - 1);
    m_Scale.y = size.y;
    m_Scale.z = size.z / float(m_Height - 1);
    // Patch errors are world heights and depend on m_Scale.y, so the whole grid is recomputed.
    PrecomputeError(0, 0, m_Width, m_Height, false);
    RebuildHeightFieldIfPresent();
    RecreateShapes();
    NotifyUsers(TerrainData::kHeightsChanged);
}

namespace
{
// Levels of the smallest grid a resolution asks for, up to one past the
// largest allowed (a request that is refused).
int LevelsForResolution(int resolution)
{
    // Examples: 33 gives n = 1 and ends at the minimum of one level; 513 gives n = 30, so 5 levels
    // and again 513 samples. Requests up to 4368 still give n = 256 and 8 levels; 4369 is the
    // first to need a ninth.
    const int n = std::max(resolution, 0) / 17;
    int levels = 0;
    while ((1 << levels) < n && levels <= Heightmap::kMaxLevels)
        ++levels;
    // One level is the minimum, so even a zero or negative request yields a 33 x 33 grid.
    return std::max(1, levels);
}
} // namespace

// The side length a request leads to, rounded to 16 * 2^levels + 1. A request that SetResolution
// would refuse reports the largest size, 4097.
int Heightmap::GetAdjustedSize(int resolution)
{
    return 16 * (1 << std::min<int>(LevelsForResolution(resolution), kMaxLevels)) + 1;
}

bool Heightmap::IsResolutionAllowed(int resolution)
{
    return LevelsForResolution(resolution) <= kMaxLevels;
}

// Sizes the three arrays together, as ValidateLoadedData expects them. Zero is already the right
// error and range for a flat grid, so no PrecomputeError pass is needed.
void Heightmap::ResizeFlat(int resolution)
{
    m_Levels = std::min<int>(LevelsForResolution(resolution), kMaxLevels);
    m_Width = m_Height = 16 * (1 << m_Levels) + 1;
    m_Heights.assign(size_t(m_Width) * size_t(m_Height), 0);
    const int patches = GetPatchCount();
    m_PrecomputedError.assign(size_t(patches), 0.0f);
    m_MinMaxPatchHeights.assign(size_t(patches) * 2, 0.0f);
}

bool Heightmap::SetResolution(int resolution)
{
    if (!IsResolutionAllowed(resolution))
    {
        const std::string message = "TerrainData '" + std::string(m_Owner != nullptr ? m_Owner->GetName() : "") +
                                    "': heightmapResolution " + std::to_string(resolution) +
                                    " is refused; the largest heightmap is 4097 x 4097 samples";
        ErrorString(message.c_str());
        return false;
    }
    // Discards the existing heights. m_Scale is kept, so going from 33 to 65 samples doubles the x
    // and z of GetSize until SetSize is called.
    ResizeFlat(resolution);
    RebuildHeightFieldIfPresent();
    RecreateShapes();
    NotifyUsers(TerrainData::kHeightsChanged);
    return true;
}

// Box in the terrain's own space as centre and half size. Patch x = 1 at level 1 with a scale of 2
// runs from 64 to 128, so centre 96 and half size 32. A patch without a stored range gets a box of
// zero height.
AABB Heightmap::GetBounds(int x, int z, int level) const
{
    const size_t index = size_t(GetPatchIndex(x, z, level));
    float lo = 0.0f, hi = 0.0f;
    if (2 * index + 1 < m_MinMaxPatchHeights.size())
    {
        lo = m_MinMaxPatchHeights[2 * index];
        hi = m_MinMaxPatchHeights[2 * index + 1];
    }
    const float span = float(kPatchSize << level);
    const Vector3f min(float(x) * span * m_Scale.x, lo * m_Scale.y, float(z) * span * m_Scale.z);
    const Vector3f max(float(x + 1) * span * m_Scale.x, hi * m_Scale.y, float(z + 1) * span * m_Scale.z);
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

AABB Heightmap::GetBounds() const
{
    // The top level has one patch, and its span of 16 * 2^m_Levels is the full grid.
    return GetBounds(0, 0, m_Levels);
}

// Vertex n is i * 17 + j with x as the outer index, as in GetPatchData. Strides are in bytes, and
// a null destination skips that attribute.
void Heightmap::FillPatchVertices(int x, int z, int level, const TerrainNeighborLinks* renderer, Vector3f* positions,
                                  size_t positionStride, Vector3f* normals, size_t normalStride, float* uvs,
                                  size_t uvStride) const
{
    const int step = 1 << level;
    const float uStep = float(step) / float(m_Width - 1);
    const float vStep = float(step) / float(m_Height - 1);
    // Texture coordinates run 0 to 1 over the whole terrain, not per patch: on a 33-wide grid the
    // last vertex of patch 1 gets 16/32 + 16/32 = 1.
    const float uBase = float(x * kPatchSize * step) / float(m_Width - 1);
    const float vBase = float(z * kPatchSize * step) / float(m_Height - 1);
    // Steps by bytes rather than elements, so one routine serves both separate channels and
    // interleaved vertices.
    auto at = [](auto* base, size_t stride, int n) {
        return reinterpret_cast<decltype(base)>(reinterpret_cast<uint8_t*>(base) + stride * size_t(n));
    };
    for (int i = 0; i < kPatchVertices; ++i)
        for (int j = 0; j < kPatchVertices; ++j)
        {
            const int n = i * kPatchVertices + j;
            const int sx = (kPatchSize * x + i) * step;
            const int sz = (kPatchSize * z + j) * step;
            if (positions != nullptr)
                *at(positions, positionStride, n) =
                    Vector3f(float(sx) * m_Scale.x, GetHeight(sx, sz), float(sz) * m_Scale.z);
            // Normals come from the full-resolution samples around the vertex whatever the level,
            // so a vertex keeps its normal when the patch level changes. The links let border
            // normals take the adjoining tile into account.
            if (normals != nullptr)
                *at(normals, normalStride, n) = CalculateNormalSobelRespectingNeighbors(sx, sz, renderer);
            if (uvs != nullptr)
            {
                float* uv = at(uvs, uvStride, n);
                uv[0] = float(i) * uStep + uBase;
                uv[1] = float(j) * vStep + vBase;
            }
        }
}

bool Heightmap::UpdatePatchMesh(Mesh& mesh, int x, int z, int level, int /*edgeMask*/,
                                const TerrainNeighborLinks* renderer) const
{
    const uint32_t kPatchChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    // Adds the three patch channels to those the mesh already has instead of replacing them.
    mesh.ResizeVertices(kPatchVertices * kPatchVertices, mesh.GetAvailableChannels() | kPatchChannels);
    VertexData& vertices = mesh.GetVertexDataForWriting();
    // FillPatchVertices writes raw floats through the channel pointers, so another format has to
    // be refused before anything is written.
    for (ShaderChannel channel : {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTexCoord0})
        if (vertices.m_Channels[channel].format != kVertexFloat32)
        {
            ErrorString("A terrain patch mesh needs float positions, normals and texture coordinates");
            return false;
        }
    FillPatchVertices(x, z, level, renderer, reinterpret_cast<Vector3f*>(vertices.GetChannelPointer(kShaderChannelVertex)),
                      vertices.GetChannelStride(kShaderChannelVertex),
                      reinterpret_cast<Vector3f*>(vertices.GetChannelPointer(kShaderChannelNormal)),
                      vertices.GetChannelStride(kShaderChannelNormal),
                      reinterpret_cast<float*>(vertices.GetChannelPointer(kShaderChannelTexCoord0)),
                      vertices.GetChannelStride(kShaderChannelTexCoord0));
    mesh.SetBounds(GetBounds(x, z, level));
    mesh.SetChannelsDirty(kPatchChannels, false);
    return true;
}

// Patches share one 17 x 17 vertex layout, so the strip depends on the edge mask and not on
// position or level.
void Heightmap::UpdatePatchIndices(Mesh& mesh, int /*x*/, int /*z*/, int /*level*/, int edgeMask) const
{
    unsigned count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(edgeMask, count);
    mesh.SetIndicesComplex(strip, count, 0, kPrimitiveTriangleStrip,
                           Mesh::k16BitIndices | Mesh::kDontSupportSubMeshVertexRanges);
}

void Heightmap::UpdatePatchMesh(VBO& vbo, SubMesh& subMesh, int x, int z, int level, int /*edgeMask*/,
                                const TerrainNeighborLinks* renderer) const
{
    const int kStride = 32; // position, normal, texture coordinate
    const uint32_t kVertexCount = kPatchVertices * kPatchVertices;
    // Rounds up to a multiple of 16; 289 * 32 = 9248 already is one.
    const uint32_t size = (kVertexCount * kStride + 15u) & ~15u;
    uint8_t* bytes = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemTempAlloc, size, 32));
    FillPatchVertices(x, z, level, renderer, reinterpret_cast<Vector3f*>(bytes), kStride,
                      reinterpret_cast<Vector3f*>(bytes + 12), kStride, reinterpret_cast<float*>(bytes + 24), kStride);
    VertexBufferData data;
    // Channels and streams that are not filled in below must read as zero.
    std::memset(&data, 0, sizeof(data));
    auto channel = [&](ShaderChannel c, int offset, int dimension) {
        data.channels[c].stream = 0;
        data.channels[c].offset = uint8_t(offset);
        data.channels[c].format = kChannelFormatFloat;
        data.channels[c].dimension = uint8_t(dimension);
    };
    channel(kShaderChannelVertex, 0, 3);
    channel(kShaderChannelNormal, 12, 3);
    channel(kShaderChannelTexCoord0, 24, 2);
    channel(kShaderChannelTexCoord1, 24, 2);
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                  (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    data.streams[0].offset = 0;
    data.streams[0].stride = kStride;
    data.buffer = bytes;
    data.bufferSize = size;
    data.vertexCount = kVertexCount;
    vbo.UpdateVertexData(data);
    // Sets the vertex range and bounds only. The index range and topology come from
    // UpdatePatchIndices, so a drawable sub-mesh needs both calls.
    subMesh.firstVertex = 0;
    subMesh.vertexCount = kVertexCount;
    subMesh.localAABB = GetBounds(x, z, level);
    TOVIX_FREE(kMemTempAlloc, bytes);
}

void Heightmap::UpdatePatchIndices(VBO& vbo, SubMesh& subMesh, int /*x*/, int /*z*/, int /*level*/, int edgeMask) const
{
    unsigned count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(edgeMask, count);
    IndexBufferData data;
    data.indices = strip;
    data.count = count;
    data.topologyMask = 1u << kPrimitiveTriangleStrip;
    vbo.UpdateIndexData(data);
    subMesh.firstByte = 0;
    subMesh.indexCount = count;
    subMesh.topology = kPrimitiveTriangleStrip;
}

// ---- physics ---------------------------------------------------------------

void Heightmap::BuildDesc(NxHeightFieldDesc& desc) const
{
    // Rows run along x and columns along z, which matches the order of m_Heights, so samples can
    // be copied straight through.
    desc.nbRows = uint32_t(m_Width);
    desc.nbColumns = uint32_t(m_Height);
    desc.sampleStride = 4;
    desc.convexEdgeThreshold = 4.0f;
    const size_t count = m_Heights.size();
    // The caller owns this block and must hand the descriptor to FreeDescSamples. An empty grid
    // still allocates room for one sample.
    uint8_t* samples = static_cast<uint8_t*>(TOVIX_MALLOC_ALIGNED(kMemTerrain, std::max<size_t>(count, 1) * 4, 16));
    const uint8_t m = MaterialByte();
    for (size_t k = 0; k < count; ++k)
    {
        std::memcpy(samples + 4 * k, &m_Heights[k], 2);
        // The same material goes into both bytes, with the top bit set in the first one only, as
        // in SetHeights.
        samples[4 * k + 2] = uint8_t(m | 0x80);
        samples[4 * k + 3] = m;
    }
    desc.samples = samples;
}

void Heightmap::FreeDescSamples(NxHeightFieldDesc& desc)
{
    TOVIX_FREE(kMemTerrain, const_cast<void*>(desc.samples));
    // Leaves no pointer to the freed block in the descriptor.
    desc.samples = nullptr;
}

// Reloads the samples into the existing field object, so m_HeightField does not change. Without a
// field there is nothing to update; GetNxHeightField builds one from the current samples on first
// use.
void Heightmap::RebuildHeightFieldIfPresent()
{
    IPhysics* physics = GetIPhysics();
    if (m_HeightField == nullptr || physics == nullptr)
        return;
    NxHeightFieldDesc desc;
    BuildDesc(desc);
    physics->LoadHeightFieldFromDesc(*m_HeightField, desc);
    FreeDescSamples(desc);
}

// An existing field is refilled rather than replaced, so calling this twice does not create a
// second one.
void Heightmap::CreateNx()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    NxHeightFieldDesc desc;
    BuildDesc(desc);
    if (m_HeightField != nullptr)
        physics->LoadHeightFieldFromDesc(*m_HeightField, desc);
    else
        m_HeightField = physics->CreateNxHeightField(desc);
    FreeDescSamples(desc);
}

void Heightmap::UpdateNx()
{
    RebuildHeightFieldIfPresent();
}

void Heightmap::CleanupNx()
{
    if (m_HeightField == nullptr)
        return;
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseHeightField(*m_HeightField);
    // Cleared even when the physics interface is gone and nothing could be released, so a later
    // GetNxHeightField starts afresh.
    m_HeightField = nullptr;
}

// Creates the field on first request. The result is still null when there is no physics interface.
NxHeightField* Heightmap::GetNxHeightField()
{
    if (m_HeightField == nullptr)
        CreateNx();
    return m_HeightField;
}

void Heightmap::RecreateShapes()
{
    if (gRecreateCollider == nullptr)
        return;
    for (ListNode<TerrainCollider>* node = m_Colliders.front(); node != m_Colliders.end();)
    {
        ListNode<TerrainCollider>* next = node->GetNext(); // re-creating may relink the node
        gRecreateCollider(*node->GetData());
        node = next;
    }
}

void Heightmap::AwakeFromLoad()
{
    // The field must hold the loaded samples before shapes are re-created on top of it.
    CreateNx();
    RecreateShapes();
}

void Heightmap::SetPhysicMaterial(const PhysicMaterialReference& material)
{
    m_DefaultPhysicMaterial = material;
    // The material index is stored inside each physics sample, so changing it means rebuilding the
    // whole field.
    RebuildHeightFieldIfPresent();
    RecreateShapes();
}

int Heightmap::GetMaterialIndex() const
{
    return GetPhysicMaterialIndex(m_DefaultPhysicMaterial);
}

void Heightmap::NotifyUsers(int flags)
{
    // A heightmap without an owner is allowed and simply sends no notice.
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(TerrainData::ChangedFlags(flags));
}

bool Heightmap::ValidateLoadedData()
{
    // Levels are checked first, since the size formula and GetPatchCount shift by them. For one
    // level the data must be 33 x 33 = 1089 samples, 5 errors and 10 range values.
    const bool levelsOk = m_Levels >= 1 && m_Levels <= kMaxLevels;
    const bool sizeOk = levelsOk && m_Width == 16 * (1 << m_Levels) + 1 && m_Height == m_Width;
    const size_t patches = levelsOk ? size_t(GetPatchCount()) : 0;
    if (sizeOk && m_Heights.size() == size_t(m_Width) * size_t(m_Height) && m_PrecomputedError.size() == patches &&
        m_MinMaxPatchHeights.size() == 2 * patches)
        return true;
    ErrorString("Terrain heightmap data is inconsistent with its size and levels; the heightmap is reset to flat");
    // Users are not told: this runs while the asset is still being read.
    ResizeFlat(0);
    return false;
}

bool Heightmap::RepairNonFiniteScale()
{
    // Every vertex, bound and collision height is the sample times the scale.
    bool repaired = false;
    // Each component is judged alone: a scale of (NaN, 600, 2) becomes (1, 600, 2).
    for (float* component : {&m_Scale.x, &m_Scale.y, &m_Scale.z})
        if (!std::isfinite(*component))
        {
            *component = 1.0f;
            repaired = true;
        }
    return repaired;
}
