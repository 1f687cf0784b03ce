/*
 * Turns the nodes of a global skeleton pose into one matrix per bone, choosing the nodes through a
 * table of indices. The skinning job and the world-space query share that step, and both write to
 * an array of the caller's that must hold one matrix per index. The job then multiplies in the
 * root and bind matrices, while the query stops at world space and can build a temporary pose when
 * the Animator has none yet.
 */
#include "Runtime/Animation/CalculateAnimatorSkinMatrices.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/math/quaternion.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

using namespace kinemar;

namespace
{
ProfilerInformation gCalculateSkinningMatrices("MeshSkinning.CalculateSkinningMatrices", kProfilerRender);

void TRS(const math::xform& x, Matrix4x4f& out)
{
    // Blended rotations may not be of unit length, and without this the length would leak into the
    // matrix as extra scale.
    const math::float4 q = math::normalize(x.q);
    out.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(q.x, q.y, q.z, q.w), Vector3f(x.s.x, x.s.y, x.s.z));
}
} // namespace

void SkeletonPoseToMatrices(const skeleton::SkeletonPose& pose, const std::uint16_t* indices, int count,
                            Matrix4x4f* out)
{
    const math::xform* nodes = pose.m_X.Get();
    for (int i = 0; i < count; ++i)
    {
        if (indices[i] < pose.m_Count)
            TRS(nodes[indices[i]], out[i]);
        else
            out[i].SetIdentity();
    }
}

void* DoCalculateAnimatorSkinMatrices(void* argument)
{
    const CalculateSkinMatricesTask& task = *static_cast<const CalculateSkinMatricesTask*>(argument);
    ProfilerScope sample(gCalculateSkinningMatrices, nullptr);
    const skeleton::SkeletonPose& pose = *static_cast<const skeleton::SkeletonPose*>(task.pose);
    Matrix4x4f* out = task.outputMatrices;
    // Fills the output with the node matrices first; the loop below then replaces each one with
    // its final product.
    SkeletonPoseToMatrices(pose, task.skeletonIndices, task.boneCount, out);
    for (int i = 0; i < task.boneCount; ++i)
    {
        // The intermediate product needs its own matrix, because out[i] is an input of the first
        // multiplication and the target of the second. A vertex meets the bind pose first, then
        // the node, then the root.
        Matrix4x4f world;
        MultiplyMatrices4x4(&task.rootMatrix, &out[i], &world);
        MultiplyMatrices4x4(&world, &task.bindPoses[i], &out[i]);
    }
    return nullptr;
}

bool CalculateWordSpaceMatrices(Animator& animator, const std::uint16_t* indices, Matrix4x4f* out, int count)
{
    if (const skeleton::SkeletonPose* pose = animator.GetGlobalSpaceSkeletonPose())
    {
        SkeletonPoseToMatrices(*pose, indices, count, out);
        return true;
    }
    // Before the first write: the default pose placed at the Animator.
    const animation::AvatarConstant* avatar = animator.GetAvatarConstant();
    // Falls back on the avatar asset when the Animator has no constant, or has one without a
    // skeleton.
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull())
    {
        const Avatar* asset = animator.GetAvatar();
        avatar = asset != nullptr ? asset->GetAsset() : nullptr;
    }
    if (avatar == nullptr)
        return false;
    const skeleton::Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
    // An empty skeleton has to be refused here, since node 0 is written below.
    if (skeleton == nullptr || skeleton->m_Count == 0 || avatar->m_DefaultPose.IsNull())
        return false;
    memory::KinemarAllocator alloc(kMemTempAlloc);
    skeleton::SkeletonPose* pose = skeleton::CreateSkeletonPose(skeleton, alloc);
    if (pose == nullptr)
        return false;
    // Works on a copy, because the default pose belongs to the avatar and the root is about to be
    // overwritten.
    skeleton::SkeletonPoseCopy(avatar->m_DefaultPose.Get(), pose);
    const Transform& transform = animator.GetGameObject().GetTransform();
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    const Vector3f scale = transform.GetWorldScaleLossy();
    // The root takes the Animator's world transform before the global pass, so the nodes below it
    // come out in world space. Set afterwards, it would move only the root.
    math::xform& root = pose->m_X[0];
    root.t = math::float4(position.x, position.y, position.z, 0);
    root.q = math::float4(rotation.x, rotation.y, rotation.z, rotation.w);
    root.s = math::float4(scale.x, scale.y, scale.z, 1);
    skeleton::SkeletonPoseComputeGlobal(skeleton, pose, pose);
    SkeletonPoseToMatrices(*pose, indices, count, out);
    skeleton::DestroySkeletonPose(pose, alloc);
    return true;
}
