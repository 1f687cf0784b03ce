/*
 * Declares the native functions behind the managed Animator as free functions that take a typed
 * handle first and plain values after it. Struct results come back through a trailing non-const
 * reference and struct inputs arrive as const references, while numbers, flags and managed objects
 * are returned directly. A property that script can read and write has two separate functions.
 * Mono binds an internal call by name and does not compare the C++ signature with the managed
 * declaration, so a changed parameter list must be changed on both sides together.
 */
#pragma once
// The Animator internal calls of layers and states, the humanoid controls,
// culling, statistics and recording, registered with the others by
// ExportAnimatorBindings (AnimatorBindings.cpp).
#include "Runtime/Animation/AnimatorInfo.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// Forward declarations are enough because the classes serve only as template arguments of the
// handles; a source file that calls members on the resolved object needs the full class.
class Animator;
class Transform;

// Passed by value and still unresolved: the body must turn it into an Animator reference before
// use.
typedef ReadOnlyScriptingObjectOfType<Animator> AnimatorArg;
typedef dynamic_array<AnimationInfo> AnimationInfoList;
// A separate handle type, so that the two arguments of IsBoneTransform differ in their declared
// type.
typedef ReadOnlyScriptingObjectOfType<Transform> AnimatorTransformArg;

// The clip states as a managed AnimationInfo array: an entry whose clip is
// gone (neither loaded nor loadable) keeps its weight with instance ID 0.
// Null when the managed class is missing.
MonoArray* AnimationInfoListToScripting(const AnimationInfoList& list);

// Layers and states.
MonoString* Animator_CUSTOM_GetLayerName(AnimatorArg self, int layer);
float Animator_CUSTOM_GetLayerWeight(AnimatorArg self, int layer);
void Animator_CUSTOM_SetLayerWeight(AnimatorArg self, int layer, float weight);
// The result goes into storage the caller supplies, so the field order and sizes of
// AnimatorStateInfo must agree with the managed struct.
void Animator_CUSTOM_GetCurrentAnimatorStateInfo(AnimatorArg self, int layer, AnimatorStateInfo& value);
void Animator_CUSTOM_GetNextAnimatorStateInfo(AnimatorArg self, int layer, AnimatorStateInfo& value);
void Animator_CUSTOM_GetAnimatorTransitionInfo(AnimatorArg self, int layer, AnimatorTransitionInfo& value);
// The returned array belongs to the garbage collector: native code must not free it.
MonoArray* Animator_CUSTOM_GetCurrentAnimationClipState(AnimatorArg self, int layer);
MonoArray* Animator_CUSTOM_GetNextAnimationClipState(AnimatorArg self, int layer);
ScriptingBool Animator_CUSTOM_IsInTransition(AnimatorArg self, int layer);
// The state is named by its integer hash, not by a string. Float and int convert silently, so
// swapped arguments still compile: passing layer 0 and then duration 0.25 gives a
// transitionDuration of 0 and a layer of int(0.25), which is 0.
void Animator_CUSTOM_CrossFade(AnimatorArg self, int stateNameHash, float transitionDuration, int layer,
                               float normalizedTime);
// Here the layer directly follows the hash, whereas CrossFade has the duration between them.
void Animator_CUSTOM_Play(AnimatorArg self, int stateNameHash, int layer, float normalizedTime);

// Humanoid controls.
void Animator_CUSTOM_INTERNAL_get_bodyPosition(AnimatorArg self, Vector3f& value);
void Animator_CUSTOM_INTERNAL_set_bodyPosition(AnimatorArg self, const Vector3f& value);
void Animator_CUSTOM_INTERNAL_get_bodyRotation(AnimatorArg self, Quaternionf& value);
void Animator_CUSTOM_INTERNAL_set_bodyRotation(AnimatorArg self, const Quaternionf& value);
// The goal is a plain int from script, so the signature puts no limit on its range. The same kind
// of index selects the goal in the IK setters and weight calls below.
void Animator_CUSTOM_GetIKPosition(AnimatorArg self, int goal, Vector3f& value);
void Animator_CUSTOM_INTERNAL_CALL_SetIKPosition(AnimatorArg self, int goal, const Vector3f& position);
void Animator_CUSTOM_GetIKRotation(AnimatorArg self, int goal, Quaternionf& value);
void Animator_CUSTOM_INTERNAL_CALL_SetIKRotation(AnimatorArg self, int goal, const Quaternionf& rotation);
float Animator_CUSTOM_GetIKPositionWeight(AnimatorArg self, int goal);
void Animator_CUSTOM_SetIKPositionWeight(AnimatorArg self, int goal, float value);
float Animator_CUSTOM_GetIKRotationWeight(AnimatorArg self, int goal);
void Animator_CUSTOM_SetIKRotationWeight(AnimatorArg self, int goal, float value);
void Animator_CUSTOM_INTERNAL_CALL_SetLookAtPosition(AnimatorArg self, const Vector3f& position);
// Five floats in a row: the compiler cannot notice two that are swapped, so callers must keep this
// order.
void Animator_CUSTOM_SetLookAtWeight(AnimatorArg self, float weight, float bodyWeight, float headWeight,
                                     float eyesWeight, float clampWeight);
ScriptingBool Animator_Get_Custom_PropStabilizeFeet(AnimatorArg self);
void Animator_Set_Custom_PropStabilizeFeet(AnimatorArg self, ScriptingBool value);
float Animator_Get_Custom_PropFeetPivotActive(AnimatorArg self);
void Animator_Set_Custom_PropFeetPivotActive(AnimatorArg self, float value);
// Pivot weight and position have getters only, unlike the feet pivot setting above.
float Animator_Get_Custom_PropPivotWeight(AnimatorArg self);
void Animator_Get_Custom_PropPivotPosition(AnimatorArg self, Vector3f& value);
ScriptingBool Animator_Get_Custom_PropLayersAffectMassCenter(AnimatorArg self);
void Animator_Set_Custom_PropLayersAffectMassCenter(AnimatorArg self, ScriptingBool value);
float Animator_Get_Custom_PropHumanScale(AnimatorArg self);
float Animator_Get_Custom_PropLeftFeetBottomHeight(AnimatorArg self);
float Animator_Get_Custom_PropRightFeetBottomHeight(AnimatorArg self);
void Animator_CUSTOM_INTERNAL_CALL_MatchTarget(AnimatorArg self, const Vector3f& matchPosition,
                                               const Quaternionf& matchRotation, int targetBodyPart,
                                               const MatchTargetWeightMask& weightMask, float startNormalizedTime,
                                               float targetNormalizedTime);
void Animator_CUSTOM_InterruptMatchTarget(AnimatorArg self, ScriptingBool completeMatch);
ScriptingBool Animator_Get_Custom_PropIsMatchingTarget(AnimatorArg self);
// Returns nothing; the outcome is read through the target position and rotation getters below.
// Those take no index, so they can only report on what the Animator itself holds.
void Animator_CUSTOM_SetTarget(AnimatorArg self, int targetIndex, float targetNormalizedTime);
void Animator_Get_Custom_PropTargetPosition(AnimatorArg self, Vector3f& value);
void Animator_Get_Custom_PropTargetRotation(AnimatorArg self, Quaternionf& value);
ScriptingBool Animator_CUSTOM_IsBoneTransform(AnimatorArg self, AnimatorTransformArg transform);
MonoObject* Animator_CUSTOM_GetBoneTransform(AnimatorArg self, int humanBoneId);

// Culling, statistics, recording.
ScriptingBool Animator_Get_Custom_PropIsOptimizable(AnimatorArg self);
ScriptingBool Animator_Get_Custom_PropHasRootMotion(AnimatorArg self);
MonoObject* Animator_Get_Custom_PropAvatarRoot(AnimatorArg self);
MonoString* Animator_CUSTOM_GetStats(AnimatorArg self);
void Animator_CUSTOM_StartPlayback(AnimatorArg self);
void Animator_CUSTOM_StopPlayback(AnimatorArg self);
float Animator_Get_Custom_PropPlaybackTime(AnimatorArg self);
// Playback time can be set from script, while the recorder's start and stop times below can only
// be read.
void Animator_Set_Custom_PropPlaybackTime(AnimatorArg self, float value);
void Animator_CUSTOM_StartRecording(AnimatorArg self, int frameCount);
void Animator_CUSTOM_StopRecording(AnimatorArg self);
float Animator_Get_Custom_PropRecorderStartTime(AnimatorArg self);
float Animator_Get_Custom_PropRecorderStopTime(AnimatorArg self);
