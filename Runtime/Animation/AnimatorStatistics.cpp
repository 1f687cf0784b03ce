// Queries about what an Animator is bound to, and the statistics texts.
#include "Runtime/Animation/Animator.h"

#include <cstring>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Utilities/Word.h"

// Builds the data set on demand: a missing avatar memory is the sign that CreateObject has not run
// yet. That is why this query is not const. The field is returned unchecked afterwards, so callers
// should still test for null.
const kinemar::animation::AvatarConstant* Animator::GetAvatarConstant()
{
    if (m_EvaluationDataSet.m_AvatarMemory == nullptr)
        CreateObject();
    return m_EvaluationDataSet.m_AvatarConstant;
}

bool Animator::IsOptimizable() const
{
    return m_Avatar.Get() != nullptr;
}

// Answered from the assigned avatar alone, without consulting the evaluation data set; no avatar
// means false.
bool Animator::HasRootMotion() const
{
    const Avatar* avatar = m_Avatar;
    return avatar != nullptr && avatar->HasRootMotion();
}

AnimationClipStats Animator::GetClipStats() const
{
    AnimationClipStats total;
    // The loop only adds to these fields, so they must start at zero; an uninitialized Animator
    // returns them that way.
    std::memset(&total, 0, sizeof(total));
    if (!IsInitialize())
        return total;
    for (const PPtr<AnimationClip>& entry : GetAnimationClips())
    {
        const AnimationClip* clip = entry;
        // An entry may resolve to no clip; it adds nothing here, yet GetStats still includes it in
        // its clip count.
        if (clip == nullptr)
            continue;
        AnimationClipStats stats;
        clip->GetStats(stats);
        total.size += stats.size;
        total.positionCurves += stats.positionCurves;
        total.rotationCurves += stats.rotationCurves;
        total.scaleCurves += stats.scaleCurves;
        total.muscleCurves += stats.muscleCurves;
        total.genericCurves += stats.genericCurves;
        total.pptrCurves += stats.pptrCurves;
        total.totalCurves += stats.totalCurves;
        total.constantCurves += stats.constantCurves;
        total.denseCurves += stats.denseCurves;
        total.streamCurves += stats.streamCurves;
    }
    return total;
}

namespace
{
// The share of `count` in `total` in percent; 0 without curves, where the
// division would print as "-nan".
float Percent(int count, int total)
{
    // Converting before dividing keeps the fraction: 1 of 4 gives 25, where an integer division
    // would give 0.
    return total == 0 ? 0.0f : float(count) / float(total) * 100.0f;
}
} // namespace

std::string Animator::GetStats() const
{
    if (!IsInitialize())
        return "Not initialized";
    const AnimationClipStats stats = GetClipStats();
    const int total = stats.totalCurves;
    // The total counts bindings, and a position or rotation binding is several
    // sampled curves: the shares are taken of the sampled curves they split.
    const int sampled = stats.constantCurves + stats.denseCurves + stats.streamCurves;
    std::string text = Format("Clip Count: %d\n", int(GetAnimationClips().size()));
    text += Format("Curves Pos: %d Rot: %d Scale: %d Muscles: %d Generic: %d PPtr: %d\n", stats.positionCurves,
                   stats.rotationCurves, stats.scaleCurves, stats.muscleCurves, stats.genericCurves, stats.pptrCurves);
    // With one binding sampled as three constant curves, this prints a count of 1 and Constant: 3
    // (100.0%); dividing by the binding count would show 300%.
    text += Format("Curves Count: %d Constant: %d (%.1f%%) Dense: %d (%.1f%%) Stream: %d (%.1f%%)\n", total,
                   stats.constantCurves, double(Percent(stats.constantCurves, sampled)), stats.denseCurves,
                   double(Percent(stats.denseCurves, sampled)), stats.streamCurves,
                   double(Percent(stats.streamCurves, sampled)));
    return text;
}

std::string Animator::GetPerformanceHints() const
{
    // Depends on the generic binding constant alone, whereas GetStats asks IsInitialize.
    if (m_EvaluationDataSet.m_GenericBindingConstant == nullptr)
        return "Not initialized";
    return "Instance memory: " + FormatBytes(GetRuntimeMemorySize());
}
