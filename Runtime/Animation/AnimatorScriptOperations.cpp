// Forwards to the Animator's operations.
#include "Runtime/Animation/AnimatorScriptOperations.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace AnimatorScriptOperations
{
// The forwards take the Animator by reference, so a caller has to rule out null first. Layer
// numbers are passed on as they come, without a range test.
std::string GetLayerName(Animator& animator, int layer) { return animator.GetLayerName(layer); }
float GetLayerWeight(Animator& animator, int layer) { return animator.GetLayerWeight(layer); }
void SetLayerWeight(Animator& animator, int layer, float weight) { animator.SetLayerWeight(layer, weight); }
bool IsInTransition(Animator& animator, int layer) { return animator.IsInTransition(layer); }
// info is not preset here, so a caller should look at the returned bool before using it.
bool GetAnimatorStateInfo(Animator& animator, int layer, bool current, AnimatorStateInfo& info)
{
    return animator.GetAnimatorStateInfo(layer, current, info);
}
bool GetAnimatorTransitionInfo(Animator& animator, int layer, AnimatorTransitionInfo& info)
{
    return animator.GetAnimatorTransitionInfo(layer, info);
}
// The list is not cleared here, which matters to a caller that reuses one list for several layers.
bool GetAnimationClipState(Animator& animator, int layer, bool current, AnimationInfoList& list)
{
    return animator.GetAnimationClipState(layer, current, list);
}
// Nothing is returned, so a caller does not learn from this call whether the state was found.
void GotoState(Animator& animator, int layer, int stateID, float normalizedTime, float transitionDuration,
               float transitionTime)
{
    animator.GotoState(layer, stateID, normalizedTime, transitionDuration, transitionTime);
}

Vector3f GetGoalPosition(Animator& animator, int goal) { return animator.GetGoalPosition(goal); }
// The same goal number addresses position, rotation and both weights; each is set by its own call.
void SetGoalPosition(Animator& animator, int goal, const Vector3f& position) { animator.SetGoalPosition(goal, position); }
Quaternionf GetGoalRotation(Animator& animator, int goal) { return animator.GetGoalRotation(goal); }
void SetGoalRotation(Animator& animator, int goal, const Quaternionf& rotation) { animator.SetGoalRotation(goal, rotation); }
float GetGoalWeightPosition(Animator& animator, int goal) { return animator.GetGoalWeightPosition(goal); }
// Weights are passed on unclamped here and in the look-at setters: 1.5 arrives at the Animator as
// 1.5.
void SetGoalWeightPosition(Animator& animator, int goal, float weight) { animator.SetGoalWeightPosition(goal, weight); }
float GetGoalWeightRotation(Animator& animator, int goal) { return animator.GetGoalWeightRotation(goal); }
void SetGoalWeightRotation(Animator& animator, int goal, float weight) { animator.SetGoalWeightRotation(goal, weight); }
void SetLookAtPosition(Animator& animator, const Vector3f& position) { animator.SetLookAtPosition(position); }
void SetLookAtBodyWeight(Animator& animator, float weight) { animator.SetLookAtBodyWeight(weight); }
void SetLookAtHeadWeight(Animator& animator, float weight) { animator.SetLookAtHeadWeight(weight); }
void SetLookAtEyesWeight(Animator& animator, float weight) { animator.SetLookAtEyesWeight(weight); }
void SetLookAtClampWeight(Animator& animator, float weight) { animator.SetLookAtClampWeight(weight); }
Vector3f GetBodyPosition(Animator& animator) { return animator.GetBodyPosition(); }
void SetBodyPosition(Animator& animator, const Vector3f& position) { animator.SetBodyPosition(position); }
Quaternionf GetBodyRotation(Animator& animator) { return animator.GetBodyRotation(); }
void SetBodyRotation(Animator& animator, const Quaternionf& rotation) { animator.SetBodyRotation(rotation); }
bool GetStabilizeFeet(Animator& animator) { return animator.GetStabilizeFeet(); }
void SetStabilizeFeet(Animator& animator, bool stabilize) { animator.SetStabilizeFeet(stabilize); }
float GetFeetPivotActive(Animator& animator) { return animator.GetFeetPivotActive(); }
void SetFeetPivotActive(Animator& animator, float value) { animator.SetFeetPivotActive(value); }
bool GetLayersAffectMassCenter(Animator& animator) { return animator.GetLayersAffectMassCenter(); }
void SetLayersAffectMassCenter(Animator& animator, bool value) { animator.SetLayersAffectMassCenter(value); }
float GetPivotWeight(Animator& animator) { return animator.GetPivotWeight(); }
Vector3f GetPivotPosition(Animator& animator) { return animator.GetPivotPosition(); }
float GetHumanScale(Animator& animator) { return animator.GetHumanScale(); }
float GetLeftFeetBottomHeight(Animator& animator) { return animator.GetLeftFeetBottomHeight(); }
float GetRightFeetBottomHeight(Animator& animator) { return animator.GetRightFeetBottomHeight(); }
void SetTarget(Animator& animator, int targetIndex, float targetTime) { animator.SetTarget(targetIndex, targetTime); }
Vector3f GetTargetPosition(Animator& animator) { return animator.GetTargetPosition(); }
Quaternionf GetTargetRotation(Animator& animator) { return animator.GetTargetRotation(); }
// The two times are passed on in the order given, and nothing here tests that the start lies
// before the target.
void MatchTarget(Animator& animator, const Vector3f& position, const Quaternionf& rotation, int targetIndex,
                 const MatchTargetWeightMask& mask, float startNormalizedTime, float targetNormalizedTime)
{
    animator.MatchTarget(position, rotation, targetIndex, mask, startNormalizedTime, targetNormalizedTime);
}
void InterruptMatchTarget(Animator& animator, bool completeMatch) { animator.InterruptMatchTarget(completeMatch); }
bool IsMatchingTarget(Animator& animator) { return animator.IsMatchingTarget(); }
Transform* GetBoneTransform(Animator& animator, int humanBone) { return animator.GetBoneTransform(humanBone); }
bool IsBoneTransform(Animator& animator, Transform* transform) { return animator.IsBoneTransform(transform); }

bool IsOptimizable(Animator& animator) { return animator.IsOptimizable(); }
bool HasRootMotion(Animator& animator) { return animator.HasRootMotion(); }
// Unlike the plain forwards this one has a condition. The Animator returns its root by reference
// and cannot express absence, so an Animator without a game object is caught first and answered
// with null, which callers must test for.
Transform* GetAvatarRoot(Animator& animator)
{
    return animator.GetGameObjectPtr() != nullptr ? &animator.GetAvatarRoot() : nullptr;
}
std::string GetStats(Animator& animator) { return animator.GetStats(); }
// Ignored while recording, so the usual order is StartRecording, StopRecording, StartPlayback,
// SetPlaybackTime. This call only switches the mode; no recorded frame is restored before
// SetPlaybackTime.
void StartPlayback(Animator& animator) { animator.StartPlayback(); }
void StopPlayback(Animator& animator) { animator.StopPlayback(); }
// Gives -1 outside playback. During playback 0 can also mean that no frame could be restored for
// the time last asked for.
float GetPlaybackTime(Animator& animator) { return animator.GetPlaybackTime(); }
// Has no effect outside playback. It restores a recorded frame and keeps the remainder for the
// next pass: with a frame at 1.0 and a request for 1.02, the remainder is 0.02.
void SetPlaybackTime(Animator& animator, float time) { animator.SetPlaybackTime(time); }
// Does nothing visible to the caller in two cases: without avatar memory, and during playback,
// which has to be stopped first. Otherwise the recorder is initialized anew with frameCount, even
// if it is already recording.
void StartRecording(Animator& animator, int frameCount) { animator.StartRecording(frameCount); }
// Switches the mode off but leaves the recorded frames alone, which is what makes a later playback
// possible.
void StopRecording(Animator& animator) { animator.StopRecording(); }
// Start and stop time are read from the recorded frames whatever the mode, so they can be asked
// for before playback starts to find the range for SetPlaybackTime.
float GetRecorderStartTime(Animator& animator) { return animator.GetRecorderStartTime(); }
float GetRecorderStopTime(Animator& animator) { return animator.GetRecorderStopTime(); }
} // namespace AnimatorScriptOperations
