/*
 * Checks a stored muscle clip on its way from the stream to an Animator. The reservation is
 * bounded before the payload is read, and stray curve indices are cleared right after.
 * CheckLoadedPayload runs once the bindings are known as well: it repairs in place what has a
 * usable substitute, with a warning, and refuses the rest with an error.
 */
#include "Runtime/Animation/MuscleClipPayload.h"

#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/MuscleClipValueRepair.h"

#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <string>

size_t MuscleClipReservation(std::uint32_t muscleClipSize, size_t bytesLeft)
{
    if (muscleClipSize <= bytesLeft)
        return muscleClipSize;
    WarningString(("The stored muscle clip claims " + std::to_string(muscleClipSize) + " bytes but only " +
                   std::to_string(bytesLeft) + " remain in the object; nothing is reserved for it")
                      .c_str());
    return 0;
}

void CheckLoadedMuscleClip(kinemar::animation::ClipMuscleConstant& constant)
{
    const int cleared = kinemar::animation::ClampClipMuscleIndices(constant);
    if (cleared != 0)
        WarningString(("The muscle clip names " + std::to_string(cleared) +
                       " curves outside its clip; they are not animated")
                          .c_str());
}

namespace
{
std::string ClipLabel(const char* clipName)
{
    // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
    return "The animation clip '" + std::string(clipName != nullptr ? clipName : "") + "'";
}

// Returns false in every case, so that a check can report and leave in one statement.
bool RefusePayload(const char* clipName, int instanceID, const std::string& reason)
{
    ErrorStringObject((ClipLabel(clipName) + " " + reason + "; it is not played by Animators").c_str(), instanceID);
    return false;
}

std::uint64_t BoundCurveCount(const dynamic_array<TovixEngine::Animation::GenericBinding>& bindings)
{
    std::uint64_t curves = 0;
    // A Transform binding stands for several curves, another binding for one. With three for a
    // position and four for a rotation, those two and one float binding make 8.
    for (const TovixEngine::Animation::GenericBinding& binding : bindings)
        curves += binding.classID == TovixEngine::Animation::kTransformClassID
                      ? std::uint64_t(TovixEngine::Animation::GetCurveCountForBindingType(binding.attribute))
                      : 1u;
    return curves;
}
} // namespace

// The order of the checks matters: the curve total is capped before it sizes an allocation, and
// the dense sizes are compared before the samples are walked. Repairs are made in place, so they
// remain even if a later check refuses the payload.
bool CheckLoadedPayload(kinemar::animation::ClipMuscleConstant& constant,
                        const dynamic_array<TovixEngine::Animation::GenericBinding>& bindings,
                        kinemar::memory::ChainedAllocator& arena, const char* clipName, int instanceID)
{
    using namespace kinemar::animation;
    // Done before the clip is looked at, so a constant without a clip is repaired too.
    const int repaired = RepairMuscleClipValues(constant);
    if (repaired != 0)
        DebugStringToFile((ClipLabel(clipName) + " stores pose, time or setting values that are not finite or out of "
                           "range (" + std::to_string(repaired) +
                           "); each takes its default or the nearest end of its range")
                              .c_str(),
                          0, __FILE__, __LINE__, kLogModeWarning, instanceID);
    Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return true;
    // Summed wide: stored counts may add up past 32 bits.
    const std::uint64_t curves = std::uint64_t(clip->m_StreamedClip.curveCount) + clip->m_DenseClip.m_CurveCount +
                                 clip->m_ConstantClip.dataSize;
    // Past this point the total is small enough to size the delta array and to be stored as a
    // 32-bit count.
    if (curves > kinemar::animation::kMaxClipCurves)
        return RefusePayload(clipName, instanceID,
                             "holds " + std::to_string(curves) + " curves, more than the " +
                                 std::to_string(kinemar::animation::kMaxClipCurves) + " a clip may hold");
    const DenseClip& dense = clip->m_DenseClip;
    // A dense part without curves needs no frames. The signed frame count is tested first, since a
    // negative one would turn into a huge number in the cast. Ten frames of 4 curves need 40
    // samples: 39 are refused, while 41 pass.
    if (dense.m_CurveCount != 0 &&
        (dense.m_FrameCount <= 0 ||
         std::uint64_t(dense.m_FrameCount) * dense.m_CurveCount > dense.m_SampleArraySize))
        return RefusePayload(clipName, instanceID,
                             "stores " + std::to_string(dense.m_SampleArraySize) + " dense samples for " +
                                 std::to_string(dense.m_FrameCount) + " frames of " +
                                 std::to_string(dense.m_CurveCount) + " curves");
    // Samples are final values (positions, rotations, muscles, members): the
    // Animator blends, scales and normalises them. One that is not a number
    // leaves nothing to play; a huge one is clamped before it overflows there.
    float* const runs[2] = {clip->m_ConstantClip.data.Get(), clip->m_DenseClip.m_SampleArray.Get()};
    // A null array gets length 0, so the loop below never reads through it.
    const std::uint32_t runSizes[2] = {runs[0] != nullptr ? clip->m_ConstantClip.dataSize : 0u,
                                       runs[1] != nullptr ? dense.m_SampleArraySize : 0u};
    std::uint32_t clamped = 0;
    for (int r = 0; r < 2; ++r)
        for (std::uint32_t i = 0; i < runSizes[r]; ++i)
        {
            float& sample = runs[r][i];
            // Tested before the clamp, so an infinity is refused instead of being cut to the
            // limit. A NaN would slip through the comparison below.
            if (!std::isfinite(sample))
                return RefusePayload(clipName, instanceID,
                                     std::string("holds a ") + (r == 0 ? "constant" : "dense") +
                                         " sample that is not a finite number");
            if (std::fabs(sample) > kMaxClipSample)
            {
                // The sign is kept: -3e9 becomes -1e9.
                sample = sample > 0.0f ? kMaxClipSample : -kMaxClipSample;
                ++clamped;
            }
        }
    if (clamped != 0)
        DebugStringToFile((ClipLabel(clipName) + " holds " + std::to_string(clamped) +
                           " samples beyond +-1e9; they are clamped to it")
                              .c_str(),
                          0, __FILE__, __LINE__, kLogModeWarning, instanceID);
    const std::uint64_t bound = BoundCurveCount(bindings);
    // Only a shortage is refused; a list that binds more curves than the clip holds passes.
    if (bound < curves)
        return RefusePayload(clipName, instanceID,
                             "binds " + std::to_string(bound) + " of its " + std::to_string(curves) + " curves");
    // An array with more deltas than curves is left as it is.
    if (constant.m_ValueArrayDeltaCount < curves)
    {
        // Loop blending and additive layers read one delta per curve.
        ValueDelta* deltas = static_cast<ValueDelta*>(arena.Allocate(size_t(curves) * sizeof(ValueDelta),
                                                                     alignof(ValueDelta)));
        if (deltas == nullptr)
            return RefusePayload(clipName, instanceID, "cannot be given its value deltas");
        // Fetched before Set points the constant at the new array; the old entries are still
        // needed for the copy.
        const ValueDelta* kept = constant.m_ValueArrayDelta.Get();
        // With 3 stored deltas for 8 curves, entries 0 to 2 are copied and 3 to 7 get the default.
        for (std::uint64_t i = 0; i < curves; ++i)
            deltas[i] = kept != nullptr && i < constant.m_ValueArrayDeltaCount ? kept[i] : ValueDelta();
        // Saved for the warning, because the count is overwritten below.
        const std::uint32_t stored = constant.m_ValueArrayDeltaCount;
        if (!constant.m_ValueArrayDelta.Set(deltas))
            return RefusePayload(clipName, instanceID, "cannot be given its value deltas");
        // Raised only after Set has succeeded, so the count never promises more entries than the
        // array has.
        constant.m_ValueArrayDeltaCount = std::uint32_t(curves);
        DebugStringToFile((ClipLabel(clipName) + " stores " + std::to_string(stored) + " value deltas for its " +
                           std::to_string(curves) + " curves; the missing ones are zero")
                              .c_str(),
                          0, __FILE__, __LINE__, kLogModeWarning, instanceID);
    }
    return true;
}

// These pair with the extern declarations in the header, which keep including files from compiling
// the template for these streams. Dropping a line here while its extern stays can leave callers
// with an unresolved symbol.
template void TransferMuscleClipPayload(StreamedBinaryRead<false>&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                        kinemar::animation::ClipMuscleConstant*&, const char*);
template void TransferMuscleClipPayload(StreamedBinaryRead<true>&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                        kinemar::animation::ClipMuscleConstant*&, const char*);
template void TransferMuscleClipPayload(SafeBinaryRead&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                        kinemar::animation::ClipMuscleConstant*&, const char*);
template void TransferMuscleClipPayload(StreamedBinaryWrite<false>&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                        kinemar::animation::ClipMuscleConstant*&, const char*);
template void TransferMuscleClipPayload(ProxyTransfer&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                        kinemar::animation::ClipMuscleConstant*&, const char*);
