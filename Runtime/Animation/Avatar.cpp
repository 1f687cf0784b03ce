/*
 * Owns the data block of a rig and answers questions about its human bones. The block enters by
 * one of two ways, SetAsset or a reading transfer, and in both its memory comes from the avatar's
 * arena, so it lives no longer than that arena's content. Users are told after a block has been
 * replaced or loaded, and they hear the same message on destruction. The queries per bone share
 * one lookup and fall back to neutral values when it finds nothing. The setters for single values
 * write into the block directly and send no message.
 */
#include "Runtime/Animation/Avatar.h"

#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/Animation/AvatarBlob.h"
#include "Runtime/Animation/AvatarLoading.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Math/AngleConversion.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/human/HumanCollider.h"
#include "Runtime/kinemar/skeleton/SkeletonDoF.h"

using kinemar::animation::AvatarConstant;

namespace
{
math::float4 ToFloat4(const Quaternionf& q) { return math::float4(q.x, q.y, q.z, q.w); }
Quaternionf ToQuaternion(const math::float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
} // namespace

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_UserList(this) {}

Avatar::~Avatar()
{
    // The users rebuild (or drop) their evaluation data before the block goes.
    NotifyObjectUsers(kDidModifyAvatar);
    // Emptied after the message, so users are no longer linked to an avatar that is going away.
    m_UserList.Clear();
    m_TOS.clear();
    // Points into the arena released on the next line and is not deleted by itself.
    m_Avatar = nullptr;
    m_Allocator.Release();
}

// The trait tables and the stored names of the avatar constant are set up by
// the Animator's class initialisation, which every animated rig goes through.
void Avatar::InitializeClass() {}

void Avatar::CleanupClass() {}

// The transfer has filled the block by now, so users can rebuild what they derived from the
// previous one.
void Avatar::AwakeFromLoad(AwakeFromLoadMode)
{
    NotifyObjectUsers(kDidModifyAvatar);
}

// Rebuilds the human-to-rig index when its length differs from the human skeleton's node count;
// with 25 nodes and 24 entries, for example. Avatars without a human have no such index to check.
void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Avatar == nullptr || !m_Avatar->IsHuman())
        return;
    const kinemar::skeleton::Skeleton* humanSkeleton = m_Avatar->m_Human->m_Skeleton.Get();
    if (m_Avatar->m_HumanSkeletonIndexCount == humanSkeleton->m_Count)
        return;
    RebuildHumanSkeletonIndex(*m_Avatar, m_Allocator);
}

void Avatar::SetAsset(const AvatarConstant* constant, const TOSVector& tos)
{
    // The block is copied out before the arena is released: `constant` may
    // lie in it (SetAsset(GetAsset(), ...)).
    std::vector<std::uint8_t> blob;
    // A null constant leaves the blob empty, which ends in an avatar without a block and with size
    // 0.
    if (constant != nullptr)
        WriteAvatarBlob(*constant, blob);
    // Tested before anything is released, because the size is kept in 32 bits and a refused call
    // must leave the avatar whole.
    if (blob.size() > UINT32_MAX)
    {
        ErrorStringObject("The avatar's data block is too large to be stored; the avatar is unchanged", GetInstanceID());
        return;
    }
    TOSVector table;
    // When the caller passes the avatar's own table it is already in place and needs no copy.
    const bool ownTable = &tos == &m_TOS;
    if (!ownTable)
        table = tos;

    // The pointer goes first, so it never refers to released memory, even if the allocation below
    // fails.
    m_Avatar = nullptr;
    m_Allocator.Release();
    if (!blob.empty())
    {
        m_Allocator.Reserve(blob.size());
        void* block = m_Allocator.Allocate(blob.size(), 16);
        if (block != nullptr)
        {
            // A plain byte copy is enough because the block is relocatable: its inner links hold
            // at any address with the right alignment.
            std::memcpy(block, blob.data(), blob.size());
            m_Avatar = static_cast<AvatarConstant*>(block);
        }
    }
    m_AvatarSize = std::uint32_t(blob.size());
    if (!ownTable)
        m_TOS.swap(table);
    // Sent last, when block, size and table belong together, and also when the avatar has just
    // lost its block.
    NotifyObjectUsers(kDidModifyAvatar);
}

const kinemar::human::Human* Avatar::GetHuman() const
{
    return IsHuman() ? m_Avatar->m_Human.Get() : nullptr;
}

// Without a human the scale is 1, so multiplying by it changes nothing.
float Avatar::GetHumanScale() const
{
    const kinemar::human::Human* human = GetHuman();
    return human != nullptr ? human->m_Scale : 1.0f;
}

float Avatar::GetLeftFeetBottomHeight() const
{
    const kinemar::human::Human* human = GetHuman();
    return human != nullptr ? kinemar::human::HumanGetFootHeight(human, true) : 0.0f;
}

float Avatar::GetRightFeetBottomHeight() const
{
    const kinemar::human::Human* human = GetHuman();
    return human != nullptr ? kinemar::human::HumanGetFootHeight(human, false) : 0.0f;
}

// Goes from human bone to skeleton node to axes entry and gives null as soon as a link is missing
// or out of range. The result points into the block, so it is valid until the block is replaced,
// and writing through it changes the avatar.
math::Axes* Avatar::ResolveAxes(int humanBone) const
{
    const int node = HumanTrait::GetBoneId(*this, humanBone);
    if (node < 0)
        return nullptr;
    kinemar::skeleton::Skeleton* skeleton = m_Avatar->m_Human->m_Skeleton.Get();
    if (std::uint32_t(node) >= skeleton->m_Count)
        return nullptr;
    const std::int32_t axes = skeleton->m_Node[node].m_AxesId;
    if (axes < 0 || std::uint32_t(axes) >= skeleton->m_AxesCount)
        return nullptr;
    return skeleton->m_AxesArray.Get() + axes;
}

float Avatar::GetAxisLength(int humanBone) const
{
    const math::Axes* axes = ResolveAxes(humanBone);
    return axes != nullptr ? axes->m_Length : 0.0f;
}

Quaternionf Avatar::GetPreRotation(int humanBone) const
{
    const math::Axes* axes = ResolveAxes(humanBone);
    return axes != nullptr ? ToQuaternion(math::normalize(axes->m_PreQ)) : Quaternionf(0, 0, 0, 1);
}

Quaternionf Avatar::GetPostRotation(int humanBone) const
{
    const math::Axes* axes = ResolveAxes(humanBone);
    return axes != nullptr ? ToQuaternion(math::normalize(axes->m_PostQ)) : Quaternionf(0, 0, 0, 1);
}

Vector3f Avatar::GetLimitSign(int humanBone) const
{
    const math::Axes* axes = ResolveAxes(humanBone);
    return axes != nullptr ? Vector3f(axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z) : Vector3f(1, 1, 1);
}

// Takes the bone's rotation relative to its parent into the axes frame, splits it into angles,
// drops the twist and goes back the same way.
Quaternionf Avatar::GetZYPostQ(int humanBone, const Quaternionf& parentRotation, const Quaternionf& rotation) const
{
    const math::Axes* axes = ResolveAxes(humanBone);
    if (axes == nullptr)
        return Quaternionf(0, 0, 0, 1);
    using namespace math;
    const float4 parent = ToFloat4(parentRotation);
    const float4 local = normalize(quatMul(quatConj(parent), ToFloat4(rotation)));
    // Inverse pre-rotation on the left, post-rotation on the right; the line that computes `l`
    // undoes exactly this.
    const float4 inAxes = normalize(quatMul(quatConj(axes->m_PreQ), quatMul(local, axes->m_PostQ)));
    float4 dof = kinemar::skeleton::AxesRotationToDoF(*axes, inAxes);
    dof.x = 0.0f; // no twist about the bone
    const float4 untwisted = kinemar::skeleton::AxesDoFToRotation(*axes, dof);
    const float4 l = normalize(quatMul(axes->m_PreQ, quatMul(untwisted, quatConj(axes->m_PostQ))));
    // The post-rotation cancels the inverse one inside `l`, so the result equals parent * pre *
    // untwisted.
    return ToQuaternion(normalize(quatMul(parent, quatMul(l, axes->m_PostQ))));
}

Quaternionf Avatar::GetZYRoll(int humanBone, const Vector3f& muscles) const
{
    const math::Axes* axes = ResolveAxes(humanBone);
    if (axes == nullptr)
        return Quaternionf(0, 0, 0, 1);
    // Twist then swing whatever the bone's own decomposition; no pre or post frame.
    math::Axes twistSwing = *axes;
    // Changes the local copy only; the avatar's axes keep their type.
    twistSwing.m_Type = 1;
    return ToQuaternion(
        kinemar::skeleton::AxesDoFToRotation(twistSwing, math::float4(muscles.x, muscles.y, muscles.z, 0.0f)));
}

// Writes into the avatar's own block, which is why the const of GetHuman may be cast away.
void Avatar::SetParameter(int index, float value)
{
    kinemar::human::Human* human = const_cast<kinemar::human::Human*>(GetHuman());
    if (human == nullptr)
        return;
    // The order of this table defines the meaning of `index`.
    float* const fields[7] = {&human->m_ArmTwist,   &human->m_ForeArmTwist, &human->m_UpperLegTwist,
                              &human->m_LegTwist,   &human->m_ArmStretch,   &human->m_LegStretch,
                              &human->m_FeetSpacing};
    // An index of 7, a NaN or a value beyond the limit is ignored without a message.
    if (index >= 0 && index < 7 && IsFinite(value) && std::fabs(value) <= kMaxHumanParameter)
        *fields[index] = value;
}

void Avatar::SetMuscleMinMax(int muscle, float min, float max)
{
    const int bone = HumanTrait::BoneFromMuscle(muscle);
    math::Axes* axes = ResolveAxes(bone);
    if (axes == nullptr || !IsFinite(min) || !IsFinite(max))
        return;
    float* mins[3] = {&axes->m_Limit.m_Min.x, &axes->m_Limit.m_Min.y, &axes->m_Limit.m_Min.z};
    float* maxs[3] = {&axes->m_Limit.m_Max.x, &axes->m_Limit.m_Max.y, &axes->m_Limit.m_Max.z};
    // Looks for the axis of the bone that this muscle drives and writes that one only. Limits are
    // stored in radians, so 90 degrees becomes about 1.571.
    for (int axis = 0; axis < 3; ++axis)
    {
        if (HumanTrait::MuscleFromBone(bone, axis) == muscle)
        {
            *mins[axis] = min * kDegreesToRadians;
            *maxs[axis] = max * kDegreesToRadians;
            return;
        }
    }
}

// The size must be transferred before the constant, as TransferConstant reserves the arena from
// it.
template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    TransferConstant(transfer);
    transfer.Transfer(m_TOS, "m_TOS");
}

template<class TransferFunction>
void Avatar::TransferConstant(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        // From temporary default records, never from the avatar's own block.
        AvatarConstant probe;
        StoredAvatarConstant stored{probe, nullptr};
        transfer.Transfer(stored, "m_Avatar");
    }
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // The block holds no references; only the arena is made ready.
        if (m_Avatar == nullptr)
            m_Allocator.Reserve(m_AvatarSize);
        // Hands the arena to the transfer as its user data, as the last branch does too.
        transfer.SetUserData(&m_Allocator);
    }
    else
    {
        // An existing block is transferred in place; only an avatar without one reserves memory.
        // When reading, the reservation also takes the bytes left in the stream into account, not
        // just the stored size.
        if (m_Avatar == nullptr)
        {
            if constexpr (TransferFunction::IsReading())
                m_Allocator.Reserve(
                    StoredBlockReservation("avatar", m_AvatarSize, transfer.GetCachedReader().GetBytesLeft()));
            else
                m_Allocator.Reserve(m_AvatarSize);
            m_Avatar = m_Allocator.Construct<AvatarConstant>();
            // Without memory for the root record the constant is not transferred at all, and the
            // avatar stays without a block.
            if (m_Avatar == nullptr)
                return;
        }
        transfer.SetUserData(&m_Allocator);
        StoredAvatarConstant stored{*m_Avatar, &m_Allocator};
        transfer.Transfer(stored, "m_Avatar");
        if constexpr (TransferFunction::IsReading())
            ValidateLoadedAvatar(*m_Avatar, m_Allocator, GetName());
    }
}

template void Avatar::Transfer(StreamedBinaryWrite<true>&);

IMPLEMENT_OBJECT_SERIALIZE(Avatar)
IMPLEMENT_CLASS_HAS_INIT(Avatar)
