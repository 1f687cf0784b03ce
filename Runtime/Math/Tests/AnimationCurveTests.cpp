/*
 * Checks animation curves through their public calls: sampling with and without a cache, wrap
 * modes, key search and editing, and reading stored keys. Expected values come from a separate
 * double-precision Hermite formula, from float curves set beside vector and quaternion ones, or
 * from small hand-worked cases. Small reader and recorder types stand in for a serializer, so
 * Transfer can be driven with chosen keys and modes. Many tests repeat a query on purpose, since
 * the first call fills a cache and the second may be answered from it. Within a test the order of
 * calls therefore matters.
 */
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Tests/MathTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

typedef KeyframeTpl<float> Keyframe;

namespace
{
// An infinite slope marks a stepped segment, which holds its left value until the next key.
const float kInf = std::numeric_limits<float>::infinity();

// Slopes default to 0, so two plain keys are joined by a smoothstep and not by a straight line.
Keyframe MakeKey(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

AnimationCurve MakeCurve(const std::vector<Keyframe>& keys, int pre = kClampForeverWrapMode, int post = kClampForeverWrapMode)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Independent evaluation from the Hermite definition, in double precision:
// h00 p0 + h10 dx m0 + h01 p1 + h11 dx m1 for t inside the keys.
double HermiteReference(const std::vector<Keyframe>& keys, double t)
{
    // Needs at least two keys. The bound i + 2 < size stops at the last segment, so keys[i + 1]
    // stays valid; a time exactly on an inner key selects the segment that starts there.
    size_t i = 0;
    while (i + 2 < keys.size() && t >= keys[i + 1].time)
        ++i;
    const Keyframe& a = keys[i];
    const Keyframe& b = keys[i + 1];
    if (t >= b.time)
        return b.value;
    const double dx = double(b.time) - a.time;
    const double s = (t - a.time) / dx;
    // s runs from 0 to 1 across the segment while slopes are per unit of time, so both slope terms
    // are multiplied by dx.
    const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    return h00 * a.value + h10 * dx * a.outSlope + h01 * b.value + h11 * dx * b.inSlope;
}

std::vector<Keyframe> RandomKeys(MathRandom& random, int count)
{
    std::vector<Keyframe> keys;
    float time = random.Range(-2, 2);
    for (int i = 0; i < count; ++i)
    {
        keys.push_back(MakeKey(time, random.Range(-5, 5), random.Range(-3, 3), random.Range(-3, 3)));
        // The gap is at least 0.05, which keeps times strictly rising and dx in the reference away
        // from zero.
        time += random.Range(0.05f, 1.5f);
    }
    return keys;
}
}

TEST(AnimationCurve, EmptyAndSingleKey)
{
    // With no keys the value is 0 and the range is inverted, its start above its end.
    AnimationCurve empty;
    EXPECT_EQ(0.0f, empty.Evaluate(3.0f));
    EXPECT_EQ(kInf, empty.GetRange().first);
    EXPECT_EQ(-kInf, empty.GetRange().second);
    EXPECT_EQ(-1, empty.FindIndex(0.0f));

    AnimationCurveQuat emptyQuat;
    // An empty quaternion curve gives four zeros, not the identity, so the result is not a usable
    // rotation.
    EXPECT_EQ(Quaternionf(0, 0, 0, 0), emptyQuat.Evaluate(1.0f));

    // A single key spans no time to repeat over, so both looping modes must still answer its value
    // everywhere.
    const AnimationCurve one = MakeCurve({MakeKey(1, 7)}, kRepeatWrapMode, kPingPongWrapMode);
    for (float t : {-10.0f, 1.0f, 1.5f, 100.0f})
        EXPECT_EQ(7.0f, one.Evaluate(t));
}

TEST(AnimationCurve, MatchesHermiteDefinition)
{
    MathRandom random(2024);
    for (int c = 0; c < 40; ++c)
    {
        const std::vector<Keyframe> keys = RandomKeys(random, 2 + c % 7);
        const AnimationCurve curve = MakeCurve(keys);
        // EvaluateClamp gets its own copy, so what its cache holds comes from those calls alone.
        const AnimationCurve clamped = MakeCurve(keys);
        // Forward, backward and random order, to exercise hits, hints and searches.
        std::vector<float> times;
        const float begin = keys.front().time, end = keys.back().time;
        for (int i = 0; i <= 200; ++i)
            times.push_back(begin + (end - begin) * i / 200.0f);
        for (int i = 200; i >= 0; --i)
            times.push_back(begin + (end - begin) * i / 200.0f);
        for (int i = 0; i < 100; ++i)
            times.push_back(random.Range(begin, end));
        for (float t : times)
        {
            const double expected = HermiteReference(keys, t);
            EXPECT_NEAR(expected, curve.Evaluate(t), 2e-3) << "curve " << c << " t " << t;
            EXPECT_NEAR(expected, clamped.EvaluateClamp(t), 2e-3) << "curve " << c << " t " << t;
            float direct = 0.0f;
            curve.EvaluateWithoutCache(t, direct);
            EXPECT_NEAR(expected, direct, 2e-3) << "curve " << c << " t " << t;
        }
    }
}

TEST(AnimationCurve, SmoothstepAndSteps)
{
    AnimationCurve curve = MakeCurve({MakeKey(0, 0), MakeKey(1, 1)});
    EXPECT_FLOAT_EQ(0.5f, curve.Evaluate(0.5f));
    // Flat slopes reduce the cubic to 3s^2 - 2s^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(0.15625f, curve.Evaluate(0.25f));

    // The step holds 0 right up to 0.999 and the new value appears exactly at time 1, on all three
    // evaluation paths.
    AnimationCurve stepped = MakeCurve({MakeKey(0, 0, 0, kInf), MakeKey(1, 1)});
    for (float t : {0.0f, 0.3f, 0.999f})
    {
        EXPECT_EQ(0.0f, stepped.Evaluate(t));
        EXPECT_EQ(0.0f, stepped.EvaluateClamp(t));
        float direct;
        stepped.EvaluateWithoutCache(t, direct);
        EXPECT_EQ(0.0f, direct);
    }
    EXPECT_EQ(1.0f, stepped.Evaluate(1.0f));

    // Vectors step per component, quaternions as a whole.
    AnimationCurveVec3 vec;
    KeyframeTpl<Vector3f> v0(0, Vector3f(0, 0, 0)), v1(1, Vector3f(1, 1, 1));
    // Only y steps, so y stays at 0 while x and z follow the smoothstep to 0.5.
    v0.outSlope.y = kInf;
    vec.AddKey(v0);
    vec.AddKey(v1);
    const Vector3f mid = vec.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(0.5f, mid.x);
    EXPECT_EQ(0.0f, mid.y);
    EXPECT_FLOAT_EQ(0.5f, mid.z);

    AnimationCurveQuat quat;
    KeyframeTpl<Quaternionf> q0(0, Quaternionf(0, 0, 0, 1)), q1(1, Quaternionf(1, 0, 0, 0));
    // One infinite component is enough to hold the whole quaternion, even in z, where both keys
    // have the same value, and even on the incoming side of the right key.
    q1.inSlope.z = kInf;
    quat.AddKey(q0);
    quat.AddKey(q1);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), quat.Evaluate(0.5f));

    // split plays a key placed inside the segment from v0 to v1: its y slope must become infinite
    // to keep the step, while x stays flat.
    KeyframeTpl<Vector3f> split(0.5f, Vector3f(0, 0, 0));
    HandleSteppedTangent(v0, v1, split.inSlope);
    EXPECT_EQ(kInf, split.inSlope.y);
    EXPECT_EQ(0.0f, split.inSlope.x);
}

TEST(AnimationCurve, WrapModes)
{
    // Slopes of 1 between (0, 0) and (1, 1) make a straight line, so the value equals the wrapped
    // time and each expectation below shows directly where a time lands.
    const std::vector<Keyframe> keys = {MakeKey(0, 0, 1, 1), MakeKey(1, 1, 1, 1)};
    const AnimationCurve plain = MakeCurve(keys);

    const AnimationCurve repeat = MakeCurve(keys, kRepeatWrapMode, kRepeatWrapMode);
    EXPECT_EQ(0.0f, repeat.Evaluate(1.0f)); // the last key's time is the start of a repetition
    // Repeat takes 2.25 to 0.25, and -0.25 to 0.75, counted back from the end.
    EXPECT_FLOAT_EQ(plain.Evaluate(0.25f), repeat.Evaluate(2.25f));
    EXPECT_FLOAT_EQ(plain.Evaluate(0.25f), repeat.Evaluate(2.25f)); // now from the shifted cache
    EXPECT_FLOAT_EQ(plain.Evaluate(0.75f), repeat.Evaluate(-0.25f));
    EXPECT_FLOAT_EQ(0.25f, repeat.WrapTime(2.25f));

    const AnimationCurve pingPong = MakeCurve(keys, kPingPongWrapMode, kPingPongWrapMode);
    // Ping-pong runs every second pass backwards: 1.25 lands on 0.75, -0.25 on 0.25, and 2.5, in a
    // forward pass again, on 0.5.
    EXPECT_FLOAT_EQ(plain.Evaluate(0.75f), pingPong.Evaluate(1.25f));
    EXPECT_FLOAT_EQ(plain.Evaluate(0.25f), pingPong.Evaluate(-0.25f));
    EXPECT_FLOAT_EQ(plain.Evaluate(0.5f), pingPong.Evaluate(2.5f));
    EXPECT_FLOAT_EQ(0.75f, pingPong.WrapTime(1.25f));

    const AnimationCurve clamp = MakeCurve(keys);
    EXPECT_EQ(0.0f, clamp.Evaluate(-5.0f));
    EXPECT_EQ(1.0f, clamp.Evaluate(5.0f));
    EXPECT_EQ(0.0f, clamp.WrapTime(-5.0f));
    EXPECT_EQ(1.0f, clamp.WrapTime(5.0f));
}

TEST(AnimationCurve, ClampCacheReachesBack)
{
    AnimationCurve curve = MakeCurve({MakeKey(0, 3), MakeKey(1, 4)});
    // This call fills the cache with the value before the first key; the next two must be served
    // from it.
    EXPECT_EQ(3.0f, curve.Evaluate(-5.0f));
    // A cache hit: the keys change under it without invalidation, the answer does not.
    curve.GetKey(0).value = 100.0f;
    EXPECT_EQ(3.0f, curve.Evaluate(-4.0f));
    EXPECT_EQ(3.0f, curve.Evaluate(-1004.0f)); // within 1000 s before -5
    // -1006 is 1001 seconds before -5, while -1004 was 999, so only this one sees the edited key.
    EXPECT_EQ(100.0f, curve.Evaluate(-1006.0f)); // outside: recomputed
    curve.InvalidateCache();
    EXPECT_EQ(100.0f, curve.Evaluate(-4.0f));

    // EvaluateClamp keeps its own cache and ignores the wrap modes.
    curve.SetPreInfinity(kRepeatWrapMode);
    EXPECT_EQ(100.0f, curve.EvaluateClamp(-3.0f));
    EXPECT_EQ(4.0f, curve.EvaluateClamp(7.0f));
}

// Reads every int field as the given wrap mode.
struct ModeReader
{
    int mode;
    bool IsReading() const { return true; }
    void SetVersion(int) {}
    // Fields of other types land here and are left as they are.
    template<class T> void Transfer(T&, const char*, int) {}
    void Transfer(int32_t& value, const char* name, int)
    {
        // For an int32_t the plain overload is chosen over the template, so both wrap modes
        // receive the value.
        if (std::string(name) != "m_Curve")
            value = mode;
    }
};

// Records the stored fields.
struct FieldRecorder
{
    std::vector<std::string> names;
    std::vector<int> flags;
    int version = 0;
    bool IsReading() const { return false; }
    void SetVersion(int v) { version = v; }
    // Only the name and flags are noted; the field itself is neither read nor changed.
    template<class T> void Transfer(T&, const char* name, int metaFlags)
    {
        names.push_back(name);
        flags.push_back(metaFlags);
    }
};

// Keys that all share one time used to make repeat and ping-pong divide by zero.
TEST(AnimationCurve, EqualFirstAndLastTimesEvaluateAsFirstKey)
{
    // The two keys differ in value, so the test can tell that the first one answers: 5 and not 9,
    // before, at and after time 2.
    const std::vector<Keyframe> keys = {MakeKey(2, 5, 1, 1), MakeKey(2, 9, 1, 1)};
    for (int mode : {kRepeatWrapMode, kPingPongWrapMode})
    {
        const AnimationCurve curve = MakeCurve(keys, mode, mode);
        for (float t : {-3.0f, 1.999f, 2.0f, 2.5f, 40.0f})
        {
            EXPECT_EQ(5.0f, curve.Evaluate(t)) << "mode " << mode << " t " << t;
            float direct = 0.0f;
            curve.EvaluateWithoutCache(t, direct);
            EXPECT_EQ(5.0f, direct);
            // A remainder taken over a zero length would be NaN, so the wrapped time is checked
            // apart from the value.
            EXPECT_FALSE(std::isnan(curve.WrapTime(t)));
        }
    }
}

TEST(AnimationCurve, UnknownStoredModeEvaluatesAsRepeat)
{
    AnimationCurve curve = MakeCurve({MakeKey(0, 0, 1, 1), MakeKey(1, 1, 1, 1)});
    // Taken before the mode is replaced, while 0.25 is still an ordinary time inside the keys.
    const float expected = curve.Evaluate(0.25f);
    ModeReader reader{7};
    curve.Transfer(reader);
    EXPECT_EQ(7, curve.GetPostInfinityInternal());
    // The raw getter returns the 7 as stored, yet the public one reports clamping while evaluation
    // repeats: 3.25 and -0.75 both land on 0.25. Code that asks the public getter cannot predict
    // the sampling in this case.
    EXPECT_EQ(kClampForeverWrapMode, curve.GetPostInfinity());
    EXPECT_FLOAT_EQ(expected, curve.Evaluate(3.25f));
    EXPECT_FLOAT_EQ(expected, curve.Evaluate(3.25f));
    EXPECT_FLOAT_EQ(expected, curve.Evaluate(-0.75f));
}

namespace
{
// Reads the given keys as the stored curve.
struct KeysReader
{
    std::vector<Keyframe> keys;
    bool IsReading() const { return true; }
    void SetVersion(int) {}
    template<class T> void Transfer(T&, const char*, int) {}
    // Only the key container is replaced; the wrap modes go to the template and keep what the
    // curve already had.
    void Transfer(AnimationCurve::KeyframeContainer& value, const char*, int) { value.assign(keys.data(), keys.data() + keys.size()); }
};
}

TEST(AnimationCurve, StoredKeysOutOfOrderEvaluateAsSorted)
{
    const std::vector<Keyframe> sorted = {MakeKey(0, 0, 1, 1), MakeKey(1, 10, -2, 3), MakeKey(2, 20, 0, 0), MakeKey(3, -4, 1, 1)};
    const AnimationCurve expected = MakeCurve(sorted);
    AnimationCurve curve;
    // The keys arrive in the order 2, 0, 3, 1, so every segment would be wrong if Transfer did not
    // sort them.
    KeysReader reader{{sorted[2], sorted[0], sorted[3], sorted[1]}};
    curve.Transfer(reader);
    ASSERT_EQ(4, curve.GetKeyCount());
    // The times cover both sides outside the keys, times exactly on keys and times between them.
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 1.5f, 2.7f, 3.0f, 4.0f})
        EXPECT_FLOAT_EQ(expected.Evaluate(t), curve.Evaluate(t)) << t;

    // A time that is not a number sorts last, and the bare curve's repair
    // leaves it out: the others in order.
    KeysReader withNaN{{sorted[1], MakeKey(std::numeric_limits<float>::quiet_NaN(), 5), sorted[0]}};
    // Reading replaces the four earlier keys. NaN compares false with everything, so a plain
    // less-than on times would give the sort no consistent order.
    curve.Transfer(withNaN);
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_TRUE(std::isnan(curve.GetKey(2).time));
    // Transfer alone keeps the NaN key at the end; dropping it takes this separate call.
    curve.RepairStoredKeys();
    ASSERT_EQ(2, curve.GetKeyCount());
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_EQ(1.0f, curve.GetKey(1).time);
}

TEST(AnimationCurve, StoredFieldsInOrder)
{
    AnimationCurve curve;
    FieldRecorder recorder;
    curve.Transfer(recorder);
    EXPECT_EQ(2, recorder.version);
    EXPECT_EQ((std::vector<std::string>{"m_Curve", "m_PreInfinity", "m_PostInfinity"}), recorder.names);
    EXPECT_EQ((std::vector<int>{1, 1, 1}), recorder.flags);
    // A key is a time, a value and two slopes with no padding: 4 floats for a float curve, 1 + 3 *
    // 3 = 10 for a vector and 1 + 3 * 4 = 13 for a quaternion.
    EXPECT_EQ(16u, sizeof(Keyframe));
    EXPECT_EQ(40u, sizeof(KeyframeTpl<Vector3f>));
    EXPECT_EQ(52u, sizeof(KeyframeTpl<Quaternionf>));
}

TEST(AnimationCurve, AddKeyAndSearch)
{
    AnimationCurve curve;
    // AddKey returns the sorted position: 2 goes in at 0, then 0 goes in before it, then 1 lands
    // between them at index 1.
    EXPECT_EQ(0, curve.AddKey(MakeKey(2, 0)));
    EXPECT_EQ(0, curve.AddKey(MakeKey(0, 0)));
    EXPECT_EQ(1, curve.AddKey(MakeKey(1, 0)));
    // A time already in use is refused with -1, and the loop below confirms that the old value 0
    // was not replaced by 5.
    EXPECT_EQ(-1, curve.AddKey(MakeKey(1, 5)));
    ASSERT_EQ(3, curve.GetKeyCount());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(float(i), curve.GetKey(i).time);
        EXPECT_EQ(0.0f, curve.GetKey(i).value);
    }

    struct Case
    {
        float t;
        int index;
    };
    // On an inner key FindIndex answers the segment that ends there, so 1.0 gives 0. The first and
    // last key times, like times outside them, give -1.
    for (const Case& c : {Case{0.0f, -1}, Case{0.5f, 0}, Case{1.0f, 0}, Case{1.5f, 1}, Case{2.0f, -1}, Case{-1.0f, -1}})
        EXPECT_EQ(c.index, curve.FindIndex(c.t)) << c.t;

    // Hints: lhs is the last key at or before t; at the last key lhs = rhs.
    AnimationCurve::Cache cache;
    for (int hint : {-1, 0, 1, 2})
    {
        // The hint may be unset, right or pointing at another segment; it must not change the
        // answers. On an inner key the sampling search picks the segment that starts there, unlike
        // FindIndex.
        cache.index = hint;
        int lhs, rhs;
        curve.FindIndexForSampling(cache, 1.0f, lhs, rhs);
        EXPECT_EQ(1, lhs);
        EXPECT_EQ(2, rhs);
        curve.FindIndexForSampling(cache, 2.0f, lhs, rhs);
        EXPECT_EQ(2, lhs);
        EXPECT_EQ(2, rhs);
        curve.FindIndexForSampling(cache, 0.25f, lhs, rhs);
        EXPECT_EQ(0, lhs);
        EXPECT_EQ(1, rhs);
        EXPECT_EQ(0, curve.FindIndex(cache, 0.5f));
    }

    // The end index is exclusive: keys 0 and 1 go, and the key at time 2 moves to index 0.
    curve.RemoveKeys(0, 2);
    ASSERT_EQ(1, curve.GetKeyCount());
    EXPECT_EQ(2.0f, curve.GetKey(0).time);
}

TEST(AnimationCurve, WrapModeForms)
{
    AnimationCurve curve;
    struct Case
    {
        int set;
        int stored;
        int read;
    };
    // Modes 1 and 0 do not survive a round trip: both are stored as 2 and read back as 8.
    for (const Case& c : {Case{2, 1, 2}, Case{4, 0, 4}, Case{8, 2, 8}, Case{1, 2, 8}, Case{0, 2, 8}})
    {
        curve.SetPostInfinity(c.set);
        EXPECT_EQ(c.stored, curve.GetPostInfinityInternal());
        EXPECT_EQ(c.read, curve.GetPostInfinity());
    }
}

TEST(AnimationCurve, FloatEditing)
{
    AnimationCurve curve = MakeCurve({MakeKey(0, 1, 2, 2), MakeKey(1, 3, 4, 4)});
    const float before = curve.Evaluate(0.3f);
    // Stretching time by 2 must halve the slopes, 4 to 2, or the shape would change; the old value
    // at 0.3 is then found at 0.6.
    ScaleCurveTime(curve, 2.0f);
    EXPECT_EQ(2.0f, curve.GetKey(1).time);
    EXPECT_EQ(2.0f, curve.GetKey(1).inSlope);
    EXPECT_NEAR(before, curve.Evaluate(0.6f), 1e-5f);

    // Each edit builds on the last, so 0.6 becomes 1.6 from here on. The starting value is about
    // 1.474, which the two value edits take to 2.948 and then 1.948.
    OffsetCurveTime(curve, 1.0f);
    EXPECT_NEAR(before, curve.Evaluate(1.6f), 1e-5f);
    ScaleCurveValue(curve, 2.0f);
    EXPECT_NEAR(2.0f * before, curve.Evaluate(1.6f), 1e-5f);
    OffsetCurveValue(curve, -1.0f);
    EXPECT_NEAR(2.0f * before - 1.0f, curve.Evaluate(1.6f), 1e-5f);
}

// Vector and quaternion curves evaluate each component as a float curve would.
TEST(AnimationCurve, VectorAndQuaternionCurvesMatchFloatCurves)
{
    MathRandom random(55);
    const std::vector<Keyframe> keysX = RandomKeys(random, 5);
    std::vector<Keyframe> components[4];
    AnimationCurveVec3 vec;
    AnimationCurveQuat quat;
    // Copied for the shared key times only; the values and slopes are overwritten in the next
    // loop.
    for (int c = 0; c < 4; ++c)
        components[c] = keysX;
    for (size_t k = 0; k < keysX.size(); ++k)
    {
        KeyframeTpl<Vector3f> vk(keysX[k].time, Vector3f(0, 0, 0));
        KeyframeTpl<Quaternionf> qk(keysX[k].time, Quaternionf(0, 0, 0, 0));
        for (int c = 0; c < 4; ++c)
        {
            Keyframe& f = components[c][k];
            f.value = random.Range(-1, 1);
            f.inSlope = random.Range(-2, 2);
            f.outSlope = random.Range(-2, 2);
            // The vector curve takes the first three components, the quaternion curve all four, so
            // both can be compared with the same float curves.
            if (c < 3)
            {
                vk.value[c] = f.value;
                vk.inSlope[c] = f.inSlope;
                vk.outSlope[c] = f.outSlope;
            }
            qk.value[c] = f.value;
            qk.inSlope[c] = f.inSlope;
            qk.outSlope[c] = f.outSlope;
        }
        vec.AddKey(vk);
        quat.AddKey(qk);
    }
    // The vector curve's mode before its first key is not set, unlike the float curves', so the
    // loop below compares it only from the first key on.
    vec.SetPostInfinity(kPingPongWrapMode);
    quat.SetPreInfinity(kRepeatWrapMode);
    quat.SetPostInfinity(kPingPongWrapMode);
    AnimationCurve floats[4];
    for (int c = 0; c < 4; ++c)
        floats[c] = MakeCurve(components[c], kRepeatWrapMode, kPingPongWrapMode);
    for (int i = 0; i < 300; ++i)
    {
        // Sampling three seconds beyond either end brings the wrap modes into play as well as the
        // segments.
        const float t = random.Range(keysX.front().time - 3, keysX.back().time + 3);
        const Vector3f v = vec.Evaluate(t);
        const Quaternionf q = quat.Evaluate(t);
        for (int c = 0; c < 4; ++c)
        {
            const float expected = floats[c].Evaluate(t);
            EXPECT_FLOAT_EQ(expected, q[c]) << "t " << t;
            if (c < 3 && t >= keysX.front().time)
            {
                EXPECT_FLOAT_EQ(expected, v[c]) << "t " << t;
            }
        }
    }
}

// Keys whose segment length, values or slopes take the float cubic beyond the
// float range: every sample is finite, each key's value comes back at its
// time, and ordinary curves keep their values.
TEST(AnimationCurve, ExtremeFiniteKeysEvaluateFinite)
{
    const float big = std::numeric_limits<float>::max();
    struct Row
    {
        const char* what;
        std::vector<Keyframe> keys;
        float at;
        float expected;
    };
    // 3e38 fits in a float but the distance 6e38 does not, so a plain subtraction of key times
    // gives infinity. The last row is an ordinary curve that must keep its ordinary value.
    const Row rows[] = {
        {"times 6e38 apart", {MakeKey(-3e38f, 0), MakeKey(3e38f, 1)}, 0.0f, 0.5f},
        {"times at both ends of the range", {MakeKey(-big, 0), MakeKey(big, 1)}, 0.0f, 0.5f},
        {"values as AddKey adds them", {MakeKey(0, 0, 0, big), MakeKey(1, big, 0, 0), MakeKey(2, 0, -big, 0)}, 1.0f, big},
        {"the same values, flat", {MakeKey(0, 0), MakeKey(1, big), MakeKey(2, 0)}, 0.0f, 0.0f},
        {"a steep finite slope", {MakeKey(0, 0, 0, -big), MakeKey(1e-3f, 1)}, 1e-3f, 1.0f},
        {"control", {MakeKey(0, 0), MakeKey(1, 1), MakeKey(2, 0)}, 0.5f, 0.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        for (int post : {kClampForeverWrapMode, kRepeatWrapMode, kPingPongWrapMode})
        {
            const AnimationCurve curve = MakeCurve(row.keys, post, post);
            const float begin = row.keys.front().time, end = row.keys.back().time;
            for (int i = 0; i <= 16; ++i)
            {
                // Each end is weighted on its own, because end - begin would overflow for the
                // widest rows. At i = 8 the first row gives -1.5e38 + 1.5e38 = 0.
                const float t = begin * (1.0f - i / 16.0f) + end * (i / 16.0f);
                // The same time is asked twice to compare a computed answer with one that may come
                // from the cache; they must match exactly.
                const float first = curve.Evaluate(t), cached = curve.Evaluate(t);
                EXPECT_TRUE(std::isfinite(first) && std::isfinite(cached) && std::isfinite(curve.EvaluateClamp(t))) << t;
                EXPECT_EQ(first, cached) << t;
                float direct = 0.0f;
                curve.EvaluateWithoutCache(t, direct);
                EXPECT_TRUE(std::isfinite(direct)) << t;
            }
            // EvaluateClamp is used because under repeat the last key's time counts as the start
            // and would give the first key's value.
            for (const Keyframe& key : row.keys)
                EXPECT_EQ(key.value, curve.EvaluateClamp(key.time)) << key.time;
            // For the two widest rows end - begin is already infinite, so the first time asked is
            // infinity itself, and the answer must still be finite.
            for (float beyond : {end + (end - begin) * 0.25f, big})
                EXPECT_TRUE(std::isfinite(curve.Evaluate(beyond))) << post << " " << beyond;
        }
        const AnimationCurve clamped = MakeCurve(row.keys);
        // The relative part covers an expected value near the float maximum, the fixed part an
        // expected value of 0.
        EXPECT_NEAR(row.expected, clamped.Evaluate(row.at), std::fabs(row.expected) * 1e-6f + 1e-6f);
        EXPECT_EQ(row.keys.back().value, clamped.Evaluate(big));
    }

    // The coefficients handed to other callers are finite too.
    const AnimationCurve far = MakeCurve(rows[0].keys);
    AnimationCurve::Cache cache;
    // Fills a cache directly for the segment from key 0 to key 1, the one whose length overflows,
    // without going through Evaluate.
    far.CalculateCacheData(cache, 0, 1, 0.0f);
    for (float c : cache.coeff)
        EXPECT_TRUE(std::isfinite(c));

    // A stored key at no time is left out by a bare curve's repair: past the
    // last finite key the curve holds that key's value.
    AnimationCurve stored;
    KeysReader reader{{MakeKey(0, 0), MakeKey(1, 1), MakeKey(std::numeric_limits<float>::quiet_NaN(), 1)}};
    stored.Transfer(reader);
    stored.RepairStoredKeys();
    // The two remaining keys form a plain smoothstep, so its midpoint shows that the dropped key
    // left no trace.
    EXPECT_FLOAT_EQ(0.5f, stored.Evaluate(0.5f));
    EXPECT_EQ(1.0f, stored.Evaluate(2.0f));
    EXPECT_EQ(1.0f, stored.Evaluate(2.0f));
    EXPECT_EQ(1.0f, stored.EvaluateClamp(2.0f));
}

// A stored key whose value is not finite is left out as well, and a slope
// that is neither finite nor a step is made flat; +inf steps stay.
TEST(AnimationCurve, StoredKeysAScriptCouldNotSetAreRepaired)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AnimationCurve curve;
    // Key 1 has a NaN value and key 3 an infinite one, so both are dropped, and the keys at times
    // 0 and 2 become neighbours.
    KeysReader reader{{MakeKey(0, 0, 0, kInf), MakeKey(1, nan), MakeKey(2, 4, nan, -kInf), MakeKey(3, kInf)}};
    curve.Transfer(reader);
    curve.RepairStoredKeys(); // as the reader of a script's curve field does
    ASSERT_EQ(2, curve.GetKeyCount());
    EXPECT_EQ(kInf, curve.GetKey(0).outSlope);
    // NaN and minus infinity both become 0; only plus infinity counts as a step.
    EXPECT_EQ(0.0f, curve.GetKey(1).inSlope);
    EXPECT_EQ(0.0f, curve.GetKey(1).outSlope);
    // 1.5 now lies between the keys at 0 and 2, where the first key's surviving infinite slope
    // holds 0.
    EXPECT_EQ(0.0f, curve.Evaluate(1.5f)); // stepped
    EXPECT_EQ(4.0f, curve.Evaluate(2.0f));

    // Files without such keys read back as they are.
    const std::vector<Keyframe> sound = {MakeKey(0, 1, 2, 3), MakeKey(1, -1, kInf, 0)};
    KeysReader soundReader{sound};
    curve.Transfer(soundReader);
    curve.RepairStoredKeys();
    ASSERT_EQ(2, curve.GetKeyCount());
    // Compares the raw bytes of both keys, so even a change that == would miss, such as the sign
    // of a zero, would show. This needs keys stored side by side without padding.
    EXPECT_EQ(0, std::memcmp(sound.data(), &curve.GetKey(0), sizeof(Keyframe) * 2));
}
