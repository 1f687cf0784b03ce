#pragma once
// Float keys and curves written inline, for the curve and clip tests.
#include "Runtime/Math/AnimationCurve.h"

#include <initializer_list>

inline KeyframeTpl<float> Key(float time, float value, float in = 0.0f, float out = 0.0f)
{
    KeyframeTpl<float> key(time, value);
    key.inSlope = in;
    key.outSlope = out;
    return key;
}

inline AnimationCurve Curve(std::initializer_list<KeyframeTpl<float>> keys)
{
    AnimationCurve curve;
    for (const KeyframeTpl<float>& key : keys)
        curve.AddKey(key);
    return curve;
}
