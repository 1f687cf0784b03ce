#pragma once
// The controller asset read from a stored file: its blob (layers, state
// machines, parameters) in the controller's own arena, the clips the blob
// plays, the table of strings behind its keys, and the animation set
// bindings built from blob and clips. Main thread only, except the read.
#include <cstdint>
#include "Runtime/Animation/KinemarUtility.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

class AnimatorController : public RuntimeAnimatorController
{
    REGISTER_DERIVED_CLASS(AnimatorController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE()
public:
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}

    const kinemar::animation::ControllerConstant* GetAsset() override { return m_Controller; }
    // Built on first use again after a clip changed.
    TovixEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override;
    AnimationClipVector GetAnimationClips() const override { return m_AnimationClips; }
    std::string StringFromID(std::uint32_t id) const override { return FindString(m_TOS, id); }
    AnimationClipVector GetAnimationClipsToRegister() const override { return GetAnimationClips(); }

    void OnInvalidateAnimatorController();
    // Back to a new controller's state (size, users and clip links kept);
    // the users hear of it before the blob and bindings go.
    void ClearAsset();

    // A clip changed or went: the bindings that point into it are dropped
    // after the users heard of it, and rebuilt on their next use.
    void DidModifyMotion();

    // Tooling and tests.
    void SetAnimationClips(const AnimationClipVector& clips) { m_AnimationClips = clips; }
    TOSVector& GetTOS() { return m_TOS; }
    std::uint32_t GetControllerSize() const { return m_ControllerSize; }
    void SetControllerSize(std::uint32_t size) { m_ControllerSize = size; }
    kinemar::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    // Takes a blob made in the controller's arena (tooling).
    void SetController(kinemar::animation::ControllerConstant* controller) { m_Controller = controller; }

private:
    template<class TransferFunction> void TransferConstant(TransferFunction& transfer);
    // After a read: the blob is kept only when it passes the check.
    void ValidateLoadedBlob(std::uint32_t stateArrayMismatches);
    void DestroyRebuiltBindings();

    AnimationClipVector m_AnimationClips;
    kinemar::memory::ChainedAllocator m_Allocator;
    kinemar::animation::ControllerConstant* m_Controller = nullptr;
    std::uint32_t m_ControllerSize = 0;
    TovixEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
    TOSVector m_TOS;
    // Bindings rebuilt after a clip change live on the heap, so that each
    // rebuild frees the one before (the arena frees nothing singly).
    kinemar::memory::KinemarAllocator m_RebuildAllocator;
    bool m_BindingsOnHeap = false;
    bool m_RebuildBindings = false;
};

DECLARE_REGISTER_CLASS_HOOK(AnimatorController);
