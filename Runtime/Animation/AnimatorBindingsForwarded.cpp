// The Animator calls whose operations go through AnimatorScriptOperations.
// Same shape as the rest: thread, then the Animator (raise), then the work;
// no string or list exists before the last possible raise.
#include "Runtime/Animation/AnimatorBindingsForwarded.h"

#include <cstring>
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorScriptOperations.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

namespace Ops = AnimatorScriptOperations;

namespace
{
// The length is passed explicitly, so an embedded zero byte does not end the text early. A
// temporary std::string may be handed in: it lives until the full expression of the caller ends,
// which is after this call has returned.
MonoString* ManagedString(const std::string& text)
{
    return scripting_string_new(text.data(), unsigned(text.size()));
}

// Serves both clip-state calls; `current` picks the state being played or the one coming next. It
// takes a resolved Animator, not the script handle, because a Mono raise leaves native frames
// without running C++ destructors, and the list below would then leak.
MonoArray* ClipStateArray(Animator& animator, int layer, bool current)
{
    AnimationInfoList list(kMemTempAlloc);
    // No result is looked at here: whatever the list holds afterwards is converted, so a query
    // that adds nothing gives the script an array of length 0.
    Ops::GetAnimationClipState(animator, layer, current, list);
    return AnimationInfoListToScripting(list);
}
} // namespace

// Builds the managed array by copying each record as raw bytes into its element. The answer is
// null when the scripting manager or its class for the records is missing; an empty list is a
// different case and gives an array of length 0.
MonoArray* AnimationInfoListToScripting(const AnimationInfoList& list)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* infoClass = manager != nullptr ? manager->GetCommonClasses().animationInfo : nullptr;
    if (infoClass == nullptr)
        return nullptr;
    // The element size given here and the one used for the element address below must stay the
    // same, and both must equal the size of the managed struct; otherwise records after the first
    // land at wrong offsets.
    MonoArray* array = scripting_array_new(infoClass, sizeof(AnimationInfo), list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        // A copy, because the list is const and belongs to the caller: the clip ID may be cleared
        // below for the script's eyes alone.
        AnimationInfo info = list[i];
        // An ID whose object is not available is turned into 0, the value for no clip. The record
        // itself stays, so the count is unchanged: IDs 12, 0 and 40, with 40 unavailable, arrive
        // as 12, 0 and 0.
        if (info.m_ClipInstanceID != 0 && !IsObjectAvailable(info.m_ClipInstanceID))
            info.m_ClipInstanceID = 0;
        // The clip crosses as an instance ID, not as an object reference. A field added to
        // AnimationInfo needs the same field at the same place in the managed struct, since
        // nothing is converted on the way.
        std::memcpy(scripting_array_element_ptr(array, int(i), sizeof(AnimationInfo)), &info, sizeof(info));
    }
    return array;
}

// ---- layers and states ---------------------------------------------------------

MonoString* Animator_CUSTOM_GetLayerName(AnimatorArg self, int layer)
{
    // The text names the call as scripts know it and differs from the C++ function name; keep the
    // two in step when adding a call. The line stands first so that the handle is not resolved
    // before the thread is dealt with.
    TOVIX_BINDING_MAIN_THREAD("GetLayerName");
    // Resolved in a statement of its own, so a raise comes before the layer name's string exists.
    Animator& animator = GetRefOrRaise(self);
    return ManagedString(Ops::GetLayerName(animator, layer));
}

float Animator_CUSTOM_GetLayerWeight(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetLayerWeight");
    return Ops::GetLayerWeight(GetRefOrRaise(self), layer);
}

// The weight goes on as the script gave it; there is no clamping to 0..1 at this level.
void Animator_CUSTOM_SetLayerWeight(AnimatorArg self, int layer, float weight)
{
    TOVIX_BINDING_MAIN_THREAD("SetLayerWeight");
    Ops::SetLayerWeight(GetRefOrRaise(self), layer, weight);
}

// A failed query reads as all zeros.
AnimatorStateInfo Animator_CUSTOM_GetCurrentAnimatorStateInfo(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetCurrentAnimatorStateInfo");
    Animator& animator = GetRefOrRaise(self);
    AnimatorStateInfo info;
    // Clears the whole struct, padding included, before the query. The query's outcome is not
    // passed to the script, so without this a failed query would return whatever was on the stack.
    std::memset(&info, 0, sizeof(info));
    Ops::GetAnimatorStateInfo(animator, layer, true, info);
    return info;
}

// Differs from the current-state call only in the `false`, which asks for the next state. The
// script gets no separate failure flag; zeros are the sign that nothing was filled in.
AnimatorStateInfo Animator_CUSTOM_GetNextAnimatorStateInfo(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetNextAnimatorStateInfo");
    Animator& animator = GetRefOrRaise(self);
    AnimatorStateInfo info;
    std::memset(&info, 0, sizeof(info));
    Ops::GetAnimatorStateInfo(animator, layer, false, info);
    return info;
}

AnimatorTransitionInfo Animator_CUSTOM_GetAnimatorTransitionInfo(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetAnimatorTransitionInfo");
    Animator& animator = GetRefOrRaise(self);
    AnimatorTransitionInfo info;
    std::memset(&info, 0, sizeof(info));
    // The outcome is dropped here too, so the cleared struct above is what a failed query returns.
    Ops::GetAnimatorTransitionInfo(animator, layer, info);
    return info;
}

MonoArray* Animator_CUSTOM_GetCurrentAnimationClipState(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetCurrentAnimationClipState");
    // The argument is evaluated before ClipStateArray is entered, so the raise still comes before
    // its list is made.
    return ClipStateArray(GetRefOrRaise(self), layer, true);
}

MonoArray* Animator_CUSTOM_GetNextAnimationClipState(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetNextAnimationClipState");
    return ClipStateArray(GetRefOrRaise(self), layer, false);
}

ScriptingBool Animator_CUSTOM_IsInTransition(AnimatorArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("IsInTransition");
    // ScriptingBool is a number to the managed side, so the answer is written out as exactly 1 or
    // 0.
    return Ops::IsInTransition(GetRefOrRaise(self), layer) ? 1 : 0;
}

// Layer -1 and a normalized time of negative infinity arrive as the script
// gave them: GotoState reads them as "not given".
void Animator_CUSTOM_CrossFade(AnimatorArg self, int stateNameHash, float transitionDuration, int layer,
                               float normalizedTime)
{
    TOVIX_BINDING_MAIN_THREAD("CrossFade");
    // The operation takes its arguments in another order than the script does: layer, state,
    // normalized time, duration, transition time. CrossFade(hash, 0.25, layer -1, time 0.5)
    // becomes GotoState(-1, hash, 0.5, 0.25, 0). Several of them are floats, so a swap would
    // compile without complaint.
    Ops::GotoState(GetRefOrRaise(self), layer, stateNameHash, normalizedTime, transitionDuration, 0.0f);
}

// The same request as CrossFade with a transition duration of 0: Play(hash, layer 0, time 0.5)
// becomes GotoState(0, hash, 0.5, 0, 0). The duration is fixed here, the layer and time keep their
// "not given" values.
void Animator_CUSTOM_Play(AnimatorArg self, int stateNameHash, int layer, float normalizedTime)
{
    TOVIX_BINDING_MAIN_THREAD("Play");
    Ops::GotoState(GetRefOrRaise(self), layer, stateNameHash, normalizedTime, 0.0f, 0.0f);
}

// ---- humanoid controls -----------------------------------------------------------

void Animator_CUSTOM_INTERNAL_get_bodyPosition(AnimatorArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_bodyPosition");
    // The caller's value is written after the getter has returned, so a raise leaves it as it was.
    value = Ops::GetBodyPosition(GetRefOrRaise(self));
}

void Animator_CUSTOM_INTERNAL_set_bodyPosition(AnimatorArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_bodyPosition");
    Ops::SetBodyPosition(GetRefOrRaise(self), value);
}

void Animator_CUSTOM_INTERNAL_get_bodyRotation(AnimatorArg self, Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_bodyRotation");
    value = Ops::GetBodyRotation(GetRefOrRaise(self));
}

void Animator_CUSTOM_INTERNAL_set_bodyRotation(AnimatorArg self, const Quaternionf& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_bodyRotation");
    Ops::SetBodyRotation(GetRefOrRaise(self), value);
}

// Returned by value, unlike the body getters above, which fill a reference. These shapes are part
// of the contract with the managed declarations, so one side cannot be changed alone.
Vector3f Animator_CUSTOM_GetIKPosition(AnimatorArg self, int goal)
{
    TOVIX_BINDING_MAIN_THREAD("GetIKPosition");
    return Ops::GetGoalPosition(GetRefOrRaise(self), goal);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKPosition(AnimatorArg self, int goal, const Vector3f& position)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetIKPosition");
    // The goal index is handed on untested; the valid range of 0 to 3 is not enforced at this
    // level.
    Ops::SetGoalPosition(GetRefOrRaise(self), goal, position);
}

Quaternionf Animator_CUSTOM_GetIKRotation(AnimatorArg self, int goal)
{
    TOVIX_BINDING_MAIN_THREAD("GetIKRotation");
    return Ops::GetGoalRotation(GetRefOrRaise(self), goal);
}

void Animator_CUSTOM_INTERNAL_CALL_SetIKRotation(AnimatorArg self, int goal, const Quaternionf& rotation)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetIKRotation");
    Ops::SetGoalRotation(GetRefOrRaise(self), goal, rotation);
}

float Animator_CUSTOM_GetIKPositionWeight(AnimatorArg self, int goal)
{
    TOVIX_BINDING_MAIN_THREAD("GetIKPositionWeight");
    return Ops::GetGoalWeightPosition(GetRefOrRaise(self), goal);
}

// Position and rotation weights of a goal are set by separate calls, so setting one leaves the
// other to its own call. The value is not clamped here.
void Animator_CUSTOM_SetIKPositionWeight(AnimatorArg self, int goal, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetIKPositionWeight");
    Ops::SetGoalWeightPosition(GetRefOrRaise(self), goal, value);
}

float Animator_CUSTOM_GetIKRotationWeight(AnimatorArg self, int goal)
{
    TOVIX_BINDING_MAIN_THREAD("GetIKRotationWeight");
    return Ops::GetGoalWeightRotation(GetRefOrRaise(self), goal);
}

void Animator_CUSTOM_SetIKRotationWeight(AnimatorArg self, int goal, float value)
{
    TOVIX_BINDING_MAIN_THREAD("SetIKRotationWeight");
    Ops::SetGoalWeightRotation(GetRefOrRaise(self), goal, value);
}

void Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition(AnimatorArg self, const Vector3f& position)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetLookAtPosition");
    Ops::SetLookAtPosition(GetRefOrRaise(self), position);
}

// Body, head and eyes scaled by the overall weight; the clamp as given. The
// Animator is resolved before each setter.
void Animator_CUSTOM_SetLookAtWeight(AnimatorArg self, float weight, float bodyWeight, float headWeight,
                                     float eyesWeight, float clampWeight)
{
    TOVIX_BINDING_MAIN_THREAD("SetLookAtWeight");
    // With weight 0.5, body 0.2, head 1 and eyes 0.8 the stored weights become 0.1, 0.5 and 0.4.
    // The overall weight itself is not kept, so a later call must give all the factors again.
    Ops::SetLookAtBodyWeight(GetRefOrRaise(self), bodyWeight * weight);
    Ops::SetLookAtHeadWeight(GetRefOrRaise(self), headWeight * weight);
    Ops::SetLookAtEyesWeight(GetRefOrRaise(self), eyesWeight * weight);
    // Not multiplied by the overall weight: with weight 0 the other three become 0, while a clamp
    // of 0.3 is still set to 0.3.
    Ops::SetLookAtClampWeight(GetRefOrRaise(self), clampWeight);
}

ScriptingBool Animator_Get_Custom_PropStabilizeFeet(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_stabilizeFeet");
    return Ops::GetStabilizeFeet(GetRefOrRaise(self)) ? 1 : 0;
}

void Animator_Set_Custom_PropStabilizeFeet(AnimatorArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_stabilizeFeet");
    // Any nonzero number from the managed side counts as true; comparing with 0 avoids relying on
    // the value being exactly 1.
    Ops::SetStabilizeFeet(GetRefOrRaise(self), value != 0);
}

float Animator_Get_Custom_PropFeetPivotActive(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_feetPivotActive");
    return Ops::GetFeetPivotActive(GetRefOrRaise(self));
}

void Animator_Set_Custom_PropFeetPivotActive(AnimatorArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_feetPivotActive");
    Ops::SetFeetPivotActive(GetRefOrRaise(self), value);
}

float Animator_Get_Custom_PropPivotWeight(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_pivotWeight");
    return Ops::GetPivotWeight(GetRefOrRaise(self));
}

// Returns a copy, while the Animator's own getter answers with a reference to its member; the
// script's value does not follow later evaluations.
Vector3f Animator_Get_Custom_PropPivotPosition(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_pivotPosition");
    return Ops::GetPivotPosition(GetRefOrRaise(self));
}

ScriptingBool Animator_Get_Custom_PropLayersAffectMassCenter(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_layersAffectMassCenter");
    return Ops::GetLayersAffectMassCenter(GetRefOrRaise(self)) ? 1 : 0;
}

void Animator_Set_Custom_PropLayersAffectMassCenter(AnimatorArg self, ScriptingBool value)
{
    TOVIX_BINDING_MAIN_THREAD("set_layersAffectMassCenter");
    Ops::SetLayersAffectMassCenter(GetRefOrRaise(self), value != 0);
}

float Animator_Get_Custom_PropHumanScale(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_humanScale");
    return Ops::GetHumanScale(GetRefOrRaise(self));
}

float Animator_Get_Custom_PropLeftFeetBottomHeight(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_leftFeetBottomHeight");
    return Ops::GetLeftFeetBottomHeight(GetRefOrRaise(self));
}

float Animator_Get_Custom_PropRightFeetBottomHeight(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_rightFeetBottomHeight");
    return Ops::GetRightFeetBottomHeight(GetRefOrRaise(self));
}

void Animator_CUSTOM_INTERNAL_CALL_MatchTarget(AnimatorArg self, const Vector3f& matchPosition,
                                               const Quaternionf& matchRotation, int targetBodyPart,
                                               const MatchTargetWeightMask& weightMask, float startNormalizedTime,
                                               float targetNormalizedTime)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_MatchTarget");
    // Start time comes before target time, both floats, so their order matters. The position,
    // rotation and mask are references to the caller's values and are only certain to be valid
    // during this call.
    Ops::MatchTarget(GetRefOrRaise(self), matchPosition, matchRotation, targetBodyPart, weightMask,
                     startNormalizedTime, targetNormalizedTime);
}

void Animator_CUSTOM_InterruptMatchTarget(AnimatorArg self, ScriptingBool completeMatch)
{
    TOVIX_BINDING_MAIN_THREAD("InterruptMatchTarget");
    // With a nonzero flag the match is completed by the next FK step, so the root has not reached
    // its target when this call returns.
    Ops::InterruptMatchTarget(GetRefOrRaise(self), completeMatch != 0);
}

// The Animator decides this by its stored start time: 0 or more means a match is running, so a
// match that starts at 0 counts, and -1 is the idle value.
ScriptingBool Animator_Get_Custom_PropIsMatchingTarget(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isMatchingTarget");
    return Ops::IsMatchingTarget(GetRefOrRaise(self)) ? 1 : 0;
}

// Returns nothing: the measured result is read through the targetPosition and targetRotation
// getters below. Body parts start at index 2, so index 3 is goal 1, the right foot.
void Animator_CUSTOM_SetTarget(AnimatorArg self, int targetIndex, float targetNormalizedTime)
{
    TOVIX_BINDING_MAIN_THREAD("SetTarget");
    Ops::SetTarget(GetRefOrRaise(self), targetIndex, targetNormalizedTime);
}

Vector3f Animator_Get_Custom_PropTargetPosition(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_targetPosition");
    return Ops::GetTargetPosition(GetRefOrRaise(self));
}

Quaternionf Animator_Get_Custom_PropTargetRotation(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_targetRotation");
    return Ops::GetTargetRotation(GetRefOrRaise(self));
}

// A null Transform is asked about like any other.
ScriptingBool Animator_CUSTOM_IsBoneTransform(AnimatorArg self, AnimatorTransformArg transform)
{
    TOVIX_BINDING_MAIN_THREAD("IsBoneTransform");
    // Resolved before the Transform handle is read. As two arguments of one call their order would
    // be unspecified; this way a bad Animator raises first.
    Animator& animator = GetRefOrRaise(self);
    return Ops::IsBoneTransform(animator, transform.GetPtr()) ? 1 : 0;
}

MonoObject* Animator_CUSTOM_GetBoneTransform(AnimatorArg self, int humanBoneId)
{
    TOVIX_BINDING_MAIN_THREAD("GetBoneTransform");
    // A bone that is unmapped or not exposed comes back as null and goes straight into the wrapper
    // lookup, so that lookup has to accept null.
    return Scripting::ScriptingWrapperFor(Ops::GetBoneTransform(GetRefOrRaise(self), humanBoneId));
}

// ---- culling, statistics, recording ------------------------------------------------

ScriptingBool Animator_Get_Custom_PropIsOptimizable(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_isOptimizable");
    return Ops::IsOptimizable(GetRefOrRaise(self)) ? 1 : 0;
}

ScriptingBool Animator_Get_Custom_PropHasRootMotion(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_hasRootMotion");
    return Ops::HasRootMotion(GetRefOrRaise(self)) ? 1 : 0;
}

MonoObject* Animator_Get_Custom_PropAvatarRoot(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_avatarRoot");
    return Scripting::ScriptingWrapperFor(Ops::GetAvatarRoot(GetRefOrRaise(self)));
}

MonoString* Animator_CUSTOM_GetStats(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("GetStats");
    Animator& animator = GetRefOrRaise(self);
    // The statistics text is a temporary made after the last raise and copied into the managed
    // string before it is destroyed.
    return ManagedString(Ops::GetStats(animator));
}

void Animator_CUSTOM_StartPlayback(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("StartPlayback");
    Ops::StartPlayback(GetRefOrRaise(self));
}

void Animator_CUSTOM_StopPlayback(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("StopPlayback");
    Ops::StopPlayback(GetRefOrRaise(self));
}

float Animator_Get_Custom_PropPlaybackTime(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_playbackTime");
    // Reads -1 outside playback, so a script can tell that state from a real time.
    return Ops::GetPlaybackTime(GetRefOrRaise(self));
}

void Animator_Set_Custom_PropPlaybackTime(AnimatorArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_playbackTime");
    // The time is not checked against the recorded span at this level. Setting it is more than
    // storing a number: in playback it restores the recorded frame for that time.
    Ops::SetPlaybackTime(GetRefOrRaise(self), value);
}

void Animator_CUSTOM_StartRecording(AnimatorArg self, int frameCount)
{
    TOVIX_BINDING_MAIN_THREAD("StartRecording");
    // The frame count goes on as given, zero and negative numbers included.
    Ops::StartRecording(GetRefOrRaise(self), frameCount);
}

void Animator_CUSTOM_StopRecording(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("StopRecording");
    Ops::StopRecording(GetRefOrRaise(self));
}

float Animator_Get_Custom_PropRecorderStartTime(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_recorderStartTime");
    // No recorder mode is tested here, for this time or for the stop time below; what they read
    // without a recording is decided by the operation.
    return Ops::GetRecorderStartTime(GetRefOrRaise(self));
}

float Animator_Get_Custom_PropRecorderStopTime(AnimatorArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_recorderStopTime");
    return Ops::GetRecorderStopTime(GetRefOrRaise(self));
}
