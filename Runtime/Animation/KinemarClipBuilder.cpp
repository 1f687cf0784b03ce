/*
 * Sorts keyframed curves into streamed, dense and constant groups and turns the groups into one
 * Clip wrapped in a ClipMuscleConstant. The Add functions file a pointer to each curve, with its
 * binding, in the group it belongs to. PrepareClipBuilder then derives the time range, the counts
 * and the muscle index map from the groups, and BuildMuscleClip uses these to size and fill the
 * three parts. A curve's number is not stored beside its data: it follows from the order of the
 * lists, so the counting in PrepareClipBuilder and the writing in BuildMuscleClip must walk them
 * in the same order.
 */
#include "Runtime/Animation/KinemarClipBuilder.h"

#include <cmath>
#include <cstring>
#include <utility>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/DenseClipBuilder.h"
#include "Runtime/Animation/StreamedClipBuilder.h"

using namespace kinemar::animation;
using TovixEngine::Animation::GenericBinding;

namespace
{
// Compared with squared lengths, so it stands for a distance of 1e-6, the same as the float
// tolerance below.
const float kSquaredTolerance = 1e-12f;
const float kFloatTolerance = 1e-6f;
// Keys closer than one sample period by more than this are not dense.
const float kPeriodTolerance = 0.0005f;

bool SameValue(const Vector3f& a, const Vector3f& b) { return SqrMagnitude(a - b) < kSquaredTolerance; }
bool SameValue(const Quaternionf& a, const Quaternionf& b)
{
    // q and -q are one rotation.
    return SqrMagnitude(a - b) < kSquaredTolerance || SqrMagnitude(a + b) < kSquaredTolerance;
}
// A NaN fails this comparison, so a curve with a NaN value is never taken for a constant one.
bool SameValue(float a, float b) { return std::fabs(a - b) < kFloatTolerance; }

bool IsZeroSlope(const Vector3f& v) { return SqrMagnitude(v) < kSquaredTolerance; }
bool IsZeroSlope(const Quaternionf& v) { return SqrMagnitude(v) < kSquaredTolerance; }
bool IsZeroSlope(float v) { return std::fabs(v) < kFloatTolerance; }

template<class T>
bool IsFiniteSlope(const T& v)
{
    // Reads the value as a plain run of floats, so T must consist of floats and nothing else.
    const float* components = reinterpret_cast<const float*>(&v);
    for (size_t c = 0; c < sizeof(T) / sizeof(float); ++c)
        if (!std::isfinite(components[c]))
            return false;
    return true;
}

template<class T>
bool HasFiniteSlopes(const KeyframeTpl<T>& key)
{
    return IsFiniteSlope(key.inSlope) && IsFiniteSlope(key.outSlope);
}

// The pointer to member picks the list that receives the curve, so one body serves positions,
// rotations and scales. Curve and binding are added together or not at all.
template<class T>
void AddTransformCurve(dynamic_array<const AnimationCurveTpl<T>*> KinemarClipBuilder::Curves::*kind,
                       const AnimationCurveTpl<T>& curve, const std::string& path, int attribute,
                       KinemarClipBuilder& builder, bool forceStreamed)
{
    // The sample rate is read at this moment; changing it later does not move curves that are
    // already filed.
    const ClipOptType type = ClassifyCurve(curve, forceStreamed, builder.sampleRate);
    if (type == kClipOptNone)
        return;
    // kClipOptNone is -1 and would index before the array, hence the return above.
    KinemarClipBuilder::Curves& group = builder.curves[type];
    (group.*kind).push_back(&curve);
    GenericBinding binding;
    TovixEngine::Animation::CreateTransformBinding(path, attribute, binding);
    // One binding is added per curve, although a position or scale fills three payload curves and
    // a rotation four.
    group.bindings.push_back(binding);
}

void Widen(float& start, float& stop, float first, float last)
{
    // fmin and fmax return the other argument when one is NaN, so a NaN key time does not spoil
    // the range.
    start = std::fmin(start, first);
    stop = std::fmax(stop, last);
}

template<class T>
void WidenByCurves(float& start, float& stop, const dynamic_array<const AnimationCurveTpl<T>*>& curves)
{
    // Only the first and last keys are read, so this relies on keys standing in time order.
    for (const AnimationCurveTpl<T>* curve : curves)
        if (curve->GetKeyCount() > 0)
            Widen(start, stop, curve->GetKey(0).time, curve->GetKey(curve->GetKeyCount() - 1).time);
}

// The range starts from the builder's own values, which by default are +infinity and -infinity, so
// the first dense key replaces both. Times of streamed and constant curves do not widen it.
void ComputeDenseClipRange(KinemarClipBuilder& builder)
{
    const KinemarClipBuilder::Curves& dense = builder.curves[kClipOptDense];
    float start = builder.startTime;
    float stop = builder.stopTime;
    WidenByCurves(start, stop, dense.positionCurves);
    WidenByCurves(start, stop, dense.rotationCurves);
    WidenByCurves(start, stop, dense.scaleCurves);
    WidenByCurves(start, stop, dense.genericCurves);
    for (const KinemarClipBuilder::PPtrKeys* keys : dense.pptrCurves)
        for (const PPtrKeyframe& key : *keys)
            Widen(start, stop, key.time, key.time);
    // Without dense keys the infinities survive to this point, and the range becomes 0 to 0.
    builder.startTime = std::isfinite(start) ? start : 0.0f;
    builder.stopTime = std::isfinite(stop) ? stop : 0.0f;
}

template<class T>
int KeyCount(const dynamic_array<const AnimationCurveTpl<T>*>& curves)
{
    int keys = 0;
    for (const AnimationCurveTpl<T>* curve : curves)
        keys += curve->GetKeyCount();
    return keys;
}

// The payload curves of a group before its generic curves.
int TransformCurveCount(const KinemarClipBuilder::Curves& group)
{
    // Two positions, one rotation and one scale give 6 + 4 + 3 = 13.
    return 3 * int(group.positionCurves.size()) + 4 * int(group.rotationCurves.size()) +
           3 * int(group.scaleCurves.size());
}

template<class T>
void WriteConstant(float* values, int& index, const AnimationCurveTpl<T>& curve)
{
    // Key 0 stands for the whole curve because classification found every key equal to it. It
    // exists, since curves without keys are never filed.
    const T& value = curve.GetKey(0).value;
    std::memcpy(values + index, &value, sizeof(T));
    // The index counts floats, not bytes: a Vector3f moves it by 3.
    index += int(sizeof(T) / sizeof(float));
}
} // namespace

template<class T>
ClipOptType ClassifyCurve(const AnimationCurveTpl<T>& curve, bool forceStreamed, float sampleRate)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return kClipOptNone;
    const KeyframeTpl<T>& first = curve.GetKey(0);
    bool constant = true;
    for (int k = 0; k < count && constant; ++k)
    {
        const KeyframeTpl<T>& key = curve.GetKey(k);
        // Each key is compared with the first, not with its neighbour, so a slow drift cannot
        // pass. Values 0, 0.0000008 and 0.0000016 differ by less than the tolerance from key to
        // key, but the third is too far from the first.
        constant = SameValue(key.value, first.value) && IsZeroSlope(key.inSlope) && IsZeroSlope(key.outSlope);
    }
    // Tested before forceStreamed, so a forced curve that never changes still becomes constant.
    if (constant)
        return kClipOptConstant;
    // The first key's slopes are tested here because the loop below starts at the second key.
    if (forceStreamed || !HasFiniteSlopes(first))
        return kClipOptStreamed;
    const float period = 1.0f / sampleRate;
    for (int k = 1; k < count; ++k)
    {
        const KeyframeTpl<T>& key = curve.GetKey(k);
        // At 30 samples per second the period is about 0.0333. Keys 0.033 apart fall short by
        // 0.0003, within the tolerance, and stay dense; keys 0.02 apart, or two at the same time,
        // make the curve streamed.
        if (!HasFiniteSlopes(key) || std::fabs(key.time - curve.GetKey(k - 1).time) - period < -kPeriodTolerance)
            return kClipOptStreamed;
    }
    return kClipOptDense;
}

// The template's body is in this source file, so other files can link only to the types
// instantiated here.
template ClipOptType ClassifyCurve<float>(const AnimationCurveTpl<float>&, bool, float);
template ClipOptType ClassifyCurve<Vector3f>(const AnimationCurveTpl<Vector3f>&, bool, float);
template ClipOptType ClassifyCurve<Quaternionf>(const AnimationCurveTpl<Quaternionf>&, bool, float);

void AddPositionCurveToClipBuilder(const AnimationCurveVec3& curve, const std::string& path,
                                   KinemarClipBuilder& builder, bool forceStreamed)
{
    AddTransformCurve(&KinemarClipBuilder::Curves::positionCurves, curve, path,
                      TovixEngine::Animation::kBindTransformPosition, builder, forceStreamed);
}

void AddRotationCurveToClipBuilder(const AnimationCurveQuat& curve, const std::string& path,
                                   KinemarClipBuilder& builder, bool forceStreamed)
{
    AddTransformCurve(&KinemarClipBuilder::Curves::rotationCurves, curve, path,
                      TovixEngine::Animation::kBindTransformRotation, builder, forceStreamed);
}

void AddScaleCurveToClipBuilder(const AnimationCurveVec3& curve, const std::string& path,
                                KinemarClipBuilder& builder, bool forceStreamed)
{
    AddTransformCurve(&KinemarClipBuilder::Curves::scaleCurves, curve, path,
                      TovixEngine::Animation::kBindTransformScale, builder, forceStreamed);
}

void AddGenericCurveToClipBuilder(const AnimationCurve& curve, const GenericBinding& binding,
                                  KinemarClipBuilder& builder, bool forceStreamed)
{
    const ClipOptType type = ClassifyCurve(curve, forceStreamed, builder.sampleRate);
    if (type == kClipOptNone)
        return;
    builder.curves[type].genericCurves.push_back(&curve);
    builder.curves[type].bindings.push_back(binding);
}

void AddPPtrCurveToClipBuilder(const std::vector<PPtrKeyframe>& keys, const GenericBinding& binding,
                               KinemarClipBuilder& builder)
{
    if (keys.empty() || binding.classID == TovixEngine::Animation::kTransformClassID)
        return;
    builder.curves[kClipOptStreamed].pptrCurves.push_back(&keys);
    builder.curves[kClipOptStreamed].bindings.push_back(binding);
}

bool PrepareClipBuilder(KinemarClipBuilder& builder)
{
    ComputeDenseClipRange(builder);
    // The number of the clip's first curve in the current group. The loop visits the groups in
    // enum order, which is the clip's order.
    int curvesBefore = 0;
    builder.totalBindingCount = 0;
    builder.totalCurveCount = 0;
    for (KinemarClipBuilder::Curves& group : builder.curves)
    {
        const int transformCurves = TransformCurveCount(group);
        group.curveCount = transformCurves + int(group.genericCurves.size()) + int(group.pptrCurves.size());
        // Each component counts its keys separately, as it is a payload curve of its own: a
        // rotation with 5 keys adds 20.
        group.totalKeyCount = 3 * KeyCount(group.positionCurves) + 4 * KeyCount(group.rotationCurves) +
                              3 * KeyCount(group.scaleCurves) + KeyCount(group.genericCurves);
        for (const KinemarClipBuilder::PPtrKeys* keys : group.pptrCurves)
            group.totalKeyCount += int(keys->size());

        // A generic curve's binding follows those of the group's transform curves.
        const size_t genericBindings = group.positionCurves.size() + group.rotationCurves.size() +
                                       group.scaleCurves.size();
        for (size_t j = 0; j < group.genericCurves.size() && genericBindings + j < group.bindings.size(); ++j)
        {
            const GenericBinding& binding = group.bindings[genericBindings + j];
            // The attribute serves directly as an array index below, so it must be under the
            // array's length.
            if (TovixEngine::Animation::IsMuscleBinding(binding) && binding.attribute < std::uint32_t(s_ClipMuscleCurveCount))
                builder.muscleIndexArray[binding.attribute] = curvesBefore + transformCurves + int(j);
        }
        curvesBefore += group.curveCount;
        builder.totalBindingCount += int(group.bindings.size());
        builder.totalCurveCount += group.curveCount;
    }
    return builder.totalCurveCount != 0 || builder.keepEvenIfEmpty;
}

// Needs PrepareClipBuilder to have run, as the parts are sized from its counts and range. The
// bindings are filled before the first allocation, so they are replaced even when the result is
// null.
ClipMuscleConstant* BuildMuscleClip(const KinemarClipBuilder& builder, const AnimationClipSettings& settings,
                                    bool deltaPose, TovixEngine::Animation::AnimationClipBindingConstant& bindings,
                                    kinemar::memory::Allocator& alloc)
{
    bindings.genericBindings.clear_dealloc();
    bindings.genericBindings.reserve(size_t(builder.totalBindingCount));
    bindings.pptrCurveMapping.clear_dealloc();
    for (const KinemarClipBuilder::Curves& group : builder.curves)
        for (const GenericBinding& binding : group.bindings)
            bindings.genericBindings.push_back(binding);

    const KinemarClipBuilder::Curves& streamedGroup = builder.curves[kClipOptStreamed];
    const KinemarClipBuilder::Curves& denseGroup = builder.curves[kClipOptDense];
    const KinemarClipBuilder::Curves& constantGroup = builder.curves[kClipOptConstant];
    // Made before the streamed builder, so this early return has nothing else to release.
    Clip* clip = CreateClipSimple(alloc);
    if (clip == nullptr)
        return nullptr;
    // A temporary collector, sized by the streamed curve and key counts; its contents reach the
    // clip only through CreateStreamClipConstant.
    StreamedClipBuilder* streamed = CreateStreamedClipBuilder(std::uint32_t(streamedGroup.curveCount),
                                                              std::uint32_t(streamedGroup.totalKeyCount));
    bool built = CreateConstantClip(clip->m_ConstantClip, std::uint32_t(constantGroup.curveCount), alloc) &&
                 CreateDenseClip(clip->m_DenseClip, std::uint32_t(denseGroup.curveCount), builder.startTime,
                                 builder.stopTime, builder.sampleRate, alloc);
    if (built)
    {
        // Indices are local to each part, so the count restarts at 0 for each group. exchange
        // passes the curve's first index and then moves past its components: two positions and a
        // rotation start at 0, 3 and 6.
        int index = 0;
        for (const AnimationCurveVec3* curve : streamedGroup.positionCurves)
            AddCurveToStreamedClip(*streamed, std::exchange(index, index + 3), *curve);
        for (const AnimationCurveQuat* curve : streamedGroup.rotationCurves)
            AddCurveToStreamedClip(*streamed, std::exchange(index, index + 4), *curve);
        for (const AnimationCurveVec3* curve : streamedGroup.scaleCurves)
            AddCurveToStreamedClip(*streamed, std::exchange(index, index + 3), *curve);
        for (const AnimationCurve* curve : streamedGroup.genericCurves)
            AddCurveToStreamedClip(*streamed, index++, *curve);
        for (const KinemarClipBuilder::PPtrKeys* keys : streamedGroup.pptrCurves)
            AddMappedPPtrCurveToStreamedClip(*streamed, index++, bindings, *keys);

        index = 0;
        DenseClip& dense = clip->m_DenseClip;
        for (const AnimationCurveVec3* curve : denseGroup.positionCurves)
            AddCurveToDenseClip(dense, std::exchange(index, index + 3), *curve);
        for (const AnimationCurveQuat* curve : denseGroup.rotationCurves)
            AddCurveToDenseClip(dense, std::exchange(index, index + 4), *curve);
        for (const AnimationCurveVec3* curve : denseGroup.scaleCurves)
            AddCurveToDenseClip(dense, std::exchange(index, index + 3), *curve);
        for (const AnimationCurve* curve : denseGroup.genericCurves)
            AddCurveToDenseClip(dense, index++, *curve);

        index = 0;
        // Constant values are packed without gaps in the order of the lists, which must match the
        // order used by TransformCurveCount.
        float* constants = clip->m_ConstantClip.data.Get();
        for (const AnimationCurveVec3* curve : constantGroup.positionCurves)
            WriteConstant(constants, index, *curve);
        for (const AnimationCurveQuat* curve : constantGroup.rotationCurves)
            WriteConstant(constants, index, *curve);
        for (const AnimationCurveVec3* curve : constantGroup.scaleCurves)
            WriteConstant(constants, index, *curve);
        for (const AnimationCurve* curve : constantGroup.genericCurves)
            WriteConstant(constants, index, *curve);

        // Has to follow the last streamed curve, because it converts what the builder has
        // collected so far.
        built = CreateStreamClipConstant(*streamed, clip->m_StreamedClip, alloc);
    }
    // Reached whether or not the steps above succeeded, so the temporary builder is released on
    // both paths.
    DestroyStreamedClipBuilder(streamed);

    ClipMuscleConstant* constant = built ? CreateClipMuscleConstant(clip, alloc) : nullptr;
    if (constant == nullptr)
    {
        // Covers both a part that could not be built and a constant that could not be created; in
        // either case the clip has no holder yet.
        DestroyClip(clip, alloc);
        return nullptr;
    }
    // The size is taken from the destination, so the builder's array must have at least as many
    // entries of the same width.
    std::memcpy(constant->m_IndexArray, builder.muscleIndexArray, sizeof(constant->m_IndexArray));
    // Runs last, when the constant already has its clip and its index map.
    PatchMuscleClipWithInfo(settings, deltaPose, *constant);
    return constant;
}
