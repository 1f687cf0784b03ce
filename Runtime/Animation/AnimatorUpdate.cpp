// The two frame passes of the Animators. Each heavy step runs as one job per
// Animator in one job group, and the main thread waits for the group; the
// steps that touch scripts, Transforms' notifications or other components
// run on the main thread between the groups.
//
// FK-and-move: state machines and layers (jobs), then animation events and
// root motion. Retarget-IK-write: retargeting, IK and the Transform writes
// (jobs), OnAnimatorIK per IK layer, then notifications and property writes.
//
// Scripts called back from a pass (events, OnAnimatorMove, OnAnimatorIK) may
// not destroy objects at once (the pass holds Animators) and may not start a
// pass themselves: both are refused with an error while a pass runs.
#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinemar/animation/AvatarConstant.h"
#include "Runtime/kinemar/animation/AvatarEvaluate.h"
#include "Runtime/kinemar/animation/AvatarRecords.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"
#include "Runtime/kinemar/animation/MotionOutput.h"
#include "Runtime/kinemar/human/Human.h"
#include "Runtime/kinemar/skeleton/Skeleton.h"

using namespace kinemar;
using namespace kinemar::animation;
namespace Bindings = TovixEngine::Animation;

namespace
{
// The four step samples are opened at two levels: RunGroup opens one without an object around the
// whole group, and each job opens the same one again with its own Animator.
ProfilerInformation gUpdate("Animator.Update", kProfilerAnimation);
ProfilerInformation gFKStep("FK & Statemachine", kProfilerAnimation);
ProfilerInformation gRetarget("Retarget", kProfilerAnimation);
ProfilerInformation gIKAndEnd("IK & Final Pose Computation", kProfilerAnimation);
ProfilerInformation gWrite("Write", kProfilerAnimation);
ProfilerInformation gSendTransformChanged("Animator.SendTransformChanged", kProfilerAnimation);
ProfilerInformation gApplyProperties("Animator.ApplyGenericAnimatedProperties", kProfilerAnimation);

// Set for the lifetime of a PassGuard. UpdateAvatars tests it on entry, which keeps a nested call
// from refilling the lists below while a loop is walking them.
bool gUpdatingAvatars = false;

// What the guard names when it resets a value.
const char* const kEvaluationState = "parameters, layer times and weights, target match or root motion";

// The pass's lists keep their capacity from frame to frame, so a steady
// frame allocates nothing (passes never nest, see above).
std::vector<Animator*> gFKList;
// The initialised, visible Animators of the second pass, humanoid or not.
std::vector<Animator*> gAllList;
// The humanoid part of gAllList, in the same order; retargeting and IK run over this list only.
std::vector<Animator*> gHumanList;
// Scratch list of RunWriteGroups, refilled for each depth.
std::vector<Animator*> gDepthList;

// Runs `job` once per Animator and returns only when all of them are done, so the caller may read
// what the jobs wrote and refill the list straight away.
void RunGroup(const ProfilerInformation& sample, const std::vector<Animator*>& animators,
              JobScheduler::JobFunction job)
{
    // An empty list opens neither a sample nor a group; RunWriteGroups relies on this for depths
    // that no Animator has.
    if (animators.empty())
        return;
    ProfilerScope scope(sample, nullptr);
    JobScheduler* present = GetJobScheduler();
    if (present == nullptr)
    {
        // No scheduler (a player without graphics): the main thread runs them.
        for (Animator* animator : animators)
            job(animator);
        return;
    }
    JobScheduler& scheduler = *present;
    const JobScheduler::JobGroupID group = scheduler.BeginGroup(int(animators.size()));
    // A refused group or job (logged by the scheduler) still runs, here.
    for (Animator* animator : animators)
        if (group == -1 || !scheduler.SubmitJob(group, job, animator, nullptr))
            job(animator);
    // With a refused group the loop above has already run each job on this thread, so nothing is
    // left to wait for.
    if (group != -1)
        scheduler.WaitForGroup(group);
}

// An Animator under another may have Transforms the outer one also binds:
// each nesting depth writes in a group of its own, outer ones first, so the
// inner Animator's pose wins and no Transform is written by two jobs at once.
void RunWriteGroups(const std::vector<Animator*>& animators, JobScheduler::JobFunction job)
{
    int deepest = 0;
    for (Animator* animator : animators)
        deepest = std::max(deepest, animator->GetNestingDepth());
    // Without nesting one group does it all and no list is copied.
    if (deepest == 0)
    {
        RunGroup(gWrite, animators, job);
        return;
    }
    // Depths 0, 2, 1, 0 give three groups: two Animators, then the one of depth 1, then the one of
    // depth 2. Each group is waited for before gDepthList is refilled for the next.
    for (int depth = 0; depth <= deepest; ++depth)
    {
        gDepthList.clear();
        for (Animator* animator : animators)
            if (animator->GetNestingDepth() == depth)
                gDepthList.push_back(animator);
        RunGroup(gWrite, gDepthList, job);
    }
}

// Clears the fourth lane, so that whatever a product of translation and scale left there does not
// enter the rotation that follows.
math::float4 Lanes3(const math::float4& v)
{
    return math::float4(v.x, v.y, v.z, 0);
}

Vector3f ToVector3(const math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Copies the lanes as they are; the callers normalise first.
Quaternionf ToQuaternion(const math::float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// Immediate destruction stays refused while the pass holds Animators.
class PassGuard
{
public:
    // Remembers the earlier setting, so a caller that had already disabled immediate destruction
    // still finds it disabled after the pass.
    PassGuard() : m_WasDisabled(GetDisableImmediateDestruction())
    {
        gUpdatingAvatars = true;
        SetDisableImmediateDestruction(true);
    }
    ~PassGuard()
    {
        SetDisableImmediateDestruction(m_WasDisabled);
        gUpdatingAvatars = false;
    }

private:
    bool m_WasDisabled;
};
} // namespace

// Also true inside the script callbacks of a pass, since the guard lives until UpdateAvatars
// returns.
bool Animator::IsUpdatingAvatars()
{
    return gUpdatingAvatars;
}

// Runs both passes for this Animator alone. Called from a callback of a running pass, it logs the
// error below and changes nothing.
void Animator::Update(float deltaTime)
{
    Animator* self = this;
    UpdateAvatars(&self, 1, deltaTime, true, true, 0);
}

// The flags let a caller run the passes together or one by one; the second works on the output
// records the first has filled. The array must hold no null pointers, as its entries are used
// untested.
void Animator::UpdateAvatars(Animator** animators, unsigned count, float deltaTime, bool doFKMove,
                             bool doRetargetIKWrite, float unscaledDeltaTime)
{
    if (gUpdatingAvatars)
    {
        ErrorString("Animators can not be updated while they are being updated (Animator.Update or a pass started "
                    "from an animation event, OnAnimatorMove or OnAnimatorIK).");
        return;
    }
    // Built only after the test above: a guard in a refused call would clear the flag on its way
    // out, while the outer pass is still running.
    PassGuard guard;
    ProfilerScope sample(gUpdate, nullptr);
    // Unscaled time counts only while the world plays; otherwise an Animator in that mode takes
    // deltaTime like the others.
    const bool playing = IsWorldPlaying();

    if (doFKMove)
    {
        gFKList.clear();
        gFKList.reserve(count);
        for (unsigned i = 0; i < count; ++i)
        {
            Animator* animator = animators[i];
            // Evaluation data is built on demand. An Animator that still has none is left out of
            // the list, so InitStep can use the data set without a test.
            if (!animator->IsInitialize())
                animator->CreateObject();
            if (animator->IsInitialize())
                gFKList.push_back(animator);
        }
        // All inputs are written here, before the first job starts to read them.
        for (Animator* animator : gFKList)
        {
            const bool unscaled = animator->m_UpdateMode == kUpdateUnscaledTime && playing;
            animator->InitStep(unscaled ? unscaledDeltaTime : deltaTime);
        }
        RunGroup(gFKStep, gFKList, &FKStepStatic);
        // The jobs only raise the flag; it is lowered and reported here, on the main thread. No
        // script has run since the list was built, so the Animators need no new test yet.
        for (Animator* animator : gFKList)
            if (animator->m_RecoveredEvaluation)
            {
                animator->m_RecoveredEvaluation = false;
                animator->ReportNonFiniteState(kEvaluationState);
            }
        // An event may run a script that clears this Animator or a later one in the list, hence
        // the test before each call. The loop ends before the next begins, so the events of all
        // Animators come before the first root motion.
        for (Animator* animator : gFKList)
            if (animator->IsInitialize())
                animator->FireAnimationEvents();
        for (Animator* animator : gFKList)
            if (animator->IsInitialize())
                animator->ApplyOnAnimatorMove();
    }

    if (doRetargetIKWrite)
    {
        gAllList.clear();
        gHumanList.clear();
        gAllList.reserve(count);
        gHumanList.reserve(count);
        // Highest layer count among the listed Animators, which bounds the IK loop below.
        std::uint32_t layerMaximum = 0;
        for (unsigned i = 0; i < count; ++i)
        {
            Animator* animator = animators[i];
            if (!animator->IsInitialize())
                animator->CreateObject();
            // An invisible Animator is skipped in this pass only: the first pass does not look at
            // m_Visible, so its state machines and root motion go on.
            if (!animator->IsInitialize() || !animator->m_Visible)
                continue;
            layerMaximum = std::max(layerMaximum, animator->m_EvaluationDataSet.m_ControllerConstant->m_LayerCount);
            gAllList.push_back(animator);
            ControllerWorkspace* workspace = animator->GetControllerWorkspace();
            if (animator->IsHuman())
            {
                gHumanList.push_back(animator);
                workspace->m_IKAndEndRequested = true;
            }
            // The write job clears this request when it serves it. Humanoids are therefore done
            // after their own write groups, and the last write over gAllList finds only the
            // generic Animators still asking.
            workspace->m_WriteRequested = true;
        }
        // Retargeting runs once, then a first solve and write for each humanoid, so the pose of
        // this frame is in place before the first OnAnimatorIK is called.
        RunGroup(gRetarget, gHumanList, &RetargetStepStatic);
        RunGroup(gIKAndEnd, gHumanList, &AvatarIKAndEndStepStatic);
        RunWriteGroups(gHumanList, &AvatarWriteStepStatic);
        // For each layer the callbacks run on the main thread, then the solve, then the write, so
        // a later layer's callback finds the result of the earlier ones. With IK passes on layers
        // 0 and 2, a controller gets two callbacks, and its jobs for layer 1 return at once.
        for (std::uint32_t layer = 0; layer < layerMaximum; ++layer)
        {
            for (Animator* animator : gHumanList)
            {
                // A callback of an earlier layer, or of another Animator in this one, may have
                // cleared it.
                if (!animator->IsInitialize())
                    continue;
                // Fetched anew for each layer rather than kept, because a callback may have
                // replaced the data set.
                const ControllerConstant* controller = animator->m_EvaluationDataSet.m_ControllerConstant;
                // Controllers with fewer layers than the maximum count as having no IK pass here;
                // the bound is tested before the array is read.
                const bool ikPass = layer < controller->m_LayerCount && controller->m_LayerArray[layer]->m_IKPass;
                if (ikPass)
                    animator->ApplyOnAnimatorIK(int(layer));
                // The callback may have cleared the Animator.
                if (ControllerWorkspace* workspace = animator->GetControllerWorkspace())
                {
                    // The IK job does not clear its own request, so it has to be set to false here
                    // as well; left true, the solve would be repeated on layers without an IK
                    // pass.
                    workspace->m_IKAndEndRequested = ikPass;
                    workspace->m_WriteRequested = ikPass;
                }
            }
            RunGroup(gIKAndEnd, gHumanList, &AvatarIKAndEndStepStatic);
            RunWriteGroups(gHumanList, &AvatarWriteStepStatic);
        }
        // Serves the requests that are still open, those of the generic Animators.
        RunWriteGroups(gAllList, &AvatarWriteStepStatic);
        for (Animator* animator : gHumanList)
            if (animator->m_RecoveredPose)
            {
                animator->m_RecoveredPose = false;
                animator->ReportNonFiniteState("humanoid pose or IK goals");
            }
        for (Animator* animator : gAllList)
        {
            // Tested for each Animator in turn, since OnAnimatorIK or the property writes of an
            // Animator earlier in this loop may have cleared or deactivated it.
            if (!animator->IsInitialize() || !animator->GetGameObject().IsActive())
                continue;
            const bool unscaled = animator->m_UpdateMode == kUpdateUnscaledTime && playing;
            animator->ApplyMainThreadWrites(deltaTime == 0, unscaled ? unscaledDeltaTime : deltaTime);
        }
    }
}

// Evaluates the state machines alone, without layers, root motion or pose. It does nothing when
// Prepare fails.
void Animator::EvaluateSM()
{
    if (!Prepare())
        return;
    KinemarDataSet& set = m_EvaluationDataSet;
    EvaluateAvatarSM(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                     set.m_AvatarWorkspace, set.m_ControllerConstant, set.m_AnimationSetBindings->animationSet);
}

// Sets the time step that the next evaluation uses. With a speed of 2 a frame of 0.02 s becomes
// 0.04 s; a negative speed gives a negative step.
void Animator::InitStep(float deltaTime)
{
    AvatarInput* input = m_EvaluationDataSet.m_AvatarInput;
    // A recording run backwards steps through its frames instead.
    if (IsAutoPlayingBack())
        SetPlaybackTimeInternal(m_AvatarPlayback.CursorTime() + deltaTime * m_Speed);
    else
        input->m_DeltaTime = deltaTime * m_Speed;
    // During playback the step comes from the recording and replaces whatever was set above. It is
    // used up by this: until a new one is stored, the following frames advance by 0.
    if (IsPlayingBack())
    {
        input->m_DeltaTime = m_PlaybackDeltaTime;
        m_PlaybackDeltaTime = 0;
    }
}

// Job entry in the form the scheduler calls; the argument is the Animator handed to SubmitJob. The
// sample is opened in here so that the time is booked on that Animator. The three entries below
// work the same way.
void* Animator::FKStepStatic(void* animator)
{
    ProfilerScope sample(gFKStep, static_cast<Animator*>(animator));
    static_cast<Animator*>(animator)->FKStep();
    return nullptr;
}

void* Animator::RetargetStepStatic(void* animator)
{
    ProfilerScope sample(gRetarget, static_cast<Animator*>(animator));
    static_cast<Animator*>(animator)->RetargetStep();
    return nullptr;
}

void* Animator::AvatarIKAndEndStepStatic(void* animator)
{
    ProfilerScope sample(gIKAndEnd, static_cast<Animator*>(animator));
    static_cast<Animator*>(animator)->AvatarIKAndEndStep();
    return nullptr;
}

void* Animator::AvatarWriteStepStatic(void* animator)
{
    ProfilerScope sample(gWrite, static_cast<Animator*>(animator));
    static_cast<Animator*>(animator)->AvatarWriteStep();
    return nullptr;
}

// Runs FKEvaluate between two checks of the state. The flag is only raised here, so recoveries on
// both sides still give one report per pass.
void Animator::FKStep()
{
    if (!IsInitialize())
        return;
    // The guard runs on both sides of the evaluation, in this job while the
    // records are at hand: before it for what a script may have written into
    // the controller's state since the last frame, after it for everything
    // the evaluation integrates. The main thread reports it once the group
    // is done.
    if (RecoverNonFiniteControllerState())
        m_RecoveredEvaluation = true;
    FKEvaluate();
    if (IsInitialize() && RecoverNonFiniteEvaluation())
        m_RecoveredEvaluation = true;
}

// Evaluates state machines and layers into the output records, then derives from the motion of
// this step the root deltas and, for a humanoid, the target and pivot.
void Animator::FKEvaluate()
{
    KinemarDataSet& set = m_EvaluationDataSet;
    // Reset before anything else, so the early return below leaves "no movement" rather than the
    // deltas of the last frame.
    m_DeltaPosition = Vector3f(0, 0, 0);
    m_DeltaRotation = Quaternionf(0, 0, 0, 1);
    EvaluateAvatarSM(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                     set.m_AvatarWorkspace, set.m_ControllerConstant, set.m_AnimationSetBindings->animationSet);
    EvaluateAvatarLayers(set.m_GenericBindingConstant->controllerBindingConstant, set.m_AvatarInput,
                         set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace, set.m_AnimationSetMemory);

    const AvatarConstant* avatar = set.m_AvatarConstant;
    MotionOutput* motion = set.m_AvatarOutput->m_MotionOutput;
    const bool human = avatar->IsHuman();
    // An index of -1 means that no root motion bone is set. A rig that is not humanoid either has
    // no root to move and stops after its layers.
    const bool rootMotionBone = avatar->m_RootMotionBoneIndex != -1;
    if (motion == nullptr || (!human && !rootMotionBone))
        return;
    // A reference into the record, while q and s below are copies. The deltas thus use the root as
    // it was before this step, and `after` further down, which names the same record, sees it as
    // EvaluateAvatarX leaves it.
    math::xform& avatarX = set.m_AvatarMemory->m_AvatarX;
    const math::float4 q = math::normalize(avatarX.q);
    const math::float4 s = avatarX.s;
    if (human)
    {
        const float h = avatar->m_Human->m_Scale;
        // Scaled in place, before TargetMatch is called and before the target position is
        // computed.
        motion->m_TargetX.t = motion->m_TargetX.t * h;
        TargetMatch();
        // Lowered once TargetMatch has run, so a request to complete the match holds for one
        // evaluation.
        m_MustCompleteMatch = false;
        // Humanoid motion is in units of the human scale, so h applies besides the root's own
        // scale. For motion (0, 0, 1), s = 2 and h = 0.9 the delta is (0, 0, 1.8); with the root
        // turned 90 degrees about y it becomes (1.8, 0, 0).
        m_DeltaPosition = ToVector3(math::quatMulVec(q, Lanes3(motion->m_DX.t * s * h)));
    }
    else
        m_DeltaPosition = ToVector3(math::quatMulVec(q, Lanes3(motion->m_DX.t * s)));
    m_DeltaRotation = ToQuaternion(math::normalize(motion->m_DX.q));

    // Moves the root record on by this step. It has to stay between the deltas, which need the old
    // root, and the targets, which need the new one.
    EvaluateAvatarX(avatar, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace);
    if (!human)
        return;
    const math::xform& after = avatarX;
    // Takes the target out of the root's space: with the root at (1, 0, 0), unrotated and scaled
    // by 2, a target of (0, 0, 0.5) lands at (1, 0, 1).
    m_TargetPosition = ToVector3(after.t + math::quatMulVec(after.q, Lanes3(motion->m_TargetX.t * after.s)));
    m_TargetRotation = ToQuaternion(math::normalize(math::normalize(math::quatMul(after.q, motion->m_TargetX.q))));
    m_PivotPosition =
        ToVector3(after.t + math::quatMulVec(after.q, Lanes3(set.m_AvatarMemory->m_Pivot * after.s)));
}

// Runs once per pass, before the first IK group; the layer loop repeats the solve but not this
// step.
void Animator::RetargetStep()
{
    if (!IsInitialize())
        return;
    KinemarDataSet& set = m_EvaluationDataSet;
    EvaluateAvatarRetarget(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                           set.m_AvatarWorkspace, set.m_ControllerConstant);
}

// Solves IK and completes the pose if a request is set. The request is left standing, as the pass
// sets it anew for each layer.
void Animator::AvatarIKAndEndStep()
{
    ControllerWorkspace* workspace = IsInitialize() ? GetControllerWorkspace() : nullptr;
    if (workspace == nullptr || !workspace->m_IKAndEndRequested)
        return;
    KinemarDataSet& set = m_EvaluationDataSet;
    // Reported on the main thread once the group is done.
    if (RecoverNonFiniteIKRequests())
        m_RecoveredPose = true;
    // The goals are checked before the solve and the pose after it, so a non-finite value from a
    // script or from the solver is caught before the write job runs.
    EvaluateAvatarIK(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                     set.m_AvatarWorkspace, set.m_ControllerConstant);
    EvaluateAvatarEnd(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory,
                      set.m_AvatarWorkspace);
    if (RecoverNonFiniteOutputPose())
        m_RecoveredPose = true;
}

// Brings the evaluated values to their destination: into Transforms where the hierarchy exists,
// otherwise into the skeleton pose record, which ApplyMainThreadWrites reads later.
void Animator::AvatarWriteStep()
{
    ControllerWorkspace* workspace = IsInitialize() ? GetControllerWorkspace() : nullptr;
    if (workspace == nullptr || !workspace->m_WriteRequested)
        return;
    // Cleared at once, so a later write group of the same pass skips this Animator unless it asks
    // again.
    workspace->m_WriteRequested = false;
    KinemarDataSet& set = m_EvaluationDataSet;
    AvatarOutput& output = *set.m_AvatarOutput;
    const AvatarConstant* avatar = set.m_AvatarConstant;
    const bool human = avatar->IsHuman();
    // Both writes may run for a humanoid: human bones from the solved pose, then the generic
    // bindings from the dynamic values. Notifications are not sent from the job; they follow in
    // ApplyMainThreadWrites.
    if (m_HasTransformHierarchy)
    {
        if (human && output.m_SkeletonPoseOutput != nullptr && set.m_AvatarBindingConstant != nullptr)
            Bindings::SetHumanTransformPropertyValues(*set.m_AvatarBindingConstant, *output.m_SkeletonPoseOutput);
        Bindings::SetGenericTransformPropertyValues(*set.m_GenericBindingConstant, *output.m_DynamicValuesOutput,
                                                    &GetGameObject().GetTransform());
        return;
    }
    const skeleton::Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
    skeleton::SkeletonPose* pose = output.m_SkeletonPoseOutput;
    if (skeleton == nullptr || skeleton->m_Count == 0 || pose == nullptr)
        return;
    const ControllerBindingConstant* binding = set.m_GenericBindingConstant->controllerBindingConstant;
    SkeletonPoseFromValue(skeleton, avatar->m_AvatarSkeletonPose.Get(), output.m_DynamicValuesOutput,
                          binding->m_SkeletonTQSMap, pose,
                          human ? avatar->m_HumanSkeletonReverseIndexArray.Get() : nullptr, true);
    // In a generic rig the root node takes the accumulated root transform; in a humanoid it stays
    // as filled above. This must precede the next call, which carries the root's transform down to
    // its children.
    if (!human)
        pose->m_X[0] = set.m_AvatarMemory->m_AvatarX;
    // Source and target are the same pose, so from here on the record holds global transforms and
    // no longer local ones.
    skeleton::SkeletonPoseComputeGlobal(skeleton, pose, pose);
    // Tells ApplyMainThreadWrites that the pose has been filled at least once and may be copied to
    // Transforms.
    set.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

// Does what must follow the jobs on the main thread: change notifications or the flattened
// skeleton's Transforms, then animated properties, then recording.
void Animator::ApplyMainThreadWrites(bool keepFirstEval, float deltaTime)
{
    // Refers to the member, not to a copy: after a callback its pointers are the current ones and
    // may be gone, which is why IsInitialize is asked again before each later use.
    KinemarDataSet& set = m_EvaluationDataSet;
    Transform& own = GetGameObject().GetTransform();
    if (m_HasTransformHierarchy)
    {
        ProfilerScope sample(gSendTransformChanged, this);
        Bindings::SetTransformPropertyApplyMainThread(own, set.m_GenericBindingConstant, set.m_AvatarBindingConstant);
    }
    else if (set.m_AvatarConstant != nullptr && set.m_AvatarMemory->m_SkeletonPoseOutputReady &&
             set.m_AvatarOutput->m_SkeletonPoseOutput != nullptr && set.m_AvatarBindingConstant != nullptr)
        Bindings::SetFlattenedSkeletonTransformsMainThread(*set.m_AvatarBindingConstant,
                                                           *set.m_AvatarOutput->m_SkeletonPoseOutput);
    if (!IsInitialize())
        return;
    {
        ProfilerScope sample(gApplyProperties, this);
        // Curves on active and enabled flags run scripts, which may deactivate
        // this Animator and so free its data set while its curves are walked.
        struct Watch
        {
            Animator* animator;
            const Bindings::AnimatorGenericBindingConstant* bindings;
        };
        // Keeps the bindings the walk starts with, to be compared with the current ones after each
        // script call.
        Watch watch{this, set.m_GenericBindingConstant};
        // Captures nothing, so it converts to a plain function pointer and gets its state through
        // `context`. The comparison of bindings catches an Animator that was cleared and built
        // again within one callback, which IsInitialize alone would accept.
        Bindings::StillBoundCall* stillBound = [](void* context) {
            const Watch& w = *static_cast<const Watch*>(context);
            return w.animator->IsInitialize() && w.animator->m_EvaluationDataSet.m_GenericBindingConstant == w.bindings;
        };
        Bindings::SetGenericFloatPropertyValues(*set.m_GenericBindingConstant, *set.m_AvatarOutput->m_DynamicValuesOutput,
                                                stillBound, &watch);
        // The float curves may already have ended the binding, so this is asked before the data
        // set is used again.
        if (stillBound(&watch))
            Bindings::SetGenericPPtrPropertyValues(*set.m_GenericBindingConstant,
                                                   *set.m_AvatarOutput->m_DynamicValuesOutput, stillBound, &watch);
    }
    // Comes last, so the frame is recorded after its pose and properties are applied. A step of
    // 0.02 s at speed 1.5 is recorded as 0.03 s; at negative speed nothing is recorded.
    if (IsInitialize() && m_RecorderMode == kRecorderRecord && m_Speed >= 0)
        Record(deltaTime * m_Speed);
    // Can only go from true to false: a pass with deltaTime 0 leaves the flag as it was, and a
    // pass with any other step ends the first evaluation.
    if (IsInitialize())
        set.m_AvatarMemory->m_FirstEval = set.m_AvatarMemory->m_FirstEval && keepFirstEval;
}
