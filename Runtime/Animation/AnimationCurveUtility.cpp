/*
 * Edits keyframed cubic Hermite curves: cutting and splitting segments, closing loops, fitting and
 * recomputing slopes, adding and moving keys. Slopes are stored per unit of time, so segment
 * functions multiply them by the segment length before evaluating and divide by it when writing
 * back. ClipAnimationCurve builds a cut from existing keys and CalculateInbetweenKey;
 * AddLoopingFrame and, for quaternions, a sign fix can then close the loop. Slope recalculation
 * reads neighbouring times and values but no slopes, so keys can be done in any order. The binary
 * searches need keys in time order.
 */
#include "Runtime/Animation/AnimationCurveUtility.h"

#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// In normalised segment time, not seconds: it absorbs rounding of u at the segment's ends.
constexpr float kInbetweenRange = 0.00001f;
constexpr float kSmallestSlopeSegment = 1.7453293e-7f;
constexpr float kTooShortSegmentSlope = 5729578.0f;
constexpr float kSlopeGuard = 0.00001f;
constexpr float kMoveTolerance = 0.00001f;
constexpr float kFittingGuard = 1.1920929e-7f;

template<class T> T Zero()
{
    T v;
    for (int c = 0; c < CurveComponents<T>::kCount; ++c)
        CurveComponents<T>::At(v, c) = 0.0f;
    return v;
}

// Chord slope of (a, b) per component, 0 where the segment is shorter than the guard.
// Chord slope of (a, b) per component over dt, in double and held to the
// float range: keys far apart in time or value (float.MaxValue against its
// negative) overflow the float difference and would give inf / inf.
template<class T> T Chord(const KeyframeTpl<T>& a, const KeyframeTpl<T>& b, double dt)
{
    T s;
    for (int c = 0; c < CurveComponents<T>::kCount; ++c)
        CurveComponents<T>::At(s, c) = DoubleToFloatSaturated(
            (double(CurveComponents<T>::At(b.value, c)) - double(CurveComponents<T>::At(a.value, c))) / dt);
    return s;
}

double TimeSpan(float from, float to)
{
    return double(to) - double(from);
}

template<class T> T GuardedChord(const KeyframeTpl<T>& a, const KeyframeTpl<T>& b, double dt)
{
    return std::fabs(dt) > kSlopeGuard ? Chord(a, b, dt) : Zero<T>();
}

// Writes one slope to both sides, so the curve passes smoothly through the key. Chords 2 and 4
// with bias 0.5 give 0.75 * 2 + 0.25 * 4 = 2.5.
template<class T> void SetBlendedSlope(KeyframeTpl<T>& key, const T& sPrev, const T& sNext, float bias)
{
    for (int c = 0; c < CurveComponents<T>::kCount; ++c)
    {
        const float s = DoubleToFloatSaturated((1.0 + bias) / 2.0 * CurveComponents<T>::At(sPrev, c) +
                                               (1.0 - bias) / 2.0 * CurveComponents<T>::At(sNext, c));
        CurveComponents<T>::At(key.inSlope, c) = s;
        CurveComponents<T>::At(key.outSlope, c) = s;
    }
}

// Index of the key nearest to t: the first key not before t, or the one
// before it when that is at least as near.
template<class T> int NearestKey(const AnimationCurveTpl<T>& curve, float t)
{
    const auto& keys = curve.GetKeys();
    const auto it = std::lower_bound(keys.begin(), keys.end(), t,
                                     [](const KeyframeTpl<T>& k, float v) { return k.time < v; });
    if (it == keys.end())
        return curve.GetKeyCount() - 1;
    const int l = int(it - keys.begin());
    const int p = std::max(l - 1, 0);
    // A tie goes to the earlier key: with keys at 0 and 1, t = 0.5 gives index 0 and t = 0.7 gives
    // index 1.
    return std::fabs(keys[p].time - t) > std::fabs(keys[l].time - t) ? l : p;
}
} // namespace

// The key before the first one later than t starts the segment. With keys at 0, 1 and 2, t = 1
// gives 1, t = 2 gives 2 and is clamped to 1, and t = -1 gives -1 and is clamped to 0.
template<class T> int FindClampedSegment(const AnimationCurveTpl<T>& curve, float t)
{
    const auto& keys = curve.GetKeys();
    const auto it = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float v, const KeyframeTpl<T>& k) { return v < k.time; });
    const int j = int(it - keys.begin()) - 1;
    return std::clamp(j, 0, std::max(curve.GetKeyCount() - 2, 0));
}

// h00 and h01 weight the end values, h10 and h11 the end tangents; mind that h11 precedes h01 in
// the argument list. At u = 0.5, h00 and h01 are 0.5, h10 is 0.125 and h11 is -0.125.
void HermiteCooficients(double u, double& h00, double& h10, double& h11, double& h01)
{
    const double u2 = u * u, u3 = u2 * u;
    h00 = 2.0 * u3 - 3.0 * u2 + 1.0;
    h10 = u3 - 2.0 * u2 + u;
    h11 = u3 - u2;
    h01 = -2.0 * u3 + 3.0 * u2;
}

// The new key takes the cubic's value and derivative at `time`. End values and slopes fix a cubic,
// so both halves keep the old shape. From value 0 to 1 over 2 s with flat slopes, 1 s after k0
// gives u = 0.5, value 0.5 and slope 1.5 / 2 = 0.75.
template<class T> KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time)
{
    typedef CurveComponents<T> C;
    KeyframeTpl<T> result;
    result.time = time;
    const float d = k1.time - k0.time;
    const float u = (time - k0.time) / d;
    if (u < -kInbetweenRange || u > 1.0f + kInbetweenRange)
    {
        result.value = u < -kInbetweenRange ? k0.value : k1.value;
        result.inSlope = result.outSlope = Zero<T>();
        return result;
    }
    const float u2 = u * u, u3 = u2 * u;
    T value, slope;
    for (int c = 0; c < C::kCount; ++c)
    {
        const float p0 = C::At(k0.value, c), p1 = C::At(k1.value, c);
        const float m0 = C::At(k0.outSlope, c) * d, m1 = C::At(k1.inSlope, c) * d;
        C::At(value, c) = (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (u3 - u2) * m1 + (-2 * u3 + 3 * u2) * p1;
        const float derivative = (6 * u2 - 6 * u) * p0 + (3 * u2 - 4 * u + 1) * m0 + (3 * u2 - 2 * u) * m1 + (-6 * u2 + 6 * u) * p1;
        C::At(slope, c) = d > kSmallestSlopeSegment ? derivative / d : kTooShortSegmentSlope;
    }
    // Must come after the cubic: a stepped key's infinite slope leaves infinity or NaN in the
    // computed value and slope.
    HandleSteppedTangent(k0, k1, slope);
    HandleSteppedCurve(k0, k1, value);
    result.value = value;
    result.inSlope = result.outSlope = slope;
    return result;
}

// Outside the segment the cubic is extrapolated, not held. An infinite slope passes into the
// result, so stepped segments need CalculateInbetweenKey.
template<class T> T InterpolateKeyframe(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time)
{
    typedef CurveComponents<T> C;
    const float d = k1.time - k0.time;
    const float u = d != 0.0f ? (time - k0.time) / d : 0.0f;
    const float u2 = u * u, u3 = u2 * u;
    T value;
    for (int c = 0; c < C::kCount; ++c)
    {
        const float m0 = d != 0.0f ? C::At(k0.outSlope, c) * d : 0.0f;
        const float m1 = d != 0.0f ? C::At(k1.inSlope, c) * d : 0.0f;
        C::At(value, c) = (2 * u3 - 3 * u2 + 1) * C::At(k0.value, c) + (u3 - 2 * u2 + u) * m0 + (u3 - u2) * m1 +
                          (-2 * u3 + 3 * u2) * C::At(k1.value, c);
    }
    return value;
}

// Per component, a10 * m0 + a11 * m1 = r1 and its b counterpart are solved for the two tangents.
// u1 and u2 must differ, and neither may be 0 or 1, where h11 is 0 and the divisions break down.
template<class T> void FitTangents(KeyframeTpl<T>& k0, KeyframeTpl<T>& k1, float u1, float u2, const T& y1, const T& y2)
{
    typedef CurveComponents<T> C;
    const float d = k1.time - k0.time;
    if (std::fabs(d) < kFittingGuard)
    {
        k0.outSlope = Zero<T>();
        k1.inSlope = Zero<T>();
        return;
    }
    double a00, a10, a11, a01, b00, b10, b11, b01;
    HermiteCooficients(u1, a00, a10, a11, a01);
    HermiteCooficients(u2, b00, b10, b11, b01);
    for (int c = 0; c < C::kCount; ++c)
    {
        const double p0 = C::At(k0.value, c), p1 = C::At(k1.value, c);
        const double r1 = C::At(y1, c) - a00 * p0 - a01 * p1;
        const double r2 = C::At(y2, c) - b00 * p0 - b01 * p1;
        const double m0 = (r1 / a11 - r2 / b11) / (a10 / a11 - b10 / b11);
        // Dividing by h11 eliminates m1. For u1 = 1/3 and u2 = 2/3 the ratios h10 / h11 are -2 and
        // -0.5, so the divisor is -1.5.
        const double m1 = (r1 - a10 * m0) / a11;
        C::At(k0.outSlope, c) = float(m0 / d);
        C::At(k1.inSlope, c) = float(m1 / d);
    }
}

// Expects start <= stop. With keys at 0, 1, 2 and 3, a cut from 0.4 to 2.6 makes new keys at both
// ends and keeps 1 and 2; after the shift the times are 0, 0.6, 1.6 and 2.2.
template<class T> bool ClipAnimationCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination,
                                          float start, float stop)
{
    const int n = source.GetKeyCount();
    // A range with a non-finite end (a frame over a zero rate) is left out, as
    // a range too short is: std::clamp would keep the NaN in every key time.
    if (n < 2 || !std::isfinite(start) || !std::isfinite(stop))
        return false;
    const std::pair<float, float> range = source.GetRange();
    const float s = std::clamp(start, range.first, range.second);
    const float e = std::clamp(stop, range.first, range.second);
    // A cut wholly outside the curve has both ends clamped to the same time and is refused here
    // too.
    if (std::fabs(s - e) < kCurveCutKeyTolerance)
        return false;

    int i0 = NearestKey(source, s);
    int i1 = NearestKey(source, e);
    auto segmentAt = [&source](float t) { return std::max(source.FindIndex(t), 0); };

    std::vector<KeyframeTpl<T>> keys;
    keys.reserve(size_t(std::max(i1 - i0, 0)) + 3);
    // From here i0 is the first source key still to copy: it moves past a key already pushed or
    // lying before s.
    if (std::fabs(s - source.GetKey(i0).time) < kCurveCutKeyTolerance)
        keys.push_back(source.GetKey(i0++));
    else
    {
        const int j = segmentAt(s);
        keys.push_back(CalculateInbetweenKey(source.GetKey(j), source.GetKey(j + 1), s));
        if (s > source.GetKey(i0).time)
            ++i0;
    }
    KeyframeTpl<T> endKey;
    if (std::fabs(e - source.GetKey(i1).time) < kCurveCutKeyTolerance)
        endKey = source.GetKey(i1);
    else
    {
        const int j = segmentAt(e);
        endKey = CalculateInbetweenKey(source.GetKey(j), source.GetKey(j + 1), e);
        // i1 is exclusive, since endKey closes the cut; a nearest key that lies before e must
        // still be copied, hence the step up.
        if (e > source.GetKey(i1).time)
            ++i1;
    }
    for (int i = i0; i < i1; ++i)
        keys.push_back(source.GetKey(i));
    keys.push_back(endKey);

    // Shifted by start, not by the clamped s, so a curve that begins inside the range keeps its
    // delay: a first key at 1 with start 0.5 ends up at 0.5.
    for (KeyframeTpl<T>& key : keys)
        key.time -= start;
    destination.Assign(keys.data(), keys.data() + keys.size());
    return true;
}

template<class T> void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int i, float bias)
{
    const int n = curve.GetKeyCount();
    if (n <= 1)
        return;
    // The closing key repeats the first, so the neighbours skip that twin: with 5 keys, key 4 is
    // followed by key 1 and key 0 is preceded by key 3.
    const int next = i + 1 == n ? 1 : i + 1;
    const int prev = i == 0 ? n - 2 : i - 1;
    const KeyframeTpl<T>& key = curve.GetKey(i);
    const T sPrev = GuardedChord(curve.GetKey(prev), key, TimeSpan(curve.GetKey(prev).time, key.time));
    const T sNext = GuardedChord(key, curve.GetKey(next), TimeSpan(key.time, curve.GetKey(next).time));
    SetBlendedSlope(curve.GetKey(i), sPrev, sNext, bias);
    curve.InvalidateCache();
}

template<class T> void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time)
{
    if (curve.GetKeyCount() < 2)
        return;
    // `time` has to lie after the last key, because the second recalculation below takes the last
    // index to be the closing frame.
    KeyframeTpl<T> key = curve.GetKey(0);
    key.time = time;
    key.inSlope = key.outSlope;
    curve.AddKey(key);
    RecalculateSplineSlopeLoop(curve, 0, 0.0f);
    RecalculateSplineSlopeLoop(curve, curve.GetKeyCount() - 1, 0.0f);
}

void EnsureQuaternionContinuityLoopFrame(AnimationCurveQuat& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    KeyframeTpl<Quaternionf>& last = curve.GetKey(n - 1);
    // q and -q are the same rotation, but blending components across opposite signs swings through
    // unrelated orientations. Flipping the closing key alone leaves the earlier keys as they were;
    // its slopes then have to be recomputed.
    if (Dot(last.value, curve.GetKey(n - 2).value) < 0.0f)
        last.value = -last.value;
    RecalculateSplineSlopeLoop(curve, n - 1, 0.0f);
}

// Other types get the empty template. The header declares this specialisation so that callers do
// not instantiate the empty one for quaternions.
template<> void EnsureLoopFrameContinuity<Quaternionf>(AnimationCurveQuat& curve)
{
    EnsureQuaternionContinuityLoopFrame(curve);
}

template<class T> void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int i, float bias)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    if (i == 0 || i == n - 1)
    {
        // End keys take the chord of their one segment, unguarded.
        const KeyframeTpl<T>& a = curve.GetKey(i == 0 ? 0 : i - 1);
        const KeyframeTpl<T>& b = curve.GetKey(i == 0 ? 1 : i);
        const T s = Chord(a, b, TimeSpan(a.time, b.time));
        curve.GetKey(i).inSlope = curve.GetKey(i).outSlope = s;
    }
    else
    {
        const KeyframeTpl<T>& key = curve.GetKey(i);
        const T sPrev = GuardedChord(curve.GetKey(i - 1), key, TimeSpan(curve.GetKey(i - 1).time, key.time));
        const T sNext = GuardedChord(key, curve.GetKey(i + 1), TimeSpan(key.time, curve.GetKey(i + 1).time));
        SetBlendedSlope(curve.GetKey(i), sPrev, sNext, bias);
    }
    curve.InvalidateCache();
}

void RecalculateSplineSlope(AnimationCurve& curve, int key, float bias)
{
    RecalculateSplineSlopeT(curve, key, bias);
}

void RecalculateSplineSlope(AnimationCurve& curve)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeT(curve, i, 0.0f);
}

// Changes only the two slopes facing the segment; with both equal to the chord the cubic is a
// straight line. Key i + 1 must exist.
void RecalculateSplineSlopeLinear(AnimationCurve& curve, int i)
{
    KeyframeTpl<float>& a = curve.GetKey(i);
    KeyframeTpl<float>& b = curve.GetKey(i + 1);
    const float s = Chord(a, b, TimeSpan(a.time, b.time));
    a.outSlope = s;
    b.inSlope = s;
}

void RecalculateSplineSlopeLinear(AnimationCurve& curve)
{
    for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeLinear(curve, i);
}

int AddKeySmoothTangents(AnimationCurve& curve, float time, float value)
{
    KeyframeTpl<float> key(time, value);
    key.inSlope = key.outSlope = 0.0f;
    const int a = curve.AddKey(key);
    if (a < 0)
        return -1;
    // The neighbours' chords now end at the new key, so their slopes are refreshed as well as its
    // own.
    if (a > 0)
        RecalculateSplineSlopeT(curve, a - 1, 0.0f);
    RecalculateSplineSlopeT(curve, a, 0.0f);
    if (a + 1 < curve.GetKeyCount())
        RecalculateSplineSlopeT(curve, a + 1, 0.0f);
    return a;
}

int UpdateCurveKey(AnimationCurve& curve, int index, const KeyframeTpl<float>& key)
{
    const bool afterPrev = index == 0 || key.time > curve.GetKey(index - 1).time;
    const bool beforeNext = index + 1 >= curve.GetKeyCount() || key.time < curve.GetKey(index + 1).time;
    // Strictly between its neighbours, the key is overwritten and keeps its index; otherwise
    // AddKey finds its place and the returned index can differ.
    if (afterPrev && beforeNext)
    {
        curve.GetKey(index) = key;
        return index;
    }
    curve.RemoveKeys(index, index + 1);
    return curve.AddKey(key);
}

int MoveCurveKey(AnimationCurve& curve, int index, KeyframeTpl<float> key)
{
    const float oldTime = curve.GetKey(index).time;
    // Removed first so that the key cannot collide with itself. With keys at 0, 1 and 2, moving
    // key 1 to 1.999995 comes within the tolerance of 2, so it goes back to time 1 but with its
    // new value and slopes.
    curve.RemoveKeys(index, index + 1);
    const int j = curve.FindIndex(key.time);
    if (j != -1)
    {
        const int n = curve.GetKeyCount();
        const int candidates[] = {j - 1, j, j + 1, n - 1};
        for (int k : candidates)
            if (k >= 0 && k < n && std::fabs(curve.GetKey(k).time - key.time) < kMoveTolerance)
            {
                key.time = oldTime;
                break;
            }
    }
    return curve.AddKey(key);
}

// The template bodies are in this source file, so other sources can link only the functions and
// types instantiated here.
#define INSTANTIATE_CURVE_UTILITY(T)                                                                         \
    template KeyframeTpl<T> CalculateInbetweenKey<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float); \
    template T InterpolateKeyframe<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                \
    template void FitTangents<T>(KeyframeTpl<T>&, KeyframeTpl<T>&, float, float, const T&, const T&);     \
    template bool ClipAnimationCurve<T>(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float, float); \
    template void AddLoopingFrame<T>(AnimationCurveTpl<T>&, float);                                        \
    template void RecalculateSplineSlopeLoop<T>(AnimationCurveTpl<T>&, int, float);                        \
    template void RecalculateSplineSlopeT<T>(AnimationCurveTpl<T>&, int, float);                           \
    template int FindClampedSegment<T>(const AnimationCurveTpl<T>&, float);
INSTANTIATE_CURVE_UTILITY(float)
INSTANTIATE_CURVE_UTILITY(Vector3f)
INSTANTIATE_CURVE_UTILITY(Quaternionf)
#undef INSTANTIATE_CURVE_UTILITY
