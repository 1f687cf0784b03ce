// The Animator calls of layers and states, the humanoid controls, culling,
// statistics and recording.
// Same shape as the rest: thread, then the Animator (raise), then the work;
// no string or list exists before the last possible raise.
#include "Runtime/Animation/ScriptBindings/AnimatorStateAndHumanoidBindings.h"

#include <cmath>
#include <cstring>
#include "Runtime/Animation/AnimationValueLimits.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

namespace
{
// Shared by the current and the next state queries, with the flag choosing between them. It takes
// an Animator that is already resolved, so the raise for a missing one is over before the list
// allocates. The list is temporary memory owned by this function; its contents are copied into the
// managed array before it is destroyed on return.
MonoArray* ClipStateArray(Animator& animator, int layer, bool current)
{
    AnimationInfoList list(kMemTempAlloc);
    animator.GetAnimationClipState(layer, current, list);
    return AnimationInfoListToScripting(list);
}

// Layer -1 and a normalized time of negative infinity arrive as the script
// gave them: GotoState reads them as "not given". Any other time must be
// finite: a NaN one would hold the layer at NaN for good.
void RequireGotoTime(const char* member, float normalizedTime)
{
    // Traced by value: negative infinity meets both conditions and skips the check; positive
    // infinity fails the sign test and goes to RequireFinite; NaN is not infinite, so it goes
    // there too; 0.25 goes there and passes.
    if (!(std::isinf(normalizedTime) && normalizedTime < 0))
        RequireFinite(member, normalizedTime);
}
} // namespace

// Builds an array with one struct per list entry, in the same order. An empty list gives a
// zero-length array, while null means that the managed class could not be found.
MonoArray* AnimationInfoListToScripting(const AnimationInfoList& list)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The manager pointer is tested before use, so a missing manager and a missing class end in
    // the same null result.
    MonoClass* infoClass = manager != nullptr ? manager->GetCommonClasses().animationInfo : nullptr;
    if (infoClass == nullptr)
        return nullptr;
    // The elements are structs stored inline, not references, so the native AnimationInfo must
    // keep the same size and field layout as its managed counterpart. A field added on one side
    // only would shift the data that scripts read.
    MonoArray* array = scripting_array_new(infoClass, sizeof(AnimationInfo), list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        // Works on a copy because the list is const and the clip ID may have to be cleared.
        AnimationInfo info = list[i];
        // An ID whose object is not available is cleared, so the script does not receive a stale
        // ID. The entry itself stays with its other fields, and the array length still equals the
        // list size. An ID that is already 0 skips the lookup.
        if (info.m_ClipInstanceID != 0 && !IsObjectAvailable(info.m_ClipInstanceID))
            info.m_ClipInstanceID = 0;
        // The clip travels as an ID and not as a managed reference, so it can be copied as plain
        // bytes.
        std::memcpy(scripting_array_element_ptr(array, int(i), sizeof(AnimationInfo)), &info, sizeof(info));
    }
    return array;
}

// ---- layers and states ---------------------------------------------------------

MonoString* Animator_CUSTOM_GetLayerName(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetLayerName");
    Animator& animator = GetRefOrRaise(self);
    // The layer index is handed on as the script gave it; this function makes no range check of
    // its own.
    return scripting_string_new(animator.GetLayerName(layer));
}

float Animator_CUSTOM_GetLayerWeight(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetLayerWeight");
    return GetRefOrRaise(self).GetLayerWeight(layer);
}

void Animator_CUSTOM_SetLayerWeight(AnimatorArg self, int layer, float weight)
{
    TOVIX_BINDING_MAIN_THREAD("SetLayerWeight");
    // The weight is checked before the Animator is resolved, so when both are bad the weight is
    // what gets reported. The range is symmetric, which means negative weights down to the limit
    // pass.
    RequireFiniteInRange("Animator.SetLayerWeight", weight, -kMaxAnimatorWeight, kMaxAnimatorWeight);
    GetRefOrRaise(self).SetLayerWeight(layer, weight);
}

// A failed query reads as all zeros.
void Animator_CUSTOM_GetCurrentAnimatorStateInfo(AnimatorArg self, int layer, AnimatorStateInfo& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetCurrentAnimatorStateInfo");
    Animator& animator = GetRefOrRaise(self);
    // The query fills a local that is then copied out whole, whatever the outcome, so nothing the
    // caller had in value before the call survives it.
    AnimatorStateInfo info;
    animator.GetAnimatorStateInfo(layer, true, info);
    value = info;
}

void Animator_CUSTOM_GetNextAnimatorStateInfo(AnimatorArg self, int layer, AnimatorStateInfo& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetNextAnimatorStateInfo");
    Animator& animator = GetRefOrRaise(self);
    AnimatorStateInfo info;
    // The false flag selects the next state; the function for the current state passes true and is
    // otherwise the same.
    animator.GetAnimatorStateInfo(layer, false, info);
    value = info;
}

void Animator_CUSTOM_GetAnimatorTransitionInfo(AnimatorArg self, int layer, AnimatorTransitionInfo& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetAnimatorTransitionInfo");
    Animator& animator = GetRefOrRaise(self);
    AnimatorTransitionInfo info;
    animator.GetAnimatorTransitionInfo(layer, info);
    // Copied out without looking at the outcome of the query, as with the state infos.
    value = info;
}

MonoArray* Animator_CUSTOM_GetCurrentAnimationClipState(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetCurrentAnimationClipState");
    return ClipStateArray(GetRefOrRaise(self), layer, true);
}

MonoArray* Animator_CUSTOM_GetNextAnimationClipState(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetNextAnimationClipState");
    // With false, ClipStateArray asks for the clips of the next state.
    return ClipStateArray(GetRefOrRaise(self), layer, false);
}

ScriptingBool Animator_CUSTOM_IsInTransition(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("IsInTransition");
    return GetRefOrRaise(self).IsInTransition(layer) ? 1 : 0;
}

// The parameters follow the script's order, while GotoState takes the layer first, then the hash,
// the time and the duration. Layer and hash are both int, and time and duration are both float, so
// a mix-up would compile silently.
void Animator_CUSTOM_CrossFade(AnimatorArg self, int stateNameHash, float transitionDuration, int layer,
                               float normalizedTime)
{
    TOVIX_BINDING_MAIN_THREAD("CrossFade");
    // The duration has no "not given" value, so here negative infinity is refused along with NaN
    // and positive infinity. A finite negative duration passes this check.
    RequireFinite("Animator.CrossFade: transitionDuration", transitionDuration);
    RequireGotoTime("Animator.CrossFade: normalizedTime", normalizedTime);
    GetRefOrRaise(self).GotoState(layer, stateNameHash, normalizedTime, transitionDuration, 0.0f);
}

void Animator_CUSTOM_Play(AnimatorArg self, int stateNameHash, int layer, float normalizedTime)
{
    TOVIX_BINDING_MAIN_THREAD("Play");
    RequireGotoTime("Animator.Play: normalizedTime", normalizedTime);
    // The same path as CrossFade with a transition duration of 0, so a change to how GotoState
    // reads its layer or time affects both calls.
    GetRefOrRaise(self).GotoState(layer, stateNameHash, normalizedTime, 0.0f, 0.0f);
}

// ---- humanoid controls -----------------------------------------------------------

void Animator_CUSTOM_INTERNAL_get_bodyPosition(AnimatorArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_bodyPosition");
    // The out parameter is written only once the Animator is resolved, so a raise leaves the
    // caller's value untouched. The other getters that return through a reference behave the same
    // way.
    value = GetRefOrRaise(self).GetBodyPosition();
}

void Animator_CUSTOM_INTERNAL_set_bodyPosition(AnimatorArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_bodyPosition");
    // Positions must be finite and also stay within kMaxAnimatorPosition, the same limit that the
    // IK, look-at and match positions use.
    RequireFiniteWithin("Animator.bodyPosition", value, kMaxAnimatorPosition);
    GetRefOrRaise(self).SetBodyPosition(value);
}

void Animator_CUSTOM_INTERNAL_get_bodyRotation(AnimatorArg self, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_bodyRotation");
    value = GetRefOrRaise(self).GetBodyRotation();
}

void Animator_CUSTOM_INTERNAL_set_bodyRotation(AnimatorArg self, const Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_bodyRotation");
    // Rotations are tested for finite components only; the quaternion is passed on without being
    // normalised here.
    RequireFinite("Animator.bodyRotation", value);
    GetRefOrRaise(self).SetBodyRotation(value);
}

void Animator_CUSTOM_GetIKPosition(AnimatorArg self, int goal, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetIKPosition");
    value = GetRefOrRaise(self).GetGoalPosition(goal);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKPosition(AnimatorArg self, int goal, const Vector3f& position)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetIKPosition");
    RequireFiniteWithin("Animator.SetIKPosition", position, kMaxAnimatorPosition);
    // The goal index is passed on as given, here and in the other IK calls; only the value that
    // goes with it is checked.
    GetRefOrRaise(self).SetGoalPosition(goal, position);
}

void Animator_CUSTOM_GetIKRotation(AnimatorArg self, int goal, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetIKRotation");
    value = GetRefOrRaise(self).GetGoalRotation(goal);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKRotation(AnimatorArg self, int goal, const Quaternionf& rotation)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetIKRotation");
    RequireFinite("Animator.SetIKRotation", rotation);
    GetRefOrRaise(self).SetGoalRotation(goal, rotation);
}

float Animator_CUSTOM_GetIKPositionWeight(AnimatorArg self, int goal)
{
    TOVIX_BINDING_MAIN_THREAD("GetIKPositionWeight");
    return GetRefOrRaise(self).GetGoalWeightPosition(goal);
}

void Animator_CUSTOM_SetIKPositionWeight(AnimatorArg self, int goal, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetIKPositionWeight");
    // Finite is the only condition for the IK weights, unlike SetLayerWeight, which also applies a
    // range. A weight of 1.5 therefore reaches the Animator unchanged.
    RequireFinite("Animator.SetIKPositionWeight", value);
    GetRefOrRaise(self).SetGoalWeightPosition(goal, value);
}

float Animator_CUSTOM_GetIKRotationWeight(AnimatorArg self, int goal)
{
    TOVIX_BINDING_MAIN_THREAD("GetIKRotationWeight");
    return GetRefOrRaise(self).GetGoalWeightRotation(goal);
}

void Animator_CUSTOM_SetIKRotationWeight(AnimatorArg self, int goal, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetIKRotationWeight");
    RequireFinite("Animator.SetIKRotationWeight", value);
    GetRefOrRaise(self).SetGoalWeightRotation(goal, value);
}

void Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition(AnimatorArg self, const Vector3f& position)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetLookAtPosition");
    RequireFiniteWithin("Animator.SetLookAtPosition", position, kMaxAnimatorPosition);
    GetRefOrRaise(self).SetLookAtPosition(position);
}

// Body, head and eyes scaled by the overall weight; the clamp as given. The
// Animator is resolved before each setter.
void Animator_CUSTOM_SetLookAtWeight(AnimatorArg self, float weight, float bodyWeight, float headWeight,
                                     float eyesWeight, float clampWeight)
{
    TOVIX_BINDING_MAIN_THREAD("SetLookAtWeight");
    // All five values are checked before the first setter runs, so a bad one cannot leave the
    // look-at weights half updated.
    for (float value : {weight, bodyWeight, headWeight, eyesWeight, clampWeight})
        RequireFinite("Animator.SetLookAtWeight", value);
    // With weight 0.5, body 0.4, head 1, eyes 0 and clamp 0.7, the Animator receives body 0.2,
    // head 0.5, eyes 0 and clamp 0.7. The overall weight is not stored by itself, only through
    // these products.
    GetRefOrRaise(self).SetLookAtBodyWeight(bodyWeight * weight);
    GetRefOrRaise(self).SetLookAtHeadWeight(headWeight * weight);
    GetRefOrRaise(self).SetLookAtEyesWeight(eyesWeight * weight);
    GetRefOrRaise(self).SetLookAtClampWeight(clampWeight);
}

ScriptingBool Animator_Get_Custom_PropStabilizeFeet(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_stabilizeFeet");
    return GetRefOrRaise(self).GetStabilizeFeet() ? 1 : 0;
}

void Animator_Set_Custom_PropStabilizeFeet(AnimatorArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_stabilizeFeet");
    // Any non-zero value counts as true, so the Animator gets a proper bool and not the raw script
    // value.
    GetRefOrRaise(self).SetStabilizeFeet(value != 0);
}

float Animator_Get_Custom_PropFeetPivotActive(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_feetPivotActive");
    return GetRefOrRaise(self).GetFeetPivotActive();
}

void Animator_Set_Custom_PropFeetPivotActive(AnimatorArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_feetPivotActive");
    // Shares the symmetric limit of SetLayerWeight, so negative values within it are accepted.
    RequireFiniteInRange("Animator.feetPivotActive", value, -kMaxAnimatorWeight, kMaxAnimatorWeight);
    GetRefOrRaise(self).SetFeetPivotActive(value);
}

float Animator_Get_Custom_PropPivotWeight(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_pivotWeight");
    return GetRefOrRaise(self).GetPivotWeight();
}

void Animator_Get_Custom_PropPivotPosition(AnimatorArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_pivotPosition");
    value = GetRefOrRaise(self).GetPivotPosition();
}

ScriptingBool Animator_Get_Custom_PropLayersAffectMassCenter(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_layersAffectMassCenter");
    return GetRefOrRaise(self).GetLayersAffectMassCenter() ? 1 : 0;
}

void Animator_Set_Custom_PropLayersAffectMassCenter(AnimatorArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_layersAffectMassCenter");
    GetRefOrRaise(self).SetLayersAffectMassCenter(value != 0);
}

float Animator_Get_Custom_PropHumanScale(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_humanScale");
    return GetRefOrRaise(self).GetHumanScale();
}

float Animator_Get_Custom_PropLeftFeetBottomHeight(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_leftFeetBottomHeight");
    return GetRefOrRaise(self).GetLeftFeetBottomHeight();
}

float Animator_Get_Custom_PropRightFeetBottomHeight(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_rightFeetBottomHeight");
    return GetRefOrRaise(self).GetRightFeetBottomHeight();
}

// Every float is checked before the Animator is touched, so a refused argument leaves a match
// already in progress as it was. The body part is an index and is passed on unchecked.
void Animator_CUSTOM_INTERNAL_CALL_MatchTarget(AnimatorArg self, const Vector3f& matchPosition,
                                               const Quaternionf& matchRotation, int targetBodyPart,
                                               const MatchTargetWeightMask& weightMask, float startNormalizedTime,
                                               float targetNormalizedTime)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MatchTarget");
    RequireFiniteWithin("Animator.MatchTarget: matchPosition", matchPosition, kMaxAnimatorPosition);
    RequireFinite("Animator.MatchTarget: matchRotation", matchRotation);
    // The mask is checked in two steps, first the position weights and then the single orientation
    // weight. Both report under the same name, so the message does not tell which half was
    // refused.
    RequireFiniteWithin("Animator.MatchTarget: weightMask", weightMask.positionWeights, kMaxAnimatorWeight);
    RequireFiniteInRange("Animator.MatchTarget: weightMask", weightMask.orientationWeight, -kMaxAnimatorWeight,
                         kMaxAnimatorWeight);
    // Each time is checked by itself for being finite; the two are not compared with each other
    // here.
    RequireFinite("Animator.MatchTarget: startNormalizedTime", startNormalizedTime);
    RequireFinite("Animator.MatchTarget: targetNormalizedTime", targetNormalizedTime);
    GetRefOrRaise(self).MatchTarget(matchPosition, matchRotation, targetBodyPart, weightMask,
                     startNormalizedTime, targetNormalizedTime);
}

void Animator_CUSTOM_InterruptMatchTarget(AnimatorArg self, ScriptingBool completeMatch)
{
    TOVIX_BINDING_MAIN_THREAD("InterruptMatchTarget");
    // The flag is only turned into a bool; what completing the match involves is left to the
    // Animator.
    GetRefOrRaise(self).InterruptMatchTarget(completeMatch != 0);
}

ScriptingBool Animator_Get_Custom_PropIsMatchingTarget(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isMatchingTarget");
    return GetRefOrRaise(self).IsMatchingTarget() ? 1 : 0;
}

void Animator_CUSTOM_SetTarget(AnimatorArg self, int targetIndex, float targetNormalizedTime)
{
    TOVIX_BINDING_MAIN_THREAD("SetTarget");
    // Only the time is checked; the target index goes through as given.
    RequireFinite("Animator.SetTarget: targetNormalizedTime", targetNormalizedTime);
    GetRefOrRaise(self).SetTarget(targetIndex, targetNormalizedTime);
}

void Animator_Get_Custom_PropTargetPosition(AnimatorArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_targetPosition");
    value = GetRefOrRaise(self).GetTargetPosition();
}

void Animator_Get_Custom_PropTargetRotation(AnimatorArg self, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("get_targetRotation");
    value = GetRefOrRaise(self).GetTargetRotation();
}

// A null Transform is asked about like any other.
ScriptingBool Animator_CUSTOM_IsBoneTransform(AnimatorArg self, AnimatorTransformArg transform)
{
    TOVIX_BINDING_MAIN_THREAD("IsBoneTransform");
    Animator& animator = GetRefOrRaise(self);
    // GetPtr is used for the Transform instead of GetRefOrRaise, so a null one does not raise.
    // Only a missing Animator does.
    return animator.IsBoneTransform(transform.GetPtr()) ? 1 : 0;
}

MonoObject* Animator_CUSTOM_GetBoneTransform(AnimatorArg self, int humanBoneId)
{
    TOVIX_BINDING_MAIN_THREAD("GetBoneTransform");
    // The bone ID is not range-checked here, and the returned pointer goes to ScriptingWrapperFor
    // untested.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetBoneTransform(humanBoneId));
}

// ---- culling, statistics, recording ------------------------------------------------

ScriptingBool Animator_Get_Custom_PropIsOptimizable(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isOptimizable");
    return GetRefOrRaise(self).IsOptimizable() ? 1 : 0;
}

ScriptingBool Animator_Get_Custom_PropHasRootMotion(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_hasRootMotion");
    return GetRefOrRaise(self).HasRootMotion() ? 1 : 0;
}

MonoObject* Animator_Get_Custom_PropAvatarRoot(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_avatarRoot");
    // GetAvatarRoot returns a reference, so its address is taken to suit ScriptingWrapperFor,
    // which works on pointers.
    return Scripting::ScriptingWrapperFor(&GetRefOrRaise(self).GetAvatarRoot());
}

MonoString* Animator_CUSTOM_GetStats(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetStats");
    Animator& animator = GetRefOrRaise(self);
    // The statistics text is built only after the Animator is resolved, so no native string is
    // alive when a raise can happen.
    return scripting_string_new(animator.GetStats());
}

void Animator_CUSTOM_StartPlayback(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("StartPlayback");
    GetRefOrRaise(self).StartPlayback();
}

void Animator_CUSTOM_StopPlayback(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("StopPlayback");
    GetRefOrRaise(self).StopPlayback();
}

float Animator_Get_Custom_PropPlaybackTime(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_playbackTime");
    return GetRefOrRaise(self).GetPlaybackTime();
}

void Animator_Set_Custom_PropPlaybackTime(AnimatorArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_playbackTime");
    // The time has to be finite but is not compared with the recorder's start and stop times here.
    RequireFinite("Animator.playbackTime", value);
    GetRefOrRaise(self).SetPlaybackTime(value);
}

void Animator_CUSTOM_StartRecording(AnimatorArg self, int frameCount)
{
    TOVIX_BINDING_MAIN_THREAD("StartRecording");
    // The frame count is passed on as given, zero and negative values included.
    GetRefOrRaise(self).StartRecording(frameCount);
}

void Animator_CUSTOM_StopRecording(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("StopRecording");
    GetRefOrRaise(self).StopRecording();
}

float Animator_Get_Custom_PropRecorderStartTime(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_recorderStartTime");
    return GetRefOrRaise(self).GetRecorderStartTime();
}

float Animator_Get_Custom_PropRecorderStopTime(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_recorderStopTime");
    return GetRefOrRaise(self).GetRecorderStopTime();
}
