#pragma once
// Small builders shared by the particle tests.

#include "Runtime/Math/AnimationCurve.h"

#include <initializer_list>

struct KeySpec
{
    float time, value, inSlope, outSlope;
};

inline AnimationCurve MakeCurve(std::initializer_list<KeySpec> keys)
{
    AnimationCurve curve;
    for (const KeySpec& k : keys)
    {
        AnimationCurve::Keyframe key(k.time, k.value);
        key.inSlope = k.inSlope;
        key.outSlope = k.outSlope;
        curve.GetKeysForEditing().push_back(key);
    }
    curve.InvalidateCache();
    return curve;
}
