#pragma once
// Rotation curves kept on one hemisphere of the quaternion sphere, vector and
// quaternion curves split into one float curve per component and merged back
// one component at a time, and conversions between quaternion curves and
// Euler-angle curves in degrees. In place; logs nothing.
#include "Runtime/Math/AnimationCurve.h"

// Each key is brought onto the hemisphere of the key before it; the first
// key is compared with the last.
void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveQuat& curve);
// Slopes are negated with the values; caches are kept.
void EnsureQuaternionContinuityPreserveSlope(AnimationCurveQuat& curve);
// Over the quaternions formed by key i of four float curves x, y, z, w;
// nothing when one is missing or their key counts differ.
void EnsureQuaternionContinuity(AnimationCurve* curves[4]);

// One float curve per component, replacing their keys, with the source's wrap modes.
void ExpandQuaternionCurve(const AnimationCurveQuat& curve, AnimationCurve* curves[4]);
void ExpandVector3Curve(const AnimationCurveVec3& curve, AnimationCurve* curves[3]);
// Writes `curve` into component `component` of `target`, adding in-between
// keys to the target at the float curve's key times first.
template<class T> void CombineCurve(const AnimationCurve& curve, int component, AnimationCurveTpl<T>& target);

// Degrees, with slopes from the Hermite control points; differences wrap
// into [-180, 180), angles are not unwound from key to key.
void QuaternionCurveToEulerCurve(const AnimationCurveQuat& curve, AnimationCurve* curves[3]);
// The rotation of the Euler curves (degrees) at `time`.
Quaternionf EvaluateQuaternionFromEulerCurves(const AnimationCurve& x, const AnimationCurve& y, const AnimationCurve& z,
                                              float time);
// Keys at every key time of x, y and z; slopes sampled a thousandth of a segment in.
void EulerToQuaternionCurve(const AnimationCurve& x, const AnimationCurve& y, const AnimationCurve& z,
                            AnimationCurveQuat& curve);
