#pragma once
// The component that plays a state-machine controller on the hierarchy under
// its game object. It joins an Avatar (rig), a controller (state machines and
// clips with their animation set bindings) and the Transforms and properties
// below it into one data set of kinemar records, which the frame passes
// (AnimatorUpdate.cpp) evaluate on job workers and write back.
//
// States: empty (constructed or cleared), avatar-initialised (avatar half
// only: no controller, or one without bindings) and initialised. Asset
// changes and deactivation empty it; the next pass, Rebind or AwakeFromLoad
// builds it again. Everything here runs on the main thread while no job
// group is in flight; the jobs touch only their own Animator's data set.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimatorInfo.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/MiscCore/UserList.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"
#include "Runtime/kinemar/memory/KinemarAllocator.h"

class AnimationClip;
struct AnimationClipStats;
class AnimatorController;
class AnimatorOverrideController;
class Avatar;
class Renderer;
class RuntimeAnimatorController;
class Transform;

namespace kinemar
{
struct ValueArray;
namespace skeleton
{
struct SkeletonPose;
}
namespace animation
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarOutput;
struct AvatarMemory;
struct AvatarWorkspace;
struct ControllerConstant;
struct ControllerWorkspace;
struct AnimationSetMemory;
struct BlendTreeNodeConstant;
struct BlendTreeWorkspace;
} // namespace animation
} // namespace kinemar

namespace TovixEngine
{
namespace Animation
{
struct AnimationSetBindings;
struct AnimatorGenericBindingConstant;
struct AvatarBindingConstant;
} // namespace Animation
} // namespace TovixEngine

// The answer of every parameter get and set.
enum GetSetValueResult
{
    kGetSetSuccess = 0,
    kGetSetTypeMismatch = 1,
    kGetSetParameterMissing = 2,
    kGetSetNotInitialized = 3,
    kGetSetControlledByCurve = 4,
    kGetSetRecorderActive = 5
};

class Animator : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animator, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum CullingMode { kCullingOff = 0, kCullingByRenderers = 1 };
    enum UpdateMode { kUpdateNormal = 0, kUpdateAnimatePhysics = 1, kUpdateUnscaledTime = 2 };
    enum RecorderMode { kRecorderOff = 0, kRecorderPlayback = 1, kRecorderRecord = 2 };

    // The records one Animator evaluates with; pointers are owned by the
    // allocator that built them, the constants and set bindings are borrowed.
    struct KinemarDataSet
    {
        const kinemar::animation::AvatarConstant* m_AvatarConstant = nullptr;
        kinemar::animation::AvatarInput* m_AvatarInput = nullptr;
        kinemar::animation::AvatarOutput* m_AvatarOutput = nullptr;
        kinemar::animation::AvatarMemory* m_AvatarMemory = nullptr;
        kinemar::animation::AvatarWorkspace* m_AvatarWorkspace = nullptr;
        const kinemar::animation::ControllerConstant* m_ControllerConstant = nullptr;
        kinemar::animation::AnimationSetMemory* m_AnimationSetMemory = nullptr;
        TovixEngine::Animation::AnimatorGenericBindingConstant* m_GenericBindingConstant = nullptr;
        TovixEngine::Animation::AvatarBindingConstant* m_AvatarBindingConstant = nullptr;
        const TovixEngine::Animation::AnimationSetBindings* m_AnimationSetBindings = nullptr;
        // 0 while the avatar memory is a graph, else the bytes of its flat block.
        size_t m_AvatarMemoryBlobSize = 0;
        bool m_OwnsAvatarConstant = false;
        // Names this build of the data set (never 0 once built): recordings
        // made from another build have another layout.
        std::uint64_t m_BuildSerial = 0;

        void Reset() { *this = KinemarDataSet(); }
    };

    // A data set in an arena of 256 KB blocks, thrown away whole.
    struct AutoKinemarDataSet
    {
        AutoKinemarDataSet() : m_Allocator(262144) {}
        ~AutoKinemarDataSet() { Reset(); }
        // Unregisters the binding objects, then frees every block.
        void Reset();

        kinemar::memory::ChainedAllocator m_Allocator;
        KinemarDataSet m_DataSet;
    };

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    virtual void TransformChanged(int mask);

    // ---- Data set
    void Rebind();
    void CreateObject();
    void ClearObject();
    bool Prepare();
    bool IsInitialize() const;
    bool IsAvatarInitialize() const { return m_EvaluationDataSet.m_AvatarMemory != nullptr; }
    const KinemarDataSet& GetEvaluationDataSet() const { return m_EvaluationDataSet; }
    void InitializeVisibilityCulling();
    void OnAddComponent(Tovix::Component* component);

    // ---- Membership
    bool IsValid() const { return m_Controller.GetInstanceID() != 0; }
    bool IsInManagerList() const { return m_UpdateListIndex != -1 || m_FixedUpdateListIndex != -1; }
    bool IsInCorrectManagerList() const;
    int GetUpdateListIndex() const { return m_UpdateListIndex; }
    int GetFixedUpdateListIndex() const { return m_FixedUpdateListIndex; }
    void SetUpdateListIndex(int index) { m_UpdateListIndex = index; }
    void SetFixedUpdateListIndex(int index) { m_FixedUpdateListIndex = index; }

    // ---- Stored settings
    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    int GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int mode);
    int GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has);
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }

    // ---- Small queries
    int GetLayerCount() const;
    std::vector<PPtr<AnimationClip>> GetAnimationClips() const;
    // The controller when it is of that class, else null.
    AnimatorController* GetAnimatorController() const;
    AnimatorOverrideController* GetAnimatorOverrideController() const;
    // The output pose once a write has made it, else null.
    const kinemar::skeleton::SkeletonPose* GetGlobalSpaceSkeletonPose() const;
    bool IsHuman() const;
    bool GetVisible() const { return m_Visible; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool log) { m_LogWarnings = log; }
    int GetRecorderMode() const { return m_RecorderMode; }
    // Tests set the mode directly, without a recording.
    void SetRecorderModeForTests(int mode) { m_RecorderMode = mode; }
    int GetNestingDepth() const { return m_NestingDepth; }
    // The Transform matching the avatar's skeleton root; the own one without avatar.
    Transform& GetAvatarRoot() const;

    void SetAvatarPosition(const Vector3f& position);
    void SetAvatarRotation(const Quaternionf& rotation);
    void SetAvatarScale(const Vector3f& scale);
    Vector3f GetAvatarPosition() const;
    Quaternionf GetAvatarRotation() const;

    // ---- Parameters (AnimatorParameters.cpp)
    GetSetValueResult GetValue(std::uint32_t id, float& value) const;
    GetSetValueResult GetValue(std::uint32_t id, bool& value) const;
    GetSetValueResult GetValue(std::uint32_t id, std::int32_t& value) const;
    GetSetValueResult SetValue(std::uint32_t id, float value);
    GetSetValueResult SetValue(std::uint32_t id, bool value);
    GetSetValueResult SetValue(std::uint32_t id, std::int32_t value);
    GetSetValueResult GetFloat(int id, float& value) const { return GetValue(std::uint32_t(id), value); }
    GetSetValueResult GetBool(int id, bool& value) const { return GetValue(std::uint32_t(id), value); }
    GetSetValueResult GetInteger(int id, int& value) const { return GetValue(std::uint32_t(id), value); }
    GetSetValueResult SetFloat(int id, float value) { return SetValue(std::uint32_t(id), value); }
    GetSetValueResult SetBool(int id, bool value) { return SetValue(std::uint32_t(id), value); }
    GetSetValueResult SetInteger(int id, int value) { return SetValue(std::uint32_t(id), std::int32_t(value)); }
    GetSetValueResult SetTrigger(int id) { return SetValue(std::uint32_t(id), true); }
    GetSetValueResult ResetTrigger(int id) { return SetValue(std::uint32_t(id), false); }
    GetSetValueResult SetFloatDamp(int id, float value, float dampTime, float deltaTime);
    bool HasParameter(int id) const;
    GetSetValueResult ParameterControlledByCurve(int id) const;
    // The warning text of a failed call; composed, then discarded.
    void ValidateParameterID(GetSetValueResult result, int id) const;
    void ValidateParameterString(GetSetValueResult result, const std::string& name) const;
    static std::string ComposeParameterWarning(GetSetValueResult result, const std::string& name);
    bool GetMuscleValue(std::uint32_t muscleId, float* value) const;

    // ---- Frame passes (AnimatorUpdate.cpp)
    static void UpdateAvatars(Animator** animators, unsigned count, float deltaTime, bool doFKMove,
                              bool doRetargetIKWrite, float unscaledDeltaTime);
    // Both passes on this Animator alone (scripts).
    void Update(float deltaTime);
    // The state machines alone, building the data set first when needed.
    void EvaluateSM();
    bool IsPlayingBack() const { return m_RecorderMode == kRecorderPlayback || IsAutoPlayingBack(); }
    bool IsAutoPlayingBack() const { return m_RecorderMode == kRecorderRecord && m_Speed < 0; }
    // True while a pass runs: another pass, or Update, is refused meanwhile.
    static bool IsUpdatingAvatars();

    // ---- Culling by renderers (AnimatorCulling.cpp)
    // The listener on each contained renderer: 0 became visible, 1 became
    // invisible, 2 about to be destroyed; other kinds are ignored.
    static void AnimatorVisibilityCallback(void* userData, void* sender, int eventKind);
    // A change to visible queues the catch-up update (see AnimatorCulling.cpp).
    void SetVisibleRenderers(bool visible);
    bool IsAnyRendererVisible() const;
    void RemoveContainedRenderer(Renderer* renderer);
    // Appends the first renderer of every game object below, depth first.
    void RecomputeContainedRenderersRecurse(Transform& transform);
    const std::vector<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }
    // Runs the catch-up updates queued while cameras culled: called once a
    // camera's culling has sent its visibility events, before it renders.
    static void UpdateCatchUpAnimators();
    static bool IsCatchUpQueued(const Animator& animator);

    // ---- Queries and statistics (AnimatorStatistics.cpp)
    // Builds the data set first when it is missing; the empty constant of an
    // Animator without avatar.
    const kinemar::animation::AvatarConstant* GetAvatarConstant();
    bool IsOptimizable() const;
    bool HasRootMotion() const;
    // Summed over the controller's clip list; zeros when not initialised.
    AnimationClipStats GetClipStats() const;
    std::string GetStats() const;
    std::string GetPerformanceHints() const;

    // ---- Recording and playback (AnimatorRecorder.cpp)
    void StartRecording(int frameCount);
    void StopRecording();
    void StartPlayback();
    void StopPlayback();
    // -1 outside playback.
    float GetPlaybackTime() const;
    // Playback only; restores the recorded frame for the time.
    void SetPlaybackTime(float time);
    void SetPlaybackTimeInternal(float time);
    float GetRecorderStartTime() const;
    float GetRecorderStopTime() const;
    // Turns the live avatar memory into one flat block (once).
    void PrepareForPlayback();
    // Records the avatar memory as the next frame, `deltaTime` after the last.
    void Record(float deltaTime);
    float GetPlaybackDeltaTime() const { return m_PlaybackDeltaTime; }
    const AvatarPlayback& GetAvatarPlayback() const { return m_AvatarPlayback; }

    // ---- Root motion, events and IK (AnimatorRootMotion.cpp)
    void FireAnimationEvents();
    void ApplyOnAnimatorMove();
    void ApplyBuiltinRootMotion();
    void ApplyOnAnimatorIK(int layer);
    bool SupportsOnAnimatorMove() const;
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    float GetGravityWeight() const;

    // ---- Layers and states (AnimatorLayers.cpp)
    // A bad layer logs "Invalid Layer Index"; before initialisation every
    // query fails silently. Requests take effect at the next evaluation.
    bool ValidateLayerIndex(int layer) const;
    std::string GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    bool IsInTransition(int layer) const;
    bool GetAnimatorStateInfo(int layer, bool currentState, AnimatorStateInfo& info) const;
    bool GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const;
    bool GetAnimationClipState(int layer, bool currentState, dynamic_array<AnimationInfo>& clips) const;
    std::string GetAnimatorStateName(int layer, bool currentState) const;
    void GetRootBlendTreeConstantAndWorkspace(int layer, int stateId,
                                              const kinemar::animation::BlendTreeNodeConstant*& node,
                                              kinemar::animation::BlendTreeWorkspace*& workspace) const;
    const TovixEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() const;
    // Layer -1 finds the layer holding the state; a normalized time of
    // -infinity means none given (a state already playing is left alone).
    void GotoState(int layer, int stateId, float normalizedTime, float transitionDuration, float transitionTime);

    // ---- Humanoid controls (AnimatorHumanoid.cpp)
    // Goals 0-3: left foot, right foot, left hand, right hand; others log
    // "Invalid Goal Index". Without a humanoid pose they answer defaults.
    bool ValidateGoalIndex(int goal) const;
    Vector3f GetGoalPosition(int goal) const;
    void SetGoalPosition(int goal, const Vector3f& position);
    Quaternionf GetGoalRotation(int goal) const;
    void SetGoalRotation(int goal, const Quaternionf& rotation);
    float GetGoalWeightPosition(int goal) const;
    void SetGoalWeightPosition(int goal, float weight);
    float GetGoalWeightRotation(int goal) const;
    void SetGoalWeightRotation(int goal, float weight);
    void SetLookAtPosition(const Vector3f& position);
    void SetLookAtClampWeight(float weight);
    void SetLookAtBodyWeight(float weight);
    void SetLookAtHeadWeight(float weight);
    void SetLookAtEyesWeight(float weight);
    Vector3f GetBodyPosition() const;
    void SetBodyPosition(const Vector3f& position);
    Quaternionf GetBodyRotation() const;
    void SetBodyRotation(const Quaternionf& rotation);
    const Vector3f& GetPivotPosition() const { return m_PivotPosition; }
    float GetPivotWeight() const;
    float GetFeetPivotActive() const;
    void SetFeetPivotActive(float active);
    bool GetStabilizeFeet() const;
    void SetStabilizeFeet(bool stabilize);
    bool GetLayersAffectMassCenter() const;
    void SetLayersAffectMassCenter(bool affect);
    // Target 0 root, 1 body, 2-5 the goals; measured at that normalized time.
    void SetTarget(int targetIndex, float targetNormalizedTime);
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    Quaternionf GetTargetRotation() const;
    Vector3f GetAvatarScale() const;
    float GetHumanScale() const;
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;
    // Bones in the 54-bone numbering; null when unmapped or not exposed.
    Transform* GetBoneTransform(int humanBone) const;
    bool IsBoneTransform(const Transform* transform) const;

    // ---- Target matching (AnimatorTargetMatching.cpp)
    // Moves the root so that the target body part reaches the position and
    // rotation at the target normalized time of layer 0's current state.
    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int targetIndex,
                     const MatchTargetWeightMask& mask, float startNormalizedTime, float targetNormalizedTime);
    // true: the next FK step completes the match; false: it stops now.
    void InterruptMatchTarget(bool completeMatch);
    bool IsMatchingTarget() const { return m_MatchStartTime >= 0; }
    bool ValidateTargetIndex(int targetIndex) const;
    bool IsInMatchTargetState() const;
    bool IsInTransitionInternal(int layer) const;
    bool ShouldInterruptMatchTarget() const;

    // ---- Single-clip sampling (AnimatorSampling.cpp)
    // The clip's pose at `time` on the hierarchy, through the sampling data
    // set; the frame passes' data set is not touched. False when the clip is
    // not an animator motion or has no muscle clip.
    bool Sample(AnimationClip& clip, float time);

private:
    void TargetMatch();
    void InitStep(float deltaTime);
    void FKStep();
    void FKEvaluate();
    void RetargetStep();
    void AvatarIKAndEndStep();
    void AvatarWriteStep();
    void ApplyMainThreadWrites(bool keepFirstEval, float deltaTime);
    static void* FKStepStatic(void* animator);
    static void* RetargetStepStatic(void* animator);
    static void* AvatarIKAndEndStepStatic(void* animator);
    static void* AvatarWriteStepStatic(void* animator);
    bool HasRootMotionInternal() const;
    kinemar::animation::ControllerWorkspace* GetControllerWorkspace() const;

    // ---- The guard of the integrating state (AnimatorStateRecovery.cpp)
    // Each resets what is not finite and answers whether it did: the
    // controller's parameters, layers and jump requests (before the FK
    // evaluation), those and the match, root placement and root motion
    // (after it), the humanoid's IK requests and its output pose (in the IK
    // step). They run in the steps' jobs; only ReportNonFiniteState logs, on
    // the main thread.
    bool RecoverNonFiniteControllerState();
    bool RecoverNonFiniteEvaluation();
    bool RecoverNonFiniteIKRequests();
    bool RecoverNonFiniteOutputPose();
    // Warns the first time only.
    void ReportNonFiniteState(const char* what);

    void SetupAvatarKinemarDataSet(const kinemar::animation::AvatarConstant* avatar,
                                   kinemar::memory::Allocator& allocator, KinemarDataSet& dataSet);
    void SetupControllerKinemarDataSet(const kinemar::animation::ControllerConstant* controller,
                                       const TovixEngine::Animation::AnimationSetBindings* bindings,
                                       kinemar::memory::Allocator& allocator, KinemarDataSet& dataSet);
    static void DestroyKinemarDataSet(KinemarDataSet& dataSet, kinemar::memory::Allocator& allocator);
    void UpdateInManager();
    void ClearContainedRenderers();
    // Drops a queued catch-up update of this Animator (deactivation, destruction).
    void CancelCatchUpUpdate();
    // The live avatar memory as one flat block, when it is still a graph.
    void FlattenAvatarMemory();
    int ComputeNestingDepth() const;
    static void RefreshNestingBelow(Transform& transform);

    // The parameter's slot when it exists and is initialised.
    GetSetValueResult FindParameter(std::uint32_t id, std::int32_t& valueIndex) const;
    template<typename T> GetSetValueResult GetValueImpl(std::uint32_t id, T& value) const;
    template<typename T> GetSetValueResult SetValueImpl(std::uint32_t id, const T& value);

    // Stored.
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int m_CullingMode = kCullingOff;
    int m_UpdateMode = kUpdateNormal;
    bool m_ApplyRootMotion = true;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

    // Runtime.
    int m_UpdateListIndex = -1;
    int m_FixedUpdateListIndex = -1;
    bool m_Visible = false;
    kinemar::memory::KinemarAllocator m_Allocator;
    KinemarDataSet m_EvaluationDataSet;
    AutoKinemarDataSet m_SamplingDataSet;
    Vector3f m_DeltaPosition = Vector3f(0, 0, 0);
    Quaternionf m_DeltaRotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_PivotPosition = Vector3f(0, 0, 0);
    Vector3f m_TargetPosition = Vector3f(0, 0, 0);
    Quaternionf m_TargetRotation = Quaternionf(0, 0, 0, 1);
    bool m_ReportedNonFiniteState = false;
    // Set by the FK and IK steps' jobs, reported by the main thread after
    // their groups.
    bool m_RecoveredEvaluation = false;
    bool m_RecoveredPose = false;
    bool m_MustCompleteMatch = false;
    // The running match; a negative start time means none.
    float m_MatchStartTime = -1;
    std::int32_t m_MatchStateID = -1;
    Vector3f m_MatchPosition = Vector3f(0, 0, 0);
    Quaternionf m_MatchRotation = Quaternionf(0, 0, 0, 1);
    MatchTargetWeightMask m_MatchWeightMask;
    float m_Speed = 1;
    bool m_LogWarnings = true;
    bool m_FireEvents = true;
    std::vector<Renderer*> m_ContainedRenderers;
    UserListNode m_AvatarUserNode;
    UserListNode m_ControllerUserNode;
    AvatarPlayback m_AvatarPlayback;
    int m_RecorderMode = kRecorderOff;
    float m_PlaybackDeltaTime = 0;
    float m_PlaybackTime = 0;
    // Animators above this one in the hierarchy, found when the data set is
    // built: an inner Animator's Transforms may also be bound by an outer
    // one, so the inner one writes in a later job group.
    int m_NestingDepth = 0;
    // The controller's clip list as the data set was built from it: the
    // evaluation's clip records index it, and asking the controller for a
    // copy in every frame would allocate. Taken again with the data set.
    std::vector<PPtr<AnimationClip>> m_AnimationClips;
};

// Stored form version 3; version 2 and older kept "m_AnimatePhysics" where
// the update mode now is.
template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    const int kNotAnimatable = 0x800000;
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            m_UpdateMode = animatePhysics ? kUpdateAnimatePhysics : kUpdateNormal;
        }
    }
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kNotAnimatable);
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kNotAnimatable);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
}

DECLARE_REGISTER_CLASS_HOOK(Animator);
