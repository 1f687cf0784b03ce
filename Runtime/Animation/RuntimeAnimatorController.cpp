/*
 * Links a controller to the clips it plays and tells its users when it goes away. Registration
 * rebuilds the clip links from the list the derived class supplies; destruction first messages the
 * users, then empties both lists.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ObjectUsers(this), m_AnimationClipLinks(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    // Sent while the user list is still linked; after the Clear below nobody would hear it. The
    // derived part is already destroyed here, so a receiver must not call the controller's pure
    // virtuals.
    NotifyObjectUsers(kDidModifyAnimatorController);
    m_AnimationClipLinks.Clear();
    m_ObjectUsers.Clear();
}

void RuntimeAnimatorController::RegisterAnimationClips()
{
    const AnimationClipVector clips = GetAnimationClipsToRegister();
    // Clearing first makes a repeated call rebuild the links instead of adding to them.
    m_AnimationClipLinks.Clear();
    m_AnimationClipLinks.Reserve(int(clips.size()));
    for (const PPtr<AnimationClip>& reference : clips)
    {
        if (reference.IsNull())
            continue;
        // A reference that is set but yields no clip is skipped, like a null one.
        if (AnimationClip* clip = reference.Get())
            clip->AddObjectUser(m_AnimationClipLinks);
    }
}

template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// The derived controllers' transfers start with this one.
template void RuntimeAnimatorController::Transfer(StreamedBinaryWrite<false>&);
template void RuntimeAnimatorController::Transfer(StreamedBinaryWrite<true>&);
template void RuntimeAnimatorController::Transfer(StreamedBinaryRead<false>&);
template void RuntimeAnimatorController::Transfer(StreamedBinaryRead<true>&);
template void RuntimeAnimatorController::Transfer(SafeBinaryRead&);
template void RuntimeAnimatorController::Transfer(ProxyTransfer&);
template void RuntimeAnimatorController::Transfer(RemapPPtrTransfer&);

IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)
IMPLEMENT_ABSTRACT_CLASS(RuntimeAnimatorController)
