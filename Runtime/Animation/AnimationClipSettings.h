#pragma once
// The settings of a muscle clip as authors give them, one to one with the
// fields of its ClipMuscleConstant (the mirror flag last here).
#include "Runtime/kinemar/animation/ClipMuscle.h"

struct AnimationClipSettings
{
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;
    bool m_Mirror = false;
};

// Copies the settings into the constant, then recomputes what depends on
// them: with `deltaPose` the delta pose and the average speeds, always the
// start and stop values last. The clip and the index array stay.
void PatchMuscleClipWithInfo(const AnimationClipSettings& settings, bool deltaPose,
                             kinemar::animation::ClipMuscleConstant& constant);
// The fifteen fields back.
void CstToAnimationClipSettings(const kinemar::animation::ClipMuscleConstant& constant,
                                AnimationClipSettings& settings);
