#include "Runtime/Animation/OptimizeTransformHierarchy.h"

#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/KinemarUtility.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/MiscCore/GameObjectQueries.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

namespace
{
TransformHierarchyObjectCalls gObjectCalls;

bool HasObjectCalls()
{
    if (gObjectCalls.createGameObject != nullptr && gObjectCalls.destroyObject != nullptr)
        return true;
    ErrorString("The transform hierarchy cannot be changed: no game object calls are installed.");
    return false;
}

// The text after the last "/", or all of it.
std::string LastPathComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The text before the last "/", or "".
std::string ParentPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

template<class T>
T* Alive(int instanceID)
{
    return dynamic_cast<T*>(Object::IDToPointer(instanceID));
}

std::vector<SkinnedMeshRenderer*> SkinnedMeshesBelow(const Tovix::GameObject& go)
{
    std::vector<Tovix::Component*> components;
    GetComponentsInChildren(go, true, ClassID(SkinnedMeshRenderer), components);
    std::vector<SkinnedMeshRenderer*> renderers;
    for (Tovix::Component* component : components)
        renderers.push_back(static_cast<SkinnedMeshRenderer*>(component));
    return renderers;
}

// The Animator of `go` when it can switch to the other form, else null.
Animator* AnimatorToSwitch(Tovix::GameObject& go, bool hierarchical)
{
    Animator* animator = go.QueryComponent<Animator>();
    if (animator == nullptr || !animator->IsOptimizable() || animator->GetHasTransformHierarchy() != hierarchical)
        return nullptr;
    return animator;
}
} // namespace

void SetTransformHierarchyObjectCalls(const TransformHierarchyObjectCalls& calls)
{
    gObjectCalls = calls;
}

// Depth first, as a recursion over each moved child would go, but with an
// explicit stack of instance IDs: every SetParent sends transform messages to
// scripts, which may destroy any Transform here (the root included) at once.
void FlattenHierarchyRecurse(Transform& root, Transform& transform)
{
    const int rootID = root.GetInstanceID();
    std::vector<int> stack{transform.GetInstanceID()};
    while (!stack.empty())
    {
        Transform* rootNow = Alive<Transform>(rootID);
        if (rootNow == nullptr)
            return;
        Transform* current = Alive<Transform>(stack.back());
        if (current == nullptr || current->GetChildrenCount() == 0)
        {
            stack.pop_back();
            continue;
        }
        Transform& child = current->GetChild(0);
        const int childID = child.GetInstanceID();
        if (!child.SetParent(rootNow, kWorldPositionStays))
        {
            // Its children stay where they are; the walk goes on with the parent's.
            stack.pop_back();
            continue;
        }
        stack.push_back(childID);
    }
}

void RemoveUnnecessaryTransforms(Tovix::GameObject& go, const HumanDescription* description,
                                 const std::string* exposedNames, size_t count, bool keepSkinningBones)
{
    if (!HasObjectCalls())
        return;
    std::vector<Transform*> transforms;
    BuildTransformList(go.GetTransform(), transforms);
    std::vector<char> keep(transforms.size(), 0);
    auto indexOf = [&transforms](const Transform* transform) -> int {
        for (size_t i = 0; i < transforms.size(); ++i)
            if (transforms[i] == transform)
                return int(i);
        return -1;
    };
    for (size_t i = 0; i < transforms.size(); ++i)
    {
        const Tovix::GameObject& owner = transforms[i]->GetGameObject();
        keep[i] = owner.GetComponentCount() > 1;
        if (description == nullptr)
            continue;
        const std::string name = owner.GetName();
        for (const HumanBone& bone : description->m_Human)
            keep[i] = keep[i] || bone.m_BoneName == name;
        if (!description->m_RootMotionBoneName.empty() && description->m_RootMotionBoneName == name)
            keep[i] = 1;
    }
    for (size_t i = 0; i < count; ++i)
    {
        const int found = indexOf(FindRelativeTransformWithPath(go.GetTransform(), exposedNames[i].c_str()));
        if (found != -1)
            keep[size_t(found)] = 1;
    }
    if (keepSkinningBones)
        for (SkinnedMeshRenderer* renderer : SkinnedMeshesBelow(go))
            for (const PPtr<Transform>& bone : renderer->GetBones())
            {
                const int found = indexOf(bone);
                if (found != -1)
                    keep[size_t(found)] = 1;
            }
    // Ancestors of kept Transforms stay with them.
    for (size_t i = transforms.size(); i-- > 1;)
        if (keep[i])
        {
            const int parent = indexOf(transforms[i]->GetParent());
            if (parent != -1)
                keep[size_t(parent)] = 1;
        }
    // Children before parents: a destroyed game object takes nothing kept
    // along. Each destruction sends transform messages to scripts, which may
    // destroy listed Transforms at once: they are looked up again by ID.
    std::vector<int> ids(transforms.size());
    for (size_t i = 0; i < transforms.size(); ++i)
        ids[i] = transforms[i]->GetInstanceID();
    transforms.clear();
    for (size_t i = ids.size(); i-- > 0;)
        if (!keep[i])
            if (Transform* transform = Alive<Transform>(ids[i]))
                if (Tovix::GameObject* owner = transform->GetGameObjectPtr())
                    gObjectCalls.destroyObject(owner);
}

void OptimizeTransformHierarchy(Tovix::GameObject& go, const std::string* exposedPaths, size_t count)
{
    Animator* animator = AnimatorToSwitch(go, true);
    if (animator == nullptr || !HasObjectCalls())
        return;
    // The walks below send transform messages to scripts, which may destroy
    // the rig, its Animator or any bone at once: only IDs are held across them.
    const int goID = go.GetInstanceID();
    const int animatorID = animator->GetInstanceID();
    Transform& rootTransform = animator->GetAvatarRoot();
    const int rootID = rootTransform.GetInstanceID();
    Tovix::GameObject& root = rootTransform.GetGameObject();

    // A skinned mesh keeps its place: its Transform goes where its root bone was.
    for (SkinnedMeshRenderer* renderer : SkinnedMeshesBelow(root))
    {
        if (Transform* bone = renderer->GetRootBone())
            renderer->GetGameObject().GetTransform().SetPositionAndRotation(bone->GetPosition(), bone->GetRotation());
        renderer->SetRootBone(PPtr<Transform>());
        renderer->SetBones(std::vector<PPtr<Transform>>());
    }

    std::vector<int> children;
    for (int i = 0; i < rootTransform.GetChildrenCount(); ++i)
        children.push_back(rootTransform.GetChild(i).GetInstanceID());
    // Ends quietly once the rig, its Animator or its root is gone.
    auto rigAlive = [&]() {
        return Alive<Tovix::GameObject>(goID) != nullptr && Alive<Animator>(animatorID) != nullptr &&
               Alive<Transform>(rootID) != nullptr;
    };
    for (int childID : children)
    {
        if (!rigAlive())
            return;
        if (Transform* child = Alive<Transform>(childID))
            FlattenHierarchyRecurse(*Alive<Transform>(rootID), *child);
    }

    std::vector<std::string> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i)
        names.push_back(LastPathComponent(exposedPaths[i]));
    if (!rigAlive())
        return;
    RemoveUnnecessaryTransforms(*Alive<Tovix::GameObject>(goID), nullptr, names.data(), names.size(), false);
    if (rigAlive())
        Alive<Animator>(animatorID)->SetHasTransformHierarchy(false);
}

namespace
{
// What the avatar says of one skeleton node, read before any script runs.
struct BonePlan
{
    std::string name;
    std::string parentPath;
    bool hasPose = false;
    Vector3f position, scale;
    Quaternionf rotation;
};

std::vector<BonePlan> PlanBones(const Avatar& avatar)
{
    std::vector<BonePlan> plan;
    const kinemar::animation::AvatarConstant* constant = avatar.GetAsset();
    const kinemar::skeleton::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    const kinemar::skeleton::SkeletonPose* defaults = constant != nullptr ? constant->m_DefaultPose.Get() : nullptr;
    if (skeleton == nullptr)
        return plan;
    const TOSVector& tos = avatar.GetTOS();
    for (std::uint32_t i = 1; i < skeleton->m_Count; ++i)
    {
        const std::string path = FindString(tos, skeleton->m_ID[i]);
        BonePlan bone;
        bone.name = LastPathComponent(path);
        bone.parentPath = ParentPath(path);
        if (defaults != nullptr && i < defaults->m_Count)
        {
            const math::xform& x = defaults->m_X[i];
            bone.hasPose = true;
            bone.position = Vector3f(x.t.x, x.t.y, x.t.z);
            bone.rotation = Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w);
            bone.scale = Vector3f(x.s.x, x.s.y, x.s.z);
        }
        plan.push_back(bone);
    }
    return plan;
}
} // namespace

void DeoptimizeTransformHierarchy(Tovix::GameObject& go)
{
    Animator* animator = AnimatorToSwitch(go, false);
    if (animator == nullptr || !HasObjectCalls())
        return;
    // Each SetParent sends transform messages to scripts, which may destroy
    // the rig, its Animator, its avatar or a bone at once: IDs and a plan
    // read from the avatar beforehand are all that is held across them.
    const int animatorID = animator->GetInstanceID();
    const int rootID = animator->GetAvatarRoot().GetInstanceID();
    const std::vector<BonePlan> plan = PlanBones(*animator->GetAvatar());

    for (const BonePlan& bone : plan)
    {
        Transform* root = Alive<Transform>(rootID);
        if (root == nullptr || Alive<Animator>(animatorID) == nullptr)
            return;
        Transform* transform = FindTransformWithName(root, bone.name.c_str());
        if (transform == nullptr)
            transform = &gObjectCalls.createGameObject(bone.name).GetTransform();
        const int transformID = transform->GetInstanceID();
        Transform* parent = bone.parentPath.empty() ? root : FindRelativeTransformWithPath(*root, bone.parentPath.c_str());
        // A parent the table cannot name leaves the bone at the root.
        transform->SetParent(parent != nullptr ? parent : root, kWorldPositionStays);
        transform = Alive<Transform>(transformID);
        if (transform == nullptr || !bone.hasPose)
            continue;
        transform->SetLocalPosition(bone.position);
        transform->SetLocalRotation(bone.rotation);
        transform->SetLocalScale(bone.scale);
    }

    animator = Alive<Animator>(animatorID);
    Transform* root = Alive<Transform>(rootID);
    const Avatar* avatar = animator != nullptr ? animator->GetAvatar() : nullptr;
    if (root == nullptr || avatar == nullptr)
        return;
    const kinemar::animation::AvatarConstant* constant = avatar->GetAsset();
    const kinemar::skeleton::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    // The Transform of the skeleton node with that key, or null.
    auto boneOf = [&](std::uint32_t key) -> Transform* {
        if (skeleton == nullptr || key == 0 || kinemar::skeleton::SkeletonFindNode(skeleton, key) < 0)
            return nullptr;
        return FindRelativeTransformWithPath(*root, FindString(avatar->GetTOS(), key).c_str());
    };
    for (SkinnedMeshRenderer* renderer : SkinnedMeshesBelow(root->GetGameObject()))
    {
        const Mesh* mesh = renderer->GetMesh();
        Transform* rootBone = mesh != nullptr ? boneOf(mesh->GetRootBoneNameHash()) : nullptr;
        if (rootBone != &renderer->GetGameObject().GetTransform())
            renderer->SetRootBone(PPtr<Transform>(rootBone));
        if (mesh == nullptr)
            continue;
        std::vector<PPtr<Transform>> bones;
        for (std::uint32_t key : mesh->GetBoneNameHashes())
            bones.push_back(PPtr<Transform>(boneOf(key)));
        renderer->SetBones(bones);
    }
    animator->SetHasTransformHierarchy(true);
}
