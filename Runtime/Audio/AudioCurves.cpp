#include "Runtime/Audio/AudioCurves.h"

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
