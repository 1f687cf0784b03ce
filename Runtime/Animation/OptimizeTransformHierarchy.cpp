#include "Runtime/Animation/OptimizeTransformHierarchy.h"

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

void BuildTransformList(Transform& transform, std::vector<Transform*>& list)
{
    list.push_back(&transform);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        BuildTransformList(transform.GetChild(i), list);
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

void FlattenHierarchyRecurse(Transform& root, Transform& transform)
{
    while (transform.GetChildrenCount() > 0)
    {
        Transform& child = transform.GetChild(0);
        if (!child.SetParent(&root, kWorldPositionStays))
            return;
        FlattenHierarchyRecurse(root, child);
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
    // Children before parents: a destroyed game object takes nothing kept along.
    for (size_t i = transforms.size(); i-- > 0;)
        if (!keep[i])
            gObjectCalls.destroyObject(&transforms[i]->GetGameObject());
}

void OptimizeTransformHierarchy(Tovix::GameObject& go, const std::string* exposedPaths, size_t count)
{
    Animator* animator = AnimatorToSwitch(go, true);
    if (animator == nullptr || !HasObjectCalls())
        return;
    Transform& rootTransform = animator->GetAvatarRoot();
    Tovix::GameObject& root = rootTransform.GetGameObject();

    // A skinned mesh keeps its place: its Transform goes where its root bone was.
    for (SkinnedMeshRenderer* renderer : SkinnedMeshesBelow(root))
    {
        if (Transform* bone = renderer->GetRootBone())
            renderer->GetGameObject().GetTransform().SetPositionAndRotation(bone->GetPosition(), bone->GetRotation());
        renderer->SetRootBone(PPtr<Transform>());
        renderer->SetBones(std::vector<PPtr<Transform>>());
    }

    std::vector<Transform*> children;
    for (int i = 0; i < rootTransform.GetChildrenCount(); ++i)
        children.push_back(&rootTransform.GetChild(i));
    for (Transform* child : children)
        FlattenHierarchyRecurse(rootTransform, *child);

    std::vector<std::string> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i)
        names.push_back(LastPathComponent(exposedPaths[i]));
    RemoveUnnecessaryTransforms(go, nullptr, names.data(), names.size(), false);
    animator->SetHasTransformHierarchy(false);
}

void DeoptimizeTransformHierarchy(Tovix::GameObject& go)
{
    Animator* animator = AnimatorToSwitch(go, false);
    if (animator == nullptr || !HasObjectCalls())
        return;
    const Avatar* avatar = animator->GetAvatar();
    const kinemar::animation::AvatarConstant* constant = avatar->GetAsset();
    const kinemar::skeleton::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    const kinemar::skeleton::SkeletonPose* defaults = constant != nullptr ? constant->m_DefaultPose.Get() : nullptr;
    Transform& root = animator->GetAvatarRoot();

    if (skeleton != nullptr)
    {
        const TOSVector& tos = avatar->GetTOS();
        for (std::uint32_t i = 1; i < skeleton->m_Count; ++i)
        {
            const std::string path = FindString(tos, skeleton->m_ID[i]);
            const std::string name = LastPathComponent(path);
            Transform* transform = FindTransformWithName(&root, name.c_str());
            if (transform == nullptr)
                transform = &gObjectCalls.createGameObject(name).GetTransform();
            const std::string parentPath = ParentPath(path);
            Transform* parent = parentPath.empty() ? &root : FindRelativeTransformWithPath(root, parentPath.c_str());
            // A parent the table cannot name leaves the bone at the root.
            transform->SetParent(parent != nullptr ? parent : &root, kWorldPositionStays);
            if (defaults != nullptr && i < defaults->m_Count)
            {
                const math::xform& x = defaults->m_X[i];
                transform->SetLocalPosition(Vector3f(x.t.x, x.t.y, x.t.z));
                transform->SetLocalRotation(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
                transform->SetLocalScale(Vector3f(x.s.x, x.s.y, x.s.z));
            }
        }
    }

    // The Transform of the skeleton node with that key, or null.
    auto boneOf = [&](std::uint32_t key) -> Transform* {
        if (skeleton == nullptr || key == 0 || kinemar::skeleton::SkeletonFindNode(skeleton, key) < 0)
            return nullptr;
        return FindRelativeTransformWithPath(root, FindString(avatar->GetTOS(), key).c_str());
    };
    for (SkinnedMeshRenderer* renderer : SkinnedMeshesBelow(root.GetGameObject()))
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
