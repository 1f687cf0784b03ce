#pragma once
// The legacy animation component: a list of legacy clips played on the
// transforms, members, blend shapes, active flags and material properties of
// its game object and the game object's descendants. Each clip gets one named
// AnimationState, built lazily by the first command that looks one up; queued
// plays add clones, which the update deletes once they have finished.
//
// Commands never bind curves: they set the dirty mask, and the binding
// (rebuild) and the state order (re-sort) are redone at the next sample, so
// several commands in one frame cost one rebuild. The animation manager
// updates every linked component once per frame, or in every fixed step for
// components that animate physics. Main thread only; no locks.
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/GameCode/Behaviour.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;

class Animation : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animation, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum CullingType { kAlwaysAnimate = 0, kBasedOnRenderers = 1 };
    enum PlayMode { kStopSameLayer = 0, kPlayQueuedDeprecated = 1, kStopAll = 4 };
    enum QueueMode { kCompleteOthers = 0, kPlayNow = 2 };
    enum { kRebuild = 1, kResort = 2 };
    enum { kActiveStateCapacity = 32 };
    typedef std::vector<AnimationState*> AnimationStates;
    typedef std::vector<PPtr<AnimationClip>> Animations;

    struct QueuedAnimation
    {
        int mode;
        float fadeTime;
        AnimationState* state;
    };

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass();

    // ---- Playing
    bool Play(int mode = kStopSameLayer);
    // Always true, also when no state has the name (kept for callers that rely on it).
    bool Play(const std::string& name, int mode);
    void Play(AnimationState& state, int mode);
    void CrossFade(const std::string& name, float fadeLength, int mode);
    void CrossFade(AnimationState& state, float fadeLength, int mode, bool dropQueued);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    void Blend(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode);
    void Stop();
    void Stop(const std::string& name);
    void Stop(AnimationState& state);
    void Rewind();
    void Rewind(const std::string& name);
    void Rewind(AnimationState& state);
    bool IsPlaying();
    bool IsPlaying(const std::string& name);
    bool IsPlayingLayer(int layer);
    void SyncLayer(int layer);
    void Sample();
    void SampleDefaultClip(double time);

    // ---- States and clips
    AnimationState* GetState(const std::string& name);
    AnimationState* GetState(AnimationClip* clip);
    AnimationState* GetState(AnimationState* state);
    int GetAnimationStateCount();
    AnimationState* GetAnimationStateAtIndex(int index);
    const AnimationStates& GetAnimationStatesNoBuild() const { return m_AnimationStates; }
    int GetClipCount() const { return int(m_Animations.size()); }
    AnimationClip* GetClipWithNameSerialized(const std::string& name) const;
    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    PPtr<AnimationClip> GetClip() const { return m_Animation; }
    void SetClips(const Animations& clips) { m_Animations = clips; }
    const Animations& GetClips() const { return m_Animations; }
    void AddClip(AnimationClip& clip, const std::string& name, int firstFrame, int lastFrame, bool addLoopFrame);
    void AddClip(AnimationClip& clip);
    void RemoveClip(AnimationClip& clip);
    void RemoveClip(const std::string& name);
    void BuildAnimationStates();
    AnimationState* CloneAnimation(AnimationState* state);
    const std::vector<QueuedAnimation>& GetQueuedAnimations() const { return m_Queued; }

    // ---- Settings
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode);
    int GetCullingType() const { return m_CullingType; }
    void SetCullingType(int type);
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetVisible() const { return m_Visible; }

    // ---- The update (AnimationUpdate.cpp)
    void UpdateAnimation(double time) { UpdateAnimationInternal(time); }
    void UpdateAnimationInternal(double time);

    // ---- What the tests and the manager read
    ListNode<Animation>& GetManagerNode() { return m_AnimationManagerNode; }
    const BoundCurves& GetBoundCurves() const { return m_BoundCurves; }
    const std::vector<Transform*>& GetAffectedRootTransforms() const { return m_AffectedRootTransforms; }
    int GetTransformChangeMask() const { return m_TransformChangeMask; }
    const std::vector<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }
    int GetDirtyMask() const { return m_DirtyMask; }
    int GetActiveStateCount() const { return m_ActiveAnimationStatesSize; }
    const std::vector<int>& GetSyncedLayers() const { return m_SyncedLayers; }
    // Which blend ran at the last sample: 0 none, 1 optimized, 2 generic.
    int GetLastBlendKind() const { return m_LastBlendKind; }

private:
    AnimationState* FindStateByName(const std::string& name) const;
    bool IsOwnState(const AnimationState* state) const;
    void ReportNotFound(const std::string& name) const;
    void ReportNotAttached(const AnimationState& state) const;
    // The first state found with a non-finite time, speed or weight is named;
    // later ones are reset without a message.
    void ReportNonFiniteState(const AnimationState& state);
    AnimationState* NewState(const std::string& name, AnimationClip& clip, bool isClone);
    // The caller has taken the state out of the list. While the states are
    // walked (advanced, firing events, sampled) it is only set aside, since a
    // receiver may remove the very state that fires; the walk frees it.
    void DeleteState(AnimationState* state);
    void FreeRemovedStates();
    // Takes the matching entries out of the queue and marks their clones for
    // deletion: a waiting clone is not enabled, so stopping it alone would
    // leave it in the list for good.
    template<class Predicate>
    void DropQueuedClonesWhere(Predicate drop);
    // Marks a walk over the states; the outermost one frees what was set aside.
    class StateWalk
    {
    public:
        explicit StateWalk(Animation& owner) : m_Owner(owner) { ++owner.m_StateWalkDepth; }
        ~StateWalk()
        {
            if (--m_Owner.m_StateWalkDepth == 0)
                m_Owner.FreeRemovedStates();
        }
        StateWalk(const StateWalk&) = delete;
        StateWalk& operator=(const StateWalk&) = delete;

    private:
        Animation& m_Owner;
    };
    int WrapModeFor(AnimationClip& clip) const;

    // Culling.
    void RecomputeContainedRenderers();
    void ClearContainedRenderers();
    void CheckIsCulled();
    void BecameVisibleAndUpdate(bool wasLinked);
    static void CullingCallback(void* userData, void* sender, int eventKind);
    bool IsAllowedToLink() const;

    // The update's steps (AnimationUpdate.cpp).
    void SyncLayerTime(int layer);
    void UpdateQueuedAnimations(bool& needsSample);
    void SampleInternal();
    bool ValidateBoundCurves();
    void RebuildStateForEverything();
    bool RebuildBoundStateMask();
    // False when a write's scripts changed what the blend reads: it stopped.
    bool BlendOptimized();
    bool BlendGeneric();
    void BlendAdditive();
    void SortAnimationStates();

    int m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int m_CullingType = kAlwaysAnimate;
    std::vector<Transform*> m_AffectedRootTransforms;
    int m_TransformChangeMask = 0;
    std::vector<Renderer*> m_ContainedRenderers;
    BoundCurves m_BoundCurves;
    AnimationStates m_AnimationStates;
    AnimationState* m_ActiveAnimationStates[kActiveStateCapacity] = {};
    int m_ActiveAnimationStatesSize = 0;
    int m_DirtyMask = 0;
    ListNode<Animation> m_AnimationManagerNode;
    std::vector<int> m_SyncedLayers;
    PPtr<AnimationClip> m_Animation;
    Animations m_Animations;
    std::vector<QueuedAnimation> m_Queued;
    int m_StateWalkDepth = 0;
    bool m_ReportedNonFiniteState = false;
    std::vector<AnimationState*> m_RemovedStates;
    int m_LastBlendKind = 0;
    // The object removal count at the last full check of the bound targets; 0 after a rebind.
    std::uint64_t m_ValidatedRemovals = 0;
};

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    const int kClipReferenceFlags = 2048;
    transfer.Transfer(m_Animation, "m_Animation", kClipReferenceFlags);
    transfer.Transfer(m_Animations, "m_Animations", kClipReferenceFlags);
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            bool animateOnlyIfVisible = false;
            transfer.Transfer(animateOnlyIfVisible, "m_AnimateOnlyIfVisible");
            m_CullingType = animateOnlyIfVisible ? kBasedOnRenderers : kAlwaysAnimate;
        }
    }
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    if constexpr (TransferFunction::IsReading())
    {
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = kBasedOnRenderers;
    }
}

DECLARE_REGISTER_CLASS_HOOK(Animation);
