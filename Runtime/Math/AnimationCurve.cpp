/*
 * Evaluates keyframe curves of floats, vectors and quaternions as piecewise Hermite cubics that
 * clamp, repeat or ping-pong outside their keys. An evaluation wraps the time, searches for the
 * segment near the last one used, stores its polynomial in a cache and evaluates that; segments
 * too large for float take a path in double instead. Const evaluation rewrites the caches, so
 * InvalidateCache has to follow a change of keys or modes. The searches need keys in ascending
 * time. A slope of plus infinity on either side of a segment makes it hold its left value.
 */
#include "Runtime/Math/AnimationCurve.h"

#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace
{
// Plays two roles: as a slope it marks a step, and as the start time of a cache it makes every
// lookup miss.
const float kInfinity = std::numeric_limits<float>::infinity();
// Shortest segment the cubic is built over, so a zero-length segment is harmless.
const float kMinSegmentLength = 0.0001f;
// A clamp cache before the first key reaches this far back, so that evaluations
// moving further back keep hitting it.
const float kClampCacheLookBack = 1000.0f;

template<class T> T ZeroValue();
template<> float ZeroValue<float>() { return 0.0f; }
template<> Vector3f ZeroValue<Vector3f>() { return Vector3f(0.0f, 0.0f, 0.0f); }
// All zeros, not the identity rotation: it is neutral for slopes and coefficients, and it is also
// what an empty quaternion curve evaluates to.
template<> Quaternionf ZeroValue<Quaternionf>() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }

// One side is enough for a step, and only plus infinity counts: minus infinity and NaN fail the
// comparison and go on as ordinary slopes.
inline bool IsSteppedComponent(float outSlope, float inSlope)
{
    return outSlope >= kInfinity || inSlope >= kInfinity;
}

// One stepped component holds the whole quaternion, so a rotation is never put together from held
// and interpolated components.
inline bool IsSteppedQuaternion(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs)
{
    for (int i = 0; i < 4; ++i)
        if (IsSteppedComponent(lhs.outSlope[i], rhs.inSlope[i]))
            return true;
    return false;
}

// Repeat wrap shared by Evaluate and WrapTime. Keys more than the float
// range apart have an infinite length in float (and infinity times 0 is
// NaN): those wrap in double.
inline float RepeatTime(float t, float begin, float end)
{
    // Takes off whole lengths counted from begin. With keys from 0 to 2, t = 5 gives 5 - 2 * 2 =
    // 1, and t = -0.5 gives floor(-0.25) = -1 and so 1.5. The caller has to rule out begin == end,
    // which would divide by zero.
    const float length = end - begin;
    if (std::isfinite(length) && std::isfinite(t - begin))
        return t - begin - length * std::floor((t - begin) / length) + begin;
    const double wide = double(end) - begin;
    const double wrapped = double(t) - begin - wide * std::floor((double(t) - begin) / wide) + begin;
    // Rounding the double back to float can land just outside the keys, hence the clamp.
    return std::clamp(float(wrapped), begin, end);
}

// Folds the time into a period of two lengths and mirrors the second half. With keys from 0 to 2,
// t = 3 gives a = 3 - 2 = 1 and returns 2 - 1 = 1; t = 5 gives a = 1 - 2 = -1 and returns 1 as
// well. The finite check is on the doubled length, which can overflow when the length itself does
// not.
inline float PingPongTime(float t, float begin, float end)
{
    const float length = end - begin;
    if (std::isfinite(2.0f * length) && std::isfinite(t - begin))
    {
        float a = t - begin;
        a = a - 2.0f * length * std::floor(a / (2.0f * length));
        a = a - length;
        return begin + length - std::fabs(a);
    }
    const double wide = double(end) - begin;
    double a = double(t) - begin;
    a = a - 2.0 * wide * std::floor(a / (2.0 * wide));
    a = a - wide;
    return std::clamp(float(begin + wide - std::fabs(a)), begin, end);
}

// Per value type: the components, so that one rule serves all three.
inline int ComponentCount(const float&) { return 1; }
inline int ComponentCount(const Vector3f&) { return 3; }
inline int ComponentCount(const Quaternionf&) { return 4; }
inline float Component(const float& v, int) { return v; }
inline float Component(const Vector3f& v, int i) { return v[i]; }
inline float Component(const Quaternionf& q, int i) { return q[i]; }
inline float& Component(float& v, int) { return v; }
inline float& Component(Vector3f& v, int i) { return v[i]; }
inline float& Component(Quaternionf& q, int i) { return q[i]; }

template<class T>
bool IsSteppedAt(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, int i)
{
    return IsSteppedComponent(Component(lhs.outSlope, i), Component(rhs.inSlope, i));
}
// The component index is ignored because a quaternion steps as a whole.
template<>
bool IsSteppedAt<Quaternionf>(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, int)
{
    return IsSteppedQuaternion(lhs, rhs);
}

const double kFloatMax = double(std::numeric_limits<float>::max());
// A sixteenth of the float range: with M the largest of the two values and
// the two slopes times the segment length, every coefficient and partial
// sum of the cubic is at most 15 M / min(1, length)^3.
const float kFitLimit = std::numeric_limits<float>::max() / 16.0f;

// Whether the segment's cubic, formed over absolute time in float, and its
// Horner evaluation anywhere on the segment stay finite (see kFitLimit); the
// keys of everyday curves are many orders of magnitude inside. Cheap: it
// runs at every cache miss.
template<class T>
bool SegmentFitsInFloat(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    float dx = rhs.time - lhs.time;
    // Written as a negated comparison so that NaN fails along with infinity; the test of values
    // and slopes below does the same.
    if (!(dx <= std::numeric_limits<float>::max()))
        return false;
    dx = std::max(dx, kMinSegmentLength);
    // The coefficients divide by up to the cube of the length, so segments shorter than 1 get a
    // lower limit: a length of 0.1 allows a thousandth of kFitLimit.
    const float limit = dx < 1.0f ? kFitLimit * dx * dx * dx : kFitLimit;
    for (int i = 0; i < ComponentCount(lhs.value); ++i)
    {
        // A step's infinite slope would fail the test, yet it never reaches the result, because
        // the stepped helpers replace it.
        if (IsSteppedAt(lhs, rhs, i))
            continue;
        const float d1 = Component(lhs.outSlope, i) * dx, d2 = Component(rhs.inSlope, i) * dx;
        if (!(std::fabs(Component(lhs.value, i)) <= limit && std::fabs(Component(rhs.value, i)) <= limit &&
              std::fabs(d1) <= limit && std::fabs(d2) <= limit))
            return false;
    }
    return true;
}

// A slope that is neither finite nor a step (-inf, or NaN from a file)
// counts as the steepest finite one, or as flat.
inline double UsableSlope(float slope)
{
    return std::isnan(slope) ? 0.0 : std::clamp(double(slope), -kFloatMax, kFloatMax);
}

// The segment's Hermite cubic over the normalised time s = (t - lhs.time) /
// length, in double: for segments the float cubic cannot hold (keys 6e38
// apart, values 1.2e38 apart). Slopes of 0 stay 0 and the keys' own values
// come back at their times; the result is saturated to the float range.
template<class T>
T EvaluateSegmentWide(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    const double dx = std::max(double(rhs.time) - double(lhs.time), double(kMinSegmentLength));
    // With keys at -3e38 and 3e38, t = 0 gives s = 0.5, which for flat slopes is the mean of the
    // two values.
    const double s = std::clamp((double(t) - double(lhs.time)) / dx, 0.0, 1.0);
    const double s2 = s * s, s3 = s2 * s;
    const double h00 = 2.0 * s3 - 3.0 * s2 + 1.0, h10 = s3 - 2.0 * s2 + s, h01 = 3.0 * s2 - 2.0 * s3, h11 = s3 - s2;
    // Starting from the left key leaves its value in the stepped components, which the loop skips.
    T result = lhs.value;
    for (int i = 0; i < ComponentCount(result); ++i)
    {
        if (IsSteppedAt(lhs, rhs, i))
            continue;
        const double value = h00 * Component(lhs.value, i) + h10 * UsableSlope(Component(lhs.outSlope, i)) * dx +
                             h01 * Component(rhs.value, i) + h11 * UsableSlope(Component(rhs.inSlope, i)) * dx;
        Component(result, i) = DoubleToFloatSaturated(value);
    }
    return result;
}
}

// Public modes other than repeat and ping-pong all become clamp, so FromInternalInfinity reports
// kClampForeverWrapMode for them and not necessarily the mode that was set.
int ToInternalInfinity(int publicMode)
{
    if (publicMode == kRepeatWrapMode)
        return kInternalRepeat;
    if (publicMode == kPingPongWrapMode)
        return kInternalPingPong;
    return kInternalClamp;
}

int FromInternalInfinity(int internalMode)
{
    if (internalMode == kInternalRepeat)
        return kRepeatWrapMode;
    if (internalMode == kInternalPingPong)
        return kPingPongWrapMode;
    return kClampForeverWrapMode;
}

// Stepped-segment helpers per value type.

template<> void SetupStepped<float>(float* coeff, const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs)
{
    // A constant in the last coefficient and zeros in the others make the polynomial return the
    // left key's value at any time.
    if (IsSteppedComponent(lhs.outSlope, rhs.inSlope))
    {
        coeff[0] = coeff[1] = coeff[2] = 0.0f;
        coeff[3] = lhs.value;
    }
}

// Each axis steps on its own: x can hold while y and z follow their cubics.
template<> void SetupStepped<Vector3f>(Vector3f* coeff, const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs)
{
    for (int i = 0; i < 3; ++i)
    {
        if (IsSteppedComponent(lhs.outSlope[i], rhs.inSlope[i]))
        {
            coeff[0][i] = coeff[1][i] = coeff[2][i] = 0.0f;
            coeff[3][i] = lhs.value[i];
        }
    }
}

template<> void SetupStepped<Quaternionf>(Quaternionf* coeff, const KeyframeTpl<Quaternionf>& lhs,
                                          const KeyframeTpl<Quaternionf>& rhs)
{
    if (IsSteppedQuaternion(lhs, rhs))
    {
        coeff[0] = coeff[1] = coeff[2] = ZeroValue<Quaternionf>();
        coeff[3] = lhs.value;
    }
}

template<> void HandleSteppedCurve<float>(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& value)
{
    if (IsSteppedComponent(lhs.outSlope, rhs.inSlope))
        value = lhs.value;
}

template<> void HandleSteppedCurve<Vector3f>(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& value)
{
    for (int i = 0; i < 3; ++i)
        if (IsSteppedComponent(lhs.outSlope[i], rhs.inSlope[i]))
            value[i] = lhs.value[i];
}

template<> void HandleSteppedCurve<Quaternionf>(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs,
                                                Quaternionf& value)
{
    if (IsSteppedQuaternion(lhs, rhs))
        value = lhs.value;
}

// Reports a step as an infinite tangent, the same mark that the slopes of the keys carry.
template<> void HandleSteppedTangent<float>(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& tangent)
{
    if (IsSteppedComponent(lhs.outSlope, rhs.inSlope))
        tangent = kInfinity;
}

template<> void HandleSteppedTangent<Vector3f>(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs,
                                               Vector3f& tangent)
{
    for (int i = 0; i < 3; ++i)
        if (IsSteppedComponent(lhs.outSlope[i], rhs.inSlope[i]))
            tangent[i] = kInfinity;
}

// Marks each stepped component by itself, whereas the value of a quaternion steps as a whole.
template<> void HandleSteppedTangent<Quaternionf>(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs,
                                                  Quaternionf& tangent)
{
    for (int i = 0; i < 4; ++i)
        if (IsSteppedComponent(lhs.outSlope[i], rhs.inSlope[i]))
            tangent[i] = kInfinity;
}

// Both slopes start flat, so a curve made of such keys levels out at each of them.
template<class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(ZeroValue<T>()), outSlope(ZeroValue<T>())
{
}

// A new cache starts at infinity and ends at 0, so no time can fall inside its range.
template<class T>
AnimationCurveTpl<T>::Cache::Cache() : index(0), time(kInfinity), timeEnd(0.0f)
{
    for (T& c : coeff)
        c = ZeroValue<T>();
}

// Moving the start to infinity is enough to force a miss. Index 0 is a valid starting point for
// the search in any curve that has keys.
template<class T>
void AnimationCurveTpl<T>::Cache::Invalidate()
{
    index = 0;
    time = kInfinity;
}

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl() : m_PreInfinity(kInternalClamp), m_PostInfinity(kInternalClamp)
{
}

template<class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

// Needs at least one key. Comparing the two ends is enough because the keys ascend in time.
template<class T>
bool AnimationCurveTpl<T>::HasZeroLengthRange() const
{
    return m_Curve.front().time == m_Curve.back().time;
}

// Turns one segment into coefficients, cubic term first, over the time since its left key.
// timeOffset moves the covered range to the unwrapped time: with repeating keys at 0 and 2, t = 5
// wraps to 1, the offset is 4 and the cache covers 4 to 6. Returns false when float cannot hold
// the cubic; a caller that evaluates must then keep the range from being hit.
template<class T>
bool AnimationCurveTpl<T>::FillCache(Cache& cache, int lhsIndex, int rhsIndex, float timeOffset) const
{
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[rhsIndex];
    cache.index = lhsIndex;
    cache.time = lhs.time + timeOffset;
    cache.timeEnd = rhs.time + timeOffset;
    // The offset can push the range past the float limit even when the segment itself fits, so the
    // shifted ends are checked too.
    const bool fits = SegmentFitsInFloat(lhs, rhs) && std::isfinite(cache.time) && std::isfinite(cache.timeEnd);

    if (fits)
    {
        float dx = rhs.time - lhs.time;
        dx = std::max(dx, kMinSegmentLength);
        const T dy = rhs.value - lhs.value;
        const float length = 1.0f / (dx * dx);
        const T m1 = lhs.outSlope;
        const T m2 = rhs.inSlope;
        const T d1 = m1 * dx;
        const T d2 = m2 * dx;

        // For keys (0, 0) and (2, 4) with flat slopes, dx = 2 and dy = 4 give -8 * 0.25 / 2 = -1
        // and 12 * 0.25 = 3. One unit after the left key the value is then -1 + 3 = 2, halfway.
        cache.coeff[0] = (d1 + d2 - dy - dy) * length / dx;
        cache.coeff[1] = (dy + dy + dy - d1 - d1 - d2) * length;
        cache.coeff[2] = m1;
        cache.coeff[3] = lhs.value;
    }
    else
    {
        // The same cubic worked out in double and saturated, for callers that
        // read the coefficients; evaluation takes such segments directly.
        const double dx = std::max(double(rhs.time) - double(lhs.time), double(kMinSegmentLength));
        for (int i = 0; i < ComponentCount(lhs.value); ++i)
        {
            const double dy = double(Component(rhs.value, i)) - Component(lhs.value, i);
            const double d1 = UsableSlope(Component(lhs.outSlope, i)) * dx;
            const double d2 = UsableSlope(Component(rhs.inSlope, i)) * dx;
            Component(cache.coeff[0], i) = DoubleToFloatSaturated((d1 + d2 - 2.0 * dy) / (dx * dx * dx));
            Component(cache.coeff[1], i) = DoubleToFloatSaturated((3.0 * dy - 2.0 * d1 - d2) / (dx * dx));
            Component(cache.coeff[2], i) = DoubleToFloatSaturated(UsableSlope(Component(lhs.outSlope, i)));
            Component(cache.coeff[3], i) = Component(lhs.value, i);
        }
    }
    // Has to come after both branches, because it overwrites what an infinite slope left in the
    // coefficients.
    SetupStepped(cache.coeff, lhs, rhs);
    return fits;
}

// Drops the result of the fit test, so a segment too large for float reaches the caller with
// saturated coefficients.
template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    FillCache(cache, lhs, rhs, timeOffset);
}

// t is the time asked for and wrapped is the same moment inside the key range. The cached cubic
// takes t, since its range was shifted by the difference, while the double path takes wrapped,
// since it reads the keys directly.
template<class T>
T AnimationCurveTpl<T>::EvaluateSegment(Cache& cache, int lhs, int rhs, float t, float wrapped) const
{
    if (FillCache(cache, lhs, rhs, t - wrapped))
        return EvaluateCache(cache, t);
    // Never hit: the next evaluation comes back here; the index stays a hint.
    cache.time = kInfinity;
    return EvaluateSegmentWide(m_Curve[lhs], m_Curve[rhs], wrapped);
}

// Finds the key at or before t and its right neighbour, trying keys near the cached index before a
// binary search. With keys at 0, 1, 2, 3, 4 and index 2, t = 3.5 passes key 3 and stops at key 4,
// giving lhs 3 and rhs 4. On the last key both indices are that key, so callers have to cope with
// a segment of no length. The curve must not be empty.
template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int count = int(m_Curve.size());
    const int c = cache.index;
    // The index is only a hint, so it is checked against the current number of keys before use.
    if (c != -1 && c >= 0 && c < count)
    {
        if (t > m_Curve[c].time)
        {
            for (int i = 1; i <= 3 && c + i < count; ++i)
            {
                if (m_Curve[c + i].time > t)
                {
                    lhs = c + i - 1;
                    rhs = std::min(lhs + 1, count - 1);
                    return;
                }
            }
        }
        else
        {
            int found = -1;
            if (t == m_Curve[c].time)
                found = c;
            else if (c - 1 >= 0 && t >= m_Curve[c - 1].time)
                found = c - 1;
            else if (c - 2 >= 0 && t >= m_Curve[c - 2].time)
                found = c - 2;
            if (found != -1)
            {
                lhs = found;
                rhs = std::min(lhs + 1, count - 1);
                return;
            }
        }
    }

    // The first key whose time exceeds t, and the one before it.
    const auto it = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                                     [](float value, const Keyframe& key) { return value < key.time; });
    // A time before the first key gives -1 here, which the clamp turns into the first segment.
    lhs = std::clamp(int(it - m_Curve.begin()) - 1, 0, count - 1);
    rhs = std::min(lhs + 1, count - 1);
}

// Works on a copy so that m_Cache keeps its range and coefficients; only the index matters, as a
// hint for the search.
template<class T>
T AnimationCurveTpl<T>::EvaluateRepeatedWithoutCache(float t, float wrapped) const
{
    Cache cache = m_Cache;
    int lhs, rhs;
    FindIndexForSampling(cache, wrapped, lhs, rhs);
    return EvaluateSegment(cache, lhs, rhs, t, wrapped);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateSlow(float t) const
{
    const int count = int(m_Curve.size());
    if (count == 0)
        return ZeroValue<T>();
    if (count == 1)
        return m_Curve[0].value;

    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    float wrapped = t;

    // The last key's time counts as outside, so a repeating curve is already back at its first key
    // there. A clamped curve gives the last value either way.
    if (t >= end || t < begin)
    {
        const bool after = t >= end;
        const int mode = after ? m_PostInfinity : m_PreInfinity;
        if (mode == kInternalClamp)
        {
            const Keyframe& key = after ? m_Curve.back() : m_Curve.front();
            // The clamped end is cached as a constant. After the keys it covers everything from
            // the last key on; before them it reaches from t - 1000 to the first key, so with that
            // key at 0, t = -5 covers -1005 to 0.
            m_Cache.time = after ? end : t - kClampCacheLookBack;
            m_Cache.timeEnd = after ? kInfinity : begin;
            m_Cache.coeff[0] = m_Cache.coeff[1] = m_Cache.coeff[2] = ZeroValue<T>();
            m_Cache.coeff[3] = key.value;
            return key.value;
        }
        // Keys that all share one time have no length to repeat over: the curve is
        // the constant of its first key (repeating would divide by zero).
        if (HasZeroLengthRange())
            return m_Curve.front().value;
        // The mirrored half runs backwards through the keys, which a segment merely shifted in
        // time cannot express, so ping-pong is worked out afresh on each call.
        if (mode == kInternalPingPong)
        {
            T result;
            EvaluateWithoutCache(t, result);
            return result;
        }
        wrapped = RepeatTime(t, begin, end);
        if (mode != kInternalRepeat)
            return EvaluateRepeatedWithoutCache(t, wrapped); // a mode only a file can bring
    }

    int lhs, rhs;
    FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
    return EvaluateSegment(m_Cache, lhs, rhs, t, wrapped);
}

// Evaluates as if both ends clamped, whatever the modes say. It fills a cache of its own, so
// mixing it with wrapped evaluation does not make either lose its segment.
template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) const
{
    if (t >= m_ClampCache.time && t < m_ClampCache.timeEnd)
        return EvaluateCache(m_ClampCache, t);
    if (m_Curve.empty())
        return ZeroValue<T>();

    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    // Here the last key's time is inside: the search returns that key for both ends, and the cubic
    // over the minimum length gives back its value.
    if (t > end || t < begin)
    {
        const bool after = t > end;
        const Keyframe& key = after ? m_Curve.back() : m_Curve.front();
        m_ClampCache.time = after ? end : t - kClampCacheLookBack;
        m_ClampCache.timeEnd = after ? kInfinity : begin;
        m_ClampCache.coeff[0] = m_ClampCache.coeff[1] = m_ClampCache.coeff[2] = ZeroValue<T>();
        m_ClampCache.coeff[3] = key.value;
        return key.value;
    }

    int lhs, rhs;
    FindIndexForSampling(m_ClampCache, t, lhs, rhs);
    return EvaluateSegment(m_ClampCache, lhs, rhs, t, t);
}

// Maps a time into the key range by the mode of the side it lies on. Both end keys count as inside
// and come back unchanged, and modes other than clamp and ping-pong repeat. With no keys the time
// is returned as it is.
template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    if (m_Curve.empty())
        return t;
    const float begin = m_Curve.front().time;
    const float end = m_Curve.back().time;
    if (t >= begin && t <= end)
        return t;

    const int mode = t < begin ? m_PreInfinity : m_PostInfinity;
    if (mode == kInternalClamp)
        return t < begin ? begin : end;
    if (begin == end)
        return begin; // nothing to repeat over
    if (mode == kInternalPingPong)
        return PingPongTime(t, begin, end);
    return RepeatTime(t, begin, end);
}

// Evaluates with the Hermite basis and writes neither cache; it reads m_Cache only for the index
// hint. At s = 0.5 the two key values weigh 0.5 each, and the slopes, scaled by the length, weigh
// 0.125 and -0.125.
template<class T>
void AnimationCurveTpl<T>::EvaluateWithoutCache(float t, T& output) const
{
    if (m_Curve.size() < 2)
    {
        output = m_Curve.empty() ? ZeroValue<T>() : m_Curve[0].value;
        return;
    }
    if (HasZeroLengthRange())
    {
        output = m_Curve.front().value;
        return;
    }

    const float w = WrapTime(t);
    int lhsIndex, rhsIndex;
    FindIndexForSampling(m_Cache, w, lhsIndex, rhsIndex);
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[rhsIndex];
    // The double path holds stepped components itself, so returning before HandleSteppedCurve
    // loses nothing.
    if (!SegmentFitsInFloat(lhs, rhs))
    {
        output = EvaluateSegmentWide(lhs, rhs, w);
        return;
    }

    const float dx = rhs.time - lhs.time;
    T m1, m2;
    float s;
    // The length is 0 when the time falls on the last key, where both indices are the same; s = 0
    // then yields that key's value without a division by zero.
    if (dx != 0.0f)
    {
        s = (w - lhs.time) / dx;
        m1 = lhs.outSlope * dx;
        m2 = rhs.inSlope * dx;
    }
    else
    {
        s = 0.0f;
        m1 = ZeroValue<T>();
        m2 = ZeroValue<T>();
    }

    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h0 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h1 = s3 - 2.0f * s2 + s;
    const float h2 = s3 - s2;
    const float h3 = 3.0f * s2 - 2.0f * s3;
    output = lhs.value * h0 + m1 * h1 + m2 * h2 + rhs.value * h3;
    // An infinite slope leaves infinity or NaN in the sum, so stepped components are replaced
    // last.
    HandleSteppedCurve(lhs, rhs, output);
}

// Returns -1 on or outside the end keys. A time on an inner key gives the segment that ends there:
// with keys at 0, 1, 2, t = 1 returns 0, whereas FindIndexForSampling gives 1 as its left key.
template<class T>
int AnimationCurveTpl<T>::FindIndex(float t) const
{
    const int count = int(m_Curve.size());
    if (count == 0 || t <= m_Curve.front().time || t >= m_Curve.back().time)
        return -1;
    const auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), t,
                                     [](const Keyframe& key, float value) { return key.time < value; });
    return std::clamp(int(it - m_Curve.begin()) - 1, 0, count - 2);
}

// Gives -1 only for an empty curve; times outside the keys get the first or the last segment.
template<class T>
int AnimationCurveTpl<T>::FindIndex(const Cache& cache, float t) const
{
    const int count = int(m_Curve.size());
    if (count == 0)
        return -1;
    const int c = cache.index;
    if (c != -1 && c >= 0 && c < count)
    {
        if (t > m_Curve[c].time)
        {
            // Neighbours are tried only when all three exist, so the loop needs no bounds check.
            if (c + 3 < count)
                for (int i = 0; i < 3; ++i)
                    if (t < m_Curve[c + i + 1].time)
                        return c + i;
        }
        else if (c >= 3)
        {
            for (int i = 0; i < 3; ++i)
                if (t > m_Curve[c - i - 1].time)
                    return c - i - 1;
        }
    }
    const auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), t,
                                     [](const Keyframe& key, float value) { return key.time < value; });
    return std::clamp(int(it - m_Curve.begin()) - 1, 0, std::max(count - 2, 0));
}

// Inserts the key in time order and returns its index: with keys at 0, 1, 3, one at 2 returns 2. A
// time that is already taken returns -1 and leaves the existing key as it was.
template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    const auto it = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                     [](const Keyframe& k, float value) { return k.time < value; });
    if (it != m_Curve.end() && it->time == key.time)
        return -1;
    const int index = int(it - m_Curve.begin());
    m_Curve.insert(it, key);
    return index;
}

// Removes keys from first up to but not including last. Both must lie within the key count, with
// first not above last.
template<class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

namespace
{
// Slopes are not tested, because a bad slope can be flattened, while a key without a finite time
// has no place in the order.
template<class T>
bool IsPlaceableKey(const KeyframeTpl<T>& key)
{
    if (!std::isfinite(key.time))
        return false;
    for (int i = 0; i < ComponentCount(key.value); ++i)
        if (!std::isfinite(Component(key.value, i)))
            return false;
    return true;
}

inline bool IsUsableSlope(float slope) { return std::isfinite(slope) || slope == kInfinity; }

// Flattens the slopes a script could not set; the count of those changed.
template<class T>
int FlattenUnusableSlopes(KeyframeTpl<T>& key)
{
    // Counts components, not keys, so one vector key can add up to six.
    int changed = 0;
    for (T* slopes : {&key.inSlope, &key.outSlope})
        for (int i = 0; i < ComponentCount(*slopes); ++i)
            if (!IsUsableSlope(Component(*slopes, i)))
            {
                Component(*slopes, i) = 0.0f;
                ++changed;
            }
    return changed;
}
} // namespace

template<class T>
void AnimationCurveTpl<T>::RepairStoredKeys()
{
    // The first pass only looks, flattening a copy of each key, so an undamaged curve keeps its
    // keys where they are.
    bool damaged = false;
    for (const Keyframe& key : m_Curve)
    {
        Keyframe copy = key;
        damaged = damaged || !IsPlaceableKey(key) || FlattenUnusableSlopes(copy) != 0;
    }
    if (!damaged)
        return;
    // The keys may borrow a resource image's memory: the repaired ones are a copy.
    std::vector<Keyframe> kept;
    kept.reserve(m_Curve.size());
    int dropped = 0, flattened = 0;
    for (const Keyframe& key : m_Curve)
    {
        if (!IsPlaceableKey(key))
        {
            ++dropped;
            continue;
        }
        kept.push_back(key);
        flattened += FlattenUnusableSlopes(kept.back());
    }
    m_Curve.assign(kept.data(), kept.data() + kept.size());
    char text[200];
    std::snprintf(text, sizeof(text),
                  "AnimationCurve: %d stored keys whose time or value is not finite are left out, and %d slopes that are "
                  "neither finite nor a step are made flat",
                  dropped, flattened);
    DebugStringToFile(text, 0, __FILE__, __LINE__, kLogModeWarning);
}

// Puts the keys in the ascending order that the searches depend on. Keys already in order are not
// touched, and keys of equal time keep their stored order.
template<class T>
void AnimationCurveTpl<T>::SortStoredKeys()
{
    // NaN times compare as later than any other, so the order stays strict.
    auto earlier = [](const Keyframe& a, const Keyframe& b) {
        return a.time < b.time || (!std::isnan(a.time) && std::isnan(b.time));
    };
    if (!std::is_sorted(m_Curve.begin(), m_Curve.end(), earlier))
        std::stable_sort(m_Curve.begin(), m_Curve.end(), earlier);
}

// Takes the keys as given without sorting them, so they have to ascend in time already or be put
// in order before the curve is evaluated.
template<class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

// An empty curve gives a reversed range, infinity to minus infinity, so merging it with another
// range by minimum and maximum leaves the other unchanged.
template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve.front().time, m_Curve.back().time);
}

// A cached range may hold a constant or a repetition built under the old mode, so the caches go
// with the change.
template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(int mode)
{
    m_PreInfinity = ToInternalInfinity(mode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(int mode)
{
    m_PostInfinity = ToInternalInfinity(mode);
    InvalidateCache();
}

// The member definitions are in this source file, so the templates link only for the value types
// instantiated here.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

// Slopes are value per time, so they scale along with the values.
void ScaleCurveValue(AnimationCurve& curve, float scale)
{
    for (AnimationCurve::Keyframe& key : curve.GetKeysForEditing())
    {
        key.value *= scale;
        key.inSlope *= scale;
        key.outSlope *= scale;
    }
    curve.InvalidateCache();
}

// Moving all values by the same amount leaves the slopes as they are.
void OffsetCurveValue(AnimationCurve& curve, float offset)
{
    for (AnimationCurve::Keyframe& key : curve.GetKeysForEditing())
        key.value += offset;
    curve.InvalidateCache();
}

// Stretching time makes the slopes shallower: with a scale of 2, a key at 2 with slope 3 moves to
// 4 with slope 1.5. The scale must be above 0, since 0 divides by zero and a negative one reverses
// the key order.
void ScaleCurveTime(AnimationCurve& curve, float scale)
{
    for (AnimationCurve::Keyframe& key : curve.GetKeysForEditing())
    {
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    curve.InvalidateCache();
}

// A common shift keeps the slopes, but the caches store absolute times and have to be dropped.
void OffsetCurveTime(AnimationCurve& curve, float offset)
{
    for (AnimationCurve::Keyframe& key : curve.GetKeysForEditing())
        key.time += offset;
    curve.InvalidateCache();
}
