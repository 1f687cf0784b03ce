// Rotation curve conversions: hemisphere continuity, splitting and merging
// components, and Euler-angle curves.
#include "Runtime/Animation/RotationCurveConversion.h"

#include "Runtime/Animation/Tests/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Slopes are zero in all four components; a test that needs a tangent sets it afterwards.
KeyframeTpl<Quaternionf> QKey(float time, const Quaternionf& q)
{
    KeyframeTpl<Quaternionf> key;
    key.time = time;
    key.value = q;
    key.inSlope = key.outSlope = Quaternionf(0, 0, 0, 0);
    return key;
}
} // namespace

TEST(RotationCurves, ContinuityComparesTheFirstKeyWithTheLast)
{
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f);
    AnimationCurveQuat curve;
    curve.AddKey(QKey(0, q));
    curve.AddKey(QKey(1, -q));
    // The first key is compared with the last: their dot product is -1, so the first flips to -q,
    // and the second then agrees with it and stays. Working forward from an untouched first key
    // would give q twice.
    EnsureQuaternionContinuityAndRecalculateSlope(curve);
    EXPECT_EQ(-q, curve.GetKey(0).value);
    EXPECT_EQ(-q, curve.GetKey(1).value);
}

TEST(RotationCurves, CombineIntoAnEmptyCurveThenWithNewTimes)
{
    AnimationCurveVec3 target;
    AnimationCurve y;
    y.AddKey(Key(0, 1, 0.5f, 0.5f));
    y.AddKey(Key(2, 3, 0.5f, 0.5f));
    // The target takes y's two times and its slopes, with 0 in the components not yet given.
    CombineCurve(y, 1, target);
    ASSERT_EQ(2, target.GetKeyCount());
    EXPECT_EQ(Vector3f(0, 3, 0), target.GetKey(1).value);
    EXPECT_EQ(Vector3f(0, 0.5f, 0), target.GetKey(1).inSlope);

    AnimationCurve x;
    x.AddKey(Key(1, 7));
    x.AddKey(Key(3, 9));
    // The times merge to 0, 1, 2 and 3, and each curve is sampled where it had no key. Both y
    // slopes are 0.5, so y at 1 is the midpoint of 1 and 3, which is 2.
    CombineCurve(x, 0, target);
    ASSERT_EQ(4, target.GetKeyCount()); // 0, 1, 2, 3
    EXPECT_FLOAT_EQ(1.0f, target.GetKey(1).time);
    EXPECT_NEAR(2.0f, target.GetKey(1).value.y, 1e-5f); // in-between of y at 1
    EXPECT_EQ(7.0f, target.GetKey(0).value.x);          // before x's range: its first value
    EXPECT_EQ(7.0f, target.GetKey(1).value.x);
    EXPECT_EQ(3.0f, target.GetKey(3).time);
    EXPECT_EQ(9.0f, target.GetKey(3).value.x);
    // y keeps the last key's value past its own range.
    EXPECT_EQ(3.0f, target.GetKey(3).value.y);
}

TEST(RotationCurves, ExpandGivesFourCurvesWithTheWrapModes)
{
    AnimationCurveQuat q;
    for (int i = 0; i < 3; ++i)
        q.AddKey(QKey(float(i), Quaternionf(float(i), 0, 0, 1)));
    q.SetPreInfinity(kRepeatWrapMode);
    q.SetPostInfinity(kPingPongWrapMode);
    AnimationCurve parts[4];
    // A leftover key in one target: the count of 3 below shows that old keys are replaced and not
    // added to.
    parts[2].AddKey(Key(9, 9));
    AnimationCurve* pointers[4] = {&parts[0], &parts[1], &parts[2], &parts[3]};
    ExpandQuaternionCurve(q, pointers);
    for (const AnimationCurve& part : parts)
    {
        ASSERT_EQ(3, part.GetKeyCount());
        EXPECT_EQ(kRepeatWrapMode, part.GetPreInfinity());
        EXPECT_EQ(kPingPongWrapMode, part.GetPostInfinity());
    }
    // The source keys are not of unit length. Their components come through unchanged, x as 2 and
    // w as 1, so splitting does not normalise.
    EXPECT_EQ(2.0f, parts[0].GetKey(2).value);
    EXPECT_EQ(1.0f, parts[3].GetKey(2).value);
}

TEST(RotationCurves, EulerSlopesWrapTheControlPointDifference)
{
    // A key at 179 degrees about y whose out control point lies at -178.
    const float deg = 0.017453294f;
    const Quaternionf q = EulerToQuaternion(Vector3f(0, 179 * deg, 0));
    const Quaternionf qOut = EulerToQuaternion(Vector3f(0, -178 * deg, 0));
    AnimationCurveQuat curve;
    KeyframeTpl<Quaternionf> k0 = QKey(0, q), k1 = QKey(3, qOut);
    // Control point q + outSlope * d / 3 with d = 3 lands on qOut.
    k0.outSlope = qOut - q;
    curve.AddKey(k0);
    curve.AddKey(k1);
    AnimationCurve x, y, z;
    AnimationCurve* euler[3] = {&x, &y, &z};
    QuaternionCurveToEulerCurve(curve, euler);
    const float value = y.GetKey(0).value;
    // The slope times a third of the interval gives the control point's distance in degrees; with
    // an interval of 3 the factor is 1. The raw difference is -178 - 179 = -357, and adding a full
    // turn makes it 3.
    const float outDegrees = y.GetKey(0).outSlope * 3.0f / 3.0f;
    // The control point counts as about 3 degrees ahead, not 357 behind.
    EXPECT_GT(outDegrees, 0.0f);
    EXPECT_LT(outDegrees, 10.0f);
    // The angle may come back a full turn lower, as -181, so negative values are raised by 360
    // before comparing.
    EXPECT_NEAR(179.0f, value < 0 ? value + 360.0f : value, 1e-2f);
}

TEST(RotationCurves, EulerToQuaternionTakesEveryKeyTime)
{
    AnimationCurve x, y, z;
    x.AddKey(Key(0, 0));
    x.AddKey(Key(1, 90));
    y.AddKey(Key(0.5f, 10));
    y.AddKey(Key(1, 20));
    z.AddKey(Key(0, 0));
    z.AddKey(Key(2, 45));
    AnimationCurveQuat q;
    EulerToQuaternionCurve(x, y, z, q);
    // Six keys give four times, as 0 and 1 are each shared by two curves. At 0 the y curve has not
    // begun, and at 2 only z has a key, so the others are sampled outside their ranges.
    ASSERT_EQ(4, q.GetKeyCount());
    const float times[] = {0.0f, 0.5f, 1.0f, 2.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(times[i], q.GetKey(i).time);
        const Quaternionf expected = EvaluateQuaternionFromEulerCurves(x, y, z, times[i]);
        // Compares up to sign, since making the curve continuous may negate a key without changing
        // its rotation.
        EXPECT_NEAR(1.0f, std::fabs(Dot(expected, q.GetKey(i).value)), 1e-6f);
    }
}
