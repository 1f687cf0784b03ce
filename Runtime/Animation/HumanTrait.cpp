/*
 * Translates between one flat numbering of human bones and muscles and the separate body and hand
 * tables of kinemar. An index is compared with the first-finger constants to pick body, left or
 * right hand, the start of that block is subtracted for the table query, and it is added back when
 * the answer is itself a flat index. Names, axes and bone-to-muscle maps are shared by both hands.
 * Avatar queries read the avatar's own constant data, while the name lists are heap objects made
 * by InitializeClass.
 */
#include "Runtime/Animation/HumanTrait.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/kinemar/human/Hand.h"
#include "Runtime/kinemar/human/Human.h"

std::vector<std::string>* HumanTrait::m_BoneName = nullptr;
std::vector<std::string>* HumanTrait::m_MuscleName = nullptr;

namespace
{
namespace hand = kinemar::hand;
namespace human = kinemar::human;

// Starts of the finger blocks. A hand has 15 bones and 20 muscles, so 24 + 15 = 39 and 52 + 20 =
// 72; the starts have to change together with those sizes.
const int kFirstLeftFinger = 24;
const int kFirstRightFinger = 39;
const int kFirstLeftFingerMuscle = 52;
const int kFirstRightFingerMuscle = 72;

const char* SidePrefix(bool left) { return left ? "Left " : "Right "; }

// The human of an avatar whose skeleton has nodes, else null.
const human::Human* HumanOf(const Avatar& avatar)
{
    const kinemar::animation::AvatarConstant* constant = avatar.GetAsset();
    if (constant == nullptr || constant->m_Human.IsNull())
        return nullptr;
    // An empty skeleton counts as no human, so callers need a single null check.
    const human::Human* h = constant->m_Human.Get();
    return !h->m_Skeleton.IsNull() && h->m_Skeleton->m_Count > 0 ? h : nullptr;
}

// The default range of the muscle's axis on its bone, from the axes set-up.
float MuscleDefault(int m, bool max)
{
    const int b = HumanTrait::BoneFromMuscle(m);
    if (b < 0)
        return 0.0f;
    const kinemar::skeleton::SetupAxesInfo& info =
        b < human::kLastBone ? human::GetAxeInfo(unsigned(b))
                             : hand::GetAxeInfo(unsigned(b < kFirstRightFinger ? b - kFirstLeftFinger : b - kFirstRightFinger));
    // Ranges are stored per bone axis, so the axis is found by asking which of the three maps back
    // to this muscle; if none does, the result is 0.
    for (int axis = 0; axis < 3; ++axis)
        if (HumanTrait::MuscleFromBone(b, axis) == m)
            return max ? info.m_Max[axis] : info.m_Min[axis];
    return 0.0f;
}
} // namespace

std::string HumanTrait::Body::GetBoneName(int i)
{
    return human::BoneName(unsigned(i));
}

std::string HumanTrait::Body::GetMuscleName(int i)
{
    return human::MuscleName(unsigned(i));
}

std::string HumanTrait::GetFingerName(int i, bool left)
{
    std::string name = SidePrefix(left);
    if (i < 0 || i >= hand::s_BoneCount)
        return name;
    // Bones run finger by finger, three phalanges each: i = 7 gives finger 2, phalange 1.
    return name + hand::FingerName(unsigned(i / 3)) + " " + hand::PhalangeName(unsigned(i % 3));
}

std::string HumanTrait::GetFingerMuscleName(int i, bool left)
{
    std::string name = SidePrefix(left);
    if (i < 0 || i >= hand::s_DoFCount)
        return name;
    // The stride is four here, not three: i = 7 gives finger 1, muscle word 3.
    return name + hand::FingerName(unsigned(i / 4)) + " " + hand::FingerDoFName(unsigned(i % 4));
}

std::vector<std::string> HumanTrait::GetBoneName()
{
    return m_BoneName != nullptr ? *m_BoneName : std::vector<std::string>();
}

std::vector<std::string> HumanTrait::GetMuscleName()
{
    return m_MuscleName != nullptr ? *m_MuscleName : std::vector<std::string>();
}

bool HumanTrait::RequiredBone(int i)
{
    return i >= 0 && i < human::kLastBone && human::RequiredBone(unsigned(i));
}

int HumanTrait::RequiredBoneCount()
{
    int count = 0;
    for (int i = 0; i < human::kLastBone; ++i)
        count += RequiredBone(i) ? 1 : 0;
    return count;
}

int HumanTrait::GetParent(int i)
{
    if (i < 0 || i >= kBoneCount)
        return -1;
    if (i < human::kLastBone)
        return human::HumanBoneParent[i];
    // Fingers: the proximal phalange hangs from the hand, the others from the previous phalange.
    const bool left = i < kFirstRightFinger;
    // Bone 40 gives f = 1 on the right hand, so its parent is 39; bone 42 gives f = 3, the start
    // of the next finger, and hangs from the hand.
    const int f = i - (left ? kFirstLeftFinger : kFirstRightFinger);
    if (f % 3 == 0)
        return left ? human::kLeftHand : human::kRightHand;
    return i - 1;
}

int HumanTrait::BoneFromMuscle(int m)
{
    if (m < 0 || m >= kMuscleCount)
        return -1;
    if (m < human::kLastDoF)
        return human::BoneFromMuscle(m);
    const bool left = m < kFirstRightFingerMuscle;
    const int bone = hand::BoneFromMuscle(m - (left ? kFirstLeftFingerMuscle : kFirstRightFingerMuscle));
    // A -1 has to pass through unshifted: adding 24 would turn it into 23, a valid body bone.
    return bone < 0 ? -1 : bone + (left ? kFirstLeftFinger : kFirstRightFinger);
}

int HumanTrait::MuscleFromBone(int b, int dof)
{
    if (b < 0 || b >= kBoneCount || dof < 0 || dof > 2)
        return -1;
    if (b < human::kLastBone)
        return human::MuscleFromBone(b, dof);
    const bool left = b < kFirstRightFinger;
    const int muscle = hand::MuscleFromBone(b - (left ? kFirstLeftFinger : kFirstRightFinger), dof);
    // Same guard as in BoneFromMuscle: -1 + 52 would read as body muscle 51.
    return muscle < 0 ? -1 : muscle + (left ? kFirstLeftFingerMuscle : kFirstRightFingerMuscle);
}

float HumanTrait::GetMuscleDefaultMin(int m)
{
    return MuscleDefault(m, false);
}

float HumanTrait::GetMuscleDefaultMax(int m)
{
    return MuscleDefault(m, true);
}

int HumanTrait::GetBoneId(const Avatar& avatar, int h)
{
    const human::Human* human = HumanOf(avatar);
    if (h < 0 || human == nullptr || h >= kBoneCount)
        return -1;
    if (h < human::kLastBone)
        return human->m_HumanBoneIndex[h];
    const bool left = h < kFirstRightFinger;
    const hand::Hand* fingers = left ? human->m_LeftHand.Get() : human->m_RightHand.Get();
    return fingers != nullptr ? fingers->m_HandBoneIndex[h - (left ? kFirstLeftFinger : kFirstRightFinger)] : -1;
}

bool HumanTrait::HasCollider(const Avatar& avatar, int i)
{
    return GetColliderId(avatar, i) != -1;
}

int HumanTrait::GetColliderId(const Avatar& avatar, int i)
{
    const human::Human* human = HumanOf(avatar);
    // The collider table is read for body bones only, so finger bones give -1 and HasCollider is
    // false for them.
    if (i < 0 || i >= human::kLastBone || human == nullptr)
        return -1;
    return human->m_ColliderIndex[i];
}

void HumanTrait::InitializeClass()
{
    // Frees the lists of an earlier call, so initialising twice does not leak.
    CleanupClass();
    m_MuscleName = new std::vector<std::string>();
    m_MuscleName->reserve(kMuscleCount);
    // The position in the list must equal the flat index: muscle 75 is pushed as right finger
    // muscle 3.
    for (int m = 0; m < kMuscleCount; ++m)
        m_MuscleName->push_back(m < kFirstLeftFingerMuscle    ? Body::GetMuscleName(m)
                                : m < kFirstRightFingerMuscle ? GetFingerMuscleName(m - kFirstLeftFingerMuscle, true)
                                                              : GetFingerMuscleName(m - kFirstRightFingerMuscle, false));
    m_BoneName = new std::vector<std::string>();
    m_BoneName->reserve(kBoneCount);
    for (int b = 0; b < kBoneCount; ++b)
        m_BoneName->push_back(b < kFirstLeftFinger    ? Body::GetBoneName(b)
                              : b < kFirstRightFinger ? GetFingerName(b - kFirstLeftFinger, true)
                                                      : GetFingerName(b - kFirstRightFinger, false));
}

void HumanTrait::CleanupClass()
{
    // Resetting the pointers makes the getters return empty lists again and a repeated call
    // harmless.
    delete m_MuscleName;
    m_MuscleName = nullptr;
    delete m_BoneName;
    m_BoneName = nullptr;
}
