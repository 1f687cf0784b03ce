#pragma once
// Curve edits the audio components share.

#include "Runtime/Math/AnimationCurve.h"

// ScaleCurveTime (AnimationCurve.h) turns a curve over world distance into
// one over distance / maximum distance with scale 1 / maximum.
// The curve becomes exactly one key: time 0, the value, slopes 0.
void ReplaceOrAddSingleCurveValue(float value, AnimationCurveTpl<float>& curve);
// A curve with one key: that key's value; else the curve at t.
float EvaluateAudioCurve(const AnimationCurveTpl<float>& curve, float t);
