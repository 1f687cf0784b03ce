#pragma once
// The root motion of one evaluated clip, blend node, state or layer, and the
// operations that combine such records. Each combining operation selects the
// same groups of fields from the two flags and the human mask:
//   delta  (m_DX, m_GravityWeight)                         hasRootMotion, or isHuman and the root bit
//   motion (m_MotionX, m_MotionStartX, m_MotionStopX)      hasRootMotion
//   legs   (m_PrevRootX, m_PrevLeftFootX, m_PrevRightFootX) isHuman and every leg-muscle bit
//   target (m_TargetX)                                     isHuman and the root bit
#include "Runtime/kinemar/human/HumanPose.h"

namespace kinemar
{
namespace animation
{
struct MotionOutput
{
    KINEMAR_DECLARE_TRANSFER(MotionOutput)

    math::xform m_DX;
    math::xform m_MotionX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::xform m_PrevRootX;
    math::xform m_PrevLeftFootX;
    math::xform m_PrevRightFootX;
    math::xform m_TargetX;
    float m_GravityWeight = 0;
};
static_assert(sizeof(MotionOutput) == 400 && alignof(MotionOutput) == 16, "the blob layout of a motion output");

template<class TransferFunction>
void MotionOutput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DX, "m_DX");
    transfer.Transfer(m_MotionX, "m_MotionX");
    transfer.Transfer(m_MotionStartX, "m_MotionStartX");
    transfer.Transfer(m_MotionStopX, "m_MotionStopX");
    transfer.Transfer(m_PrevRootX, "m_PrevRootX");
    transfer.Transfer(m_PrevLeftFootX, "m_PrevLeftFootX");
    transfer.Transfer(m_PrevRightFootX, "m_PrevRightFootX");
    transfer.Transfer(m_TargetX, "m_TargetX");
    transfer.Transfer(m_GravityWeight, "m_GravityWeight");
}

// Every xform identity, gravity weight 0.
void MotionOutputClear(MotionOutput* output);
void MotionOutputCopy(MotionOutput* output, const MotionOutput* motion, bool hasRootMotion, bool isHuman,
                      const human::HumanPoseMask& mask);
// The weighted sum of the sources; each rotation takes the weight missing to 1
// as identity and is normalised; translations are not divided by the weight
// sum. Groups not selected end in the cleared state.
void MotionOutputBlend(MotionOutput* output, MotionOutput** motions, const float* weights, unsigned count,
                       bool hasRootMotion, bool isHuman, const human::HumanPoseMask& mask);
// X <- X composed with the source weighted.
void MotionAddAdditiveLayer(MotionOutput* output, const MotionOutput* motion, float weight, bool hasRootMotion,
                            bool isHuman, const human::HumanPoseMask& mask);
// X <- X blended toward the source by the weight; a copy at 1 and above.
void MotionAddOverrideLayer(MotionOutput* output, const MotionOutput* motion, float weight, bool hasRootMotion,
                            bool isHuman, const human::HumanPoseMask& mask);
} // namespace animation
} // namespace kinemar
