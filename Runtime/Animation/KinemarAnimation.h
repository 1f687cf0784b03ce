#pragma once
// The animation module as skinning sees it (IAnimation): skinned meshes below
// an Animator with a flattened hierarchy take their bone matrices from the
// Animator's skeleton pose. The component passed is always an Animator. No
// state; installed at the Animator's class initialisation.
#include "Runtime/Interfaces/IAnimation.h"

class KinemarAnimation : public IAnimation
{
public:
    static void InitializeClass();
    static void CleanupClass();

    const void* GetGlobalSpaceSkeletonPose(const Tovix::Component& animator) override;
    bool CalculateWorldSpaceMatricesMainThread(Tovix::Component& animator, const unsigned short* indices,
                                               unsigned long count, Matrix4x4f* outMatrices) override;
    CalculateSkinMatricesFunc GetCalculateAnimatorSkinMatricesFunc() override;
    // False for an Animator with bone Transforms, without an avatar skeleton,
    // or at the first hash the skeleton lacks (logged; the rest is left).
    bool PathHashesToIndices(Tovix::Component& animator, const unsigned int* hashes, unsigned long count,
                             unsigned short* outIndices) override;
};
