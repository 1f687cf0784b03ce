#pragma once
// A humanoid pose in muscle space, and the human mask that selects its parts:
// a bitset<59>, bit 0 the root, bit m + 1 body muscle m, bits 53 to 56 the
// four goals (left foot, right foot, left hand, right hand), 57 and 58 the
// left and right hand's fingers.
#include "Runtime/kinemar/bitset.h"
#include "Runtime/kinemar/human/HandPose.h"

namespace kinemar
{
namespace human
{
constexpr int kLastGoal = 4;
constexpr int kLastDoF = 52;
constexpr int kLastBone = 24;

constexpr unsigned kMaskRootIndex = 0;
constexpr unsigned kMaskDoFStartIndex = 1;
constexpr unsigned kMaskGoalStartIndex = kMaskDoFStartIndex + kLastDoF;
constexpr unsigned kMaskLeftHand = kMaskGoalStartIndex + kLastGoal;
constexpr unsigned kMaskRightHand = kMaskLeftHand + 1;
constexpr unsigned kMaskCount = kMaskRightHand + 1;
typedef bitset<kMaskCount> HumanPoseMask;

// All sixteen leg muscles (18 to 33) are in the mask.
bool MaskHasLegs(const HumanPoseMask& mask);
HumanPoseMask FullBodyMask();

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
const char* BoneName(int bone);
const char* MuscleName(int muscle);

// The IK goals: the bone each goal sits on and its chain's top, middle and end bones.
struct HumanGoalInfo
{
    int m_Index;
    int m_TopIndex;
    int m_MidIndex;
    int m_EndIndex;
};
extern const HumanGoalInfo s_HumanGoalInfo[kLastGoal];
} // namespace human
} // namespace kinemar
