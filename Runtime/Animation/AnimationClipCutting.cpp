/*
 * Copies a time range of one clip's rotation, position, scale and float curves into another clip,
 * or copies those arrays whole. ClipAnimation orders the two ends and hands the arrays one by one
 * to ClipAnimations, which cuts record by record and appends the results, so records already in
 * the destination stay. CopyAnimation replaces the arrays instead.
 */
#include "Runtime/Animation/AnimationClipCutting.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveUtility.h"

#include <algorithm>

namespace
{
constexpr int kClampWrapMode = 1; // any mode but loop and ping-pong clamps
}

template<class Records>
void ClipAnimations(const Records& source, float start, float stop, float sampleRate, bool addLoopFrame,
                    Records& destination)
{
    typedef typename Records::value_type Record;
    for (const Record& record : source)
    {
        Record cut;
        if (!ClipAnimationCurve(record.curve, cut.curve, start, stop))
            continue;
        cut.path = record.path;
        // Records with an attribute also carry classID and script; for the other kinds this branch
        // is discarded at compile time.
        if constexpr (requires { record.attribute; })
        {
            cut.attribute = record.attribute;
            cut.classID = record.classID;
            cut.script = record.script;
        }
        cut.hash = record.hash;
        // ClipAnimationCurve leaves wrap modes alone, so they are set here: outside the cut the
        // curve holds its end values.
        cut.curve.SetPreInfinity(kClampWrapMode);
        cut.curve.SetPostInfinity(kClampWrapMode);
        if (addLoopFrame)
        {
            // The closing key lands one sample past the cut: 1 s to 3 s at 30 samples per second
            // gives 2 + 1/30, about 2.033. The continuity step must follow, since it works on the
            // last key.
            AddLoopingFrame(cut.curve, stop - start + 1.0f / sampleRate);
            EnsureLoopFrameContinuity(cut.curve);
        }
        destination.push_back(std::move(cut));
    }
}

template void ClipAnimations(const AnimationClip::QuaternionCurves&, float, float, float, bool,
                             AnimationClip::QuaternionCurves&);
template void ClipAnimations(const AnimationClip::Vector3Curves&, float, float, float, bool, AnimationClip::Vector3Curves&);
template void ClipAnimations(const AnimationClip::FloatCurves&, float, float, float, bool, AnimationClip::FloatCurves&);

void ClipAnimation(AnimationClip& source, AnimationClip& destination, float start, float stop, bool addLoopFrame)
{
    const float lo = std::min(start, stop), hi = std::max(start, stop);
    const float rate = source.GetSampleRate();
    ClipAnimations(source.GetRotationCurves(), lo, hi, rate, addLoopFrame, destination.GetRotationCurves());
    ClipAnimations(source.GetPositionCurves(), lo, hi, rate, addLoopFrame, destination.GetPositionCurves());
    ClipAnimations(source.GetScaleCurves(), lo, hi, rate, addLoopFrame, destination.GetScaleCurves());
    ClipAnimations(source.GetFloatCurves(), lo, hi, rate, addLoopFrame, destination.GetFloatCurves());
}

void CopyAnimation(AnimationClip& source, AnimationClip& destination)
{
    destination.GetRotationCurves() = source.GetRotationCurves();
    destination.GetPositionCurves() = source.GetPositionCurves();
    destination.GetScaleCurves() = source.GetScaleCurves();
    destination.GetFloatCurves() = source.GetFloatCurves();
}
