// What each operation answers while the Animator does not offer it: the
// value of an Animator without a data set. Replace a body by the forward to
// the Animator's own operation when it arrives.
#include "Runtime/Animation/AnimatorScriptOperations.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace AnimatorScriptOperations
{
std::string GetLayerName(Animator&, int) { return std::string(); }
float GetLayerWeight(Animator&, int layer) { return layer == 0 ? 1.0f : 0.0f; }
void SetLayerWeight(Animator&, int, float) {}
bool IsInTransition(Animator&, int) { return false; }
bool GetAnimatorStateInfo(Animator&, int, bool, AnimatorStateInfo&) { return false; }
bool GetAnimatorTransitionInfo(Animator&, int, AnimatorTransitionInfo&) { return false; }
bool GetAnimationClipState(Animator&, int, bool, AnimationInfoList&) { return false; }
void GotoState(Animator&, int, int, float, float, float) {}

Vector3f GetGoalPosition(Animator&, int) { return Vector3f(0, 0, 0); }
void SetGoalPosition(Animator&, int, const Vector3f&) {}
Quaternionf GetGoalRotation(Animator&, int) { return Quaternionf(0, 0, 0, 1); }
void SetGoalRotation(Animator&, int, const Quaternionf&) {}
float GetGoalWeightPosition(Animator&, int) { return 0.0f; }
void SetGoalWeightPosition(Animator&, int, float) {}
float GetGoalWeightRotation(Animator&, int) { return 0.0f; }
void SetGoalWeightRotation(Animator&, int, float) {}
void SetLookAtPosition(Animator&, const Vector3f&) {}
void SetLookAtBodyWeight(Animator&, float) {}
void SetLookAtHeadWeight(Animator&, float) {}
void SetLookAtEyesWeight(Animator&, float) {}
void SetLookAtClampWeight(Animator&, float) {}
Vector3f GetBodyPosition(Animator&) { return Vector3f(0, 0, 0); }
void SetBodyPosition(Animator&, const Vector3f&) {}
Quaternionf GetBodyRotation(Animator&) { return Quaternionf(0, 0, 0, 1); }
void SetBodyRotation(Animator&, const Quaternionf&) {}
bool GetStabilizeFeet(Animator&) { return false; }
void SetStabilizeFeet(Animator&, bool) {}
float GetFeetPivotActive(Animator&) { return 0.0f; }
void SetFeetPivotActive(Animator&, float) {}
bool GetLayersAffectMassCenter(Animator&) { return false; }
void SetLayersAffectMassCenter(Animator&, bool) {}
float GetPivotWeight(Animator&) { return 0.0f; }
Vector3f GetPivotPosition(Animator&) { return Vector3f(0, 0, 0); }
float GetHumanScale(Animator&) { return 1.0f; }
float GetLeftFeetBottomHeight(Animator&) { return 0.0f; }
float GetRightFeetBottomHeight(Animator&) { return 0.0f; }
void SetTarget(Animator&, int, float) {}
Vector3f GetTargetPosition(Animator&) { return Vector3f(0, 0, 0); }
Quaternionf GetTargetRotation(Animator&) { return Quaternionf(0, 0, 0, 1); }
void MatchTarget(Animator&, const Vector3f&, const Quaternionf&, int, const MatchTargetWeightMask&, float, float) {}
void InterruptMatchTarget(Animator&, bool) {}
bool IsMatchingTarget(Animator&) { return false; }
Transform* GetBoneTransform(Animator&, int) { return nullptr; }
bool IsBoneTransform(Animator&, Transform*) { return false; }

bool IsOptimizable(Animator&) { return false; }
bool HasRootMotion(Animator&) { return false; }
Transform* GetAvatarRoot(Animator& animator)
{
    Tovix::GameObject* go = animator.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}
std::string GetStats(Animator&) { return "Not initialized"; }
void StartPlayback(Animator&) {}
void StopPlayback(Animator&) {}
float GetPlaybackTime(Animator&) { return -1.0f; }
void SetPlaybackTime(Animator&, float) {}
void StartRecording(Animator&, int) {}
void StopRecording(Animator&) {}
float GetRecorderStartTime(Animator&) { return -1.0f; }
float GetRecorderStopTime(Animator&) { return -1.0f; }
} // namespace AnimatorScriptOperations
