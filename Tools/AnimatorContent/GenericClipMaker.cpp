/*
 * Turns keyed position and rotation tracks into an awake generic clip. Each track becomes a curve
 * whose slopes make it linear, the curves go to a clip builder, and the builder's result is
 * written into the new clip's own allocator and binding constant. The clip object is made only
 * after the builder has been prepared and a time range found, so the early failures have nothing
 * to destroy. The payload is measured by a trial serialisation, and a size of zero counts as
 * failure.
 */
#include "Tools/AnimatorContent/GenericClipMaker.h"
#include "Tools/AnimatorContent/ClipPayloadSize.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipSettings.h"
#include "Runtime/Animation/KinemarClipBuilder.h"
#include "Runtime/Animation/MuscleClipPayload.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace AnimatorContent
{
namespace
{
// The slope of the segment from key a to key b (zero when it has no length).
template<class T>
T SegmentSlope(const std::vector<std::pair<float, T>>& keys, size_t a, size_t b)
{
    const float span = keys[b].first - keys[a].first;
    // Dividing through a float factor lets the same line serve vectors and quaternions, and
    // multiplying by 0.0f gives a zero of type T. Keys that share a time take this branch, so
    // there is no division by zero.
    return span > 0 ? (keys[b].second - keys[a].second) * (1.0f / span) : keys[a].second * 0.0f;
}

// A key's in slope is that of the segment before it, its out slope that of
// the segment after it: every Hermite segment is the straight line between
// its two keys.
template<class T>
void AddLinearKeys(AnimationCurveTpl<T>& curve, const std::vector<std::pair<float, T>>& keys)
{
    for (size_t i = 0; i < keys.size(); ++i)
    {
        KeyframeTpl<T> key(keys[i].first, keys[i].second);
        const size_t last = keys.size() - 1;
        // End keys have a segment on one side only, so they use it for both slopes; a lone key is
        // paired with itself and gets zero. For keys (0, 0), (1, 2), (3, 2) the first key gets 2
        // and 2, the middle one 2 in and 0 out, the last 0 and 0.
        key.inSlope = SegmentSlope(keys, i > 0 ? i - 1 : 0, i > 0 ? i : std::min<size_t>(1, last));
        key.outSlope = SegmentSlope(keys, i < last ? i : (i > 0 ? i - 1 : i), i < last ? i + 1 : i);
        curve.AddKey(key);
    }
}

} // namespace

// Serialises the payload into a temporary buffer just to count its bytes; the buffer is dropped on
// return. Zero means that the writer could not complete, which callers treat like a missing
// payload.
std::uint32_t StoredBytes(kinemar::memory::ChainedAllocator& arena, kinemar::animation::ClipMuscleConstant* constant)
{
    std::vector<std::uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0).InitWrite(sink);
    TransferMuscleClipPayload(writer, arena, 0, constant);
    writer.SetUserData(nullptr);
    return writer.GetCachedWriter().CompleteWriting() ? std::uint32_t(bytes.size()) : 0;
}

AnimationClip* MakeGenericClip(const ClipRecipe& recipe)
{
    // The builder keeps pointers to the curves until the build.
    std::vector<AnimationCurveVec3> positions(recipe.positions.size());
    // Both vectors get their final size here and are never resized, so the curves' addresses stay
    // valid while the builder holds them.
    std::vector<AnimationCurveQuat> rotations(recipe.rotations.size());
    KinemarClipBuilder builder;
    float start = INFINITY, stop = -INFINITY;
    for (size_t i = 0; i < recipe.positions.size(); ++i)
    {
        const PositionTrack& track = recipe.positions[i];
        AddLinearKeys(positions[i], track.keys);
        AddPositionCurveToClipBuilder(positions[i], track.path, builder, recipe.forceStreamed);
        for (const auto& key : track.keys)
            start = std::min(start, key.first), stop = std::max(stop, key.first);
    }
    for (size_t i = 0; i < recipe.rotations.size(); ++i)
    {
        const RotationTrack& track = recipe.rotations[i];
        AddLinearKeys(rotations[i], track.keys);
        AddRotationCurveToClipBuilder(rotations[i], track.path, builder, recipe.forceStreamed);
        for (const auto& key : track.keys)
            start = std::min(start, key.first), stop = std::max(stop, key.first);
    }
    // Without a single key, start stays at +infinity and stop at -infinity, so the comparison
    // fails and no clip is made. One key is enough, as start then equals stop.
    if (!PrepareClipBuilder(builder) || !(start <= stop))
        return nullptr;

    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip), 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    clip->SetName(recipe.name.c_str());
    clip->SetAnimationType(AnimationClip::kGeneric);
    AnimationClipSettings settings;
    settings.m_StartTime = start;
    settings.m_StopTime = stop;
    settings.m_LoopTime = recipe.loop;
    kinemar::animation::ClipMuscleConstant* constant =
        BuildMuscleClip(builder, settings, false, clip->GetBindingConstant(), clip->GetClipAllocator());
    const std::uint32_t stored = constant != nullptr ? StoredBytes(clip->GetClipAllocator(), constant) : 0;
    if (stored == 0)
    {
        // The clip already exists at this point, so it has to be destroyed here for the caller to
        // get null with nothing left over.
        DestroySingleObject(clip);
        return nullptr;
    }
    clip->SetMuscleClip(constant, stored);
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    return clip;
}
} // namespace AnimatorContent
