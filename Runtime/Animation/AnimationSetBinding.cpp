/*
 * Merges the curve bindings of a controller's clips into one set of values and records, per clip,
 * which curve feeds each value. CreateAnimationSetBindings first collects the union in a sorted
 * map and marks the Transform bindings whose value is the same constant wherever they are bound.
 * It then numbers the values by type and builds the per-clip index maps, the value layout, the
 * layer masks and the parameter links. The result points into the clips' own data, so the clips
 * must outlive it. DestroyAnimationSetBindings releases it and needs the same allocator.
 */
#include "Runtime/Animation/AnimationSetBinding.h"

#include <cstring>
#include <map>
#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/kinemar/generic/crc32.h"

namespace TovixEngine
{
namespace Animation
{
namespace
{
using namespace kinemar;

// A binding goes from kUnseen to kConstant or kAnimated, and from kConstant to kAnimated, never
// back.
enum ConstantState { kUnseen, kConstant, kAnimated };

// What is known of one merged binding: its value type, its index among the values of that type,
// its number of curves, and its constant values, which count only while the state is kConstant.
// Four floats are enough because a rotation, the widest binding, has four.
struct BoundIndex
{
    std::uint32_t type = kValueUnset;
    std::int32_t index = -1;
    std::int32_t count = -1;
    ConstantState state = kUnseen;
    float values[4] = {};
};

// Transform bindings first, by attribute then path; the others by class
// (Transform counted as -1), reference flag, custom type, path, script, attribute.
struct BindingOrder
{
    // Decides which bindings are one value: two Transform bindings with equal attribute and path
    // merge even if their other fields differ. For other bindings each field compared below keeps
    // them apart, so a new distinguishing field must be added here or its bindings would merge.
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        const bool ta = a.classID == kTransformClassID, tb = b.classID == kTransformClassID;
        if (ta != tb)
            return ta;
        if (ta)
            return a.attribute != b.attribute ? a.attribute < b.attribute : a.path < b.path;
        const int ca = a.classID == kTransformClassID ? -1 : a.classID;
        const int cb = b.classID == kTransformClassID ? -1 : b.classID;
        if (ca != cb)
            return ca < cb;
        if (a.isPPtrCurve != b.isPPtrCurve)
            return a.isPPtrCurve < b.isPPtrCurve;
        if (a.customType != b.customType)
            return a.customType < b.customType;
        if (a.path != b.path)
            return a.path < b.path;
        if (a.script != b.script)
            return a.script < b.script;
        return a.attribute < b.attribute;
    }
};

// A binding used by several clips gets one entry, and walking the map gives an order that does not
// depend on the order of the clips.
typedef std::map<GenericBinding, BoundIndex, BindingOrder> BindingMap;

int CurveCount(const GenericBinding& binding)
{
    return binding.classID == kTransformClassID ? GetCurveCountForBindingType(binding.attribute) : 1;
}

// Elements are copied as raw bytes, so T must be trivially copyable. An empty vector gives null
// without allocating.
template<class T>
T* CopyToAllocator(const std::vector<T>& source, memory::Allocator& alloc)
{
    if (source.empty())
        return nullptr;
    T* target = static_cast<T*>(alloc.Allocate(source.size() * sizeof(T), 4));
    if (target != nullptr)
        std::memcpy(static_cast<void*>(target), source.data(), source.size() * sizeof(T));
    return target;
}

// Entries start as kNoClipCurve, so a value the clip does not bind stays unmapped. Null means
// either a count of 0 or a failed allocation; the caller tells them apart by the count.
std::uint16_t* NewIndexArray(std::uint32_t count, memory::Allocator& alloc)
{
    if (count == 0)
        return nullptr;
    std::uint16_t* indices = static_cast<std::uint16_t*>(alloc.Allocate(count * sizeof(std::uint16_t), 2));
    for (std::uint32_t i = 0; indices != nullptr && i < count; ++i)
        indices[i] = animation::kNoClipCurve;
    return indices;
}

// Clip curves are numbered streamed first, then dense, then constant: with 10 streamed and 5 dense
// curves, the first constant one is curve 15.
std::uint32_t ConstantCurveStart(const animation::Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
}

const float* ConstantCurveValues(const animation::Clip& clip, std::uint32_t first, int count)
{
    const std::uint32_t size = clip.m_ConstantClip.dataSize;
    // Testing first against size keeps size - first from wrapping below zero. With 10 values,
    // first 8 and count 4, only 2 are left, so the result is null and the binding counts as
    // animated.
    if (first > size || std::uint32_t(count) > size - first || clip.m_ConstantClip.data.IsNull())
        return nullptr;
    return clip.m_ConstantClip.data.Get() + first;
}
} // namespace

// A binding takes this many consecutive curves in a clip, and the running curve counters below
// depend on it: a rotation followed by a position takes curves 0 to 3 and 4 to 6.
int GetCurveCountForBindingType(std::uint32_t transformAttribute)
{
    if (transformAttribute == kBindTransformRotation)
        return 4;
    if (transformAttribute == kBindTransformPosition || transformAttribute == kBindTransformScale)
        return 3;
    return 1;
}

// Entry i of the set belongs to clipRefs[i]. The caller releases the result with
// DestroyAnimationSetBindings; null comes back when there is no controller or the set cannot be
// built.
AnimationSetBindings* CreateAnimationSetBindings(const animation::ControllerConstant* controller,
                                                 const AnimationClipVector& clipRefs, memory::Allocator& alloc)
{
    if (controller == nullptr)
        return nullptr;
    const std::uint32_t clipCount = std::uint32_t(clipRefs.size());
    animation::AnimationSet* set = animation::CreateAnimationSet(controller, clipCount, alloc);
    if (set == nullptr)
        return nullptr;
    set->m_IntegerRemapStride = 4; // one instance ID per mapping entry

    std::vector<AnimationClip*> clips(clipCount, nullptr);
    for (std::uint32_t i = 0; i < clipCount; ++i)
    {
        AnimationClip* clip = clipRefs[i].Get();
        animation::AnimationSetClip& entry = set->m_ClipConstant[i];
        entry.m_ClipIndex = std::int32_t(i);
        entry.m_Clip = clip != nullptr ? clip->GetRuntimeAsset() : nullptr;
        // A missing clip, or one without a payload, keeps its slot with a null m_Clip, so the
        // clips after it keep their indices. Its null in clips makes the later loops skip it.
        if (entry.m_Clip == nullptr || entry.m_Clip->m_Clip.IsNull())
        {
            entry.m_Clip = nullptr;
            continue;
        }
        clips[i] = clip;
        const dynamic_array<PPtr<Object>>& mapping = clip->GetBindingConstant().pptrCurveMapping;
        static_assert(sizeof(PPtr<Object>) == 4, "mapping entries are instance IDs");
        // The remap is the clip's own array, not a copy, so that array must not be freed or
        // resized while the set is in use.
        entry.m_Bindings.m_IntegerRemap = mapping.empty() ? nullptr
                                                           : reinterpret_cast<const std::int32_t*>(mapping.data());
        entry.m_Bindings.m_IntegerRemapCount = std::uint32_t(mapping.size());
    }

    // The union, with the constant state of every Transform binding.
    BindingMap map;
    for (AnimationClip* clip : clips)
    {
        if (clip == nullptr)
            continue;
        const animation::Clip& muscle = *clip->GetRuntimeAsset()->m_Clip;
        const std::uint32_t constantStart = ConstantCurveStart(muscle);
        std::uint32_t curve = 0;
        for (const GenericBinding& binding : clip->GetBindingConstant().genericBindings)
        {
            const int count = CurveCount(binding);
            BoundIndex& bound = map[binding];
            // Values are looked up only for a Transform binding in the constant part of the clip.
            // Without them the merged binding is animated for good, even if other clips hold it
            // constant.
            const float* values = curve >= constantStart && binding.classID == kTransformClassID
                                      ? ConstantCurveValues(muscle, curve - constantStart, count)
                                      : nullptr;
            if (values == nullptr)
                bound.state = kAnimated;
            else if (bound.state == kUnseen)
            {
                // These values become the reference: a later clip that binds the same must match
                // them byte for byte, or the binding turns animated. Clips that do not bind it
                // have no say.
                bound.state = kConstant;
                std::memcpy(bound.values, values, sizeof(float) * size_t(count));
            }
            else if (bound.state == kConstant && std::memcmp(bound.values, values, sizeof(float) * size_t(count)) != 0)
                bound.state = kAnimated;
            curve += std::uint32_t(count);
        }
    }

    // Two passes put the animated bindings before the constant ones, each in map order. Only
    // Transform bindings can be constant, so they form the tail of transformBindings, and
    // constantValues follows the order of that tail.
    std::vector<BindingMap::iterator> ordered;
    ordered.reserve(map.size());
    for (BindingMap::iterator it = map.begin(); it != map.end(); ++it)
        if (it->second.state != kConstant)
            ordered.push_back(it);
    for (BindingMap::iterator it = map.begin(); it != map.end(); ++it)
        if (it->second.state == kConstant)
            ordered.push_back(it);

    std::uint32_t floats = 0, ints = 0, positions = 0, rotations = 0, scales = 0;
    std::vector<GenericBinding> floatBindings, pptrBindings;
    std::vector<TransformBinding> transformBindings;
    std::vector<float> constantValues;
    std::uint32_t animatedTransforms = 0;
    for (BindingMap::iterator it : ordered)
    {
        const GenericBinding& binding = it->first;
        BoundIndex& bound = it->second;
        if (binding.classID == kTransformClassID)
        {
            bound.count = GetCurveCountForBindingType(binding.attribute);
            if (binding.attribute == kBindTransformScale)
                bound.type = kValueScale, bound.index = std::int32_t(scales++);
            else if (binding.attribute == kBindTransformRotation)
                bound.type = kValueQuaternion, bound.index = std::int32_t(rotations++);
            else
                bound.type = kValuePosition, bound.index = std::int32_t(positions++);
            transformBindings.push_back(TransformBinding{binding.path, binding.attribute});
            if (bound.state == kConstant)
                constantValues.insert(constantValues.end(), bound.values, bound.values + bound.count);
            else
                ++animatedTransforms;
        }
        else if (IsPPtrAnimation(binding))
        {
            bound.type = kValueInt, bound.index = std::int32_t(ints++), bound.count = 1;
            pptrBindings.push_back(binding);
        }
        else if (IsMuscleBinding(binding))
            bound.type = kValueUnset, bound.index = -1, bound.count = 1;
        else
        {
            // The index equals the position in floatBindings; the parameter links further down
            // store that position as the curve index.
            bound.type = kValueFloat, bound.index = std::int32_t(floats++), bound.count = 1;
            floatBindings.push_back(binding);
        }
    }

    bool ok = true;
    for (std::uint32_t i = 0; i < clipCount; ++i)
    {
        AnimationClip* clip = clips[i];
        if (clip == nullptr)
            continue;
        animation::AnimationSetClip& entry = set->m_ClipConstant[i];
        animation::ClipBindings& maps = entry.m_Bindings;
        maps.m_PositionIndex = NewIndexArray(positions, alloc);
        maps.m_QuaternionIndex = NewIndexArray(rotations, alloc);
        maps.m_ScaleIndex = NewIndexArray(scales, alloc);
        maps.m_FloatIndex = NewIndexArray(floats, alloc);
        maps.m_IntIndex = NewIndexArray(ints, alloc);
        // A failure is only recorded here. Null maps are skipped while filling, and the partly
        // built set is released in one place at the end.
        ok = ok && (positions == 0 || maps.m_PositionIndex) && (rotations == 0 || maps.m_QuaternionIndex) &&
             (scales == 0 || maps.m_ScaleIndex) && (floats == 0 || maps.m_FloatIndex) && (ints == 0 || maps.m_IntIndex);
        // Only curves the payload holds are mapped (the clip output that the
        // evaluation reads them from is sized by the payload), and only
        // indices that fit the 16-bit maps.
        const std::uint32_t payloadCurves = animation::GetClipCurveCount(*entry.m_Clip);
        std::uint32_t curve = 0, usedCurves = 0;
        for (const GenericBinding& binding : clip->GetBindingConstant().genericBindings)
        {
            const BoundIndex& bound = map.find(binding)->second;
            std::uint16_t* target = nullptr;
            switch (bound.type)
            {
            case kValueFloat: target = maps.m_FloatIndex; break;
            case kValueInt: target = maps.m_IntIndex; break;
            case kValuePosition: target = maps.m_PositionIndex; break;
            case kValueQuaternion: target = maps.m_QuaternionIndex; break;
            case kValueScale: target = maps.m_ScaleIndex; break;
            default: break;
            }
            // With 10 payload curves, a position at curve 8 would end at 11, so its entry stays
            // kNoClipCurve.
            if (target != nullptr && bound.index >= 0 && curve <= animation::kMaxClipCurves &&
                curve + std::uint32_t(bound.count) <= payloadCurves)
                target[bound.index] = std::uint16_t(curve);
            // The counter also advances past bindings that were not mapped, since their curves
            // still take up room in the clip.
            curve += std::uint32_t(bound.count);
            // Marks the end of the last animated binding, so trailing constants are left out: an
            // animated rotation followed by a constant position gives 4, not 7. The state is that
            // of the merged binding, not of this clip alone.
            if (bound.state == kAnimated)
                usedCurves = curve;
        }
        // Curves named in this array count as used too, and negative entries are ignored. An entry
        // of 20 raises the count to at least 21.
        for (std::int32_t muscle : entry.m_Clip->m_IndexArray)
            if (muscle >= 0 && std::uint32_t(muscle) + 1 > usedCurves)
                usedCurves = std::uint32_t(muscle) + 1;
        entry.m_TotalUsedOptimizedCurveCount = usedCurves < payloadCurves ? usedCurves : payloadCurves;
    }

    // The value layout: floats, references, then transforms.
    const std::uint32_t valueCount = floats + ints + std::uint32_t(transformBindings.size());
    // This order has to match the numbering above and the ID loops below, or IDs would land on
    // values of another type.
    std::vector<std::uint32_t> types;
    types.reserve(valueCount);
    types.insert(types.end(), floats, kValueFloat);
    types.insert(types.end(), ints, kValueInt);
    for (const TransformBinding& binding : transformBindings)
        types.push_back(binding.attribute == kBindTransformScale      ? kValueScale
                        : binding.attribute == kBindTransformRotation ? kValueQuaternion
                                                                      : kValuePosition);
    ValueArrayConstant* values = CreateValueArrayConstant(types.data(), valueCount, alloc);
    ok = ok && values != nullptr;
    if (values != nullptr)
    {
        std::uint32_t v = 0;
        for (const GenericBinding& binding : floatBindings)
            values->m_ValueArray[v++].m_ID = binding.attribute;
        for (const GenericBinding& binding : pptrBindings)
            values->m_ValueArray[v++].m_ID = binding.attribute;
        // A transform value is identified by its path alone, so the position and rotation of one
        // node share an ID and differ by type.
        for (const TransformBinding& binding : transformBindings)
            values->m_ValueArray[v++].m_ID = binding.path;
    }
    set->m_DynamicValuesConstant = values;

    // Per layer: floats always, the rest only inside a non-empty transform mask.
    for (std::uint32_t l = 0; values != nullptr && l < set->m_LayerCount; ++l)
    {
        ValueArrayMask* mask = CreateValueArrayMask(values, alloc);
        set->m_LayerMaskArray[l] = mask;
        ok = ok && mask != nullptr;
        if (mask == nullptr)
            continue;
        const animation::LayerConstant* layer = controller->m_LayerArray[l].Get();
        const skeleton::SkeletonMask* skeletonMask = layer != nullptr ? layer->m_SkeletonMask.Get() : nullptr;
        // A layer with no skeleton mask, or an empty one, is not restricted.
        if (skeletonMask == nullptr || skeletonMask->m_Count == 0)
        {
            SetValueMask(mask, true);
            continue;
        }
        SetValueMask(mask, false);
        for (std::uint32_t f = 0; f < mask->m_FloatCount; ++f)
            mask->m_FloatValues[f] = true;
        for (std::uint32_t v = 0; v < values->m_Count; ++v)
        {
            const ValueConstant& value = values->m_ValueArray[v];
            if (value.m_Type == kValueFloat)
                continue;
            bool inside = false;
            for (std::uint32_t e = 0; e < skeletonMask->m_Count && !inside; ++e)
                inside = skeletonMask->m_Data[e].m_Weight > 0 && skeletonMask->m_Data[e].m_PathHash == value.m_ID;
            bool* flags = value.m_Type == kValueInt          ? mask->m_IntValues.Get()
                          : value.m_Type == kValuePosition   ? mask->m_PositionValues.Get()
                          : value.m_Type == kValueQuaternion ? mask->m_QuaternionValues.Get()
                                                             : mask->m_ScaleValues.Get();
            flags[value.m_Index] = inside;
        }
    }

    // Parameters that an Animator float curve of the same name drives.
    const ValueArrayConstant* parameters = controller->m_Values.Get();
    for (std::uint32_t f = 0; f < floatBindings.size() && set->m_ParameterCurveIndexArray != nullptr; ++f)
    {
        if (floatBindings[f].classID != kAnimatorClassID || parameters == nullptr)
            continue;
        const std::int32_t parameter = FindValueIndex(parameters, floatBindings[f].attribute);
        if (parameter >= 0 && std::uint32_t(parameter) < set->m_ParameterCount)
            set->m_ParameterCurveIndexArray[parameter] = std::int32_t(f);
    }

    if (values != nullptr)
    {
        // The lookup gives a slot in the value array; what is stored is that value's index within
        // its own type, or -1 when there is no such value.
        const std::int32_t gravity = FindValueIndex(values, kinemar::processCRC32("GravityWeight"));
        set->m_GravityWeightIndex = gravity >= 0 ? std::int32_t(values->m_ValueArray[gravity].m_Index) : -1;
    }

    AnimationSetBindings* result = alloc.Construct<AnimationSetBindings>();
    if (result == nullptr || !ok)
    {
        alloc.Deallocate(result);
        animation::DestroyAnimationSet(set, alloc);
        return nullptr;
    }
    result->genericBindingsSize = std::uint32_t(floatBindings.size());
    result->genericBindings = CopyToAllocator(floatBindings, alloc);
    result->genericPPtrBindingsSize = std::uint32_t(pptrBindings.size());
    result->genericPPtrBindings = CopyToAllocator(pptrBindings, alloc);
    // Splits transformBindings: entries before this count are animated, the rest are constant.
    result->transformBindingsNonConstantSize = animatedTransforms;
    result->transformBindingsSize = std::uint32_t(transformBindings.size());
    result->transformBindings = CopyToAllocator(transformBindings, alloc);
    result->constantCurveValueSize = std::uint32_t(constantValues.size());
    result->constantCurveValues = CopyToAllocator(constantValues, alloc);
    result->animationSet = set;
    return result;
}

// The struct goes last because it holds the pointers to the rest. The value layout, layer masks
// and index maps were attached to the set, so they are not released separately here.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, memory::Allocator& alloc)
{
    if (bindings == nullptr)
        return;
    alloc.Deallocate(bindings->genericBindings);
    alloc.Deallocate(bindings->genericPPtrBindings);
    alloc.Deallocate(bindings->transformBindings);
    alloc.Deallocate(bindings->constantCurveValues);
    animation::DestroyAnimationSet(bindings->animationSet, alloc);
    alloc.Deallocate(bindings);
}
} // namespace Animation
} // namespace TovixEngine
