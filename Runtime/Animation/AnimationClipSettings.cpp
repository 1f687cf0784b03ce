/*
 * Moves muscle clip settings between their authored form and the runtime constant, field by field
 * in both directions. Patching also recomputes values that depend on the settings, while reading
 * back is a plain copy. The two lists must stay in step: a field added to one function alone still
 * compiles but is lost on a round trip.
 */
#include "Runtime/Animation/AnimationClipSettings.h"

#include "Runtime/kinemar/animation/ClipMusclePrecompute.h"

namespace
{
// The sample count of the average speeds of a built clip.
const int kAverageSpeedSamples = 20;
} // namespace

void PatchMuscleClipWithInfo(const AnimationClipSettings& settings, bool deltaPose,
                             kinemar::animation::ClipMuscleConstant& constant)
{
    // The fields go in first because the calls below receive only the constant and can see the new
    // settings nowhere else.
    constant.m_StartTime = settings.m_StartTime;
    constant.m_StopTime = settings.m_StopTime;
    constant.m_OrientationOffsetY = settings.m_OrientationOffsetY;
    constant.m_Level = settings.m_Level;
    constant.m_CycleOffset = settings.m_CycleOffset;
    constant.m_LoopTime = settings.m_LoopTime;
    constant.m_LoopBlend = settings.m_LoopBlend;
    constant.m_LoopBlendOrientation = settings.m_LoopBlendOrientation;
    constant.m_LoopBlendPositionY = settings.m_LoopBlendPositionY;
    constant.m_LoopBlendPositionXZ = settings.m_LoopBlendPositionXZ;
    constant.m_KeepOriginalOrientation = settings.m_KeepOriginalOrientation;
    constant.m_KeepOriginalPositionY = settings.m_KeepOriginalPositionY;
    constant.m_KeepOriginalPositionXZ = settings.m_KeepOriginalPositionXZ;
    constant.m_HeightFromFeet = settings.m_HeightFromFeet;
    constant.m_Mirror = settings.m_Mirror;
    // With deltaPose false both calls are skipped, so the delta pose and average speeds are not
    // brought up to date with changed settings.
    if (deltaPose)
    {
        kinemar::animation::InitClipMuscleDeltaPose(constant);
        kinemar::animation::InitClipMuscleAverageSpeed(constant, kAverageSpeedSamples);
    }
    kinemar::animation::InitClipMuscleDeltaValues(constant);
}

// Overwrites the whole settings struct, so defaults such as m_StopTime = 1 do not survive the
// call.
void CstToAnimationClipSettings(const kinemar::animation::ClipMuscleConstant& constant,
                                AnimationClipSettings& settings)
{
    settings.m_StartTime = constant.m_StartTime;
    settings.m_StopTime = constant.m_StopTime;
    settings.m_OrientationOffsetY = constant.m_OrientationOffsetY;
    settings.m_Level = constant.m_Level;
    settings.m_CycleOffset = constant.m_CycleOffset;
    settings.m_LoopTime = constant.m_LoopTime;
    settings.m_LoopBlend = constant.m_LoopBlend;
    settings.m_LoopBlendOrientation = constant.m_LoopBlendOrientation;
    settings.m_LoopBlendPositionY = constant.m_LoopBlendPositionY;
    settings.m_LoopBlendPositionXZ = constant.m_LoopBlendPositionXZ;
    settings.m_KeepOriginalOrientation = constant.m_KeepOriginalOrientation;
    settings.m_KeepOriginalPositionY = constant.m_KeepOriginalPositionY;
    settings.m_KeepOriginalPositionXZ = constant.m_KeepOriginalPositionXZ;
    settings.m_HeightFromFeet = constant.m_HeightFromFeet;
    settings.m_Mirror = constant.m_Mirror;
}
