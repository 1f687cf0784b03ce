// The curve toolkit: cutting a curve to a range, looping frames, in-between
// keys (also on stepped segments), spline slopes, smooth key insertion and
// key moves onto neighbours.
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/Tests/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Exercises the curve editing functions on small curves whose results can be worked out by hand.
// The cutting tests take Tent as their source and compare key times through Times, then values.
// The key tests build their own curves, change keys or slopes in place and read them back. Refused
// calls are checked both for their return value and for leaving the curve as it was.
std::vector<float> Times(const AnimationCurve& curve)
{
    std::vector<float> times;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        times.push_back(curve.GetKey(i).time);
    return times;
}

// The middle key is flat, so the sides are curved, not straight: at 0.5 the value is 0.125 * 1 +
// 0.5 * 1 = 0.625. A cut that made its end keys by linear interpolation would be caught by the
// shape check.
AnimationCurve Tent()
{
    return Curve({Key(0, 0, 1, 1), Key(1, 1, 0, 0), Key(2, 0, -1, -1)});
}
} // namespace

TEST(CurveCutting, KeysOfTheRangeShiftedByTheRequestedStart)
{
    struct Row
    {
        // The expected times are those of the keys in the cut curve, after the shift by start.
        float start, stop;
        std::vector<float> times;
    } rows[] = {
        {0.5f, 1.5f, {0.0f, 0.5f, 1.0f}},  // in-between ends, the middle key kept
        {0.9995f, 1.5f, {0.0005f, 0.5005f}}, // the key at 1 is reused (within 0.001)
        {-1.0f, 0.5f, {1.0f, 1.5f}},         // clamped to 0 but shifted by -1
    };
    for (const Row& row : rows)
    {
        AnimationCurve cut;
        ASSERT_TRUE(ClipAnimationCurve(Tent(), cut, row.start, row.stop)) << row.start;
        const std::vector<float> times = Times(cut);
        ASSERT_EQ(row.times.size(), times.size()) << row.start;
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(row.times[i], times[i], 1e-6f) << row.start;
    }
    AnimationCurve cut;
    ASSERT_TRUE(ClipAnimationCurve(Tent(), cut, 0.5f, 1.5f));
    // Key 1 of the cut is the source's peak, moved from time 1 to 0.5 with its value kept.
    EXPECT_FLOAT_EQ(1.0f, cut.GetKey(1).value);
    // The cut curve keeps the source's shape.
    for (int i = 0; i <= 200; ++i)
    {
        // Samples run from 0.5 to 1.5 with both ends included; the cut is read 0.5 earlier because
        // its time starts at 0.
        const float t = 0.5f + float(i) / 200.0f;
        EXPECT_NEAR(Tent().Evaluate(t), cut.Evaluate(t - 0.5f), 1e-5f) << t;
    }
}

TEST(CurveCutting, RefusesTooFewKeysAndRangesThatClampToAPoint)
{
    // The destination starts with a recognisable key, so that a refusal which cleared or partly
    // filled it would show.
    AnimationCurve untouched = Curve({Key(5, 5)});
    EXPECT_FALSE(ClipAnimationCurve(Curve({Key(0, 1)}), untouched, 0.0f, 1.0f));
    // Tent ends at 2, so 3 and 4 both clamp to 2 and no length is left.
    EXPECT_FALSE(ClipAnimationCurve(Tent(), untouched, 3.0f, 4.0f));
    ASSERT_EQ(1, untouched.GetKeyCount());
    EXPECT_EQ(5.0f, untouched.GetKey(0).time);
}

TEST(CurveCutting, LoopingFrameClosesOnTheFirstValue)
{
    AnimationCurve curve = Curve({Key(0, 2), Key(0.5f, 3), Key(1, 4)});
    // The new key sits one thirtieth past the old end and repeats the first value, 2, not the last
    // one, 4.
    AddLoopingFrame(curve, 1.0f + 1.0f / 30.0f);
    ASSERT_EQ(4, curve.GetKeyCount());
    EXPECT_FLOAT_EQ(1.0f + 1.0f / 30.0f, curve.GetKey(3).time);
    EXPECT_EQ(2.0f, curve.GetKey(3).value);
    // Loop rule on the first key: previous neighbour is key n-2 (value 4 at 1).
    const float sPrev = (2.0f - 4.0f) / (0.0f - 1.0f);
    // Both chords come to 2, so the expected slope is 2. The added last key is a copy of the
    // first, which is why the loop rule looks one key further back for a neighbour.
    const float sNext = (3.0f - 2.0f) / 0.5f;
    EXPECT_FLOAT_EQ(0.5f * sPrev + 0.5f * sNext, curve.GetKey(0).inSlope);
    AddLoopingFrame(curve, curve.GetKey(3).time); // occupied time: nothing added
    EXPECT_EQ(4, curve.GetKeyCount());
}

TEST(CurveKeys, InbetweenOutsideTheSegmentAndOnSteppedSegments)
{
    const KeyframeTpl<float> k0 = Key(0, 1, 0, 2), k1 = Key(1, 3, 2, 0);
    const KeyframeTpl<float> beyond = CalculateInbetweenKey(k0, k1, 2.0f);
    EXPECT_EQ(3.0f, beyond.value);
    EXPECT_EQ(0.0f, beyond.inSlope);
    EXPECT_EQ(0.0f, beyond.outSlope);
    const KeyframeTpl<float> middle = CalculateInbetweenKey(k0, k1, 0.5f);
    EXPECT_FLOAT_EQ(2.0f, middle.value);
    EXPECT_FLOAT_EQ(2.0f, middle.inSlope);

    const float inf = std::numeric_limits<float>::infinity();
    // An infinite slope means a step: the left value holds until the next key. The new key must
    // carry the infinity on, or the rest of the segment would start to interpolate.
    const KeyframeTpl<float> stepped = CalculateInbetweenKey(Key(0, 1, 0, inf), k1, 0.5f);
    EXPECT_EQ(1.0f, stepped.value);
    EXPECT_EQ(inf, stepped.outSlope);
}

TEST(CurveKeys, SplineSlopes)
{
    // With one segment there is one chord, 4 / 2 = 2, so the bias has nothing to choose between.
    AnimationCurve two = Curve({Key(0, 0), Key(2, 4)});
    for (float bias : {-1.0f, 0.0f, 1.0f})
    {
        RecalculateSplineSlopeT(two, 0, bias);
        RecalculateSplineSlopeT(two, 1, bias);
        EXPECT_FLOAT_EQ(2.0f, two.GetKey(0).outSlope);
        EXPECT_FLOAT_EQ(2.0f, two.GetKey(1).inSlope);
    }
    // The chords around the middle key are 1 and 4. Bias 1 takes the first, -1 the second, and 0
    // their mean, 2.5.
    AnimationCurve three = Curve({Key(0, 0), Key(1, 1), Key(2, 5)});
    RecalculateSplineSlopeT(three, 1, 1.0f);
    EXPECT_FLOAT_EQ(1.0f, three.GetKey(1).inSlope); // incoming chord only
    RecalculateSplineSlopeT(three, 1, -1.0f);
    EXPECT_FLOAT_EQ(4.0f, three.GetKey(1).outSlope);
    RecalculateSplineSlopeT(three, 1, 0.0f);
    EXPECT_FLOAT_EQ(2.5f, three.GetKey(1).outSlope);
}

TEST(CurveKeys, AddKeySmoothTangentsRefusesAnOccupiedTime)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(2, 2)});
    EXPECT_EQ(1, AddKeySmoothTangents(curve, 1.0f, 4.0f));
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(1).outSlope); // mean of 4 and -2
    // A refusal returns -1 instead of an index, and the key already at 1 keeps its value 4.
    EXPECT_EQ(-1, AddKeySmoothTangents(curve, 1.0f, 9.0f));
    EXPECT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(4.0f, curve.GetKey(1).value);
}

// Keys far apart in time or value give finite slopes: the chords are taken
// in double and held to the float range, as is a blend with a huge bias.
TEST(CurveKeys, SmoothTangentsOfKeysAtTheEndsOfTheFloatRangeStayFinite)
{
    const float m = std::numeric_limits<float>::max();
    const struct
    {
        std::vector<std::pair<float, float>> keys;
        float bias;
    } rows[] = {{{{m, m}, {-m, -m}}, 0.0f},
                {{{0, 0}, {1, m}, {2, -m}}, 0.0f},
                {{{-m, 0}, {0, m}, {m, -m}}, 0.0f},
                {{{0, -m}, {1e-30f, m}, {1, 0}}, 0.0f},
                {{{0, 0}, {1, 1}, {2, 5}}, 3e38f}};
    for (const auto& row : rows)
    {
        AnimationCurve curve;
        // The return value is the new key's index, so a negative one would mean a refused key. The
        // first row adds its later key first, so insertion has to sort.
        for (const auto& key : row.keys)
            ASSERT_GE(AddKeySmoothTangents(curve, key.first, key.second), 0);
        // Slopes are computed again here to apply the row's bias, which the insertion call does
        // not take.
        for (int i = 0; i < curve.GetKeyCount(); ++i)
            RecalculateSplineSlopeT(curve, i, row.bias);
        for (int i = 0; i < curve.GetKeyCount(); ++i)
        {
            EXPECT_TRUE(std::isfinite(curve.GetKey(i).inSlope)) << row.keys.size() << " keys, key " << i;
            EXPECT_TRUE(std::isfinite(curve.GetKey(i).outSlope)) << row.keys.size() << " keys, key " << i;
        }
    }
    AnimationCurve wide;
    AddKeySmoothTangents(wide, -m, -m);
    // Both differences are twice the largest float. In float arithmetic that is infinity over
    // infinity, a NaN; in double the ratio is exactly 1.
    AddKeySmoothTangents(wide, m, m);
    EXPECT_FLOAT_EQ(1.0f, wide.GetKey(0).outSlope) << "the chord of the one segment";
}

TEST(CurveKeys, MoveCurveKeyOntoANeighbourKeepsTheOldTime)
{
    struct Row
    {
        std::vector<float> times;
        float to;
        float landed;
    } rows[] = {
        {{0, 1, 2, 3}, 2.000001f, 1.0f}, // onto key 2: back at 1
        {{0, 1, 2, 3}, 1.5f, 1.5f},
        {{0, 1, 2}, 2.000001f, 2.000001f}, // at or past the last key: no test
    };
    for (const Row& row : rows)
    {
        AnimationCurve curve;
        for (float t : row.times)
            curve.AddKey(Key(t, t));
        // The returned index has to be used for the checks, since a moved key can change its
        // place: in the last row it goes from 1 to 2.
        const int index = MoveCurveKey(curve, 1, Key(row.to, 9.0f, 1.0f, 1.0f));
        ASSERT_GE(index, 0) << row.to;
        EXPECT_FLOAT_EQ(row.landed, curve.GetKey(index).time) << row.to;
        // The new value is taken even where the new time was turned down, and the key count shows
        // that no neighbour was merged or lost.
        EXPECT_EQ(9.0f, curve.GetKey(index).value) << row.to;
        EXPECT_EQ(int(row.times.size()), curve.GetKeyCount());
    }
}

TEST(CurveKeys, FitTangentsPassesThroughBothPoints)
{
    KeyframeTpl<float> k0 = Key(1, 0), k1 = Key(3, 2);
    // The segment is 2 long, so the fractions 0.25 and 0.75 are times 1.5 and 2.5.
    FitTangents(k0, k1, 0.25f, 0.75f, 1.5f, 0.5f);
    EXPECT_NEAR(1.5f, InterpolateKeyframe(k0, k1, 1.5f), 1e-5f);
    EXPECT_NEAR(0.5f, InterpolateKeyframe(k0, k1, 2.5f), 1e-5f);
    // Keys at the same time leave no length to divide by. The slopes facing each other are set to
    // 0, replacing the 3 they started with.
    KeyframeTpl<float> a = Key(1, 0, 3, 3), b = Key(1, 2, 3, 3);
    FitTangents(a, b, 0.25f, 0.75f, 1.0f, 1.0f);
    EXPECT_EQ(0.0f, a.outSlope);
    EXPECT_EQ(0.0f, b.inSlope);
}
