/*
 * Turns a transform hierarchy and a human description into an avatar constant and hands it to an
 * avatar, refusing descriptions that don't fit the hierarchy. BuildAvatar first has
 * GenerateAvatarMap validate the input and collect the transforms into one parent-first list. That
 * list fixes the indexing: entry i is rig node i, pose entry i and name ID i, so its order must
 * not change during a build. Poses then come from the transforms and the description, followed by
 * a Human for humanoids or a root motion chain for the others. Errors travel as strings, where
 * empty means success.
 */
#include "Runtime/Animation/AvatarBuilder.h"

#include <cstdio>
#include <iterator>
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/AngleConversion.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/kinemar/generic/crc32.h"
#include "Runtime/kinemar/human/Hand.h"
#include "Runtime/kinemar/human/Human.h"
#include "Runtime/kinemar/human/HumanCollider.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

using Tovix::GameObject;
namespace skeleton = kinemar::skeleton;
namespace human = kinemar::human;
namespace hand = kinemar::hand;

namespace
{
ProfilerInformation gBuildAvatar("AvatarBuilder.BuildAvatar", kProfilerAnimation);

const size_t kBuildArenaBlockSize = 30720;
const int kFirstLeftFinger = 24;
const int kFirstRightFinger = 39;

// Fills up to three %s slots of `pattern`. Patterns with fewer slots are fine, as printf-style
// functions ignore surplus arguments.
std::string Format(const char* pattern, const std::string& a, const std::string& b = std::string(),
                   const std::string& c = std::string())
{
    // A null buffer of size 0 makes snprintf only measure, so no name or path is cut off at a
    // fixed length. A negative result, meaning an encoding error, ends as an empty text.
    const int length = std::snprintf(nullptr, 0, pattern, a.c_str(), b.c_str(), c.c_str());
    std::string text(size_t(length > 0 ? length : 0), '\0');
    // The size passed is one larger than the text because snprintf also writes a terminator, which
    // lands on the one std::string already keeps.
    std::snprintf(text.data(), text.size() + 1, pattern, a.c_str(), b.c_str(), c.c_str());
    return text;
}

const char* NameOf(const Transform& transform)
{
    return transform.GetGameObject().GetName();
}

// The first HumanBone whose human name is `name`, null when none.
const HumanBone* FindHumanBone(const HumanDescription& description, const std::string& name)
{
    for (const HumanBone& bone : description.m_Human)
        if (bone.m_HumanName == name)
            return &bone;
    return nullptr;
}

// The first collected entry named `name`, -1 when none.
int FindNamed(const AvatarBuilder::NamedTransforms& transforms, const std::string& name, size_t from = 0)
{
    // `from` only moves the start of the search. The result is still an index into the whole list,
    // so a hit at entry 3 returns 3 with `from` 1 too.
    for (size_t i = from; i < transforms.size(); ++i)
        if (transforms[i].m_Name == name)
            return int(i);
    return -1;
}

// Compares addresses instead of names, so transforms that share a name stay distinct. The parent
// of a scene root is null and matches no collected entry, which gives the -1 that marks a root
// node.
int IndexOfTransform(const AvatarBuilder::NamedTransforms& transforms, const Transform* transform)
{
    for (size_t i = 0; i < transforms.size(); ++i)
        if (transforms[i].m_Transform == transform)
            return int(i);
    return -1;
}

math::xform LocalXform(const Transform& transform)
{
    const Vector3f& t = transform.GetLocalPosition();
    const Quaternionf& q = transform.GetLocalRotation();
    const Vector3f& s = transform.GetLocalScale();
    // The unused fourth components are fixed at 0 for the translation and 1 for the scale.
    // BoneXform uses the same values, so both sources fill a pose alike.
    return math::xform(math::float4(t.x, t.y, t.z, 0.0f), math::float4(q.x, q.y, q.z, q.w),
                       math::float4(s.x, s.y, s.z, 1.0f));
}

math::xform BoneXform(const SkeletonBone& bone)
{
    return math::xform(math::float4(bone.m_Position.x, bone.m_Position.y, bone.m_Position.z, 0.0f),
                       math::float4(bone.m_Rotation.x, bone.m_Rotation.y, bone.m_Rotation.z, bone.m_Rotation.w),
                       math::float4(bone.m_Scale.x, bone.m_Scale.y, bone.m_Scale.z, 1.0f));
}

// "Root/Hips/Spine" gives "Spine", and a path without a slash comes back whole.
std::string LastPathComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Hashes the characters without a terminator, so an ID computed elsewhere matches only if it
// leaves the terminator out too.
std::uint32_t CRC32(const std::string& text)
{
    kinemar::crc32 crc;
    crc.process_bytes(text.data(), text.size());
    return crc.checksum();
}

// Returns the transform itself when it has no parent. GetAllChildren and GetAllParent both measure
// paths from here, so their paths for the same transform agree.
Transform& TopmostAncestor(Transform& transform)
{
    Transform* top = &transform;
    while (top->GetParent() != nullptr)
        top = top->GetParent();
    return *top;
}

// Pre-order, with an explicit stack of the transforms still to visit and
// their paths, so that a deep hierarchy costs no native stack.
void CollectChildren(Transform& root, std::string rootPath, AvatarBuilder::NamedTransforms& transforms,
                     const AvatarBuilder::Names& names)
{
    std::vector<std::pair<Transform*, std::string>> open;
    open.emplace_back(&root, std::move(rootPath));
    while (!open.empty())
    {
        Transform& transform = *open.back().first;
        // The path has to leave the stack entry before pop_back destroys it. `transform` refers to
        // the scene object, not to the entry, and stays valid.
        const std::string path = std::move(open.back().second);
        open.pop_back();
        const std::string name = NameOf(transform);
        // An empty name list means no filter. A transform that is filtered out is still descended
        // into, so wanted transforms below it are found.
        bool wanted = names.empty();
        for (size_t i = 0; i < names.size() && !wanted; ++i)
            wanted = names[i] == name;
        if (wanted)
            transforms.push_back({name, path, &transform});
        // Children are pushed last to first, so the first child is popped next and siblings come
        // out in their own order.
        for (int i = transform.GetChildrenCount(); i-- > 0;)
        {
            Transform& child = transform.GetChild(i);
            std::string childPath = path;
            AppendTransformPath(childPath, NameOf(child));
            open.emplace_back(&child, std::move(childPath));
        }
    }
}

// The Human of a humanoid rig, in the build arena. Null on allocation failure.
human::Human* BuildHuman(const AvatarBuilder::NamedTransforms& transforms, const HumanDescription& description,
                         const skeleton::Skeleton* rig, const skeleton::SkeletonPose* rigGlobal,
                         kinemar::memory::Allocator& alloc)
{
    // These three maps run parallel to the rig nodes and hold the body bone, left finger bone or
    // right finger bone mapped to a node, with -1 for none. They are separate because finger
    // indices start at 0 again for each hand.
    const int nodes = int(rig->m_Count);
    std::vector<int> body(size_t(nodes), -1), left(size_t(nodes), -1), right(size_t(nodes), -1);
    int leftMapped = 0, rightMapped = 0;
    // Finds the description's entry for a human bone and writes `value` at the nodes carrying its
    // transform name. Reading transforms[n] for rig node n relies on both having the same order. A
    // bone the description lacks leaves the map untouched.
    auto mapBone = [&](const std::string& humanName, std::vector<int>& map, int value, int* counter) {
        const HumanBone* bone = FindHumanBone(description, humanName);
        if (bone == nullptr)
            return;
        for (int n = 0; n < nodes; ++n)
            if (transforms[size_t(n)].m_Name == bone->m_BoneName)
            {
                map[size_t(n)] = value;
                if (counter != nullptr)
                    ++*counter;
            }
    };
    for (int b = 0; b < human::kLastBone; ++b)
        mapBone(HumanTrait::Body::GetBoneName(b), body, b, nullptr);
    for (int f = 0; f < hand::s_BoneCount; ++f)
    {
        mapBone(HumanTrait::GetFingerName(f, true), left, f, &leftMapped);
        mapBone(HumanTrait::GetFingerName(f, false), right, f, &rightMapped);
    }

    // Body bone 0 is the hips. With no node mapped to it, `hips` stays -1 and the walks below run
    // on to the rig's root.
    int hips = -1;
    for (int n = 0; n < nodes; ++n)
        if (body[size_t(n)] == 0)
            hips = n;
    // The mapped nodes and their ancestors up to the hips.
    std::vector<bool> marked(size_t(nodes), false);
    // Counts mapped nodes only, while marking also takes in the unmapped nodes between them and
    // the hips. For a line of Hips, Spine, Extra, Head with Extra unmapped, three axes are counted
    // and four nodes marked.
    int axesCount = 0;
    for (int n = 0; n < nodes; ++n)
    {
        if (body[size_t(n)] == -1 && left[size_t(n)] == -1 && right[size_t(n)] == -1)
            continue;
        ++axesCount;
        for (int a = n; a != -1; a = rig->m_Node[a].m_ParentId)
        {
            marked[size_t(a)] = true;
            if (a == hips)
                break;
        }
    }
    int markedCount = 0;
    for (bool m : marked)
        markedCount += m ? 1 : 0;

    // The extra node is the hips' parent, stored as node 0 ahead of the marked ones. Four marked
    // nodes with three mapped thus give five nodes and three axes.
    skeleton::Skeleton* humanSkeleton = skeleton::CreateSkeleton(markedCount + 1, axesCount, alloc);
    if (humanSkeleton == nullptr)
        return nullptr;
    // Node 0 takes the ID of the hips' rig parent, so the ID search below finds it when the hips
    // are placed and links them to it. Without such a parent the ID is 0.
    const int hipsParent = hips >= 0 ? rig->m_Node[hips].m_ParentId : -1;
    humanSkeleton->m_ID[0] = hipsParent >= 0 ? rig->m_ID[hipsParent] : 0;
    humanSkeleton->m_Node[0].m_ParentId = -1;
    humanSkeleton->m_Node[0].m_AxesId = -1;
    // Node 0 is already filled, so marked nodes go in from 1. Axes are numbered separately,
    // without gaps, in node order.
    int next = 1, nextAxes = 0;
    for (int n = 0; n < nodes; ++n)
    {
        if (!marked[size_t(n)])
            continue;
        humanSkeleton->m_ID[next] = rig->m_ID[n];
        const int rigParent = rig->m_Node[n].m_ParentId;
        // Searched among the nodes placed so far: parents come first.
        int parent = -1;
        // Human node indices differ from rig indices because unmarked nodes are dropped, so the
        // parent is looked up by ID and not by copying its rig index.
        if (rigParent >= 0)
            for (int k = 0; k < next && parent == -1; ++k)
                if (humanSkeleton->m_ID[k] == rig->m_ID[rigParent])
                    parent = k;
        humanSkeleton->m_Node[next].m_ParentId = parent;
        // This must remain the same test as the one that counted the axes. If it accepted more
        // nodes, `nextAxes` would run past the axes the skeleton was created with.
        const bool mapped = body[size_t(n)] != -1 || left[size_t(n)] != -1 || right[size_t(n)] != -1;
        humanSkeleton->m_Node[next].m_AxesId = mapped ? nextAxes++ : -1;
        ++next;
    }

    skeleton::SkeletonPose* referencePose = skeleton::CreateSkeletonPose(humanSkeleton, alloc);
    skeleton::SkeletonPose* globalPose = skeleton::CreateSkeletonPose(humanSkeleton, alloc);
    human::Human* h = human::CreateHuman(humanSkeleton, referencePose, 0, std::uint32_t(axesCount), alloc);
    if (referencePose == nullptr || globalPose == nullptr || h == nullptr)
        return nullptr;
    // A hand exists only if at least one of its finger bones was mapped. The flags are taken from
    // the pointers, so flag and record can't disagree.
    hand::Hand* leftHand = leftMapped > 0 ? hand::CreateHand(alloc) : nullptr;
    hand::Hand* rightHand = rightMapped > 0 ? hand::CreateHand(alloc) : nullptr;
    h->m_LeftHand = leftHand;
    h->m_RightHand = rightHand;
    h->m_HasLeftHand = leftHand != nullptr;
    h->m_HasRightHand = rightHand != nullptr;
    for (int n = 0; n < nodes; ++n)
    {
        // The bone index tables refer to nodes of the human skeleton, so the rig node is
        // translated through its ID before it is stored.
        const int node = skeleton::SkeletonFindNode(humanSkeleton, rig->m_ID[n]);
        if (body[size_t(n)] != -1)
            h->m_HumanBoneIndex[body[size_t(n)]] = node;
        if (leftHand != nullptr && left[size_t(n)] != -1)
            leftHand->m_HandBoneIndex[left[size_t(n)]] = node;
        if (rightHand != nullptr && right[size_t(n)] != -1)
            rightHand->m_HandBoneIndex[right[size_t(n)]] = node;
    }
    h->m_ArmTwist = description.m_ArmTwist;
    h->m_ForeArmTwist = description.m_ForeArmTwist;
    h->m_UpperLegTwist = description.m_UpperLegTwist;
    h->m_LegTwist = description.m_LegTwist;
    h->m_ArmStretch = description.m_ArmStretch;
    h->m_LegStretch = description.m_LegStretch;
    h->m_FeetSpacing = description.m_FeetSpacing;

    skeleton::SkeletonPoseCopy(rig, rigGlobal, humanSkeleton, globalPose);
    // Must follow the copy, so that node 0 ends up with a default xform whatever the copy put
    // there. The axes, collider and hand setup below all read this pose.
    globalPose->m_X[0] = math::xform();
    human::HumanAdjustMass(h);
    human::HumanSetupAxes(h, globalPose);
    human::HumanSetupCollider(h, globalPose);
    if (leftHand != nullptr)
        hand::HandSetupAxes(leftHand, globalPose, humanSkeleton, true);
    if (rightHand != nullptr)
        hand::HandSetupAxes(rightHand, globalPose, humanSkeleton, false);

    // Limits the description modified, in radians.
    auto applyLimit = [&](const std::string& humanName, int node) {
        // Leaves the limits from the axes setup in place when the bone is not described, has no
        // node or was not marked as modified. Running after that setup makes the description's
        // limits the ones that stay.
        const HumanBone* bone = FindHumanBone(description, humanName);
        if (bone == nullptr || node < 0 || !bone->m_Limit.m_Modified)
            return;
        math::Axes* axes = skeleton::SkeletonNodeAxes(humanSkeleton, node);
        if (axes == nullptr)
            return;
        const SkeletonBoneLimit& limit = bone->m_Limit;
        // The description holds degrees: a range of -90 to 45 is stored as about -1.571 to 0.785.
        axes->m_Limit.m_Min = math::float4(limit.m_Min.x, limit.m_Min.y, limit.m_Min.z, 0.0f) * kDegreesToRadians;
        axes->m_Limit.m_Max = math::float4(limit.m_Max.x, limit.m_Max.y, limit.m_Max.z, 0.0f) * kDegreesToRadians;
    };
    for (int b = 0; b < human::kLastBone; ++b)
        applyLimit(HumanTrait::Body::GetBoneName(b), h->m_HumanBoneIndex[b]);
    for (int f = 0; f < hand::s_BoneCount; ++f)
    {
        if (leftHand != nullptr)
            applyLimit(HumanTrait::GetFingerName(f, true), leftHand->m_HandBoneIndex[f]);
        if (rightHand != nullptr)
            applyLimit(HumanTrait::GetFingerName(f, false), rightHand->m_HandBoneIndex[f]);
    }
    return h;
}
} // namespace

// Returns an empty string on success and a message naming the root on failure. The asset is set in
// the last step, so an early return leaves the avatar's asset as it was.
std::string AvatarBuilder::BuildAvatar(Avatar& avatar, GameObject& root, const HumanDescription& description,
                                       const Options& options)
{
    ProfilerScope sample(gBuildAvatar, &avatar);
    NamedTransforms transforms;
    const std::string message = GenerateAvatarMap(root, transforms, description, options.m_AvatarType,
                                                  options.m_SkeletonBonesOnly);
    if (!message.empty())
        return Format("AvatarBuilder '%s': %s", root.GetName(), message);

    // The rig, poses, human and constant are allocated here and go away with the arena when the
    // function returns. Whatever is to outlive the build has to be copied out of it.
    kinemar::memory::ChainedAllocator arena(kBuildArenaBlockSize);
    TOSVector tos;
    const int nodes = int(transforms.size());
    skeleton::Skeleton* rig = skeleton::CreateSkeleton(nodes, 0, arena);
    std::uint32_t* nameIDs = arena.ConstructArray<std::uint32_t>(size_t(nodes));
    // With no nodes a null name array is accepted, as there is nothing to store in it.
    if (rig == nullptr || (nodes > 0 && nameIDs == nullptr))
        return Format("AvatarBuilder '%s': %s", root.GetName(), "out of memory");
    for (int i = 0; i < nodes; ++i)
    {
        const NamedTransform& entry = transforms[size_t(i)];
        // A transform whose direct parent was not collected becomes a root of the rig, even if a
        // more distant ancestor was. Parents precede their children in the list, so a parent index
        // is lower than the node's own.
        rig->m_Node[i].m_ParentId = IndexOfTransform(transforms, entry.m_Transform->GetParent());
        rig->m_Node[i].m_AxesId = -1;
        // The node ID comes from the whole path, the name ID from its last part only. Nodes at
        // "Root/L/Hand" and "Root/R/Hand" share a name ID but are told apart by path.
        rig->m_ID[i] = ProccessString(tos, entry.m_Path);
        nameIDs[i] = CRC32(LastPathComponent(entry.m_Path));
    }

    // The reference pose: the transforms' (with m_ReadTransform), then the
    // description's skeleton by name.
    skeleton::SkeletonPose* reference = skeleton::CreateSkeletonPose(rig, arena);
    skeleton::SkeletonPose* global = skeleton::CreateSkeletonPose(rig, arena);
    skeleton::SkeletonPose* defaults = skeleton::CreateSkeletonPose(rig, arena);
    if (options.m_ReadTransform && reference != nullptr)
        ReadFromLocalTransformToSkeletonPose(*reference, transforms);
    const std::vector<SkeletonBone>& bones = description.m_Skeleton;
    if (reference != nullptr && !bones.empty() && nodes > 0)
    {
        // The description's first bone applies only to node 0, and the later ones are searched
        // from node 1. A later bone that has the root's name therefore can't overwrite the root's
        // pose.
        if (bones[0].m_Name == transforms[0].m_Name)
            reference->m_X[0] = BoneXform(bones[0]);
        for (size_t k = 1; k < bones.size(); ++k)
        {
            const int node = FindNamed(transforms, bones[k].m_Name, 1);
            if (node != -1)
                reference->m_X[node] = BoneXform(bones[k]);
        }
    }
    // Has to wait until the description's bones are in the reference pose, because the human setup
    // and the root motion xform both start from these global values.
    if (reference != nullptr && global != nullptr)
        skeleton::SkeletonPoseComputeGlobal(rig, reference, global);
    // Unlike the reference pose, this one takes the transforms' values whatever m_ReadTransform
    // says and is not changed by the description's skeleton.
    if (defaults != nullptr)
        ReadFromLocalTransformToSkeletonPose(*defaults, transforms);

    math::xform rootMotionX;
    int rootMotionIndex = -1;
    skeleton::Skeleton* rootMotion = nullptr;
    std::vector<int> chain;
    human::Human* humanRecord = nullptr;
    if (options.m_AvatarType == kHumanoidAvatar)
    {
        humanRecord = global != nullptr ? BuildHuman(transforms, description, rig, global, arena) : nullptr;
        if (humanRecord == nullptr)
            return Format("AvatarBuilder '%s': %s", root.GetName(), "out of memory");
    }
    else
    {
        // If the bone is not found, the index stays -1, no chain is built and the constant is
        // created without root motion.
        const int node = FindNamed(transforms, description.m_RootMotionBoneName);
        if (node != -1 && global != nullptr)
        {
            rootMotionIndex = node;
            rootMotionX = global->m_X[node];
            // The node and its ancestors up to node 0, as one chain in rig order.
            for (int a = node; a != -1; a = rig->m_Node[a].m_ParentId)
            {
                // Walking upward while inserting at the front gives root-first order. With rig
                // parents -1, 0, 1, 1 for nodes 0 to 3, node 3 yields the chain 0, 1, 3.
                chain.insert(chain.begin(), a);
                if (a == 0)
                    break;
            }
            rootMotion = skeleton::CreateSkeleton(int(chain.size()), 0, arena);
            if (rootMotion == nullptr)
                return Format("AvatarBuilder '%s': %s", root.GetName(), "out of memory");
            for (size_t k = 0; k < chain.size(); ++k)
            {
                // The chain is a straight line, so the parent is simply the entry before: the
                // chain 0, 1, 3 gets parents -1, 0, 1. Its IDs remain those of the rig nodes.
                rootMotion->m_ID[k] = rig->m_ID[chain[k]];
                rootMotion->m_Node[k].m_ParentId = int(k) - 1;
            }
        }
    }

    // A humanoid arrives here with a null root motion and index -1, a generic avatar with a null
    // human.
    kinemar::animation::AvatarConstant* constant = kinemar::animation::CreateAvatarConstant(
        rig, reference, defaults, humanRecord, rootMotion, rootMotionIndex, rootMotionX, arena);
    if (constant == nullptr)
        return Format("AvatarBuilder '%s': %s", root.GetName(), "out of memory");
    // The chain's pose too: left out, it would be stored empty beside a
    // chain of nodes, and read past by whoever walks the chain.
    if (rootMotion != nullptr && reference != nullptr)
    {
        skeleton::SkeletonPose* chainPose = skeleton::CreateSkeletonPose(rootMotion, arena);
        if (chainPose == nullptr)
            return Format("AvatarBuilder '%s': %s", root.GetName(), "out of memory");
        // Neighbours in the chain are parent and child in the rig as well, so the local xforms of
        // the reference pose carry over unchanged.
        for (size_t k = 0; k < chain.size(); ++k)
            chainPose->m_X[k] = reference->m_X[chain[k]];
        constant->m_RootMotionSkeletonPose = chainPose;
    }
    // One name ID per rig node, in node order, which is why the count is the node count.
    constant->m_SkeletonNameIDCount = std::uint32_t(nodes);
    constant->m_SkeletonNameIDArray = nameIDs;
    avatar.SetAsset(constant, tos);
    return std::string();
}

// Validates in stages, from the description alone to the collected transforms, and returns the
// first problem found. Results are appended to `transforms`, so the caller passes an empty list.
std::string AvatarBuilder::GenerateAvatarMap(GameObject& root, NamedTransforms& transforms,
                                             const HumanDescription& description, AvatarType type,
                                             bool skeletonBonesOnly)
{
    std::string message;
    if (type == kHumanoidAvatar && !IsValidHumanDescription(description, message))
        return message;
    // The whole hierarchy, without the name filter. The hips and the root motion bone are looked
    // up here, so these two messages mean the transform is missing from the hierarchy itself.
    NamedTransforms all;
    GetAllChildren(root.GetTransform(), all, Names());
    if (type == kHumanoidAvatar && GetHipsNode(description, all) == nullptr)
    {
        const HumanBone* hips = FindHumanBone(description, "Hips");
        return Format("Transform '%s' for human bone '%s' not found", hips != nullptr ? hips->m_BoneName : "",
                      "Hips");
    }
    // A generic avatar may leave the root motion name empty. Only a name that is given must
    // resolve.
    if (type == kGenericAvatar && !description.m_RootMotionBoneName.empty() &&
        GetRootMotionNode(description, all) == nullptr)
        return Format("Cannot find root motion transform '%s'", description.m_RootMotionBoneName);
    // Stays empty without `skeletonBonesOnly`, and also when the description has no skeleton
    // bones. In both cases GetAllChildren takes everything.
    Names names;
    if (skeletonBonesOnly)
        for (const SkeletonBone& bone : description.m_Skeleton)
            names.push_back(bone.m_Name);
    GetAllChildren(root.GetTransform(), transforms, names);
    // Checks the filtered list, so a bone that exists in the hierarchy but was left out of the
    // description's skeleton is reported here.
    if (type == kHumanoidAvatar && !IsValidHuman(description, transforms, message))
        return message;
    return std::string();
}

// Needs no transforms: it only tests whether the description is consistent in itself. `message` is
// written only when the result is false.
bool AvatarBuilder::IsValidHumanDescription(const HumanDescription& description, std::string& message)
{
    // The Human is shared by every humanoid on the avatar, and these feed the
    // twist and stretch solve every frame.
    const float parameters[] = {description.m_ArmTwist,   description.m_ForeArmTwist, description.m_UpperLegTwist,
                                description.m_LegTwist,   description.m_ArmStretch,   description.m_LegStretch,
                                description.m_FeetSpacing};
    if (!AllFinite(parameters, std::size(parameters)))
    {
        message = "HumanDescription: the twist, stretch and feet spacing values must be finite";
        return false;
    }
    for (int b = 0; b < human::kLastBone; ++b)
    {
        // Requires just an entry for the bone. Whether its transform exists is left to
        // IsValidHuman.
        if (HumanTrait::RequiredBone(b) && FindHumanBone(description, HumanTrait::Body::GetBoneName(b)) == nullptr)
        {
            message = Format("Required human bone '%s' not found", HumanTrait::Body::GetBoneName(b));
            return false;
        }
    }
    const std::vector<HumanBone>& bones = description.m_Human;
    for (size_t k = 0; k < bones.size(); ++k)
    {
        if (bones[k].m_BoneName.empty())
            continue;
        // FindHumanBone returns the first match, so a second entry for the same human bone would
        // never be used. "Hips" mapped to both A and B is rejected.
        for (size_t later = k + 1; later < bones.size(); ++later)
            if (bones[later].m_HumanName == bones[k].m_HumanName)
            {
                message = Format("Found duplicate human bone '%s' with transform '%s' and '%s'", bones[k].m_HumanName,
                                 bones[later].m_BoneName, bones[k].m_BoneName);
                return false;
            }
    }
    for (size_t k = 0; k < bones.size(); ++k)
    {
        if (bones[k].m_BoneName.empty())
            continue;
        // The reverse case, one transform serving two human bones. BuildHuman keeps a single body
        // bone per node, so the later of two body bones would replace the earlier one.
        for (size_t later = k + 1; later < bones.size(); ++later)
            if (bones[later].m_BoneName == bones[k].m_BoneName)
            {
                message = Format("Found duplicate transform '%s' for human bone '%s' and '%s'", bones[k].m_BoneName,
                                 bones[later].m_HumanName, bones[k].m_HumanName);
                return false;
            }
    }
    return true;
}

bool AvatarBuilder::IsValidHuman(const HumanDescription& description, const NamedTransforms& transforms,
                                 std::string& message)
{
    for (int b = 0; b < human::kLastBone; ++b)
    {
        if (!HumanTrait::RequiredBone(b))
            continue;
        const std::string name = HumanTrait::Body::GetBoneName(b);
        const HumanBone* bone = FindHumanBone(description, name);
        if (bone == nullptr)
        {
            message = Format("Required human bone '%s' not found", name);
            return false;
        }
        if (FindNamed(transforms, bone->m_BoneName) == -1)
        {
            message = Format("Transform '%s' for human bone '%s' not found", bone->m_BoneName, name);
            return false;
        }
    }
    // Indexed by human bone, with the hips at 0, as GetTransform expects.
    const Names boneNames = HumanTrait::GetBoneName();
    if (Transform* hips = GetTransform(0, description, transforms, boneNames))
    {
        // BuildHuman makes the hips' parent node 0 of the human skeleton, so the parent must exist
        // and be among the collected transforms.
        Transform* parent = hips->GetParent();
        if (parent == nullptr)
        {
            message = Format("Hips bone '%s' must have a parent", NameOf(*hips));
            return false;
        }
        if (FindNamed(transforms, NameOf(*parent)) == -1)
        {
            message = Format("Hips bone parent '%s' must be included in the HumanDescription Skeleton", NameOf(*parent));
            return false;
        }
    }
    for (int i = 0; i < HumanTrait::kBoneCount; ++i)
    {
        Transform* t = GetTransform(i, description, transforms, boneNames);
        if (t == nullptr)
            continue;
        // Climbs past optional bones to the nearest required one, since an optional parent may be
        // unmapped. If a bone's parent is optional and its grandparent required, the hierarchy is
        // tested against the grandparent.
        int required = HumanTrait::GetParent(i);
        while (required != -1 && !HumanTrait::RequiredBone(required))
            required = HumanTrait::GetParent(required);
        if (required == -1)
            continue;
        Transform* p = GetTransform(required, description, transforms, boneNames);
        // Other transforms may lie between the two. What matters is that the required bone's
        // transform is above this one or is the same.
        if (p != nullptr && !IsChildOrSameTransform(*t, *p))
        {
            message = Format("Transform '%s' is not an ancestor of '%s'", NameOf(*p), NameOf(*t));
            return false;
        }
    }
    return true;
}

// The starting transform is collected too, if the filter lets it through, and comes first. Entries
// are appended to those already in the list.
void AvatarBuilder::GetAllChildren(Transform& transform, NamedTransforms& transforms, const Names& names)
{
    CollectChildren(transform, CalculateTransformPath(transform, &TopmostAncestor(transform)), transforms, names);
}

// Null both when the description has no "Hips" entry and when the list has no transform of that
// name.
Transform* AvatarBuilder::GetHipsNode(const HumanDescription& description, const NamedTransforms& transforms)
{
    const HumanBone* hips = FindHumanBone(description, "Hips");
    const int node = hips != nullptr ? FindNamed(transforms, hips->m_BoneName) : -1;
    return node != -1 ? transforms[size_t(node)].m_Transform : nullptr;
}

Transform* AvatarBuilder::GetRootMotionNode(const HumanDescription& description, const NamedTransforms& transforms)
{
    const int node = FindNamed(transforms, description.m_RootMotionBoneName);
    return node != -1 ? transforms[size_t(node)].m_Transform : nullptr;
}

// Goes from human bone index to human name to transform name to list entry, and returns null as
// soon as one step fails. An index outside `boneNames` also gives null.
Transform* AvatarBuilder::GetTransform(int humanBone, const HumanDescription& description,
                                       const NamedTransforms& transforms, const Names& boneNames)
{
    if (humanBone < 0 || size_t(humanBone) >= boneNames.size())
        return nullptr;
    const HumanBone* bone = FindHumanBone(description, boneNames[size_t(humanBone)]);
    const int node = bone != nullptr ? FindNamed(transforms, bone->m_BoneName) : -1;
    return node != -1 ? transforms[size_t(node)].m_Transform : nullptr;
}

void AvatarBuilder::GetAllParent(Transform& transform, NamedTransforms& transforms, const Names& names,
                                 bool includeSelf)
{
    Transform& top = TopmostAncestor(transform);
    std::vector<Transform*> ancestors;
    // Inserting at the front turns the upward walk into topmost-first order, the same parent-first
    // order that GetAllChildren produces.
    for (Transform* a = transform.GetParent(); a != nullptr; a = a->GetParent())
        ancestors.insert(ancestors.begin(), a);
    if (includeSelf)
        ancestors.push_back(&transform);
    for (Transform* a : ancestors)
    {
        const std::string name = NameOf(*a);
        bool wanted = names.empty();
        for (size_t i = 0; i < names.size() && !wanted; ++i)
            wanted = names[i] == name;
        if (wanted)
            transforms.push_back({name, CalculateTransformPath(*a, &top), a});
    }
}

// One pass takes off one layer of leaves, since a parent comes before its children and was still
// judged with them present. For A, B, C in a line, none of them human, the first call removes C
// and the next B. Repeating until the result is false strips the whole branch.
bool AvatarBuilder::RemoveAllNoneHumanLeaf(NamedTransforms& transforms, const HumanDescription& description)
{
    bool removed = false;
    for (size_t i = 0; i < transforms.size();)
    {
        const Transform& t = *transforms[i].m_Transform;
        bool leaf = true;
        // A leaf is a transform with no direct child in the list, even if the scene has children
        // below it. The children are matched by name.
        for (int c = 0; c < t.GetChildrenCount() && leaf; ++c)
            leaf = FindNamed(transforms, NameOf(t.GetChild(c))) == -1;
        bool human = false;
        for (const HumanBone& bone : description.m_Human)
            human = human || bone.m_BoneName == transforms[i].m_Name;
        if (leaf && !human)
        {
            // The next entry moves into position i, so the index advances only when nothing is
            // erased.
            transforms.erase(transforms.begin() + std::ptrdiff_t(i));
            removed = true;
        }
        else
            ++i;
    }
    return removed;
}

// Compares the local bone positions stored in the human with those of the transforms and adds a
// line to `report` for each deviating node. An avatar that is not human, or lacks a rig or stored
// pose, counts as matching.
bool AvatarBuilder::TPoseMatch(const kinemar::animation::AvatarConstant& constant, const NamedTransforms& transforms,
                               std::string& report)
{
    if (!constant.IsHuman())
        return true;
    const human::Human* h = constant.m_Human.Get();
    const skeleton::Skeleton* rig = constant.m_AvatarSkeleton.Get();
    const skeleton::Skeleton* humanSkeleton = h->m_Skeleton.Get();
    const skeleton::SkeletonPose* stored = h->m_SkeletonPose.Get();
    if (rig == nullptr || stored == nullptr)
        return true;
    kinemar::memory::KinemarAllocator alloc(kMemTempAlloc);
    skeleton::SkeletonPose* rigPose = skeleton::CreateSkeletonPose(rig, alloc);
    skeleton::SkeletonPose* humanPose = skeleton::CreateSkeletonPose(humanSkeleton, alloc);
    bool matched = true;
    if (rigPose != nullptr && humanPose != nullptr)
    {
        // Pairs transform i with rig node i, so the list must have the order the avatar was built
        // from.
        for (std::uint32_t i = 0; i < rig->m_Count && i < transforms.size(); ++i)
            rigPose->m_X[i] = LocalXform(*transforms[i].m_Transform);
        skeleton::SkeletonPoseCopy(rig, rigPose, humanSkeleton, humanPose);
        const int first = h->m_HumanBoneIndex[human::kLeftUpperLeg];
        // Nodes placed before the left upper leg are not compared. If that bone is unmapped, the
        // loop starts at the node count and nothing is compared.
        for (std::uint32_t n = first < 0 ? humanSkeleton->m_Count : std::uint32_t(first);
             n < humanSkeleton->m_Count && n < stored->m_Count; ++n)
        {
            const math::float4 d = stored->m_X[n].t - humanPose->m_X[n].t;
            // Dividing by the human's scale makes the tolerance relative to its size. A deviation
            // of 0.003 gives an error of 3 at scale 1 and is reported, but 0.75 at scale 4, which
            // passes.
            const float error = std::sqrt(math::dot3(d, d)) / h->m_Scale * 1000.0f;
            if (error > 1.0f)
            {
                // The human node is traced back to its rig node only to name it in the report. If
                // either index is out of range, the line is written with an empty name.
                const std::int32_t rigNode = n < constant.m_HumanSkeletonIndexCount
                                                 ? constant.m_HumanSkeletonIndexArray[n]
                                                 : -1;
                const std::string name =
                    rigNode >= 0 && size_t(rigNode) < transforms.size() ? transforms[size_t(rigNode)].m_Name : "";
                char line[64];
                std::snprintf(line, sizeof(line), "%f", error);
                report += "'" + name + "' : position error = " + line + " mm\n";
                matched = false;
            }
        }
    }
    skeleton::DestroySkeletonPose(humanPose, alloc);
    skeleton::DestroySkeletonPose(rigPose, alloc);
    return matched;
}

// Copies by position up to the shorter of the two, so pose entries beyond the transforms keep
// their previous values.
void AvatarBuilder::ReadFromLocalTransformToSkeletonPose(skeleton::SkeletonPose& pose,
                                                         const NamedTransforms& transforms)
{
    for (std::uint32_t i = 0; i < pose.m_Count && i < transforms.size(); ++i)
        pose.m_X[i] = LocalXform(*transforms[i].m_Transform);
}
