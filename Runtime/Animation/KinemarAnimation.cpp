/*
 * Forwards skinning requests made through IAnimation to the Animator, and turns bone path hashes
 * into 16-bit skeleton node indices. Components are downcast without a runtime check, so passing
 * anything but an Animator is undefined behaviour. InitializeClass installs the object behind the
 * interface, and CleanupClass deletes whatever the interface holds at that moment.
 */
#include "Runtime/Animation/KinemarAnimation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/CalculateAnimatorSkinMatrices.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

void KinemarAnimation::InitializeClass()
{
    SetAnimationInterface(TOVIX_NEW(KinemarAnimation, kMemAnimation));
}

void KinemarAnimation::CleanupClass()
{
    IAnimation* installed = GetAnimationInterface();
    // The interface is emptied before the delete, so it does not keep pointing at a freed object.
    SetAnimationInterface(nullptr);
    TOVIX_DELETE(installed, kMemAnimation);
}

const void* KinemarAnimation::GetGlobalSpaceSkeletonPose(const Tovix::Component& animator)
{
    return static_cast<const Animator&>(animator).GetGlobalSpaceSkeletonPose();
}

bool KinemarAnimation::CalculateWorldSpaceMatricesMainThread(Tovix::Component& animator, const unsigned short* indices,
                                                             unsigned long count, Matrix4x4f* outMatrices)
{
    return CalculateWordSpaceMatrices(static_cast<Animator&>(animator), indices, outMatrices, int(count));
}

IAnimation::CalculateSkinMatricesFunc KinemarAnimation::GetCalculateAnimatorSkinMatricesFunc()
{
    return &DoCalculateAnimatorSkinMatrices;
}

bool KinemarAnimation::PathHashesToIndices(Tovix::Component& component, const unsigned int* hashes,
                                           unsigned long count, unsigned short* outIndices)
{
    Animator& animator = static_cast<Animator&>(component);
    // This exit and the one for a missing skeleton log nothing and leave outIndices untouched.
    if (animator.GetHasTransformHierarchy())
        return false;
    const kinemar::animation::AvatarConstant* avatar = animator.GetAvatarConstant();
    const kinemar::skeleton::Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return false;
    for (unsigned long i = 0; i < count; ++i)
    {
        // Node 65534 is the highest that fits: 65535 would read as the marker, and 65536 would
        // wrap to 0 in the cast below.
        const int node = kinemar::skeleton::SkeletonFindNode(skeleton, hashes[i]);
        // 0xFFFF marks a missing bone: a node at or past it has no index here.
        if (node >= 0xFFFF)
        {
            ErrorStringObject("The Avatar's skeleton has more bones than a skinned mesh can index (65535).",
                              animator.GetAvatar() != nullptr ? animator.GetAvatar()->GetInstanceID() : 0);
            return false;
        }
        // The marker is stored before the failure is reported, so after a missing hash slot i
        // holds 0xFFFF and the slots before it hold valid indices.
        outIndices[i] = node < 0 ? 0xFFFF : static_cast<unsigned short>(node);
        if (node >= 0)
            continue;
        const Avatar* asset = animator.GetAvatar();
        ErrorStringObject(Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the "
                                 "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                                 "SkinnedMeshRenderer.",
                                 asset != nullptr ? asset->GetName() : "")
                              .c_str(),
                          asset != nullptr ? asset->GetInstanceID() : 0);
        return false;
    }
    // Also reached with count 0, provided the avatar has a skeleton.
    return true;
}
