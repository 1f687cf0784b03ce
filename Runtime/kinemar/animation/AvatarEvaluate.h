#pragma once
// The per-frame evaluation of one animated instance, over its records. The
// owner calls, in order: EvaluateAvatarSM and EvaluateAvatarLayers (state
// machines, then every layer's clips blended into values, root motion and a
// human pose), its own target matching and root-motion handling, then
// EvaluateAvatarX (root integration), EvaluateAvatarRetarget (the human pose
// onto the Human's skeleton, feet planted), and for humanoids EvaluateAvatarIK
// and EvaluateAvatarEnd (IK, twist, the avatar skeleton pose).
//
// One job evaluates one instance: it writes only that instance's memory,
// workspace, input and output, reads the constants, the animation set and
// the clips, takes no lock and allocates nothing. None of the functions
// reports an error; missing parts are skipped.
#include <cstdint>
#include "Runtime/kinemar/animation/AvatarRecords.h"

namespace kinemar
{
namespace animation
{
// The position, quaternion and scale values that animate one avatar node (-1
// none).
struct SkeletonTQSMap
{
    std::int32_t m_TIndex = -1;
    std::int32_t m_QIndex = -1;
    std::int32_t m_SIndex = -1;
};

// What the owner's binding code ties together for one instance.
struct ControllerBindingConstant
{
    ValueArrayConstant* m_DynamicValuesConstant = nullptr; // the animated values
    ValueArray* m_DynamicValuesDefault = nullptr;
    SkeletonTQSMap* m_SkeletonTQSMap = nullptr; // one per avatar skeleton node
    bool* m_RootMotionLayerMask = nullptr;      // per layer: its transform mask holds the root-motion bone
    const AvatarConstant* m_Avatar = nullptr;
    const ControllerConstant* m_Controller = nullptr;
    const AnimationSet* m_AnimationSet = nullptr;
};

// --- the state machine and layer passes ----------------------------------------
void EvaluateAvatarSM(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
                      AvatarMemory* memory, AvatarWorkspace* workspace, const ControllerConstant* controller,
                      const AnimationSet* set);
void EvaluateAvatarLayers(const ControllerBindingConstant* binding, const AvatarInput* input, AvatarOutput* output,
                          AvatarMemory* memory, AvatarWorkspace* workspace, AnimationSetMemory* setMemory);
// One layer into its result; the number of slots used. valuesInOutput: the
// values already sit in the output's value array (layer 0 only).
std::uint32_t EvaluateOneLayer(const ControllerBindingConstant* binding, const AvatarInput* input, int layerIndex,
                               BlendingState<false>* layerResult, AvatarMemory* memory, AvatarWorkspace* workspace,
                               AvatarOutput* output, AnimationSetMemory* setMemory, bool& valuesInOutput);
// Every leaf of the node (source or destination) into the next slots.
void EvaluateBlendNode(const ControllerBindingConstant* binding, const AvatarInput* input, int layerIndex,
                       bool additive, bool source, std::uint32_t& slot, ControllerMemory* controllerMemory,
                       AvatarWorkspace* workspace, AvatarOutput* output, AnimationSetMemory* setMemory,
                       float* slotWeights, float nodeWeight);

// --- moving values ------------------------------------------------------------------
// One evaluated clip into values: bound values from its curves (mask flag
// set), the others default (flag cleared). Bools are not touched.
void ValuesFromClip(const ValueArray* defaultValues, const ClipMuscleConstant& clip, const ClipOutput& clipOutput,
                    const ClipBindings& bindings, std::int32_t integerRemapStride, ValueArray* values,
                    ValueArrayMask* mask);
// The clip's start and stop values of the flagged values.
void DeltasFromClip(const ClipMuscleConstant& clip, const ClipBindings& bindings, const ValueArrayMask* mask,
                    ValueArray* start, ValueArray* stop);
// The slots blended into the result; true when the result already sits in
// the output's value array (a single slot of weight 1 evaluated there). With
// an output, slot 0 is read from the output's value array (the slot array
// is swapped back before returning).
bool BlendDynamicStates(const ValueArray* defaultValues, const ValueArrayMask* mask, ValueArray** slotValues,
                        const float* slotWeights, std::uint32_t count, ValueArray* result, ValueArray* snapshot,
                        ValueArrayMask* snapshotMask, AvatarOutput* output, bool additive);
void BlendMotionStates(MotionOutput** slotMotions, const float* slotWeights, std::uint32_t count,
                       MotionOutput* result, MotionOutput* snapshot, bool hasRootMotion, bool isHuman,
                       const human::HumanPoseMask& bodyMask);
void BlendHumanStates(human::HumanPose* const* slotPoses, const float* slotWeights, std::uint32_t count,
                      human::HumanPose* result, human::HumanPose* snapshot);
void AddMotionLayer(const MotionOutput* layerMotion, int layerIndex, float weight, bool additive,
                    MotionOutput* output, bool hasRootMotion, bool isHuman, const human::HumanPoseMask& bodyMask);
void AddHumanLayer(const human::Human* human, const human::HumanPose* layerPose, const human::HumanPoseMask& bodyMask,
                   int layerIndex, float weight, bool additive, human::HumanPose* fullPose, human::HumanPose* basePose);

// Generic root motion: the bone's values keep its world placement while the
// avatar root moves by the motion xform.
void AdjustPoseForMotion(const ControllerBindingConstant* binding, const math::xform& motionX, ValueArray* values,
                         skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* globalPose);
// The same for the start values, stop values and values of a clip.
void ComputeRootMotion(const ControllerBindingConstant* binding, const MotionOutput* motion, ValueArray* values,
                       AvatarWorkspace* workspace);

// Chain form: the nodes from `from` up to (not including) `to`, parents
// first; node a is avatar node indexArray[a] in the map and default pose.
void SkeletonPoseFromValue(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* defaultPose,
                           const ValueArray* values, const SkeletonTQSMap* map, const std::int32_t* indexArray,
                           skeleton::SkeletonPose* pose, int from, int to);
void ValueFromSkeletonPose(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose,
                           const SkeletonTQSMap* map, const std::int32_t* indexArray, ValueArray* values, int from,
                           int to);
// Whole form: every node (from 1 when skipRoot), those whose skip entry is
// not -1 left alone.
void SkeletonPoseFromValue(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* defaultPose,
                           const ValueArray* values, const SkeletonTQSMap* map, skeleton::SkeletonPose* pose,
                           const std::int32_t* skipArray, bool skipRoot);
void ValueFromSkeletonPose(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose,
                           const SkeletonTQSMap* map, ValueArray* values);

// --- root integration, retargeting, IK and the final pose ---------------------
void EvaluateAvatarX(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
                     AvatarMemory* memory, AvatarWorkspace* workspace);
void EvaluateAvatarRetarget(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
                            AvatarMemory* memory, AvatarWorkspace* workspace, const ControllerConstant* controller);
void SetIKOnFeet(bool left, const AvatarConstant* avatar, const AvatarInput* input, AvatarMemory* memory,
                 AvatarWorkspace* workspace, AvatarOutput* output);
void EvaluateAvatarIK(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
                      AvatarMemory* memory, AvatarWorkspace* workspace, const ControllerConstant* controller);
void EvaluateAvatarEnd(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
                       AvatarMemory* memory, AvatarWorkspace* workspace);

// The rotation amount of a unit quaternion as used for angular speeds: the
// vector 2 atan(r.xyz / w), w replaced by 1e-6 when exactly 0.
math::float4 QuaternionAngles(const math::float4& r);
} // namespace animation
} // namespace kinemar
