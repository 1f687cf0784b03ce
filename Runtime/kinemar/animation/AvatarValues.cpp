// Moving values: a clip's curves into animated values, slots blended into a
// layer result, layers into the output, values to skeleton poses and back,
// and the generic root motion taken out of the root-motion bone's values.
#include "Runtime/kinemar/animation/AvatarEvaluate.h"

#include <cmath>
#include <cstring>

namespace kinemar
{
namespace animation
{
namespace
{
// A lone slot weighing 0.9999995 differs from 1 by less than this and counts as full, while one
// weighing 0.9999 is blended.
const float kSingleSlotTolerance = 0.000001f;

// Decides for the state blenders below whether a slot can be taken as it is instead of being
// blended. The count is tested first, so the weights are not read when there are no slots.
bool IsSingleFullSlot(std::uint32_t count, const float* weights)
{
    return count == 1 && std::fabs(weights[0] - 1.0f) < kSingleSlotTolerance;
}

// The clip curve of value i, -1 when the clip does not animate it.
int BindingAt(const std::uint16_t* indices, std::uint32_t i)
{
    // A missing index table and the kNoClipCurve marker both come out as -1, so callers have one
    // test for "not animated". Otherwise the result is the number of the value's first curve, with
    // its other components in the curves right after it.
    return indices != nullptr && indices[i] != kNoClipCurve ? int(indices[i]) : -1;
}

// The int32 that an integer curve selects in the remap table; false for an
// index outside the table or a value that is not a number.
bool RemapInteger(const ClipBindings& bindings, std::int32_t stride, float selector, std::int32_t& value)
{
    // NaN has to be stopped here, because both range comparisons further down would be false for
    // it and let it through.
    if (bindings.m_IntegerRemap == nullptr || stride <= 0 || !std::isfinite(selector))
        return false;
    // The selector is cut toward zero and the stride counts bytes. With selector 2.7 and stride 4
    // the index is 2 and the offset 8, so the table needs at least 12 bytes, or three entries.
    // Working in double keeps a huge selector from overflowing an integer before the range check.
    const double index = std::trunc(double(selector));
    const double offset = index * double(stride);
    const double tableBytes = double(bindings.m_IntegerRemapCount) * double(sizeof(std::int32_t));
    if (index < 0.0 || offset + double(sizeof(std::int32_t)) > tableBytes)
        return false;
    // The stride need not be a multiple of four, so the entry may be unaligned and is copied
    // bytewise instead of being read through an int32 pointer.
    std::memcpy(&value, reinterpret_cast<const char*>(bindings.m_IntegerRemap) + std::size_t(offset), sizeof(value));
    return true;
}

math::float4 Vector3(const float* o, float w)
{
    return math::float4(o[0], o[1], o[2], w);
}

// Gathers the start values of consecutive deltas into one vector. The caller must have checked
// that `count` entries exist from d on; w is used only when count is below 4.
math::float4 StartOf(const ValueDelta* d, int count, float w)
{
    return math::float4(d[0].m_Start, d[1].m_Start, count > 2 ? d[2].m_Start : 0.0f, count > 3 ? d[3].m_Start : w);
}

math::float4 StopOf(const ValueDelta* d, int count, float w)
{
    return math::float4(d[0].m_Stop, d[1].m_Stop, count > 2 ? d[2].m_Stop : 0.0f, count > 3 ? d[3].m_Stop : w);
}

// One node's xform from the values its map entry names, the default pose's
// for what no value animates.
math::xform NodeFromValues(const ValueArray* values, const SkeletonTQSMap& map, const math::xform& fallback)
{
    math::xform x = fallback;
    if (map.m_TIndex != -1)
        x.t = values->m_PositionValues[map.m_TIndex];
    if (map.m_QIndex != -1)
        x.q = values->m_QuaternionValues[map.m_QIndex];
    if (map.m_SIndex != -1)
        x.s = values->m_ScaleValues[map.m_SIndex];
    return x;
}

// The reverse of NodeFromValues: a component without a value index is dropped, so values shared
// with nothing in the map stay as they were.
void NodeToValues(const math::xform& x, const SkeletonTQSMap& map, ValueArray* values)
{
    if (map.m_TIndex != -1)
        values->m_PositionValues[map.m_TIndex] = x.t;
    if (map.m_QIndex != -1)
        values->m_QuaternionValues[map.m_QIndex] = x.q;
    if (map.m_SIndex != -1)
        values->m_ScaleValues[map.m_SIndex] = x.s;
}
} // namespace

// Fills the position, quaternion, scale, float and int values, from a curve where one is bound and
// from the defaults elsewhere, and records in the mask which case applied. Bool values are not
// touched. The default array must be at least as long as `values` in each of these types, and the
// bindings must belong to the clip that produced clipOutput, since curve numbers index its values
// directly.
void ValuesFromClip(const ValueArray* defaultValues, const ClipMuscleConstant& clip, const ClipOutput& clipOutput,
                    const ClipBindings& bindings, std::int32_t integerRemapStride, ValueArray* values,
                    ValueArrayMask* mask)
{
    (void)clip;
    const float* o = clipOutput.m_Values;
    for (std::uint32_t i = 0; i < values->m_PositionCount; ++i)
    {
        const int n = BindingAt(bindings.m_PositionIndex, i);
        values->m_PositionValues[i] = n != -1 ? Vector3(o + n, 0.0f) : defaultValues->m_PositionValues[i];
        mask->m_PositionValues[i] = n != -1;
    }
    for (std::uint32_t i = 0; i < values->m_QuaternionCount; ++i)
    {
        const int n = BindingAt(bindings.m_QuaternionIndex, i);
        // The four curve samples are taken as they are; no normalising happens at this point.
        values->m_QuaternionValues[i] =
            n != -1 ? math::float4(o[n], o[n + 1], o[n + 2], o[n + 3]) : defaultValues->m_QuaternionValues[i];
        mask->m_QuaternionValues[i] = n != -1;
    }
    for (std::uint32_t i = 0; i < values->m_ScaleCount; ++i)
    {
        const int n = BindingAt(bindings.m_ScaleIndex, i);
        values->m_ScaleValues[i] = n != -1 ? Vector3(o + n, 1.0f) : defaultValues->m_ScaleValues[i];
        mask->m_ScaleValues[i] = n != -1;
    }
    for (std::uint32_t i = 0; i < values->m_FloatCount; ++i)
    {
        const int n = BindingAt(bindings.m_FloatIndex, i);
        values->m_FloatValues[i] = n != -1 ? o[n] : defaultValues->m_FloatValues[i];
        mask->m_FloatValues[i] = n != -1;
    }
    for (std::uint32_t i = 0; i < values->m_IntCount; ++i)
    {
        const int n = BindingAt(bindings.m_IntIndex, i);
        std::int32_t value = 0;
        // The order of the test matters: o[n] may be read only once n is known not to be -1. A
        // selector that the remap table rejects leaves `bound` false, so the value falls back to
        // its default and is masked out as if the clip had no curve for it.
        const bool bound = n != -1 && RemapInteger(bindings, integerRemapStride, o[n], value);
        values->m_IntValues[i] = bound ? value : defaultValues->m_IntValues[i];
        mask->m_IntValues[i] = bound;
    }
}

// Overwrites start and stop only for values that are set in the mask and have deltas in the clip.
// Everything else keeps its earlier content, so both arrays must hold meaningful values before the
// call. Ints and bools are not handled here.
void DeltasFromClip(const ClipMuscleConstant& clip, const ClipBindings& bindings, const ValueArrayMask* mask,
                    ValueArray* start, ValueArray* stop)
{
    const ValueDelta* d = clip.m_ValueArrayDelta.Get();
    // The first of `curves` deltas of value i, -1 when the clip holds none.
    auto deltaAt = [&](const std::uint16_t* indices, std::uint32_t i, std::uint32_t curves) {
        const int n = BindingAt(indices, i);
        // All curves of the value must fit, not just the first. With 10 deltas a quaternion
        // starting at 6 is accepted, since 6 + 4 = 10, and one starting at 7 is refused.
        return n != -1 && d != nullptr && std::uint32_t(n) + curves <= clip.m_ValueArrayDeltaCount ? n : -1;
    };
    for (std::uint32_t i = 0; i < start->m_PositionCount; ++i)
    {
        const int n = deltaAt(bindings.m_PositionIndex, i, 3);
        if (mask->m_PositionValues[i] && n != -1)
        {
            start->m_PositionValues[i] = StartOf(d + n, 3, 0.0f);
            stop->m_PositionValues[i] = StopOf(d + n, 3, 0.0f);
        }
    }
    for (std::uint32_t i = 0; i < start->m_QuaternionCount; ++i)
    {
        const int n = deltaAt(bindings.m_QuaternionIndex, i, 4);
        if (mask->m_QuaternionValues[i] && n != -1)
        {
            start->m_QuaternionValues[i] = StartOf(d + n, 4, 0.0f);
            stop->m_QuaternionValues[i] = StopOf(d + n, 4, 0.0f);
        }
    }
    for (std::uint32_t i = 0; i < start->m_ScaleCount; ++i)
    {
        const int n = deltaAt(bindings.m_ScaleIndex, i, 3);
        if (mask->m_ScaleValues[i] && n != -1)
        {
            start->m_ScaleValues[i] = StartOf(d + n, 3, 0.0f);
            stop->m_ScaleValues[i] = StopOf(d + n, 3, 0.0f);
        }
    }
    for (std::uint32_t i = 0; i < start->m_FloatCount; ++i)
    {
        const int n = deltaAt(bindings.m_FloatIndex, i, 1);
        if (mask->m_FloatValues[i] && n != -1)
        {
            start->m_FloatValues[i] = d[n].m_Start;
            stop->m_FloatValues[i] = d[n].m_Stop;
        }
    }
}

// Returns true when the layer's values are already in the output's dynamic values, in which case
// `result` has not been written and the caller must read the output instead. On false the values
// are in `result`: a blend of the slots, a copy of the single full slot, or the defaults when
// there are no slots.
bool BlendDynamicStates(const ValueArray* defaultValues, const ValueArrayMask* mask, ValueArray** slotValues,
                        const float* slotWeights, std::uint32_t count, ValueArray* result, ValueArray* snapshot,
                        ValueArrayMask* snapshotMask, AvatarOutput* output, bool additive)
{
    ValueArray* outputValues = output != nullptr ? output->m_DynamicValuesOutput : nullptr;
    bool inOutput = false;
    if (count > 0 && !IsSingleFullSlot(count, slotWeights))
    {
        // Slot 0 of layer 0 was evaluated straight into the output.
        ValueArray* slot0 = slotValues[0];
        // The output array stands in for slot 0 only during the blend. The pointer array belongs
        // to the caller, so the saved entry is put back right afterwards.
        if (outputValues != nullptr)
            slotValues[0] = outputValues;
        ValueArrayBlend(additive ? nullptr : defaultValues, result, slotValues, slotWeights, count, mask);
        slotValues[0] = slot0;
    }
    else if (count == 1)
    {
        // A single full slot that was evaluated into the output needs no copy at all.
        if (outputValues != nullptr)
            inOutput = true;
        else
            ValueArrayCopy(slotValues[0], result, mask);
    }
    else
        ValueArrayCopy(defaultValues, result, mask);
    if (snapshot != nullptr)
    {
        // The snapshot takes this frame's result, wherever it sits.
        ValueArrayCopy(inOutput ? outputValues : result, snapshot, mask);
        if (snapshotMask != nullptr)
            CopyValueMask(snapshotMask, mask);
    }
    return inOutput;
}

// Copies a single full slot and blends in the other cases. With no slots `result` keeps its
// earlier content, and the snapshot then receives that content.
void BlendMotionStates(MotionOutput** slotMotions, const float* slotWeights, std::uint32_t count, MotionOutput* result,
                       MotionOutput* snapshot, bool hasRootMotion, bool isHuman, const human::HumanPoseMask& bodyMask)
{
    if (count > 0)
    {
        if (IsSingleFullSlot(count, slotWeights))
            MotionOutputCopy(result, slotMotions[0], hasRootMotion, isHuman, bodyMask);
        else
            MotionOutputBlend(result, slotMotions, slotWeights, count, hasRootMotion, isHuman, bodyMask);
    }
    if (snapshot != nullptr)
        MotionOutputCopy(snapshot, result, hasRootMotion, isHuman, bodyMask);
}

// Follows the same scheme as BlendMotionStates: zero slots leave `result` alone, yet the snapshot
// is still taken from it.
void BlendHumanStates(human::HumanPose* const* slotPoses, const float* slotWeights, std::uint32_t count,
                      human::HumanPose* result, human::HumanPose* snapshot)
{
    if (count > 0)
    {
        if (IsSingleFullSlot(count, slotWeights))
            human::HumanPoseCopy(*result, *slotPoses[0], false);
        else
            human::HumanPoseBlend(*result, slotPoses, slotWeights, count);
    }
    if (snapshot != nullptr)
        human::HumanPoseCopy(*snapshot, *result, false);
}

// Layer 0 replaces the whole output, ignoring weight, mask and the additive flag, so it has to be
// added before the others. Later layers count only with a positive weight; zero and NaN both leave
// the output unchanged.
void AddMotionLayer(const MotionOutput* layerMotion, int layerIndex, float weight, bool additive,
                    MotionOutput* output, bool hasRootMotion, bool isHuman, const human::HumanPoseMask& bodyMask)
{
    if (layerIndex == 0)
        *output = *layerMotion;
    else if (weight > 0.0f)
    {
        if (additive)
            MotionAddAdditiveLayer(output, layerMotion, weight, hasRootMotion, isHuman, bodyMask);
        else
            MotionAddOverrideLayer(output, layerMotion, weight, hasRootMotion, isHuman, bodyMask);
    }
}

// Builds two poses side by side: fullPose takes every weighted layer, basePose only those whose
// mask holds the root. Layer 0 seeds both through the body mask, whatever its weight, and must
// therefore come first.
void AddHumanLayer(const human::Human* human, const human::HumanPose* layerPose, const human::HumanPoseMask& bodyMask,
                   int layerIndex, float weight, bool additive, human::HumanPose* fullPose, human::HumanPose* basePose)
{
    if (layerIndex == 0)
    {
        human::HumanPoseCopy(*fullPose, *layerPose, bodyMask);
        human::HumanPoseCopy(*basePose, *layerPose, bodyMask);
        return;
    }
    // Written as a negated comparison so that a NaN weight returns here too.
    if (!(weight > 0.0f))
        return;
    // Works on a copy because hands the human lacks are cleared from the mask, and the caller's
    // mask must survive for other uses.
    human::HumanPoseMask mask = bodyMask;
    if (!human->m_HasLeftHand)
        mask.set(human::kMaskLeftHand, false);
    if (!human->m_HasRightHand)
        mask.set(human::kMaskRightHand, false);
    // The base pose places the mass centre: only layers that hold the root.
    const bool root = mask.test(human::kMaskRootIndex);
    if (additive)
    {
        human::HumanPoseAddAdditiveLayer(*fullPose, *layerPose, weight, mask);
        if (root)
            human::HumanPoseAddAdditiveLayer(*basePose, *layerPose, weight, mask);
    }
    else
    {
        human::HumanPoseAddOverrideLayer(*fullPose, *layerPose, weight, mask);
        if (root)
            human::HumanPoseAddOverrideLayer(*basePose, *layerPose, weight, mask);
    }
}

// Walks from `from` up the parents and stops before `to`, which is itself not written; a `to` that
// is not an ancestor lets the walk run through the root. indexArray translates a node of this
// skeleton to the numbering of the map and the default pose, and a negative entry skips the node.
void SkeletonPoseFromValue(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* defaultPose,
                           const ValueArray* values, const SkeletonTQSMap* map, const std::int32_t* indexArray,
                           skeleton::SkeletonPose* pose, int from, int to)
{
    // Each node reads only its own values, so the walk goes child first.
    for (int a = from; a != -1 && a != to; a = skeleton->m_Node[a].m_ParentId)
    {
        const std::int32_t n = indexArray[a];
        if (n >= 0)
            pose->m_X[a] = NodeFromValues(values, map[n], defaultPose->m_X[n]);
    }
}

// Takes the same path as the reading walk above, again leaving out `to`, and writes only
// components that the map gives a value.
void ValueFromSkeletonPose(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose,
                           const SkeletonTQSMap* map, const std::int32_t* indexArray, ValueArray* values, int from,
                           int to)
{
    for (int a = from; a != -1 && a != to; a = skeleton->m_Node[a].m_ParentId)
    {
        const std::int32_t n = indexArray[a];
        if (n >= 0)
            NodeToValues(pose->m_X[a], map[n], values);
    }
}

// Here the skeleton, map and default pose share one numbering, so no translation is needed. A
// skipArray entry other than -1 leaves that node of the pose untouched, as skipRoot does for node
// 0.
void SkeletonPoseFromValue(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* defaultPose,
                           const ValueArray* values, const SkeletonTQSMap* map, skeleton::SkeletonPose* pose,
                           const std::int32_t* skipArray, bool skipRoot)
{
    for (std::uint32_t j = skipRoot ? 1 : 0; j < skeleton->m_Count; ++j)
        if (skipArray == nullptr || skipArray[j] == -1)
            pose->m_X[j] = NodeFromValues(values, map[j], defaultPose->m_X[j]);
}

void ValueFromSkeletonPose(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* pose,
                           const SkeletonTQSMap* map, ValueArray* values)
{
    for (std::uint32_t j = 0; j < skeleton->m_Count; ++j)
        NodeToValues(pose->m_X[j], map[j], values);
}

// Takes the root motion out of the bone's values while the bone keeps its world placement. The
// values become a local and a global pose, the root is moved to motionX, the bone's local xform is
// recomputed beneath it, and the result goes back into the values. For a bone directly under the
// root, without rotation or scaling, a world position of 5 and a motion of 3 leave a local
// position of 2. Both poses are scratch space.
void AdjustPoseForMotion(const ControllerBindingConstant* binding, const math::xform& motionX, ValueArray* values,
                         skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* globalPose)
{
    const AvatarConstant* avatar = binding->m_Avatar;
    const skeleton::Skeleton* chain = avatar->m_RootMotionSkeleton.Get();
    const std::int32_t* index = avatar->m_RootMotionSkeletonIndexArray.Get();
    const skeleton::SkeletonPose* basePose = avatar->m_AvatarSkeletonPose.Get();
    if (chain == nullptr || chain->m_Count == 0 || index == nullptr || basePose == nullptr || localPose == nullptr ||
        globalPose == nullptr || binding->m_SkeletonTQSMap == nullptr)
        return;
    // The chain's last node is the one treated as the root-motion bone.
    const int bone = int(chain->m_Count) - 1;
    // The walk stops before node 0, so the first global pose rests on whatever root xform
    // localPose already holds.
    SkeletonPoseFromValue(chain, basePose, values, binding->m_SkeletonTQSMap, index, localPose, bone, 0);
    skeleton::SkeletonPoseComputeGlobal(chain, localPose, globalPose);
    localPose->m_X[0] = motionX;
    // Only the ancestors are recomputed, from bone - 1 down to 0. Including the bone would
    // overwrite the old world placement that the next step needs.
    if (avatar->m_RootMotionBoneIndex > 0 && bone > 0)
        skeleton::SkeletonPoseComputeGlobal(chain, localPose, globalPose, bone - 1, 0);
    // The bone under the moved root, at its old world placement.
    skeleton::SkeletonPoseComputeLocal(chain, globalPose, localPose, bone, bone);
    // The root goes back to identity because the next call with this scratch pose does not load
    // node 0 from the values and would otherwise start from this motion.
    localPose->m_X[0] = math::xform();
    ValueFromSkeletonPose(chain, localPose, binding->m_SkeletonTQSMap, index, values, bone, 0);
}

// Corrects the start, stop and current values, each by its own motion xform. The three calls share
// the same scratch poses, so they must run one after another.
void ComputeRootMotion(const ControllerBindingConstant* binding, const MotionOutput* motion, ValueArray* values,
                       AvatarWorkspace* workspace)
{
    ControllerWorkspace* controller = workspace->m_ControllerWorkspace;
    skeleton::SkeletonPose* local = workspace->m_RootMotionPoseLocal;
    skeleton::SkeletonPose* global = workspace->m_RootMotionPoseGlobal;
    AdjustPoseForMotion(binding, motion->m_MotionStartX, controller->m_ValuesStart, local, global);
    AdjustPoseForMotion(binding, motion->m_MotionStopX, controller->m_ValuesStop, local, global);
    AdjustPoseForMotion(binding, motion->m_MotionX, values, local, global);
}

// Gives twice the arc tangent of each component over w, in radians. For 90 degrees about x, x and
// w are equal, the ratio is 1 and the angle is 2 * 0.7854 = 1.5708. The ratio cancels both length
// and sign, so q and -q give the same angles. A zero w is replaced by a tiny one, which avoids 0/0
// and turns x = 1 into almost pi.
math::float4 QuaternionAngles(const math::float4& r)
{
    // The arc tangent in double: the C library's float one picks its code by CPU.
    const float w = r.w == 0.0f ? 0.000001f : r.w;
    return math::float4(float(2.0 * std::atan(double(r.x / w))), float(2.0 * std::atan(double(r.y / w))),
                        float(2.0 * std::atan(double(r.z / w))), 0.0f);
}
} // namespace animation
} // namespace kinemar
