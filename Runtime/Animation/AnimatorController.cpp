/*
 * Loads an animator controller's blob into an arena, checks it, and hands out the animation set
 * bindings built from it. Transfer reads size, blob, strings and clips, and then
 * ValidateLoadedBlob keeps the blob or drops it; AwakeFromLoad builds the first bindings in the
 * arena. After a clip changes, DidModifyMotion drops the bindings, and the next
 * GetAnimationSetBindings rebuilds them from m_RebuildAllocator. Users hold pointers into this
 * memory, so they are notified before it is freed.
 */
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ControllerValidation.h"
#include "Runtime/Animation/ControllerValueRepair.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinemar/animation/ControllerConstant.h"

using kinemar::animation::ControllerConstant;
using namespace TovixEngine::Animation;

namespace
{
// A stored size may not reserve more than this many times the bytes left in
// the object's data: the blob in memory is larger than in the stream (offset
// pointers, alignment), but not by more.
const std::uint64_t kReservationPerStoredByte = 8;

// With 100 bytes left the bound is 800: a stored size of 500 passes unchanged, while 4000000000 is
// cut to 800. With no bytes left the result is 0.
std::size_t BoundedReservation(std::uint32_t size, std::size_t bytesLeft)
{
    // Widened before the multiplication, so the product does not wrap where std::size_t has 32
    // bits.
    const std::uint64_t bound = std::uint64_t(bytesLeft) * kReservationPerStoredByte;
    return std::uint64_t(size) <= bound ? size : std::size_t(bound);
}

void DidModifyMotionMessage(void* receiver, int, MessageData&)
{
    static_cast<AnimatorController*>(receiver)->DidModifyMotion();
}
} // namespace

AnimatorController::AnimatorController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_RebuildAllocator(kMemAnimation)
{
}

AnimatorController::~AnimatorController()
{
    NotifyObjectUsers(kDidModifyAnimatorController);
    m_TOS.clear();
    // Must run before the pointer is cleared, because a heap copy is reachable through it alone.
    // Bindings in the arena go with m_Allocator.Release().
    DestroyRebuiltBindings();
    m_AnimationSetBindings = nullptr;
    m_Controller = nullptr;
    m_Allocator.Release();
    AnimationClipVector().swap(m_AnimationClips);
}

void AnimatorController::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(AnimatorController), kDidModifyMotion, &DidModifyMotionMessage,
                                              kNoParameter);
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode)
{
    if (m_AnimationSetBindings != nullptr || m_Controller == nullptr)
        return;
    RegisterAnimationClips();
    // Made in the arena beside the blob, so m_BindingsOnHeap stays false and nothing frees them
    // singly.
    m_AnimationSetBindings = CreateAnimationSetBindings(m_Controller, GetAnimationClips(), m_Allocator);
}

AnimationSetBindings* AnimatorController::GetAnimationSetBindings()
{
    if (m_AnimationSetBindings == nullptr && m_RebuildBindings && m_Controller != nullptr)
    {
        // Cleared before the attempt, so that a build which returns null is not repeated on each
        // call.
        m_RebuildBindings = false;
        RegisterAnimationClips();
        m_AnimationSetBindings = CreateAnimationSetBindings(m_Controller, GetAnimationClips(), m_RebuildAllocator);
        m_BindingsOnHeap = m_AnimationSetBindings != nullptr;
    }
    return m_AnimationSetBindings;
}

void AnimatorController::OnInvalidateAnimatorController()
{
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorController::DidModifyMotion()
{
    // The users let go of the bindings first; a later use rebuilds them.
    const bool hadBindings = m_AnimationSetBindings != nullptr;
    // Arena bindings cannot be freed singly: for them old is null, and their memory stays taken
    // until the arena is released.
    AnimationSetBindings* old = m_BindingsOnHeap ? m_AnimationSetBindings : nullptr;
    m_AnimationSetBindings = nullptr;
    m_BindingsOnHeap = false;
    // The old request is kept: a second clip change before the rebuild finds no bindings, and
    // hadBindings alone would cancel it.
    m_RebuildBindings = m_RebuildBindings || hadBindings;
    NotifyObjectUsers(kDidModifyAnimatorController);
    DestroyAnimationSetBindings(old, m_RebuildAllocator);
}

// Frees a heap copy but merely forgets an arena one. A second call finds the flag down and frees
// nothing.
void AnimatorController::DestroyRebuiltBindings()
{
    if (m_BindingsOnHeap)
        DestroyAnimationSetBindings(m_AnimationSetBindings, m_RebuildAllocator);
    m_BindingsOnHeap = false;
    m_AnimationSetBindings = nullptr;
}

void AnimatorController::ClearAsset()
{
    // Animators borrow the bindings: they drop them before the memory goes.
    NotifyObjectUsers(kDidModifyAnimatorController);
    DestroyRebuiltBindings();
    m_RebuildBindings = false;
    m_Controller = nullptr;
    m_TOS.clear();
    m_Allocator.Release();
    m_AnimationClips.clear();
}

// The argument counts the mismatches of this read alone. Any mismatch rejects the blob before the
// repair and the check walk through it.
void AnimatorController::ValidateLoadedBlob(std::uint32_t stateArrayMismatches)
{
    if (m_Controller == nullptr)
        return;
    std::string fault;
    int repaired = 0;
    if (stateArrayMismatches != 0)
        fault = "a state whose per-motion-set arrays differ in length";
    else
    {
        // Repaired first: the order of the thresholds is checked on the values played.
        repaired = RepairControllerValues(*m_Controller);
        ValidateControllerConstant(*m_Controller, std::uint32_t(m_AnimationClips.size()), fault);
    }
    if (fault.empty())
    {
        if (repaired != 0)
            DebugStringToFile(("The animator controller '" + std::string(GetName()) +
                               "' stores speeds, times, thresholds or defaults that are not finite or out of range (" +
                               std::to_string(repaired) + "); each takes its default or the nearest end of its range")
                                  .c_str(),
                              0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        return;
    }
    ErrorStringObject(("The animator controller '" + std::string(GetName()) + "' holds invalid data (" + fault +
                       ") and is not used")
                          .c_str(),
                      GetInstanceID());
    // The same order as in ClearAsset, but m_TOS and the clips stay.
    NotifyObjectUsers(kDidModifyAnimatorController);
    DestroyRebuiltBindings();
    m_RebuildBindings = false;
    m_Controller = nullptr;
    m_Allocator.Release();
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    // Comes before the blob, because TransferConstant reserves the arena from this size.
    transfer.Transfer(m_ControllerSize, "m_ControllerSize");
    // The counter keeps running across reads, so the difference is taken: 3 before and 5 after
    // give 2.
    const std::uint32_t mismatches = kinemar::statemachine::StoredStateArrayMismatches();
    TransferConstant(transfer);
    transfer.Transfer(m_TOS, "m_TOS");
    transfer.Transfer(m_AnimationClips, "m_AnimationClips");
    transfer.Align();
    // Comes last, because the check needs the number of clips read just above.
    if constexpr (TransferFunction::IsReading())
        ValidateLoadedBlob(kinemar::statemachine::StoredStateArrayMismatches() - mismatches);
}

template<class TransferFunction>
void AnimatorController::TransferConstant(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        // From a temporary default record, never from the controller's blob.
        ControllerConstant probe;
        transfer.SetUserData(nullptr);
        transfer.Transfer(probe, "m_Controller");
    }
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // The blob holds no references.
    }
    else
    {
        // A blob already present is transferred in place; the arena is reserved and a root record
        // constructed just when there is none.
        if (m_Controller == nullptr)
        {
            // When reading, the size comes from the data and is capped; otherwise it is the
            // object's own value.
            if constexpr (TransferFunction::IsReading())
                m_Allocator.Reserve(BoundedReservation(m_ControllerSize, transfer.GetCachedReader().GetBytesLeft()));
            else
                m_Allocator.Reserve(m_ControllerSize);
            m_Controller = m_Allocator.Construct<ControllerConstant>();
            if (m_Controller == nullptr)
                return;
        }
        // The arena is passed as user data for this one transfer and reset after it, so that the
        // fields transferred next do not see it.
        transfer.SetUserData(&m_Allocator);
        transfer.Transfer(*m_Controller, "m_Controller");
        transfer.SetUserData(nullptr);
    }
}

template void AnimatorController::Transfer(StreamedBinaryWrite<true>&);

IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)
IMPLEMENT_CLASS_HAS_INIT(AnimatorController)
