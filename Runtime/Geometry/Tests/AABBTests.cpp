/*
 * Checks the box types and their helpers: corner order, containment, union, growth by points,
 * closest points, transforms and results near the float range. AABB is built from a centre and
 * half-sizes, MinMaxAABB from two corners, so the same numbers describe different boxes. Expected
 * values are either written out or computed by a second route, as when the slow transform checks
 * the fast one. Each test builds its own boxes, so they can run in any order.
 */
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Tests/MathTestUtils.h"

#include <gtest/gtest.h>
#include <limits>

TEST(AABB, CornerOrders)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Vector3f bitOrder[8], faceOrder[8];
    box.GetVertices(bitOrder);
    MinMaxAABB(box).GetVertices(faceOrder);
    // Index 2 is binary 010: in the bit order only y is at its maximum. The face order walks round
    // the face instead, so its corner 2 has x at the maximum as well.
    EXPECT_EQ(Vector3f(-1, 2, -3), bitOrder[2]);
    EXPECT_EQ(Vector3f(1, 2, -3), faceOrder[2]);
    EXPECT_EQ(Vector3f(1, 1, 1), Vector3f(bitOrder[7].x, bitOrder[7].y / 2, bitOrder[7].z / 3));
    // The orders agree except at corners 2, 3, 6 and 7.
    for (int i : {0, 1, 4, 5})
        EXPECT_EQ(bitOrder[i], faceOrder[i]);
    // Swapping 2 with 3 and 6 with 7 turns one order into the other, so code with fixed corner
    // numbers depends on which box type filled the array.
    EXPECT_EQ(bitOrder[3], faceOrder[2]);
    EXPECT_EQ(bitOrder[2], faceOrder[3]);
    EXPECT_EQ(bitOrder[7], faceOrder[6]);
    EXPECT_EQ(bitOrder[6], faceOrder[7]);
}

TEST(AABB, InsideIncludesFaces)
{
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    // The box spans 0 to 2 on each axis, so this point lies on the maximum x face and the minimum
    // y face at once.
    EXPECT_TRUE(box.IsInside(Vector3f(2, 0, 1)));
    EXPECT_FALSE(box.IsInside(Vector3f(2.001f, 1, 1)));
    const MinMaxAABB minMax(box);
    EXPECT_TRUE(minMax.IsInside(Vector3f(2, 0, 1)));
    EXPECT_FALSE(minMax.IsInside(Vector3f(1, -0.001f, 1)));
}

TEST(AABB, EmptyRuleAndUnion)
{
    const MinMaxAABB empty;
    EXPECT_FALSE(empty.IsValid());
    const MinMaxAABB b(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // Min corner alone at +inf is enough to count as empty.
    const MinMaxAABB halfEmpty(Vector3f::infinityVec, Vector3f(5, 5, 5));
    EXPECT_FALSE(halfEmpty.IsValid());

    // Taking the plain maximum per axis would let the 5s of halfEmpty through and give (5, 5, 5).
    // The expected (1, 2, 3) requires an empty operand to be ignored as a whole.
    for (const MinMaxAABB& r : {AddAABB(empty, b), AddAABB(b, empty), AddAABB(halfEmpty, b)})
    {
        EXPECT_EQ(b.m_Min, r.m_Min);
        EXPECT_EQ(b.m_Max, r.m_Max);
    }
    // The union of two empty boxes keeps the inverted infinite corners, so it still counts as
    // empty.
    const MinMaxAABB none = AddAABB(empty, empty);
    EXPECT_EQ(Vector3f::infinityVec, none.m_Min);
    EXPECT_EQ(-Vector3f::infinityVec, none.m_Max);

    const MinMaxAABB c(Vector3f(-1, 1, 1), Vector3f(0.5f, 4, 2));
    const MinMaxAABB u = AddAABB(b, c);
    EXPECT_EQ(Vector3f(-1, 0, 0), u.m_Min);
    EXPECT_EQ(Vector3f(1, 4, 3), u.m_Max);

    // Growing from the inverted corners needs no special first step: the minimum of +inf and 1 is
    // 1, and the maximum of -inf and 1 is 1.
    MinMaxAABB grown;
    grown.Encapsulate(Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(1, 2, 3), grown.m_Min);
    EXPECT_EQ(Vector3f(1, 2, 3), grown.m_Max);
}

TEST(AABB, EncapsulateAndDistance)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    box.Encapsulate(Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 0), box.m_Center, 1e-7f));
    EXPECT_TRUE(VectorsNear(Vector3f(1, 1, 1), box.m_Extent, 1e-7f));
    // The x range grows from -1..1 to -1..3, which gives centre 1 and half-size 2; y and z stay as
    // they were.
    box.Encapsulate(Vector3f(3, 0, 0));
    EXPECT_EQ(Vector3f(1, 0, 0), box.m_Center);
    EXPECT_EQ(Vector3f(2, 1, 1), box.m_Extent);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    box.Encapsulate(Vector3f(nan, 0, 0));
    box.Encapsulate(Vector3f(0, 0, nan));
    EXPECT_EQ(Vector3f(1, 0, 0), box.m_Center) << "a point that is not a number is left out";
    EXPECT_EQ(Vector3f(2, 1, 1), box.m_Extent);

    Vector3f closest;
    // Starts at a value no squared distance can have, so the 0 expected below shows that the call
    // wrote it.
    float sqrDistance = -1.0f;
    const Vector3f inside(0.25f, 0.5f, -0.5f);
    CalculateClosestPoint(inside, box, closest, sqrDistance);
    EXPECT_EQ(inside, closest);
    EXPECT_EQ(0.0f, sqrDistance);

    // Clamping to the box gives (3, 1, 0). The offsets are 2 and 2, hence 4 + 4 = 8.
    CalculateClosestPoint(Vector3f(5, 3, 0), box, closest, sqrDistance);
    EXPECT_EQ(Vector3f(3, 1, 0), closest);
    EXPECT_EQ(8.0f, sqrDistance);
    EXPECT_EQ(8.0f, CalculateSqrDistance(Vector3f(5, 3, 0), box));
}

TEST(AABB, TransformMatchesEightCorners)
{
    // The fixed seed repeats the same sequence, so the n printed on failure identifies a case that
    // can be reproduced.
    MathRandom random(31);
    for (int n = 0; n < 500; ++n)
    {
        const AABB box(random.Vector(-5, 5), random.Vector(0, 3));
        Matrix4x4f m;
        // Negative scales bring in mirrored axes, where half-sizes summed from signed matrix
        // entries would come out too small or negative.
        m.SetTRS(random.Vector(-10, 10), random.Rotation(), random.Vector(-2, 2));
        AABB fast, slow;
        TransformAABB(box, m, fast);
        TransformAABBSlow(box, m, slow);
        EXPECT_TRUE(VectorsNear(slow.m_Center, fast.m_Center, 1e-4f)) << n;
        EXPECT_TRUE(VectorsNear(slow.m_Extent, fast.m_Extent, 1e-4f)) << n;

        // The position-and-rotation form agrees with the matrix form, and the
        // inverse form undoes the centre.
        const Vector3f pos = random.Vector(-10, 10);
        const Quaternionf q = random.Rotation();
        Matrix4x4f tr;
        tr.SetTR(pos, q);
        AABB byRotation, byMatrix, back;
        TransformAABB(box, pos, q, byRotation);
        TransformAABB(box, tr, byMatrix);
        EXPECT_TRUE(VectorsNear(byMatrix.m_Center, byRotation.m_Center, 1e-4f));
        EXPECT_TRUE(VectorsNear(byMatrix.m_Extent, byRotation.m_Extent, 1e-4f));
        // Only the centre can be compared. Each rotation encloses the turned box anew: half-sizes
        // (1, 1) turned by 45 degrees become about 1.414, and turning back gives 2, not 1.
        InverseTransformAABB(byRotation, pos, q, back);
        EXPECT_TRUE(VectorsNear(box.m_Center, back.m_Center, 1e-3f));
    }
}

TEST(AABB, RotationAndMirroring)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    // A quaternion holds the sine and cosine of half the angle, so 0.7853982 radians makes a 90
    // degree turn, which swaps the x and z half-sizes.
    const Quaternionf aboutY(0, std::sin(0.7853982f), 0, std::cos(0.7853982f));
    AABB rotated;
    TransformAABB(box, Vector3f(0, 0, 0), aboutY, rotated);
    EXPECT_TRUE(VectorsNear(Vector3f(3, 2, 1), rotated.m_Extent, 1e-5f));

    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(-1, 2, -3));
    AABB mirrored;
    TransformAABB(box, mirror, mirrored);
    EXPECT_EQ(Vector3f(1, 4, 9), mirrored.m_Extent);

    // The inner box spans x from 0 to 2 and shares the outer face at 2, which still counts as
    // contained. Moved by 0.5 it reaches 2.5 and no longer fits.
    EXPECT_TRUE(IsContainedInAABB(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 0), Vector3f(2, 1, 1))));
    EXPECT_FALSE(IsContainedInAABB(AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 0), Vector3f(2, 1, 1))));
}

// Corners and extents near the float range: every producer of a box gives a
// finite one, and the ordinary boxes above are unchanged by the same rules.
TEST(AABB, FiniteCornersGiveFiniteBoxes)
{
    const float big = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    auto finite = [](const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };

    struct Corners
    {
        Vector3f lo, hi, center, extent;
    };
    // In the first row hi - lo overflows, in the second lo + hi does, though centre and half-size
    // are both representable. The third is an ordinary box that has to come out exact.
    const Corners corners[] = {
        {Vector3f(-big, 0, -1), Vector3f(big, 0, 1), Vector3f(0, 0, 0), Vector3f(big, 0, 1)},
        {Vector3f(big, -big, 1), Vector3f(big, -big, 3), Vector3f(big, -big, 2), Vector3f(0, 0, 1)},
        {Vector3f(-2, 4, -8), Vector3f(6, 4, 0), Vector3f(2, 4, -4), Vector3f(4, 0, 4)},
    };
    for (const Corners& c : corners)
    {
        MinMaxAABB grown;
        grown.Encapsulate(c.lo);
        grown.Encapsulate(c.hi);
        EXPECT_EQ(c.center, MinMaxToAABB(grown).m_Center);
        EXPECT_EQ(c.extent, MinMaxToAABB(grown).m_Extent);

        // The same corners by the other route: a box of zero size at lo, grown to take in hi.
        AABB encapsulated(c.lo, Vector3f(0, 0, 0));
        encapsulated.Encapsulate(c.hi);
        EXPECT_EQ(c.center, encapsulated.m_Center);
        EXPECT_EQ(c.extent, encapsulated.m_Extent);
    }

    // A zero entry adds nothing even to an infinite extent; sums beyond the
    // float range stay at the largest float.
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 1, 0.5f));
    // In IEEE arithmetic 0 * inf is NaN, so a plain sum of products would spoil y and z here.
    // Along x, 2 * inf is held at the largest float.
    EXPECT_EQ(Vector3f(big, 0, 1), RotateExtents(Vector3f(inf, 0, 2), scale));
    EXPECT_EQ(Vector3f(big, 3, 1), RotateExtents(Vector3f(big, 3, 2), scale));

    const AABB wide(Vector3f(0, 0, 0), Vector3f(big, 0, 0));
    const Quaternionf aboutZ(0, 0, std::sin(0.3926991f), std::cos(0.3926991f));
    Matrix4x4f moved;
    // A 45 degree turn with scale 4 takes the half-size of wide to about 2.8 times the largest
    // float, so finite input alone does not keep the result finite.
    moved.SetTRS(Vector3f(big, -big, 0), aboutZ, Vector3f(4, 4, 4));
    const AABB onBigCentre(Vector3f(big, big, 0), Vector3f(1, 1, 1));
    AABB out;
    // For onBigCentre the turned x is a difference of two products that each overflow in float,
    // and inf - inf would be NaN. Only finiteness is checked here, not the values.
    for (const AABB& box : {wide, onBigCentre})
    {
        TransformAABB(box, moved, out);
        EXPECT_TRUE(finite(out.m_Center) && finite(out.m_Extent));
        TransformAABBSlow(box, moved, out);
        EXPECT_TRUE(finite(out.m_Center) && finite(out.m_Extent));
        TransformAABB(box, Vector3f(big, big, 0), aboutZ, out);
        EXPECT_TRUE(finite(out.m_Center) && finite(out.m_Extent));
        // Undoing this translation adds big to a centre coordinate; where that is already big, the
        // float sum would overflow before the rotation is undone.
        InverseTransformAABB(box, Vector3f(-big, -big, 0), aboutZ, out);
        EXPECT_TRUE(finite(out.m_Center) && finite(out.m_Extent));
    }
}
