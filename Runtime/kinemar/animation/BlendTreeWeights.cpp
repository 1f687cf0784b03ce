// The child-weight rules of the blend types, and the precomputed tables of
// the freeform ones.
#include "Runtime/kinemar/animation/BlendTree.h"

#include <cmath>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/kinemar/memory/LinkedArray.h"

namespace kinemar
{
namespace animation
{
namespace
{
const float kPi = 3.14159265358979f;

float PlaneLength(const Vector2f& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float PlaneDot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}

bool IsZero(const Vector2f& v)
{
    return v.x == 0.0f && v.y == 0.0f;
}

// The angle from a to b, negative clockwise; 0 when either is (0, 0).
float SignedAngle(const Vector2f& a, const Vector2f& b)
{
    if (IsZero(a) || IsZero(b))
        return 0.0f;
    float c = PlaneDot(a, b) / (PlaneLength(a) * PlaneLength(b));
    // Rounding can push the cosine of two parallel vectors just past 1, where acos returns NaN;
    // the clamp keeps it in range.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    const float angle = std::acos(c);
    // The cross product gives the turn's direction: from (1, 0) to (0, 1) it is 1, so the angle is
    // +pi/2, and the reverse order gives -pi/2. Exactly opposite vectors have a cross product of 0
    // and come out as +pi in either order.
    return a.x * b.y - a.y * b.x < 0.0f ? -angle : angle;
}

// Scales the weights in place so that they sum to 1. Expects non-negative weights, which is why
// the freeform rules floor each child at 0 before calling it.
void Normalize(float* weights, std::uint32_t count)
{
    float sum = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    if (sum > 0.0f)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            weights[i] /= sum;
    }
    else // nothing bounds the parameter: an even share, never a division by 0
    {
        for (std::uint32_t i = 0; i < count; ++i)
            weights[i] = 1.0f / float(count);
    }
}

// Projects the parameter's offset from child i onto the line from i to j: 1 at child i, 0 at child
// j, linear between. With i at (0, 0), j at (2, 0) and the parameter at (0.5, 0) the bound is 1 -
// (0.5 * 2) * 0.25 = 0.75. Children at one place have a stored inverse of 0, so the bound is 1 and
// neither limits the other.
float CartesianBound(const Blend2dDataConstant& data, const Vector2f* offsets, std::uint32_t i, std::uint32_t j)
{
    const std::uint32_t m = i + j * data.m_ChildCount;
    return 1.0f - PlaneDot(offsets[i], data.m_ChildPairVectorArray[m]) * data.m_ChildPairAvgMagInvArray[m];
}

// Stores per child the signed angle from the child to the parameter in x and the difference of
// their lengths in y. The length part is not yet scaled, because the scale depends on the pair;
// GetWeightFreeformDirectional applies it. Reads the magnitude table, which must be filled first.
void FillDirectionalOffsets(const Blend2dDataConstant& data, Vector2f* offsets, const Vector2f& p)
{
    const float length = PlaneLength(p);
    for (std::uint32_t i = 0; i < data.m_ChildCount; ++i)
        offsets[i] = Vector2f(SignedAngle(data.m_ChildPositionArray[i], p), length - data.m_ChildMagnitudeArray[i]);
}

void FillCartesianOffsets(const Blend2dDataConstant& data, Vector2f* offsets, const Vector2f& p)
{
    for (std::uint32_t i = 0; i < data.m_ChildCount; ++i)
        offsets[i] = Vector2f(p.x - data.m_ChildPositionArray[i].x, p.y - data.m_ChildPositionArray[i].y);
}

// Falls from 1 when the parameter points the child's way to 0 when it points the opposite way; a
// quarter turn gives 0.5. A child at the origin has an angle of 0 and so starts at 1.
float AngularBound(const Vector2f* offsets, std::uint32_t i)
{
    return 1.0f - std::fabs(offsets[i].x) / kPi;
}

// For each child, the partner whose bound is the lowest below the child's
// starting bound, or -1 when none is, or when some partner zeroes the child.
template<class StartBound, class PairBound>
void FindNeighbours(std::uint32_t n, std::int32_t* neighbours, StartBound&& startBound, PairBound&& pairBound)
{
    for (std::uint32_t i = 0; i < n; ++i)
    {
        std::int32_t result = -1;
        float bound = startBound(i);
        for (std::uint32_t j = 0; j < n; ++j)
        {
            if (j == i)
                continue;
            // A bound of exactly 0 also ends the search. The comparison with the running bound is
            // strict, so of two equally tight partners the one with the lower index is kept.
            const float o = pairBound(i, j);
            if (o <= 0.0f)
            {
                result = -1;
                break;
            }
            if (o < bound)
                result = std::int32_t(j);
            bound = std::fmin(bound, o);
        }
        neighbours[i] = result;
    }
}

// Scratch that lives on the stack when small and in temporary memory else.
class Scratch
{
public:
    explicit Scratch(size_t size)
    {
        // The callers' tables fit on the stack while their total is below 2000 bytes. The block is
        // zeroed in either case, since the neighbour marks rely on starting out false.
        m_Data = size < sizeof(m_Stack) ? m_Stack : static_cast<char*>(TOVIX_MALLOC_NULL(kMemTempAlloc, size));
        if (m_Data != nullptr)
            std::memset(m_Data, 0, size);
    }
    ~Scratch()
    {
        if (m_Data != m_Stack)
            TOVIX_FREE(kMemTempAlloc, m_Data);
    }
    // m_Data may point into the object's own m_Stack, so a copy would refer to another object's
    // buffer or free the same block twice.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    char* Get() const { return m_Data; }

private:
    // Aligned because the bytes are reinterpreted as vectors and integers.
    alignas(16) char m_Stack[2000];
    char* m_Data;
};

} // namespace

// The height at x of a tent that peaks at the child's threshold and reaches 0 at its neighbours'
// thresholds. With thresholds 0, 1, 3 and x = 1.5, child 1 gets (1.5 - 3) / (1 - 3) = 0.75, child
// 2 gets (1.5 - 1) / (3 - 1) = 0.25 and child 0 gets 0. Needs ascending thresholds and child <
// count.
float WeightForIndex(const float* thresholds, std::uint32_t count, std::uint32_t child, float x)
{
    const float t = thresholds[child];
    if (x >= t)
    {
        if (child + 1 == count)
            return 1.0f;
        const float next = thresholds[child + 1];
        // A child sharing its threshold with the next leaves that point to it.
        if (x > next || next == t)
            return 0.0f;
        return (x - next) / (t - next);
    }
    if (child == 0)
        return 1.0f;
    const float previous = thresholds[child - 1];
    if (previous > x)
        return 0.0f;
    // The divisor cannot be 0 here: previous <= x and x < t, so previous lies strictly below t
    // even when other thresholds repeat.
    return (x - previous) / (t - previous);
}

void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x)
{
    const std::uint32_t count = data.m_ChildCount;
    // Without this, count - 1 would wrap around and index far outside the array.
    if (count == 0)
        return;
    const float* thresholds = data.m_ChildThresholdArray.Get();
    const float lowest = thresholds[0];
    const float highest = thresholds[count - 1];
    // Parameters beyond either end hold the end child at full weight. fmax ignores a NaN operand,
    // so a NaN parameter turns into the lowest threshold instead of spreading into the weights.
    const float clamped = std::fmin(highest, std::fmax(lowest, x));
    for (std::uint32_t i = 0; i < count; ++i)
        weights[i] = WeightForIndex(thresholds, count, i, clamped);
}

// Finds the nearest child direction on each side of the parameter and solves for the parameter
// inside the triangle those two children form with the origin. What they leave over goes to the
// child at the origin or, without one, evenly to all children. The neighbour and offset buffers
// are not used by this type.
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, std::int32_t*, Vector2f*, float x,
                                 float y, bool)
{
    const std::uint32_t n = data.m_ChildCount;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    if (n == 0 || positions == nullptr)
        return;
    for (std::uint32_t i = 0; i < n; ++i)
        weights[i] = 0.0f;
    if (n == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    const Vector2f p(x, y);
    // A zero parameter has no direction to compare with, so it is settled here: a child at the
    // origin takes everything, otherwise all children share equally.
    if (IsZero(p))
    {
        for (std::uint32_t i = 0; i < n; ++i)
            if (IsZero(positions[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        for (std::uint32_t i = 0; i < n; ++i)
            weights[i] = 1.0f / float(n);
        return;
    }

    std::int32_t centre = -1, a = -1, b = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (IsZero(positions[i]))
        {
            if (centre != -1)
                return; // two children at the origin: no weights
            centre = std::int32_t(i);
            continue;
        }
        // Directions are normalised so that a child's distance does not affect the choice: the
        // projection is then largest for the smallest angle to the parameter.
        const float length = PlaneLength(positions[i]);
        const Vector2f d(positions[i].x / length, positions[i].y / length);
        const float projection = PlaneDot(d, p);
        const float side = d.x * p.y - d.y * p.x;
        // Positive when the parameter lies anticlockwise of the child. A child exactly in line
        // with the parameter has side 0 and competes for b.
        if (side > 0.0f)
        {
            if (projection > bestA)
            {
                bestA = projection;
                a = std::int32_t(i);
            }
        }
        else if (projection > bestB)
        {
            bestB = projection;
            b = std::int32_t(i);
        }
    }

    // Stays 1 when children are found on one side only, or when the two found span no triangle.
    float centreWeight = 1.0f;
    if (a != -1 && b != -1)
    {
        const Vector2f& pa = positions[a];
        const Vector2f& pb = positions[b];
        const float det = pa.x * pb.y - pa.y * pb.x;
        // Opposite children with the parameter across them span no triangle:
        // the centre takes it all rather than a division by 0.
        if (det != 0.0f)
        {
            // Solves p = wa * pa + wb * pb by Cramer's rule. For pa = (1, 0), pb = (0, 1) and p =
            // (0.25, 0.5) this gives wa = 0.25, wb = 0.5 and 0.25 for the centre.
            float wa = (p.x * pb.y - pb.x * p.y) / det;
            float wb = (pa.x * p.y - p.x * pa.y) / det;
            centreWeight = 1.0f - wa - wb;
            if (centreWeight < 0.0f)
            {
                // The parameter lies beyond the edge between the two children, so it is pulled
                // back onto that edge: with the same children, p = (1, 1) gives 1 and 1, which
                // become 0.5 each.
                const float sum = wa + wb;
                wa /= sum;
                wb /= sum;
                centreWeight = 0.0f;
            }
            else if (centreWeight > 1.0f)
            {
                // The gap from a to b across the parameter is wider than half a turn, so the
                // solution has negative shares; the centre takes all instead.
                wa = wb = 0.0f;
                centreWeight = 1.0f;
            }
            weights[a] = wa;
            weights[b] = wb;
        }
    }
    // In the even case the rest is added on top of what a and b already hold, so the sum stays 1.
    if (centre != -1)
        weights[centre] = centreWeight;
    else
        for (std::uint32_t i = 0; i < n; ++i)
            weights[i] += centreWeight / float(n);
}

// The same projection as the Cartesian bound, but in a space of angle (x) and length relative to
// the pair's mean length (y). For (1, 0) against (0, 1), with the parameter at unit length halfway
// between, the length terms vanish and the bound is 1 - (pi/4 * pi/2) / (pi/2 * pi/2) = 0.5.
float GetWeightFreeformDirectional(const Blend2dDataConstant& data, const Vector2f* offsets, std::uint32_t i,
                                   std::uint32_t j, const Vector2f& parameter)
{
    const std::uint32_t m = i + j * data.m_ChildCount;
    const Vector2f& pair = data.m_ChildPairVectorArray[m];
    const float inverse = data.m_ChildPairAvgMagInvArray[m];
    const float ai = offsets[i].x;
    float A, B;
    // The origin has no direction, so an angle taken to or from it is stored as 0. The branches
    // choose substitutes: for child i at the origin the partner's angle to the parameter widens
    // the denominator only, and for partner j at the origin child i's own angle stands on both
    // sides. A parameter at the origin counts as having turned the pair's full angle.
    if (IsZero(data.m_ChildPositionArray[i]))
    {
        A = ai;
        B = offsets[j].x;
    }
    else if (IsZero(data.m_ChildPositionArray[j]))
        A = B = ai;
    else if (pair.x == 0.0f || IsZero(parameter))
        A = B = pair.x;
    else
    {
        A = ai;
        B = pair.x;
    }
    // pair.y was scaled by the inverse mean length when the table was built, while offsets[i].y is
    // a raw length difference; multiplying by inverse brings both to the same unit.
    const float numerator = inverse * offsets[i].y * pair.y + A * B;
    const float denominator = pair.y * pair.y + B * B;
    if (denominator == 0.0f)
        return 1.0f; // the pair spans nothing (children at one place): no bound
    return 1.0f - numerator / denominator;
}

// Each child's weight is the lowest of its angular bound and its bounds against the listed
// neighbours, normalised afterwards. The search mode reads no neighbour lists and leaves weights
// untouched, so PrecomputeFreeform can run it with null weights before the lists exist; offsets
// needs room for one entry per child in both modes.
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, std::int32_t* neighbours,
                                   Vector2f* offsets, float x, float y, bool findNeighbours)
{
    const std::uint32_t n = data.m_ChildCount;
    const Vector2f p(x, y);
    FillDirectionalOffsets(data, offsets, p);
    if (findNeighbours)
    {
        FindNeighbours(n, neighbours, [&](std::uint32_t i) { return AngularBound(offsets, i); },
                       [&](std::uint32_t i, std::uint32_t j) {
                           return GetWeightFreeformDirectional(data, offsets, i, j, p);
                       });
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        float h = AngularBound(offsets, i);
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        for (std::uint32_t k = 0; k < list.m_Count; ++k)
        {
            // An index outside the children would read past the offset and pair tables, so it is
            // skipped.
            const std::uint32_t j = list.m_NeighborArray[k];
            if (j >= n)
                continue;
            const float o = GetWeightFreeformDirectional(data, offsets, i, j, p);
            // No later partner can raise a minimum that has reached 0, and a negative weight must
            // not get into the sum.
            if (o <= 0.0f)
            {
                h = 0.0f;
                break;
            }
            h = std::fmin(h, o);
        }
        weights[i] = h;
    }
    Normalize(weights, n);
}

// Works like the directional version but on plain positions, with no angular term. Starting from 1
// caps the bound, which exceeds 1 where the parameter lies on the far side of a child from its
// partner.
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, std::int32_t* neighbours,
                                 Vector2f* offsets, float x, float y, bool findNeighbours)
{
    const std::uint32_t n = data.m_ChildCount;
    FillCartesianOffsets(data, offsets, Vector2f(x, y));
    if (findNeighbours)
    {
        FindNeighbours(n, neighbours, [](std::uint32_t) { return 1.0f; },
                       [&](std::uint32_t i, std::uint32_t j) { return CartesianBound(data, offsets, i, j); });
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        float h = 1.0f;
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        for (std::uint32_t k = 0; k < list.m_Count; ++k)
        {
            const std::uint32_t j = list.m_NeighborArray[k];
            if (j >= n)
                continue;
            const float o = CartesianBound(data, offsets, i, j);
            if (o < 0.0f)
            {
                h = 0.0f;
                break;
            }
            h = std::fmin(h, o);
        }
        weights[i] = h;
    }
    Normalize(weights, n);
}

// Checks that the table sizes match the child count before dispatching, because the weight
// functions index the tables without checks of their own. An unknown blend type also returns
// false.
bool GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights, float x,
                float y)
{
    const std::uint32_t n = node.m_ChildCount;
    if (node.m_BlendType == kBlend1D)
    {
        const Blend1dDataConstant* data = node.m_Blend1dData.Get();
        if (data == nullptr || data->m_ChildCount != n)
            return false;
        GetWeights1d(*data, childWeights, x);
        return true;
    }
    const Blend2dDataConstant* data = node.m_Blend2dData.Get();
    if (data == nullptr || data->m_ChildCount != n || n == 0)
        return false;
    if (node.m_BlendType == kBlendSimpleDirectional2D)
    {
        GetWeightsSimpleDirectional(*data, childWeights, workspace.m_ChildNeighborArray, workspace.m_ChildOffsetArray,
                                    x, y);
        return true;
    }
    // Widened before multiplying: in 32 bits, 65536 children would give a product of 0 and match
    // an empty table.
    const std::uint64_t pairs = std::uint64_t(n) * n;
    if (data->m_ChildPairVectorCount != pairs || data->m_ChildPairAvgMagInvCount != pairs ||
        data->m_ChildNeighborListCount != n)
        return false;
    if (node.m_BlendType == kBlendFreeformDirectional2D)
    {
        // Checked for this type alone, since the Cartesian rule does not read the magnitudes.
        if (data->m_ChildMagnitudeCount != n)
            return false;
        GetWeightsFreeformDirectional(*data, childWeights, workspace.m_ChildNeighborArray,
                                      workspace.m_ChildOffsetArray, x, y);
        return true;
    }
    if (node.m_BlendType == kBlendFreeformCartesian2D)
    {
        GetWeightsFreeformCartesian(*data, childWeights, workspace.m_ChildNeighborArray, workspace.m_ChildOffsetArray,
                                    x, y);
        return true;
    }
    return false;
}

// Expects the pair, magnitude and neighbour list arrays to be allocated already; only each list's
// index array is allocated here. The pair tables and magnitudes must come first, because the grid
// search evaluates the bounds through them. After a failed allocation, lists filled earlier stay
// attached to data.
bool PrecomputeFreeform(std::uint32_t blendType, Blend2dDataConstant& data, memory::Allocator& alloc)
{
    const std::uint32_t n = data.m_ChildCount;
    const Vector2f* positions = data.m_ChildPositionArray.Get();
    if (n == 0)
        return true;
    const bool directional = blendType == kBlendFreeformDirectional2D;
    for (std::uint32_t j = 0; j < n; ++j)
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const std::uint32_t m = i + j * n;
            const Vector2f& pi = positions[i];
            const Vector2f& pj = positions[j];
            if (directional)
            {
                const float li = PlaneLength(pi), lj = PlaneLength(pj);
                // The inverse of the pair's mean length, so length differences count relative to
                // the pair's size: lengths 1 and 3 give 2 / 4 = 0.5 and a y of (3 - 1) * 0.5 = 1.
                // Two children at the origin get 0 instead of a division by 0.
                const float inverse = li + lj > 0.0f ? 2.0f / (li + lj) : 0.0f;
                data.m_ChildPairAvgMagInvArray[m] = inverse;
                data.m_ChildPairVectorArray[m] = Vector2f(SignedAngle(pi, pj), (lj - li) * inverse);
            }
            else
            {
                const Vector2f d(pj.x - pi.x, pj.y - pi.y);
                const float squared = PlaneDot(d, d);
                data.m_ChildPairVectorArray[m] = d;
                // The inverse squared distance folds both the projection and its scaling to the 0
                // to 1 range into one multiplication at evaluation.
                data.m_ChildPairAvgMagInvArray[m] = squared > 0.0f ? 1.0f / squared : 0.0f;
            }
        }
    if (directional)
        for (std::uint32_t i = 0; i < n; ++i)
            data.m_ChildMagnitudeArray[i] = PlaneLength(positions[i]);

    // The neighbours: the partner that bounds each child somewhere on a grid
    // over the children's box widened by half its size on each side.
    Vector2f low(10000.0f, 10000.0f), high(-10000.0f, -10000.0f);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        low = Vector2f(std::fmin(low.x, positions[i].x), std::fmin(low.y, positions[i].y));
        high = Vector2f(std::fmax(high.x, positions[i].x), std::fmax(high.y, positions[i].y));
    }
    // Children spanning -1 to 1 on an axis are sampled from -2 to 2. On an axis where all children
    // share one coordinate, the box has no width and every sample falls on that coordinate.
    const Vector2f half((high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f);
    low = Vector2f(low.x - half.x, low.y - half.y);
    high = Vector2f(high.x + half.x, high.y + half.y);

    const size_t markBytes = size_t(n) * n;
    const size_t offsetBytes = size_t(n) * sizeof(Vector2f);
    const size_t neighbourBytes = size_t(n) * sizeof(std::int32_t);
    Scratch scratch(offsetBytes + neighbourBytes + markBytes);
    if (scratch.Get() == nullptr)
        return false;
    // The buffer holds offsets, then neighbours, then marks; the one-byte marks come last so that
    // they cannot misalign the wider types.
    Vector2f* offsets = reinterpret_cast<Vector2f*>(scratch.Get());
    std::int32_t* neighbours = reinterpret_cast<std::int32_t*>(scratch.Get() + offsetBytes);
    bool* marks = reinterpret_cast<bool*>(scratch.Get() + offsetBytes + neighbourBytes);
    for (int a = 0; a <= 100; ++a)
        for (int b = 0; b <= 100; ++b)
        {
            const float fa = 0.01f * float(a), fb = 0.01f * float(b);
            const float x = high.x * fa + (1.0f - fa) * low.x;
            const float y = high.y * fb + (1.0f - fb) * low.y;
            if (directional)
                GetWeightsFreeformDirectional(data, nullptr, neighbours, offsets, x, y, true);
            else
                GetWeightsFreeformCartesian(data, nullptr, neighbours, offsets, x, y, true);
            // Marks gather over all 101 * 101 grid points, so a partner that bounds the child at a
            // single point is enough to be listed. Rows belong to the child here, i * n + j, the
            // transpose of the pair tables' i + j * n.
            for (std::uint32_t i = 0; i < n; ++i)
                if (neighbours[i] != -1)
                    marks[i * n + std::uint32_t(neighbours[i])] = true;
        }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // Counted first so that the list is allocated at its exact size; the second pass then
        // fills it in ascending partner order.
        std::uint32_t count = 0;
        for (std::uint32_t j = 0; j < n; ++j)
            count += marks[i * n + j] ? 1 : 0;
        MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        if (!memory::AllocateLinkedArray(list.m_NeighborArray, list.m_Count, count, alloc))
            return false;
        std::uint32_t k = 0;
        for (std::uint32_t j = 0; j < n; ++j)
            if (marks[i * n + j])
                list.m_NeighborArray[k++] = j;
    }
    return true;
}
} // namespace animation
} // namespace kinemar
