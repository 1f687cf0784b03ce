#pragma once
// Key and segment tools over keyframed curves: in-between keys that split a
// segment without changing its shape, cutting a curve to a time range,
// looping frames, spline and loop slopes, tangent fitting and single-key
// edits. Vector and quaternion keys are handled component by component and
// never renormalised. Everything works in place, logs nothing and raises
// nothing; refusals are results (false or -1).
#include "Runtime/Math/AnimationCurve.h"

// Cutting: a cut time this close to a key reuses the key, and clamped ranges
// shorter than this give no curve.
constexpr float kCurveCutKeyTolerance = 0.001f;

// Per-component access: 1 component for float (any index gives the value),
// 3 for Vector3f, 4 for Quaternionf (x, y, z, w).
template<class T> struct CurveComponents;
template<> struct CurveComponents<float>
{
    static constexpr int kCount = 1;
    static float& At(float& v, int) { return v; }
    static float At(const float& v, int) { return v; }
};
template<> struct CurveComponents<Vector3f>
{
    static constexpr int kCount = 3;
    static float& At(Vector3f& v, int i) { return v[i]; }
    static float At(const Vector3f& v, int i) { return v[i]; }
};
template<> struct CurveComponents<Quaternionf>
{
    static constexpr int kCount = 4;
    static float& At(Quaternionf& v, int i) { return v[i]; }
    static float At(const Quaternionf& v, int i) { return v[i]; }
};

// A key at `time` on the segment k0..k1 (zero slopes outside it; stepped
// segments keep the left value).
template<class T> KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time);
// The segment's value at `time`, without stepped handling; k0's value when the
// segment has no length.
template<class T> T InterpolateKeyframe(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time);
void HermiteCooficients(double u, double& h00, double& h10, double& h11, double& h01);
// Sets k0.outSlope and k1.inSlope so the segment passes through y1 at the
// normalised time u1 and y2 at u2.
template<class T> void FitTangents(KeyframeTpl<T>& k0, KeyframeTpl<T>& k1, float u1, float u2, const T& y1, const T& y2);

// The keys of `source` between start and stop, shifted by -start, into
// `destination` (wrap modes untouched). False, the destination untouched, for
// fewer than 2 keys or a clamped range under kCurveCutKeyTolerance.
template<class T> bool ClipAnimationCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination,
                                          float start, float stop);
// A closing key at `time` holding the first key's value; first and last key
// slopes recomputed with the loop rule.
template<class T> void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time);
// Slopes of key `key` treating the curve as closed (first and last key are neighbours).
template<class T> void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int key, float bias);
// Bias 1 takes the incoming chord only, -1 the outgoing one, 0 their mean.
template<class T> void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int key, float bias);
// Negates the closing key onto the hemisphere of the key before it, then loop slopes.
void EnsureQuaternionContinuityLoopFrame(AnimationCurveQuat& curve);
template<class T> void EnsureLoopFrameContinuity(AnimationCurveTpl<T>&) {}
template<> void EnsureLoopFrameContinuity<Quaternionf>(AnimationCurveQuat& curve);

void RecalculateSplineSlope(AnimationCurve& curve, int key, float bias);
// Every key, bias 0.
void RecalculateSplineSlope(AnimationCurve& curve);
// Chord slopes on every segment, or on segment `key` alone; caches are kept.
void RecalculateSplineSlopeLinear(AnimationCurve& curve);
void RecalculateSplineSlopeLinear(AnimationCurve& curve, int key);

// Index of the new key, -1 when a key sits at exactly that time.
int AddKeySmoothTangents(AnimationCurve& curve, float time, float value);
int UpdateCurveKey(AnimationCurve& curve, int index, const KeyframeTpl<float>& key);
// A move onto (within 0.00001 s of) a neighbour keeps the key's old time.
int MoveCurveKey(AnimationCurve& curve, int index, KeyframeTpl<float> key);

// Segment j with key j at or before t, clamped to the first and last segment
// (the curve has at least 2 keys).
template<class T> int FindClampedSegment(const AnimationCurveTpl<T>& curve, float t);
