#pragma once
// A humanoid pose in muscle space, and the human mask that selects its parts:
// a bitset<59>, bit 0 the root, bit m + 1 body muscle m, bits 53 to 56 the
// four goals (left foot, right foot, left hand, right hand), 57 and 58 the
// left and right hand's fingers.
#include "Runtime/kinemar/bitset.h"
#include "Runtime/kinemar/human/HandPose.h"
#include "Runtime/kinemar/human/HumanTables.h"

namespace kinemar
{
namespace human
{
constexpr unsigned kMaskRootIndex = 0;
constexpr unsigned kMaskDoFStartIndex = 1;
constexpr unsigned kMaskGoalStartIndex = kMaskDoFStartIndex + kLastDoF;
constexpr unsigned kMaskLeftHand = kMaskGoalStartIndex + kLastGoal;
constexpr unsigned kMaskRightHand = kMaskLeftHand + 1;
constexpr unsigned kMaskCount = kMaskRightHand + 1;
typedef bitset<kMaskCount> HumanPoseMask;

// All sixteen leg muscles (18 to 33) are in the mask.
constexpr bool MaskHasLegs(const HumanPoseMask& mask)
{
    for (unsigned bit = kMaskDoFStartIndex + 18; bit <= kMaskDoFStartIndex + 33; ++bit)
        if (!mask.test(bit))
            return false;
    return true;
}

// All 59 bits: words 0xFFFFFFFF and 0x07FFFFFF.
constexpr HumanPoseMask FullBodyMask()
{
    HumanPoseMask mask;
    mask.set_all();
    return mask;
}
static_assert(FullBodyMask().word[0] == 0xFFFFFFFFu && FullBodyMask().word[1] == 0x07FFFFFFu, "the full mask");

struct HumanGoal
{
    KINEMAR_DECLARE_TRANSFER(HumanGoal)

    math::xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
};
static_assert(sizeof(HumanGoal) == 64 && alignof(HumanGoal) == 16, "the blob layout of a goal");

struct HumanPose
{
    KINEMAR_DECLARE_TRANSFER(HumanPose)

    math::xform m_RootX;
    math::float4 m_LookAtPosition;
    math::float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kLastGoal];
    hand::HandPose m_LeftHandPose;
    hand::HandPose m_RightHandPose;
    float m_DoFArray[kLastDoF] = {};
};
static_assert(sizeof(HumanPose) == 832 && alignof(HumanPose) == 16, "the blob layout of a pose");

template<class TransferFunction>
void HumanGoal::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_WeightT, "m_WeightT");
    transfer.Transfer(m_WeightR, "m_WeightR");
}

template<class TransferFunction>
void HumanPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
    transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
    StaticArrayTransfer<HumanGoal, kLastGoal> goals{m_GoalArray};
    transfer.Transfer(goals, "m_GoalArray");
    transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
    transfer.Transfer(m_RightHandPose, "m_RightHandPose");
    StaticArrayTransfer<float, kLastDoF> dof{m_DoFArray};
    transfer.Transfer(dof, "m_DoFArray");
}

// Stored names of the body bones (0 to 23) and body muscles (0 to 51); no range check.
inline const char* BoneName(unsigned bone) { return kBoneNames[bone]; }
inline const char* MuscleName(unsigned muscle) { return kMuscleNames[muscle]; }

// The pose algebra. Only the hands' 20 finger muscles take part; look-at
// fields and goal weights are never read or written. The output may be one of
// the inputs, except in HumanPoseBlend.

// Root and goal transforms to identity, body and finger muscles to 0.
void HumanPoseClear(HumanPose& pose);
// Muscles and finger muscles; with musclesOnly false also the root and the
// goal transforms.
void HumanPoseCopy(HumanPose& pose, const HumanPose& source, bool musclesOnly);
// The parts the mask selects; the full mask is the plain copy, any other mask
// also clears what it leaves out (muscles 0, root and goals identity).
void HumanPoseCopy(HumanPose& pose, const HumanPose& source, const HumanPoseMask& mask);
// Transforms a o b (b in a's frame), muscles a + b.
void HumanPoseAdd(HumanPose& pose, const HumanPose& a, const HumanPose& b);
// The inverse of the sum on unit-scale poses: transforms b seen from a with
// unit scale, muscles a - b.
void HumanPoseSub(HumanPose& pose, const HumanPose& a, const HumanPose& b);
// Transforms weighted (translation times w, rotation's vector part times w,
// unit scale), muscles times w.
void HumanPoseWeight(HumanPose& pose, const HumanPose& source, float weight);
// Mirrors left and right in place; callers pass the same pose twice, a second
// pose other than the first is copied in first.
void HumanPoseMirror(HumanPose& pose, const HumanPose& source);
// The weighted sum of count poses (none of them the result); rotations are
// completed towards identity when the weights sum to less than 1.
void HumanPoseBlend(HumanPose& pose, const HumanPose* const* poses, const float* weights, unsigned count);
// The masked parts of the base move towards the layer by the weight
// (override) or take the weighted layer on top (additive). Nothing for a
// weight that is not above 0.
void HumanPoseAddOverrideLayer(HumanPose& base, const HumanPose& layer, float weight, const HumanPoseMask& mask);
void HumanPoseAddAdditiveLayer(HumanPose& base, const HumanPose& layer, float weight, const HumanPoseMask& mask);
} // namespace human
} // namespace kinemar
