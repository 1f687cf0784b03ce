#include "Runtime/Audio/AudioCurves.h"

#include <vector>

void ScaleCurveTime(AnimationCurveTpl<float>& curve, float scale)
{
    if (scale == 0)
        return;
    std::vector<KeyframeTpl<float>> keys(curve.GetKeys().begin(), curve.GetKeys().end());
    for (KeyframeTpl<float>& key : keys)
    {
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    curve.Assign(keys.data(), keys.data() + keys.size());
}

void ReplaceOrAddSingleCurveValue(float value, AnimationCurveTpl<float>& curve)
{
    KeyframeTpl<float> key(0.0f, value);
    key.inSlope = 0;
    key.outSlope = 0;
    curve.Assign(&key, &key + 1);
}

float EvaluateAudioCurve(const AnimationCurveTpl<float>& curve, float t)
{
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    return curve.Evaluate(t);
}
