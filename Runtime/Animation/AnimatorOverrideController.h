#pragma once
// A controller that plays another controller (its base) with some of the
// base's clips replaced. Its asset is the base's blob; its animation set
// bindings are built from the base's clip list with the overrides put in,
// lazily, and dropped whenever the base or one of the clips changes.
// Main thread only.
#include <string>
#include <vector>
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

struct AnimationClipOverride
{
    DECLARE_SERIALIZE(AnimationClipOverride)

    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    PPtr<AnimationClip> return_original() const { return m_OriginalClip; }
    PPtr<AnimationClip> return_override() const { return m_OverrideClip; }
    // The override when it resolves, else the original.
    PPtr<AnimationClip> return_effective() const;
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    REGISTER_DERIVED_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<AnimationClipOverride> OverrideList;

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const kinemar::animation::ControllerConstant* GetAsset() override;
    TovixEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override;
    AnimationClipVector GetAnimationClips() const override;
    std::string StringFromID(std::uint32_t id) const override;
    AnimationClipVector GetAnimationClipsToRegister() const override { return GetOverrideClips(); }

    void BuildAsset();
    // The users hear of it before the bindings they borrow are freed.
    void ClearAsset();
    void ClearMemory() { ClearAsset(); }

    AnimationClipVector GetOriginalClips() const;
    AnimationClipVector GetOverrideClips() const;

    PPtr<RuntimeAnimatorController> GetAnimatorController() const { return m_Controller; }
    // Refused, with an error, when the new base plays this controller
    // (directly or through other override controllers).
    void SetAnimatorController(PPtr<RuntimeAnimatorController> controller);

    PPtr<AnimationClip> GetClip(const std::string& name, bool returnEffectiveClip) const;
    PPtr<AnimationClip> GetClip(PPtr<AnimationClip> clip, bool returnEffectiveClip) const;
    PPtr<AnimationClip> GetOriginalClip(const std::string& name) const;
    void SetClip(const std::string& name, PPtr<AnimationClip> clip);
    void SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> clip);
    void PerformOverrideClipListCleanup();

    const OverrideList& GetOverrides() const { return m_Clips; }

    // A base (or a chain of bases) that leads back to `self`.
    static bool WouldCycle(const AnimatorOverrideController& self, RuntimeAnimatorController* base);

    // The base changed or one of the clips did: the bindings are dropped
    // after the users heard of it, and rebuilt on their next use.
    void InvalidateAndNotify();

private:
    const AnimationClipOverride* FindOverride(int originalInstanceID) const;
    RuntimeAnimatorController* ResolveBase() const;

    PPtr<RuntimeAnimatorController> m_Controller;
    OverrideList m_Clips;
    TovixEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
    kinemar::memory::KinemarAllocator m_Allocator;
    UserListNode m_ControllerUserNode;
};

DECLARE_REGISTER_CLASS_HOOK(AnimatorOverrideController);

template<class TransferFunction>
void AnimationClipOverride::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_OriginalClip, "m_OriginalClip");
    transfer.Transfer(m_OverrideClip, "m_OverrideClip");
}
