#pragma once
// A clip's muscle-clip payload (the field "m_MuscleClip"): a
// kinemar::animation::ClipMuscleConstant with its Clip and arrays, placed in
// the clip's arena. Readers take the records in stored order: constant, clip,
// streamed words, dense samples, constant values, value layout, value
// constants, deltas.
//
// Before reading into a clip that holds no constant yet, the stored payload
// size is reserved in the arena, but never more than the object's data still
// left: a larger size is malformed (warned, nothing reserved; blocks then
// chain as needed). Curve indices that point outside the clip are cleared
// after reading, as evaluation jobs index the clip's curves with them.
#include <cstdint>
#include "Runtime/Animation/AnimationBindingConstant.h"
#include "Runtime/kinemar/animation/ClipMuscle.h"
#include "Runtime/kinemar/memory/ChainedAllocator.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/TransferBase.h"

class ProxyTransfer;
class SafeBinaryRead;
template<bool kSwap> class StreamedBinaryRead;
template<bool kSwap> class StreamedBinaryWrite;

// The reservation for a payload of `muscleClipSize` stored bytes when
// `bytesLeft` bytes of the object remain (0 with a warning when it exceeds them).
size_t MuscleClipReservation(std::uint32_t muscleClipSize, size_t bytesLeft);
// Clears stray curve indices of a loaded payload, with one warning.
void CheckLoadedMuscleClip(kinemar::animation::ClipMuscleConstant& constant);

// What a read clip's payload must hold before an Animator plays it, checked
// once the clip's bindings are read too: at most kMaxClipCurves curves (the
// animation set maps curves with 16-bit indices), a dense part whose samples
// cover its frames, and a binding list that names every curve (an Animator
// finds each curve's target through it: a curve past the list is a payload
// out of step with its clip), and constant and dense samples that are all
// finite (one beyond +-1e9 is clamped to it, with one warning); the constant's
// own poses, times and settings are repaired first (RepairMuscleClipValues,
// with one warning). False, with an error naming the clip and the counts,
// when the payload cannot be played; a payload with fewer value deltas than
// curves is given the missing ones (zero) from the arena, with one warning.
bool CheckLoadedPayload(kinemar::animation::ClipMuscleConstant& constant,
                        const dynamic_array<TovixEngine::Animation::GenericBinding>& bindings,
                        kinemar::memory::ChainedAllocator& arena, const char* clipName, int instanceID);

// Transfers the payload under `name`. Reading or writing a clip without a
// constant first reserves and creates one with the defaults in the arena;
// the arena becomes the stream's allocator and stays it.
template<class TransferFunction>
void TransferMuscleClipPayload(TransferFunction& transfer, kinemar::memory::ChainedAllocator& arena,
                               std::uint32_t muscleClipSize, kinemar::animation::ClipMuscleConstant*& constant,
                               const char* name = "m_MuscleClip")
{
    using kinemar::animation::ClipMuscleConstant;
    if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        ClipMuscleConstant probe;
        transfer.Transfer(probe, name);
    }
    else
    {
        if (constant == nullptr)
        {
            if constexpr (TransferFunction::IsReading())
                arena.Reserve(MuscleClipReservation(muscleClipSize, transfer.GetCachedReader().GetBytesLeft()));
            else
                arena.Reserve(muscleClipSize);
            constant = arena.Construct<ClipMuscleConstant>();
            if (constant == nullptr)
                return;
        }
        transfer.SetUserData(&arena);
        transfer.Transfer(*constant, name);
        if constexpr (TransferFunction::IsReading())
            CheckLoadedMuscleClip(*constant);
    }
}

extern template void TransferMuscleClipPayload(StreamedBinaryRead<false>&, kinemar::memory::ChainedAllocator&,
                                               std::uint32_t, kinemar::animation::ClipMuscleConstant*&, const char*);
extern template void TransferMuscleClipPayload(StreamedBinaryRead<true>&, kinemar::memory::ChainedAllocator&,
                                               std::uint32_t, kinemar::animation::ClipMuscleConstant*&, const char*);
extern template void TransferMuscleClipPayload(SafeBinaryRead&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                               kinemar::animation::ClipMuscleConstant*&, const char*);
extern template void TransferMuscleClipPayload(StreamedBinaryWrite<false>&, kinemar::memory::ChainedAllocator&,
                                               std::uint32_t, kinemar::animation::ClipMuscleConstant*&, const char*);
extern template void TransferMuscleClipPayload(ProxyTransfer&, kinemar::memory::ChainedAllocator&, std::uint32_t,
                                               kinemar::animation::ClipMuscleConstant*&, const char*);
