#pragma once
// The Animator operations the script bindings reach: layer and state
// queries, state jumps, the humanoid controls (IK goals, look-at, body, feet,
// target matching, bone Transforms), and the culling, statistics and
// recording queries. Each forwards to the Animator's own operation; the value
// noted beside a query is what an Animator without a data set answers.
//
// Main thread only, like the bindings that call them.
#include <cstdint>
#include <string>
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Animation/AnimatorInfo.h"
#include "Runtime/Utilities/dynamic_array.h"

class Animator;
class Transform;

typedef dynamic_array<AnimationInfo> AnimationInfoList;

namespace AnimatorScriptOperations
{
// ---- layers and states
std::string GetLayerName(Animator& animator, int layer);                 // ""
float GetLayerWeight(Animator& animator, int layer);                     // 1 for layer 0, else 0
void SetLayerWeight(Animator& animator, int layer, float weight);
bool IsInTransition(Animator& animator, int layer);                      // false
bool GetAnimatorStateInfo(Animator& animator, int layer, bool current, AnimatorStateInfo& info); // false
bool GetAnimatorTransitionInfo(Animator& animator, int layer, AnimatorTransitionInfo& info);      // false
bool GetAnimationClipState(Animator& animator, int layer, bool current, AnimationInfoList& list); // false
void GotoState(Animator& animator, int layer, int stateID, float normalizedTime, float transitionDuration,
               float transitionTime);

// ---- humanoid controls
Vector3f GetGoalPosition(Animator& animator, int goal);                  // (0, 0, 0)
void SetGoalPosition(Animator& animator, int goal, const Vector3f& position);
Quaternionf GetGoalRotation(Animator& animator, int goal);               // identity
void SetGoalRotation(Animator& animator, int goal, const Quaternionf& rotation);
float GetGoalWeightPosition(Animator& animator, int goal);               // 0
void SetGoalWeightPosition(Animator& animator, int goal, float weight);
float GetGoalWeightRotation(Animator& animator, int goal);               // 0
void SetGoalWeightRotation(Animator& animator, int goal, float weight);
void SetLookAtPosition(Animator& animator, const Vector3f& position);
void SetLookAtBodyWeight(Animator& animator, float weight);
void SetLookAtHeadWeight(Animator& animator, float weight);
void SetLookAtEyesWeight(Animator& animator, float weight);
void SetLookAtClampWeight(Animator& animator, float weight);
Vector3f GetBodyPosition(Animator& animator);                            // (0, 0, 0)
void SetBodyPosition(Animator& animator, const Vector3f& position);
Quaternionf GetBodyRotation(Animator& animator);                         // identity
void SetBodyRotation(Animator& animator, const Quaternionf& rotation);
bool GetStabilizeFeet(Animator& animator);                               // false
void SetStabilizeFeet(Animator& animator, bool stabilize);
float GetFeetPivotActive(Animator& animator);                            // 1
void SetFeetPivotActive(Animator& animator, float value);
bool GetLayersAffectMassCenter(Animator& animator);                      // false
void SetLayersAffectMassCenter(Animator& animator, bool value);
float GetPivotWeight(Animator& animator);                                // 0.5
Vector3f GetPivotPosition(Animator& animator);                           // (0, 0, 0)
float GetHumanScale(Animator& animator);                                 // 1
float GetLeftFeetBottomHeight(Animator& animator);                       // 0
float GetRightFeetBottomHeight(Animator& animator);                      // 0
void SetTarget(Animator& animator, int targetIndex, float targetTime);
Vector3f GetTargetPosition(Animator& animator);                          // (0, 0, 0)
Quaternionf GetTargetRotation(Animator& animator);                       // identity
void MatchTarget(Animator& animator, const Vector3f& position, const Quaternionf& rotation, int targetIndex,
                 const MatchTargetWeightMask& mask, float startNormalizedTime, float targetNormalizedTime);
void InterruptMatchTarget(Animator& animator, bool completeMatch);
bool IsMatchingTarget(Animator& animator);                               // false
Transform* GetBoneTransform(Animator& animator, int humanBone);          // null
bool IsBoneTransform(Animator& animator, Transform* transform);          // false

// ---- culling, statistics, recording
bool IsOptimizable(Animator& animator);                                  // false
bool HasRootMotion(Animator& animator);                                  // false
Transform* GetAvatarRoot(Animator& animator);                            // the Animator's own Transform
std::string GetStats(Animator& animator);                                // "Not initialized"
void StartPlayback(Animator& animator);
void StopPlayback(Animator& animator);
float GetPlaybackTime(Animator& animator);                               // -1
void SetPlaybackTime(Animator& animator, float time);
void StartRecording(Animator& animator, int frameCount);
void StopRecording(Animator& animator);
float GetRecorderStartTime(Animator& animator);                          // -1
float GetRecorderStopTime(Animator& animator);                           // -1
} // namespace AnimatorScriptOperations
