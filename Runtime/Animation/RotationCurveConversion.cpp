/*
 * Converts rotation curves between quaternion and Euler form, and splits or joins multi-component
 * curves and float curves. Because q and -q are the same rotation, neighbouring quaternion keys
 * can differ in sign, which would spoil interpolation by component; the continuity functions share
 * one walk that flips such keys. Euler curves hold degrees, while the math calls take radians.
 * Slopes are converted by taking a small step and differencing the converted results.
 */
#include "Runtime/Animation/RotationCurveConversion.h"

#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Math/AngleConversion.h"

#include <cmath>
#include <vector>

namespace
{
// In units of key time: CombineCurve treats keys closer than this as the same key.
constexpr float kMergeTolerance = 0.000002f;
constexpr float kUnitLengthGuard = 0.00001f;

// The common walk: the reference starts as the last key's value.
template<class Negate>
void WalkContinuity(int count, Quaternionf (*valueOf)(int, void*), void* context, Negate negate)
{
    // Starting from the last key also lines the first key up with the end of the curve, which
    // matters when it loops. With two keys whose w is 1 and -1 and the rest 0, key 0 has dot -1
    // and is negated; key 1 then matches and stays. The count must be at least 1.
    Quaternionf reference = valueOf(count - 1, context);
    for (int i = 0; i < count; ++i)
    {
        Quaternionf value = valueOf(i, context);
        if (Dot(reference, value) < 0.0f)
        {
            negate(i);
            value = -value;
        }
        reference = value;
    }
}

Quaternionf KeyValue(int i, void* context)
{
    return static_cast<AnimationCurveQuat*>(context)->GetKey(i).value;
}

void SetWrapModesFrom(AnimationCurve& target, int pre, int post)
{
    target.SetPreInfinity(pre);
    target.SetPostInfinity(post);
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    return UnitOrIdentity(q, kUnitLengthGuard);
}

float WrapDegrees(float d)
{
    // The result runs from -180 up to but not including 180: 190 gives 370 - 360 - 180 = -170, and
    // 180 gives -180.
    return ((d + 180.0f) - 360.0f * std::floor((d + 180.0f) / 360.0f)) - 180.0f;
}
} // namespace

void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveQuat& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    WalkContinuity(n, &KeyValue, &curve, [&curve](int i) { curve.GetKey(i).value = -curve.GetKey(i).value; });
    // Slopes wait until every sign is settled; those stored before belong to the unflipped values.
    for (int i = 0; i < n; ++i)
        RecalculateSplineSlopeT(curve, i, 0.0f);
}

void EnsureQuaternionContinuityPreserveSlope(AnimationCurveQuat& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    WalkContinuity(n, &KeyValue, &curve, [&curve](int i) {
        // Value and slopes change sign together, so the key keeps its rotation and its tangents
        // still fit the value.
        KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        key.value = -key.value;
        key.inSlope = -key.inSlope;
        key.outSlope = -key.outSlope;
    });
}

void EnsureQuaternionContinuity(AnimationCurve* curves[4])
{
    for (int c = 0; c < 4; ++c)
        if (curves[c] == nullptr)
            return;
    const int n = curves[0]->GetKeyCount();
    if (n == 0)
        return;
    // Only the counts are compared; key i of all four curves is taken as one quaternion. On a
    // mismatch nothing is changed.
    for (int c = 1; c < 4; ++c)
        if (curves[c]->GetKeyCount() != n)
            return;
    auto valueOf = [](int i, void* context) {
        AnimationCurve** cs = static_cast<AnimationCurve**>(context);
        return Quaternionf(cs[0]->GetKey(i).value, cs[1]->GetKey(i).value, cs[2]->GetKey(i).value, cs[3]->GetKey(i).value);
    };
    WalkContinuity(n, valueOf, curves, [curves](int i) {
        for (int c = 0; c < 4; ++c)
            curves[c]->GetKey(i).value = -curves[c]->GetKey(i).value;
    });
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i)
            RecalculateSplineSlopeT(*curves[c], i, 0.0f);
}

namespace
{
template<class T, int N>
void ExpandCurve(const AnimationCurveTpl<T>& source, AnimationCurve* curves[N])
{
    // Every output gets the same key times, hence the equal key counts that
    // EnsureQuaternionContinuity requires. The curve pointers must not be null.
    const int n = source.GetKeyCount();
    std::vector<KeyframeTpl<float>> keys(static_cast<size_t>(n));
    for (int c = 0; c < N; ++c)
    {
        for (int i = 0; i < n; ++i)
        {
            const KeyframeTpl<T>& key = source.GetKey(i);
            keys[size_t(i)].time = key.time;
            keys[size_t(i)].value = CurveComponents<T>::At(key.value, c);
            keys[size_t(i)].inSlope = CurveComponents<T>::At(key.inSlope, c);
            keys[size_t(i)].outSlope = CurveComponents<T>::At(key.outSlope, c);
        }
        curves[c]->Assign(keys.data(), keys.data() + keys.size());
        SetWrapModesFrom(*curves[c], source.GetPreInfinity(), source.GetPostInfinity());
    }
}
} // namespace

void ExpandQuaternionCurve(const AnimationCurveQuat& curve, AnimationCurve* curves[4])
{
    ExpandCurve<Quaternionf, 4>(curve, curves);
}

void ExpandVector3Curve(const AnimationCurveVec3& curve, AnimationCurve* curves[3])
{
    ExpandCurve<Vector3f, 3>(curve, curves);
}

// Writes one float curve into one component of target and leaves the others to further calls. A
// target that already has keys first gains the curve's missing times, then has the component set
// on each of its keys, sampled where the curve has no key.
template<class T> void CombineCurve(const AnimationCurve& curve, int component, AnimationCurveTpl<T>& target)
{
    typedef CurveComponents<T> C;
    // The wrap modes come from component 0 alone; calls for other components leave them as they
    // are.
    if (component == 0)
    {
        target.SetPreInfinity(curve.GetPreInfinity());
        target.SetPostInfinity(curve.GetPostInfinity());
    }
    const int fCount = curve.GetKeyCount();
    if (target.GetKeyCount() == 0)
    {
        // An empty target takes over the curve's key times; the other components stay 0 until
        // their own calls.
        std::vector<KeyframeTpl<T>> keys(static_cast<size_t>(fCount));
        for (int i = 0; i < fCount; ++i)
        {
            KeyframeTpl<T>& key = keys[size_t(i)];
            const KeyframeTpl<float>& f = curve.GetKey(i);
            key.time = f.time;
            for (int c = 0; c < C::kCount; ++c)
                C::At(key.value, c) = C::At(key.inSlope, c) = C::At(key.outSlope, c) = 0.0f;
            C::At(key.value, component) = f.value;
            C::At(key.inSlope, component) = f.inSlope;
            C::At(key.outSlope, component) = f.outSlope;
        }
        target.Assign(keys.data(), keys.data() + keys.size());
        return;
    }

    for (int i = 0; i < fCount; ++i)
    {
        const float t = curve.GetKey(i).time;
        if (target.GetKeyCount() < 2)
        {
            KeyframeTpl<T> key = target.GetKey(0);
            key.time = t;
            target.AddKey(key);
            continue;
        }
        // With target keys at 0 and 1, a curve key at 0.5 adds an in-between key, which takes the
        // other components from the segment. One at 1.000001 is within the tolerance and uses the
        // key at 1.
        const int j = FindClampedSegment(target, t);
        if (std::fabs(t - target.GetKey(j).time) >= kMergeTolerance && std::fabs(t - target.GetKey(j + 1).time) >= kMergeTolerance)
            target.AddKey(CalculateInbetweenKey(target.GetKey(j), target.GetKey(j + 1), t));
    }

    // Goes over the target's keys, not the curve's, since target may hold times that came from
    // other components.
    for (int k = 0; k < target.GetKeyCount(); ++k)
    {
        KeyframeTpl<T>& key = target.GetKey(k);
        KeyframeTpl<float> f(key.time, 0.0f);
        f.inSlope = f.outSlope = 0.0f;
        // An empty curve writes 0 and a single key writes its value everywhere, both with flat
        // slopes.
        if (fCount == 1)
            f.value = curve.GetKey(0).value;
        else if (fCount >= 2)
        {
            const int j = FindClampedSegment(curve, key.time);
            if (std::fabs(key.time - curve.GetKey(j).time) < kMergeTolerance)
                f = curve.GetKey(j);
            else if (std::fabs(key.time - curve.GetKey(j + 1).time) < kMergeTolerance)
                f = curve.GetKey(j + 1);
            else
                f = CalculateInbetweenKey(curve.GetKey(j), curve.GetKey(j + 1), key.time);
        }
        C::At(key.value, component) = f.value;
        C::At(key.inSlope, component) = f.inSlope;
        C::At(key.outSlope, component) = f.outSlope;
    }
    target.InvalidateCache();
}

template void CombineCurve<Vector3f>(const AnimationCurve&, int, AnimationCurveVec3&);
template void CombineCurve<Quaternionf>(const AnimationCurve&, int, AnimationCurveQuat&);

void QuaternionCurveToEulerCurve(const AnimationCurveQuat& curve, AnimationCurve* curves[3])
{
    const int n = curve.GetKeyCount();
    std::vector<KeyframeTpl<float>> keys[3];
    for (auto& k : keys)
        k.resize(size_t(n));
    for (int i = 0; i < n; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        // A lone key has no segment to take control points from: flat slopes.
        const bool lone = n == 1;
        // An end key borrows the length of its only segment for the missing side: with keys at 0
        // and 2, the first key gets dPrev 2.
        const float dPrev = lone ? 0.0f : (i > 0 ? key.time - curve.GetKey(i - 1).time : curve.GetKey(1).time - key.time);
        const float dNext = lone ? 0.0f : (i < n - 1 ? curve.GetKey(i + 1).time - key.time : key.time - curve.GetKey(i - 1).time);
        // Both steps go forward along the slope by a third of the segment. The Euler difference
        // below is divided by that same third, so the slope keeps its sign.
        const Quaternionf qIn = NormalizedOrIdentity(key.value + key.inSlope * (dPrev / 3.0f));
        const Quaternionf qOut = NormalizedOrIdentity(key.value + key.outSlope * (dNext / 3.0f));
        const Vector3f e = QuaternionToEuler(NormalizedOrIdentity(key.value));
        const Vector3f eIn = QuaternionToEuler(qIn);
        const Vector3f eOut = QuaternionToEuler(qOut);
        for (int c = 0; c < 3; ++c)
        {
            KeyframeTpl<float>& out = keys[c][size_t(i)];
            out.time = key.time;
            out.value = e[c] * kEulerRadiansToDegrees;
            // Wrapping stops a step across 180 from looking like a full turn: 179 to -179 counts
            // as 2 degrees, not -358. With dPrev 0.3 the slope is then 2 * 3 / 0.3 = 20.
            out.inSlope = lone ? 0.0f : WrapDegrees(eIn[c] * kEulerRadiansToDegrees - out.value) * 3.0f / dPrev;
            out.outSlope = lone ? 0.0f : WrapDegrees(eOut[c] * kEulerRadiansToDegrees - out.value) * 3.0f / dNext;
        }
    }
    for (int c = 0; c < 3; ++c)
    {
        curves[c]->Assign(keys[c].data(), keys[c].data() + keys[c].size());
        SetWrapModesFrom(*curves[c], curve.GetPreInfinity(), curve.GetPostInfinity());
    }
}

Quaternionf EvaluateQuaternionFromEulerCurves(const AnimationCurve& x, const AnimationCurve& y, const AnimationCurve& z,
                                              float time)
{
    return EulerToQuaternion(Vector3f(x.Evaluate(time) * kEulerDegreesToRadians, y.Evaluate(time) * kEulerDegreesToRadians,
                                      z.Evaluate(time) * kEulerDegreesToRadians));
}

void EulerToQuaternionCurve(const AnimationCurve& x, const AnimationCurve& y, const AnimationCurve& z,
                            AnimationCurveQuat& curve)
{
    const AnimationCurve* sources[3] = {&x, &y, &z};
    for (const AnimationCurve* source : sources)
        for (int i = 0; i < source->GetKeyCount(); ++i)
        {
            KeyframeTpl<Quaternionf> key;
            key.time = source->GetKey(i).time;
            curve.AddKey(key);
        }
    const int n = curve.GetKeyCount();
    for (int i = 0; i < n; ++i)
    {
        KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        key.value = EvaluateQuaternionFromEulerCurves(x, y, z, key.time);
        // The first in-slope and the last out-slope have no sampled segment.
        key.inSlope = key.outSlope = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        KeyframeTpl<Quaternionf>& k0 = curve.GetKey(i);
        KeyframeTpl<Quaternionf>& k1 = curve.GetKey(i + 1);
        const float d = k1.time - k0.time;
        // Samples a thousandth of the segment inside each end, hence the factor 1000 / d: for keys
        // at 0 and 2 the sample lies at 0.002 and the difference is multiplied by 500.
        const Quaternionf after = EvaluateQuaternionFromEulerCurves(x, y, z, 0.999f * k0.time + 0.001f * k1.time);
        const Quaternionf before = EvaluateQuaternionFromEulerCurves(x, y, z, 0.001f * k0.time + 0.999f * k1.time);
        k0.outSlope = (after - k0.value) * 1000.0f / d;
        k1.inSlope = (k1.value - before) * 1000.0f / d;
    }
    curve.SetPreInfinity(x.GetPreInfinity());
    curve.SetPostInfinity(x.GetPostInfinity());
    curve.InvalidateCache();
    // Has to follow the slope sampling: with a key flipped earlier, the differences above would
    // mix opposite signs. The variant that preserves slopes keeps the sampled ones.
    EnsureQuaternionContinuityPreserveSlope(curve);
}
