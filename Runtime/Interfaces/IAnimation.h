#pragma once
// The animator module's interface, used by skinning. Installed at the
// animator's class initialisation and cleared at clean-up; null when absent.

class Matrix4x4f;
namespace Tovix { class Component; }

class IAnimation
{
public:
    // The job that fills the skin matrices of one skinning task record.
    typedef void* (*CalculateSkinMatricesFunc)(void* task);

    // The animator's global-space skeleton pose, or null before one exists.
    // Opaque here: only the function below reads it.
    virtual const void* GetGlobalSpaceSkeletonPose(const Tovix::Component& animator) = 0;
    virtual bool CalculateWorldSpaceMatricesMainThread(Tovix::Component& animator, const unsigned short* indices, unsigned long count, Matrix4x4f* outMatrices) = 0;
    virtual CalculateSkinMatricesFunc GetCalculateAnimatorSkinMatricesFunc() = 0;
    // False when the animator has no skeleton or a hash is missing.
    virtual bool PathHashesToIndices(Tovix::Component& animator, const unsigned int* hashes, unsigned long count, unsigned short* outIndices) = 0;
    // The destructor sits last in the slot order.
    virtual ~IAnimation() {}
};

// Null until the animator module installs itself; not owned.
IAnimation* GetAnimationInterface();
void SetAnimationInterface(IAnimation* animation);
