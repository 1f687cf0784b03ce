/*
 * Brings a stored avatar constant into a state where its indices, poses and maps agree with its
 * skeletons. The upgrade functions run during the transfer, so they meet indices that have not
 * been tested and bound or copy them themselves. ValidateLoadedAvatar works in dependency order:
 * skeletons before the poses and maps measured against them, and the forward human map before the
 * reverse one built from it. One IndexCheck collects the names of repaired fields through these
 * steps and turns them into a single warning at the end. Replacement records come from the
 * caller's allocator.
 */
#include "Runtime/Animation/AvatarLoading.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinemar/memory/LinkedArray.h"

using kinemar::animation::AvatarConstant;
namespace skeleton = kinemar::skeleton;

namespace
{
// Index values of one field checked against their array length.
class IndexCheck
{
public:
    // -1 or below `limit`; anything else becomes -1 and names the field.
    void Check(std::int32_t& index, std::uint32_t limit, const char* field)
    {
        // The sign is tested before the cast, since -2 as an unsigned number would be huge. With a
        // limit of 4, the values -1 to 3 stay, while 4 and -2 are cleared. A limit of 0 leaves
        // only -1.
        if (index == -1 || (index >= 0 && std::uint32_t(index) < limit))
            return;
        index = -1;
        Name(field);
    }
    void Check(std::int32_t* indices, std::uint32_t count, std::uint32_t limit, const char* field)
    {
        // A null array is skipped even when its stored count is not zero.
        for (std::uint32_t i = 0; indices != nullptr && i < count; ++i)
            Check(indices[i], limit, field);
    }
    void Name(const char* field)
    {
        // A field can fail for hundreds of entries but is listed once, in the order of first
        // repair. The comparison is by text, so equal names from different skeletons share one
        // entry.
        for (const std::string& named : m_Fields)
            if (named == field)
                return;
        m_Fields.push_back(field);
    }
    void Report(const char* avatarName) const
    {
        if (m_Fields.empty())
            return;
        std::string fields;
        for (const std::string& field : m_Fields)
            fields += (fields.empty() ? "" : ", ") + field;
        WarningString(("The avatar '" + std::string(avatarName != nullptr ? avatarName : "") +
                       "' stores indices outside their arrays in " + fields + "; they are cleared")
                          .c_str());
    }

private:
    std::vector<std::string> m_Fields;
};

// The human scale multiplies every body and goal position the humanoid
// passes place; a NaN or infinite one takes the default (1), a huge one the
// largest the passes can still multiply a stored position by.
constexpr float kMaxHumanScale = 1e6f;

// A non-finite stored value takes its default, a huge one the nearest end of
// its range; true when it was either.
bool RepairHumanValue(float& value, float fallback, float limit)
{
    // NaN has to be caught first: it compares false with everything and would pass the range test
    // as valid. With a limit of 1e6, NaN becomes the fallback, -3e7 becomes -1e6, and 0.5 stays
    // with a false result.
    if (!std::isfinite(value))
        value = fallback;
    else if (std::fabs(value) > limit)
        value = value > 0.0f ? limit : -limit;
    else
        return false;
    return true;
}

// Repairs the human's numbers in place. The scale has its own warning with the old and new value;
// the seven settings share a second one that lists their names.
void RepairHumanValues(kinemar::human::Human& human, const char* avatarName)
{
    const std::string avatar = "The avatar '" + std::string(avatarName != nullptr ? avatarName : "");
    // Kept for the warning, because the repair overwrites the scale through its reference.
    const float stored = human.m_Scale;
    if (RepairHumanValue(human.m_Scale, 1.0f, kMaxHumanScale))
    {
        char what[160];
        std::snprintf(what, sizeof(what), "' stores the human scale %g; it is set to %g", double(stored),
                      double(human.m_Scale));
        WarningString((avatar + what).c_str());
    }
    // The defaults a new human gets.
    struct Setting
    {
        // Points into the human itself, so the loop below repairs the record and not a copy.
        float* value;
        float fallback;
        const char* name;
    } settings[] = {{&human.m_ArmTwist, 0.5f, "m_ArmTwist"},         {&human.m_ForeArmTwist, 0.5f, "m_ForeArmTwist"},
                    {&human.m_UpperLegTwist, 0.5f, "m_UpperLegTwist"}, {&human.m_LegTwist, 0.5f, "m_LegTwist"},
                    {&human.m_ArmStretch, 0.05f, "m_ArmStretch"},      {&human.m_LegStretch, 0.05f, "m_LegStretch"},
                    {&human.m_FeetSpacing, 0.0f, "m_FeetSpacing"}};
    std::string repaired;
    for (const Setting& setting : settings)
        if (RepairHumanValue(*setting.value, setting.fallback, kMaxHumanParameter))
            repaired += (repaired.empty() ? "" : ", ") + std::string(setting.name);
    if (!repaired.empty())
        WarningString((avatar + "' stores a value that is not finite or beyond 1e6 in " + repaired +
                       "; each takes its default or the nearest end of its range")
                          .c_str());
}

void CheckSkeleton(skeleton::Skeleton* s, IndexCheck& check)
{
    if (s == nullptr || s->m_Node.IsNull())
        return;
    // Passing the node's own index as the limit enforces the parent order. Node 3 may have parent
    // 0, 1 or 2, while 3 or 5 becomes -1 and makes it a root. Node 0 can only be a root. This also
    // rules out cycles.
    for (std::uint32_t i = 0; i < s->m_Count; ++i)
    {
        // Every pose walk takes parents first: a parent is a lower node.
        check.Check(s->m_Node[i].m_ParentId, i, "m_ParentId");
        check.Check(s->m_Node[i].m_AxesId, s->m_AxesCount, "m_AxesId");
    }
}

std::uint32_t NodeCount(const skeleton::Skeleton* s)
{
    // A missing skeleton counts as zero nodes, so checking against it clears every index that is
    // not already -1.
    return s != nullptr ? s->m_Count : 0;
}

// A pose of the skeleton's length: a shorter or longer one is replaced by a
// new pose with the common part copied.
void FitPose(OffsetPtr<skeleton::SkeletonPose>& pose, const skeleton::Skeleton* s, kinemar::memory::Allocator& alloc,
             const char* field, IndexCheck& check)
{
    skeleton::SkeletonPose* old = pose.Get();
    // A missing pose stays missing, and without a skeleton there is no length to fit.
    if (old == nullptr || s == nullptr || old->m_Count == s->m_Count)
        return;
    skeleton::SkeletonPose* fitted = skeleton::CreateSkeletonPose(s, alloc);
    if (fitted != nullptr)
        skeleton::SkeletonPoseCopy(old, fitted);
    // If the allocation failed, the pose becomes null: no pose is kept in preference to one whose
    // length disagrees with the skeleton. The field is named in either case.
    pose = fitted;
    check.Name(field);
}

} // namespace

size_t StoredBlockReservation(const char* what, std::uint32_t size, size_t bytesLeft)
{
    // A size equal to the remaining bytes is still accepted. With 100 bytes left, a claim of 100
    // reserves 100 and a claim of 4096 reserves 0, so a damaged size cannot cause a huge
    // allocation.
    if (size <= bytesLeft)
        return size;
    WarningString(("The stored " + std::string(what) + " claims " + std::to_string(size) + " bytes but only " +
                   std::to_string(bytesLeft) + " remain in the object; nothing is reserved for it")
                      .c_str());
    return 0;
}

void StoredAvatarConstant::BuildRootMotionChain(AvatarConstant& constant, kinemar::memory::Allocator& alloc)
{
    const skeleton::Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    const int bone = constant.m_RootMotionBoneIndex;
    // This runs before ValidateLoadedAvatar, so the stored bone index gets its own range test
    // here.
    if (bone == -1 || avatar == nullptr || bone < 0 || std::uint32_t(bone) >= avatar->m_Count)
        return;
    // The bone and its ancestors, topmost first (bounded: parents may be unchecked yet).
    std::vector<int> chain;
    // Inserting at the front turns the walk from bone to root into root-first order. If node 5 has
    // parent 2 and node 2 has parent 0, the chain is 0, 2, 5. Parents that form a cycle end the
    // walk at one entry more than the node count.
    for (int node = bone; node >= 0 && std::uint32_t(node) < avatar->m_Count && chain.size() <= avatar->m_Count;
         node = avatar->m_Node[node].m_ParentId)
        chain.insert(chain.begin(), node);
    skeleton::Skeleton* rootMotion = skeleton::CreateSkeleton(int(chain.size()), 0, alloc);
    if (rootMotion == nullptr)
        return;
    for (size_t k = 0; k < chain.size(); ++k)
    {
        // The chain keeps the avatar's identifiers, which lets ValidateLoadedAvatar rebuild the
        // index map from them if its length is wrong.
        rootMotion->m_ID[k] = avatar->m_ID[chain[k]];
        rootMotion->m_Node[k].m_ParentId = int(k) - 1;
    }
    skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(rootMotion, alloc);
    const skeleton::SkeletonPose* avatarPose = constant.m_AvatarSkeletonPose.Get();
    // The avatar pose may still be shorter than its skeleton at this point, so each node is tested
    // against the pose's own count. Nodes beyond it keep what the new pose started with.
    if (pose != nullptr && avatarPose != nullptr)
        for (size_t k = 0; k < chain.size(); ++k)
            if (std::uint32_t(chain[k]) < avatarPose->m_Count)
                pose->m_X[k] = avatarPose->m_X[chain[k]];
    constant.m_RootMotionSkeleton = rootMotion;
    constant.m_RootMotionSkeletonPose = pose;
    if (kinemar::memory::AllocateLinkedArray(constant.m_RootMotionSkeletonIndexArray,
                                             constant.m_RootMotionSkeletonIndexCount, std::uint32_t(chain.size()), alloc))
        for (size_t k = 0; k < chain.size(); ++k)
            constant.m_RootMotionSkeletonIndexArray[k] = chain[k];
}

void RebuildHumanSkeletonIndex(AvatarConstant& constant, kinemar::memory::Allocator& alloc)
{
    // The code below reads the human skeleton without a null test and relies on IsHuman for that.
    if (!constant.IsHuman())
        return;
    const skeleton::Skeleton* human = constant.m_Human->m_Skeleton.Get();
    if (!kinemar::memory::AllocateLinkedArray(constant.m_HumanSkeletonIndexArray, constant.m_HumanSkeletonIndexCount,
                                              human->m_Count, alloc))
        return;
    const skeleton::Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    // Nodes are matched by identifier, which takes both skeletons. Without an avatar skeleton the
    // map still gets its full length, with every human node unmapped.
    if (avatar != nullptr)
        skeleton::SkeletonBuildIndexArray(constant.m_HumanSkeletonIndexArray.Get(), human, avatar);
    else
        for (std::uint32_t i = 0; i < human->m_Count; ++i)
            constant.m_HumanSkeletonIndexArray[i] = -1;
}

void StoredAvatarConstant::RebuildHumanSkeletonReverseIndex(AvatarConstant& constant,
                                                            kinemar::memory::Allocator& alloc)
{
    const skeleton::Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    if (!constant.IsHuman() || avatar == nullptr)
        return;
    const skeleton::Skeleton* human = constant.m_Human->m_Skeleton.Get();
    // The reverse map is built from the forward one: it must cover the human skeleton.
    if (constant.m_HumanSkeletonIndexCount != human->m_Count)
        RebuildHumanSkeletonIndex(constant, alloc);
    // The count is compared again because the rebuild above may have failed to allocate. Reading
    // human->m_Count entries from a shorter map would run past its end.
    if (constant.m_HumanSkeletonIndexCount != human->m_Count ||
        !kinemar::memory::AllocateLinkedArray(constant.m_HumanSkeletonReverseIndexArray,
                                              constant.m_HumanSkeletonReverseIndexCount, avatar->m_Count, alloc))
        return;
    // Entries outside the avatar skeleton would be written past the array.
    std::vector<std::int32_t> index(constant.m_HumanSkeletonIndexArray.Get(),
                                    constant.m_HumanSkeletonIndexArray.Get() + human->m_Count);
    // Only the copy is cleaned. The stored map keeps its bad entries until ValidateLoadedAvatar
    // clears them and names the field in its warning.
    for (std::int32_t& entry : index)
        if (entry < -1 || entry >= std::int32_t(avatar->m_Count))
            entry = -1;
    // Avatar nodes that no human node maps to have to read -1, so the array is filled before the
    // mapped entries are written.
    for (std::uint32_t i = 0; i < avatar->m_Count; ++i)
        constant.m_HumanSkeletonReverseIndexArray[i] = -1;
    skeleton::SkeletonBuildReverseIndexArray(constant.m_HumanSkeletonReverseIndexArray.Get(), index.data(), human,
                                             avatar);
}

void ValidateLoadedAvatar(AvatarConstant& constant, kinemar::memory::Allocator& alloc, const char* avatarName)
{
    IndexCheck check;
    skeleton::Skeleton* avatar = constant.m_AvatarSkeleton.Get();
    const std::uint32_t avatarNodes = NodeCount(avatar);
    // The skeletons are checked first because the poses and maps below are fitted to their node
    // counts.
    CheckSkeleton(avatar, check);
    FitPose(constant.m_AvatarSkeletonPose, avatar, alloc, "m_AvatarSkeletonPose", check);
    FitPose(constant.m_DefaultPose, avatar, alloc, "m_DefaultPose", check);

    kinemar::human::Human* human = constant.m_Human.Get();
    skeleton::Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    // Taken before the human can be dropped below; the stored reverse map is still checked against
    // this count afterwards.
    const std::uint32_t humanNodes = NodeCount(humanSkeleton);
    if (human != nullptr)
    {
        RepairHumanValues(*human, avatarName);
        CheckSkeleton(humanSkeleton, check);
        FitPose(human->m_SkeletonPose, humanSkeleton, alloc, "m_SkeletonPose", check);
        // This has to come before the test for required bones: a bone index outside the skeleton
        // becomes -1 here and then counts as missing there.
        for (std::int32_t& node : human->m_HumanBoneIndex)
            check.Check(node, humanNodes, "m_HumanBoneIndex");
        for (kinemar::hand::Hand* hand : {human->m_LeftHand.Get(), human->m_RightHand.Get()})
            if (hand != nullptr)
                for (std::int32_t& node : hand->m_HandBoneIndex)
                    check.Check(node, humanNodes, "m_HandBoneIndex");
        for (std::int32_t& collider : human->m_ColliderIndex)
            check.Check(collider, human->m_ColliderCount, "m_ColliderIndex");
        // The humanoid passes place the hips, spine, head, limbs, hands and
        // feet without asking whether they exist: without one of them the
        // rig is played as a generic one.
        for (int bone = 0; humanNodes > 0 && bone < kinemar::human::kLastBone; ++bone)
            if (kinemar::human::RequiredBone(unsigned(bone)) && human->m_HumanBoneIndex[bone] < 0)
            {
                ErrorString(("The avatar '" + std::string(avatarName != nullptr ? avatarName : "") +
                             "' maps no node of its " + std::to_string(humanNodes) +
                             " human nodes to the required bone '" + HumanTrait::Body::GetBoneName(bone) +
                             "'; it is not used as a humanoid")
                                .c_str());
                // Clearing the link is what makes the rig generic. The loop has to end at once,
                // since another pass would read through the null human.
                constant.m_Human = nullptr;
                human = nullptr;
                break;
            }
    }
    // Only a wrong length causes a rebuild. A map of the right length keeps its entries, and the
    // check that follows clears just those outside the avatar skeleton.
    if (constant.IsHuman() && constant.m_HumanSkeletonIndexCount != humanNodes)
    {
        RebuildHumanSkeletonIndex(constant, alloc);
        check.Name("m_HumanSkeletonIndexArray");
    }
    check.Check(constant.m_HumanSkeletonIndexArray.Get(), constant.m_HumanSkeletonIndexCount, avatarNodes,
                "m_HumanSkeletonIndexArray");
    // Comes after the forward map has been repaired, because the reverse one is derived from it.
    if (constant.IsHuman() && constant.m_HumanSkeletonReverseIndexCount != avatarNodes)
    {
        StoredAvatarConstant::RebuildHumanSkeletonReverseIndex(constant, alloc);
        check.Name("m_HumanSkeletonReverseIndexArray");
    }
    check.Check(constant.m_HumanSkeletonReverseIndexArray.Get(), constant.m_HumanSkeletonReverseIndexCount, humanNodes,
                "m_HumanSkeletonReverseIndexArray");

    check.Check(constant.m_RootMotionBoneIndex, avatarNodes, "m_RootMotionBoneIndex");
    skeleton::Skeleton* rootMotion = constant.m_RootMotionSkeleton.Get();
    CheckSkeleton(rootMotion, check);
    FitPose(constant.m_RootMotionSkeletonPose, rootMotion, alloc, "m_RootMotionSkeletonPose", check);
    // The avatar skeleton is needed here because the new entries are found by looking up each
    // chain node's identifier in it.
    if (rootMotion != nullptr && avatar != nullptr && constant.HasRootMotion() &&
        constant.m_RootMotionSkeletonIndexCount != rootMotion->m_Count)
    {
        // A map of the wrong length: its entries say nothing reliable.
        if (kinemar::memory::AllocateLinkedArray(constant.m_RootMotionSkeletonIndexArray,
                                                 constant.m_RootMotionSkeletonIndexCount, rootMotion->m_Count, alloc))
            for (std::uint32_t i = 0; i < rootMotion->m_Count; ++i)
                constant.m_RootMotionSkeletonIndexArray[i] =
                    std::int32_t(skeleton::SkeletonFindNode(avatar, rootMotion->m_ID[i]));
        check.Name("m_RootMotionSkeletonIndexArray");
    }
    // Covers rebuilt entries as well as stored ones, so a lookup result outside the avatar
    // skeleton also ends as -1.
    check.Check(constant.m_RootMotionSkeletonIndexArray.Get(), constant.m_RootMotionSkeletonIndexCount, avatarNodes,
                "m_RootMotionSkeletonIndexArray");
    check.Report(avatarName);
}
