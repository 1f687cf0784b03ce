/*
 * Presents a base controller under another clip list: the state machine data and strings come from
 * the base, while the clips pass through a table of original and override pairs. The animation set
 * bindings are built from that list when first asked for and kept until something changes. Changes
 * to the base, to an override or to a clip end in InvalidateAndNotify, which lets the users drop
 * their borrowed pointers before the bindings are freed. A base that leads back to this controller
 * must never be stored, since the forwarding calls would then recurse without end.
 */
#include "Runtime/Animation/AnimatorOverrideController.h"

#include <set>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace TovixEngine::Animation;

namespace
{
// The base's change and a clip's change both end here, as either one makes the built bindings
// stale.
void ClearAssetMessage(void* receiver, int, MessageData&)
{
    static_cast<AnimatorOverrideController*>(receiver)->InvalidateAndNotify();
}

std::string ClipName(AnimationClip* clip)
{
    return clip != nullptr ? std::string(clip->GetName()) : std::string();
}
} // namespace

PPtr<AnimationClip> AnimationClipOverride::return_effective() const
{
    // A reference that is set but does not resolve also falls back to the original.
    return !m_OverrideClip.IsNull() && m_OverrideClip.Get() != nullptr ? m_OverrideClip : m_OriginalClip;
}

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Allocator(label), m_ControllerUserNode(this)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // The bindings are freed here without a notification, unlike in InvalidateAndNotify.
    DestroyAnimationSetBindings(m_AnimationSetBindings, m_Allocator);
    m_AnimationSetBindings = nullptr;
    m_ControllerUserNode.Clear();
    OverrideList().swap(m_Clips);
}

void AnimatorOverrideController::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(AnimatorOverrideController), kDidModifyAnimatorController,
                                              &ClearAssetMessage, kNoParameter);
    Tovix::GameObject::RegisterMessageHandler(ClassID(AnimatorOverrideController), kDidModifyMotion,
                                              &ClearAssetMessage, kNoParameter);
}

// Follows the chain of bases until a plain controller or null ends it. If A is to play B and B
// already plays A, the walk goes B, A and reports a cycle.
bool AnimatorOverrideController::WouldCycle(const AnimatorOverrideController& self, RuntimeAnimatorController* base)
{
    std::set<const RuntimeAnimatorController*> seen;
    for (RuntimeAnimatorController* current = base; current != nullptr;)
    {
        // The set also ends the walk on a loop that does not contain self, which would otherwise
        // run forever.
        if (current == &self || !seen.insert(current).second)
            return true;
        AnimatorOverrideController* next = dynamic_cast<AnimatorOverrideController*>(current);
        current = next != nullptr ? next->m_Controller.Get() : nullptr;
    }
    return false;
}

RuntimeAnimatorController* AnimatorOverrideController::ResolveBase() const
{
    return m_Controller.Get();
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode)
{
    RuntimeAnimatorController* base = ResolveBase();
    // Loaded data sets m_Controller without going through SetAnimatorController, so the cycle test
    // is repeated here.
    if (base != nullptr && WouldCycle(*this, base))
    {
        ErrorStringObject(("The override controller '" + std::string(GetName()) +
                           "' plays itself through its base controller; the base is dropped")
                              .c_str(),
                          GetInstanceID());
        m_Controller = PPtr<RuntimeAnimatorController>();
        base = nullptr;
    }
    // The node is taken off the former base first, so that this object hears from one base at a
    // time.
    m_ControllerUserNode.Clear();
    if (base != nullptr)
        base->GetObjectUsers().AddUser(m_ControllerUserNode);
    NotifyObjectUsers(kDidModifyAnimatorController);
}

const kinemar::animation::ControllerConstant* AnimatorOverrideController::GetAsset()
{
    RuntimeAnimatorController* base = ResolveBase();
    return base != nullptr ? base->GetAsset() : nullptr;
}

std::string AnimatorOverrideController::StringFromID(std::uint32_t id) const
{
    RuntimeAnimatorController* base = ResolveBase();
    return base != nullptr ? base->StringFromID(id) : std::string();
}

AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    // If the build yields nothing, the pointer stays null and the next call tries again.
    if (m_AnimationSetBindings == nullptr)
        BuildAsset();
    return m_AnimationSetBindings;
}

void AnimatorOverrideController::BuildAsset()
{
    ClearAsset();
    RuntimeAnimatorController* base = ResolveBase();
    const kinemar::animation::ControllerConstant* constant = base != nullptr ? base->GetAsset() : nullptr;
    // Without a base (or one not loaded yet) nothing is bound, but the
    // overrides stay: they apply again once the base is back.
    if (constant == nullptr)
        return;
    RegisterAnimationClips();
    // The list keeps the base's order and length, so clip indices in the base's constant still
    // point at the right entries.
    m_AnimationSetBindings = CreateAnimationSetBindings(constant, GetAnimationClips(), m_Allocator);
}

void AnimatorOverrideController::ClearAsset()
{
    // With nothing built there is nobody to warn, so a first build through GetAnimationSetBindings
    // sends no message.
    if (m_AnimationSetBindings == nullptr)
        return;
    InvalidateAndNotify();
}

void AnimatorOverrideController::InvalidateAndNotify()
{
    // The order matters: the member is cleared first, so a user asking again during the
    // notification gets a fresh build; the old bindings are destroyed last, because users may hold
    // them until they are told.
    AnimationSetBindings* old = m_AnimationSetBindings;
    m_AnimationSetBindings = nullptr;
    NotifyObjectUsers(kDidModifyAnimatorController);
    DestroyAnimationSetBindings(old, m_Allocator);
}

// Compares instance IDs, so no clip has to be resolved. The returned pointer leads into m_Clips
// and is invalid once that list changes.
const AnimationClipOverride* AnimatorOverrideController::FindOverride(int originalInstanceID) const
{
    for (const AnimationClipOverride& entry : m_Clips)
        if (entry.m_OriginalClip.GetInstanceID() == originalInstanceID)
            return &entry;
    return nullptr;
}

RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetOriginalClips() const
{
    RuntimeAnimatorController* base = ResolveBase();
    return base != nullptr ? base->GetAnimationClips() : AnimationClipVector();
}

RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetAnimationClips() const
{
    AnimationClipVector clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        if (const AnimationClipOverride* entry = FindOverride(clip.GetInstanceID()))
            clip = entry->return_effective();
    return clips;
}

RuntimeAnimatorController::AnimationClipVector AnimatorOverrideController::GetOverrideClips() const
{
    AnimationClipVector clips = GetOriginalClips();
    for (PPtr<AnimationClip>& clip : clips)
        if (const AnimationClipOverride* entry = FindOverride(clip.GetInstanceID()))
            clip = entry->m_OverrideClip;
    return clips;
}

void AnimatorOverrideController::SetAnimatorController(PPtr<RuntimeAnimatorController> controller)
{
    // Setting the same base again keeps the bindings and notifies nobody.
    if (controller == m_Controller)
        return;
    RuntimeAnimatorController* base = controller.Get();
    // A null base is accepted and detaches the controller; a refused one leaves the old base in
    // place.
    if (base != nullptr && WouldCycle(*this, base))
    {
        ErrorStringObject(("The override controller '" + std::string(GetName()) +
                           "' cannot play a controller that plays it")
                              .c_str(),
                          GetInstanceID());
        return;
    }
    m_ControllerUserNode.Clear();
    m_Controller = controller;
    if (base != nullptr)
        base->GetObjectUsers().AddUser(m_ControllerUserNode);
    InvalidateAndNotify();
}

PPtr<AnimationClip> AnimatorOverrideController::GetOriginalClip(const std::string& name) const
{
    // The first clip with the name wins, and clips that do not resolve are skipped.
    for (const PPtr<AnimationClip>& clip : GetOriginalClips())
        if (AnimationClip* resolved = clip.Get())
            if (ClipName(resolved) == name)
                return clip;
    return PPtr<AnimationClip>();
}

PPtr<AnimationClip> AnimatorOverrideController::GetClip(const std::string& name, bool returnEffectiveClip) const
{
    const PPtr<AnimationClip> original = GetOriginalClip(name);
    if (original.IsNull())
        return PPtr<AnimationClip>();
    const AnimationClipOverride* entry = FindOverride(original.GetInstanceID());
    // Null means that the clip has no override entry, even when the effective clip was asked for;
    // the original is not substituted.
    if (entry == nullptr)
        return PPtr<AnimationClip>();
    return returnEffectiveClip ? entry->return_effective() : entry->m_OverrideClip;
}

PPtr<AnimationClip> AnimatorOverrideController::GetClip(PPtr<AnimationClip> clip, bool returnEffectiveClip) const
{
    AnimationClip* resolved = clip.Get();
    // Goes by name, so a clip that is not in the base's list still finds the entry of its namesake
    // there.
    return resolved != nullptr ? GetClip(ClipName(resolved), returnEffectiveClip) : PPtr<AnimationClip>();
}

void AnimatorOverrideController::SetClip(const std::string& name, PPtr<AnimationClip> clip)
{
    const PPtr<AnimationClip> original = GetOriginalClip(name);
    // Names the base does not have are ignored, so without a base this does nothing.
    if (original.IsNull())
        return;
    bool found = false;
    for (AnimationClipOverride& entry : m_Clips)
        if (entry.m_OriginalClip.GetInstanceID() == original.GetInstanceID())
        {
            // A null clip does not remove the entry; it stays with an empty override, and the
            // original plays.
            entry.m_OverrideClip = clip;
            found = true;
            break;
        }
    if (!found)
        m_Clips.push_back(AnimationClipOverride{original, clip});
    InvalidateAndNotify();
}

void AnimatorOverrideController::SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> clip)
{
    if (AnimationClip* resolved = original.Get())
        SetClip(ClipName(resolved), clip);
}

// Drops the entries whose original or override does not resolve, or whose original shares no name
// with a clip of the base. Without a base that means all of them.
void AnimatorOverrideController::PerformOverrideClipListCleanup()
{
    const AnimationClipVector originals = GetOriginalClips();
    std::vector<int> invalid;
    for (const AnimationClipOverride& entry : m_Clips)
    {
        AnimationClip* original = entry.m_OriginalClip.Get();
        AnimationClip* replacement = entry.m_OverrideClip.Get();
        bool named = false;
        for (const PPtr<AnimationClip>& clip : originals)
            if (AnimationClip* resolved = clip.Get(); resolved != nullptr && original != nullptr)
                named = named || ClipName(resolved) == ClipName(original);
        if (original == nullptr || replacement == nullptr || !named)
            invalid.push_back(entry.m_OriginalClip.GetInstanceID());
    }
    // IDs were collected first because erasing would upset the loop over m_Clips. Each ID removes
    // one entry, and the break is needed since erase invalidates the iterator.
    for (int id : invalid)
        for (OverrideList::iterator it = m_Clips.begin(); it != m_Clips.end(); ++it)
            if (it->m_OriginalClip.GetInstanceID() == id)
            {
                m_Clips.erase(it);
                break;
            }
    // Users are notified in both cases, but the bindings are dropped only if an entry was removed.
    if (invalid.empty())
        NotifyObjectUsers(kDidModifyAnimatorController);
    else
        InvalidateAndNotify();
}

// Only the base and the override pairs are transferred; the bindings are derived from them and
// built again on demand.
template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)
IMPLEMENT_CLASS_HAS_INIT(AnimatorOverrideController)
