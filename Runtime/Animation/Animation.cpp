/*
 * Plays a list of legacy clips through AnimationState objects whose time, weight and enabled flag
 * the play, fade and stop calls change. States are built from m_Animations on first need and owned
 * by m_AnimationStates; queued plays are clones in that same array, with m_Queued holding only
 * pointers to them. Changes to the set of states leave bits in m_DirtyMask. AddToManager links the
 * component to the AnimationManager only if it has states, is enabled and active, and is visible
 * where culling applies.
 */
#include "Runtime/Animation/Animation.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipCutting.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationSampling.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/ObjectUtility/ObjectTransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/NameConversion.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
ProfilerInformation gBuildStates("Animation.RebuildInternalState", kProfilerAnimation);
ProfilerInformation gClone("Animation.Clone [Triggers RebuildInternalState]", kProfilerAnimation, true);
ProfilerInformation gAddClip("Animation.AddClip [Triggers RebuildInternalState]", kProfilerAnimation, true);
ProfilerInformation gRemoveClip("Animation.RemoveClip [Triggers RebuildInternalState]", kProfilerAnimation, true);
ProfilerInformation gDeactivate("Animation.Deactivate [Triggers RebuildInternalState]", kProfilerAnimation, true);

const char* const kNotFound =
    "The animation state %s could not be played because it couldn't be found!\nPlease attach an animation clip with "
    "the name '%s' or call this function only for existing animations.";
const char* const kNotAttached =
    "The animation state %s could not be played because it is not attached to the animation component!\nYou have to "
    "provide an animation state that is attached to the same animation component.";

// Clips of other types get no state: both BuildAnimationStates and AddClip turn them down with a
// warning.
bool IsLegacy(AnimationClip& clip)
{
    return clip.GetAnimationType() == AnimationClip::kLegacy;
}

void WarnNotLegacy(AnimationClip& clip, const Animation& component)
{
    DebugStringToFile(Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.",
                             clip.GetName(), component.GetName())
                          .c_str(),
                      0, __FILE__, __LINE__, kLogModeWarning, clip.GetInstanceID());
}
} // namespace

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_BoundCurves(kMemDynamicArray), m_AnimationManagerNode(this)
{
}

// The renderers hold a callback with a raw pointer to this object, so they are released first.
// Queue entries own nothing; the states they point at are deleted with m_AnimationStates.
Animation::~Animation()
{
    ClearContainedRenderers();
    for (AnimationState* state : m_AnimationStates)
        TOVIX_DELETE(state, kMemAnimation);
    m_AnimationStates.clear();
    // States whose deletion was put off are no longer in m_AnimationStates and would leak without
    // this.
    FreeRemovedStates();
    m_Queued.clear();
    m_BoundCurves.clear_dealloc();
    m_AnimationManagerNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
    AnimationState::InitializeClass();
    AnimationManager::InitializeClass();
}

// Runs in the reverse order of InitializeClass.
void Animation::CleanupClass()
{
    AnimationManager::CleanupClass();
    AnimationState::CleanupClass();
}

// ---- Lookups -------------------------------------------------------------------

AnimationState* Animation::FindStateByName(const std::string& name) const
{
    // With duplicate names the first state wins. A queued clone has a longer name, so looking up
    // the original name does not return it.
    for (AnimationState* state : m_AnimationStates)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

// Compares pointers without reading through them, so null or a pointer to a deleted state gives
// false.
bool Animation::IsOwnState(const AnimationState* state) const
{
    return state != nullptr && std::find(m_AnimationStates.begin(), m_AnimationStates.end(), state) != m_AnimationStates.end();
}

void Animation::ReportNotFound(const std::string& name) const
{
    ErrorStringObject(Format(kNotFound, name.c_str(), name.c_str()).c_str(), GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState& state) const
{
    ErrorStringObject(Format(kNotAttached, state.GetName().c_str()).c_str(), GetInstanceID());
}

// The flag limits this to one message per component, so a state that goes bad every frame does not
// flood the log.
void Animation::ReportNonFiniteState(const AnimationState& state)
{
    if (m_ReportedNonFiniteState)
        return;
    m_ReportedNonFiniteState = true;
    const std::string text = Format("Animation on '%s': the state '%s' had a time, speed or weight that was not "
                                    "finite; it was reset (reported once per Animation)",
                                    GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetName() : "",
                                    state.GetName().c_str());
    DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
}

// The clip's own wrap mode wins; 0 means it has none, and the component's applies.
int Animation::WrapModeFor(AnimationClip& clip) const
{
    return clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode;
}

// The caller must put the result in m_AnimationStates, which is what owns it.
AnimationState* Animation::NewState(const std::string& name, AnimationClip& clip, bool isClone)
{
    AnimationState* state = TOVIX_NEW(AnimationState(), kMemAnimation);
    state->Init(name, &clip, GetAnimationGlobalTime(), WrapModeFor(clip), isClone);
    return state;
}

// Queue entries of the state go with it, so no entry points at freed memory.
void Animation::DeleteState(AnimationState* state)
{
    m_Queued.erase(std::remove_if(m_Queued.begin(), m_Queued.end(),
                                  [state](const QueuedAnimation& q) { return q.state == state; }),
                   m_Queued.end());
    // Someone is still iterating over the states, so the object has to outlive that loop. In
    // either case the caller must erase the pointer from m_AnimationStates itself.
    if (m_StateWalkDepth > 0)
    {
        // Its events stop at once; the memory goes when the walk is over.
        state->SetFlag(AnimationState::kCleanupPending, true);
        m_RemovedStates.push_back(state);
        return;
    }
    TOVIX_DELETE(state, kMemAnimation);
}

// Must run when no walk is in progress. The list is swapped out first, so the member is already
// empty while the states are being destroyed.
void Animation::FreeRemovedStates()
{
    std::vector<AnimationState*> removed;
    removed.swap(m_RemovedStates);
    for (AnimationState* state : removed)
        TOVIX_DELETE(state, kMemAnimation);
}

// Builds first, since a lookup may come before anything has been played. The pointer is good only
// until the state is removed.
AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    return FindStateByName(name);
}

// Several states can share a clip, because clones keep their source's; the first in the array is
// returned.
AnimationState* Animation::GetState(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

// Returns the state itself when it belongs to this component, otherwise null, which makes it a
// check for a pointer kept from earlier.
AnimationState* Animation::GetState(AnimationState* state)
{
    BuildAnimationStates();
    return IsOwnState(state) ? state : nullptr;
}

int Animation::GetAnimationStateCount()
{
    BuildAnimationStates();
    return int(m_AnimationStates.size());
}

AnimationState* Animation::GetAnimationStateAtIndex(int index)
{
    BuildAnimationStates();
    if (index < 0 || index >= int(m_AnimationStates.size()))
        return nullptr;
    return m_AnimationStates[size_t(index)];
}

// Reads the serialized clip list instead of the states, so it builds nothing and also finds clips
// that are not legacy. Empty references are skipped.
AnimationClip* Animation::GetClipWithNameSerialized(const std::string& name) const
{
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip != nullptr && name == clip->GetName())
            return clip;
    }
    return nullptr;
}

// ---- Building the states and cloning -----------------------------------------------

void Animation::BuildAnimationStates()
{
    // Does nothing once states exist, so the lookups and play calls can start with it at little
    // cost.
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    ProfilerScope sample(gBuildStates, this);
    m_AnimationStates.reserve(m_Animations.size());
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        if (!IsLegacy(*clip))
        {
            WarnNotLegacy(*clip, *this);
            continue;
        }
        m_AnimationStates.push_back(NewState(clip->GetName(), *clip, false));
    }
    // Renderers are collected only once there are states to play. This sets m_Visible, which
    // AddToManager reads, so it has to come first.
    if (m_CullingType == kBasedOnRenderers)
        RecomputeContainedRenderers();
    m_DirtyMask |= kRebuild;
    // Comes after the loop because a component without states is refused.
    AddToManager();
}

// Makes an independent state for the same clip, so a clip can be queued while it is still playing.
// "Walk" gives "Walk - Queued Clone" with parent name "Walk", by which Stop and IsPlaying find it.
AnimationState* Animation::CloneAnimation(AnimationState* source)
{
    BuildAnimationStates();
    if (!IsOwnState(source))
        return nullptr;
    ProfilerScope sample(gClone, this);
    AnimationState* clone = TOVIX_NEW(AnimationState(), kMemAnimation);
    clone->Init(source->GetName() + " - Queued Clone", source->GetClip(), GetAnimationGlobalTime(),
                source->GetWrapMode(), true);
    clone->SetParentName(source->GetName());
    clone->SetLayer(source->GetLayer());
    // The curves are taken over from the source, so only a new sort is requested and not the
    // rebuild that a new clip needs.
    clone->SetClonedCurves(*source);
    clone->ClearDirtyMask();
    m_AnimationStates.push_back(clone);
    m_DirtyMask |= kResort;
    return clone;
}

// ---- Playing ---------------------------------------------------------------------------

bool Animation::Play(int mode)
{
    // Starts the default clip, found among the states by clip rather than by name. False means
    // there is no default clip or no state for it.
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    BuildAnimationStates();
    for (AnimationState* state : m_AnimationStates)
    {
        if (state->GetClip() != clip)
            continue;
        if (mode == kPlayQueuedDeprecated)
            QueueCrossFade(*state, 0.0f, kCompleteOthers, kStopSameLayer);
        else
            CrossFade(*state, 0.0f, mode, true);
        // Leaving at once is required: queueing appends to m_AnimationStates, which can invalidate
        // this loop's iterators.
        return true;
    }
    DebugStringToFile("Default clip could not be found in attached animations list.", 0, __FILE__, __LINE__,
                      kLogModeLog, GetInstanceID());
    return false;
}

// The result is true even for an unknown name; that case shows only as a logged error.
bool Animation::Play(const std::string& name, int mode)
{
    if (mode == kPlayQueuedDeprecated)
        QueueCrossFade(name, 0.0f, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(name, 0.0f, mode);
    return true;
}

void Animation::Play(AnimationState& state, int mode)
{
    if (mode == kPlayQueuedDeprecated)
        QueueCrossFade(state, 0.0f, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(state, 0.0f, mode, true);
}

void Animation::CrossFade(const std::string& name, float fadeLength, int mode)
{
    BuildAnimationStates();
    if (AnimationState* state = FindStateByName(name))
        CrossFade(*state, fadeLength, mode, true);
    else
        ReportNotFound(name);
}

// Cancels waiting clones that match. They stay in m_AnimationStates, only stopped and flagged for
// cleanup, so no memory is freed here and callers' pointers hold.
template<class Predicate>
void Animation::DropQueuedClonesWhere(Predicate drop)
{
    for (size_t i = 0; i < m_Queued.size();)
    {
        AnimationState& clone = *m_Queued[i].state;
        if (!drop(clone))
        {
            ++i;
            continue;
        }
        clone.Stop();
        clone.SetFlag(AnimationState::kAutoCleanup, true);
        clone.SetFlag(AnimationState::kCleanupPending, true);
        // The index stays put because the next entry has moved into this place.
        m_Queued.erase(m_Queued.begin() + std::ptrdiff_t(i));
    }
}

void Animation::CrossFade(AnimationState& target, float fadeLength, int mode, bool dropQueued)
{
    // A NaN length would become every affected state's fade speed and the
    // target's fade-out length: the weights NaN, a clip that never ends.
    if (!IsFinite(fadeLength))
        return;
    bool found = false;
    // Without this bit only states in the target's layer are affected, and the other layers play
    // on.
    const bool all = (mode & kStopAll) != 0;
    for (AnimationState* state : m_AnimationStates)
    {
        if (!all && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            found = true;
            state->SetEnabled(true);
            // Lengths up to a millisecond count as a cut. At 0.3 the target rises to weight 1 over
            // 0.3 seconds while the others fall to 0; at 0 both happen at once.
            if (fadeLength > 0.001f)
                state->SetWeightTarget(1.0f, fadeLength, false);
            else
                state->SetWeightTargetImmediate(1.0f, false);
            state->SetupFadeout(fadeLength);
        }
        else if (fadeLength > 0.001f)
        {
            state->SetWeightTarget(0.0f, fadeLength, true);
        }
        else
        {
            // The weight is cleared too, so a later fade of this state starts from 0 and not from
            // what it had.
            state->Stop();
            state->SetWeight(0.0f);
        }
    }
    // A new play replaces what was waiting in the layers it affects. Passing false leaves the
    // queue as it is.
    if (dropQueued)
        DropQueuedClonesWhere([&](const AnimationState& clone) { return all || clone.GetLayer() == target.GetLayer(); });
    if (!found)
        ReportNotAttached(target);
}

// Raises or lowers one state and leaves the others alone, whatever their layer, unlike CrossFade.
void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    BuildAnimationStates();
    if (AnimationState* state = FindStateByName(name))
        Blend(*state, targetWeight, fadeLength);
    else
        ReportNotFound(name);
}

void Animation::Blend(AnimationState& state, float targetWeight, float fadeLength)
{
    // Values that are not finite are dropped silently, before they can reach the state's weight.
    if (!IsFinite(targetWeight) || !IsFinite(fadeLength))
        return;
    // Checked before anything is changed, so a state from another component stays untouched.
    if (!IsOwnState(&state))
    {
        ReportNotAttached(state);
        return;
    }
    state.SetEnabled(true);
    state.SetWeightTarget(targetWeight, fadeLength, false);
    state.SetupFadeout(fadeLength);
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    BuildAnimationStates();
    if (AnimationState* state = FindStateByName(name))
        return QueueCrossFade(*state, fadeLength, queueMode, playMode);
    ReportNotFound(name);
    return nullptr;
}

// Returns the clone that will play, not the state passed in. It is null when the length is not
// finite or the state is not ours.
AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    if (!IsFinite(fadeLength))
        return nullptr;
    AnimationState* clone = CloneAnimation(&state);
    if (clone == nullptr)
    {
        ReportNotAttached(state);
        return nullptr;
    }
    // Marks the clone as temporary, in contrast to states made from the clip list.
    clone->SetFlag(AnimationState::kAutoCleanup, true);
    // Other modes start the clone at once. It is not in m_Queued on this path, so dropping the
    // queue inside CrossFade cannot cancel it.
    if (queueMode != kCompleteOthers)
        CrossFade(*clone, fadeLength, playMode, true);
    else
        m_Queued.push_back({playMode, fadeLength, clone});
    return clone;
}

void Animation::Stop()
{
    // No build is needed: states that do not exist yet cannot be playing.
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    // Waiting clones have to leave the queue as well, or they could still be started after the
    // stop.
    DropQueuedClonesWhere([](const AnimationState&) { return true; });
}

// Covers the named state, clones made from it that already play, and those still waiting in the
// queue.
void Animation::Stop(const std::string& name)
{
    for (AnimationState* state : m_AnimationStates)
        if (state->GetName() == name || (state->IsClone() && state->GetParentName() == name))
            state->Stop();
    DropQueuedClonesWhere([&name](const AnimationState& clone) { return clone.GetParentName() == name; });
}

// Affects this one state; clones made from it, playing or queued, carry on.
void Animation::Stop(AnimationState& state)
{
    state.Stop();
}

// Moves the time only. What was playing goes on from the start, and what was stopped stays
// stopped.
void Animation::Rewind()
{
    for (AnimationState* state : m_AnimationStates)
        state->SetTime(0.0f);
}

void Animation::Rewind(const std::string& name)
{
    // Clones have another name and keep their time; an unknown name is ignored without a message.
    if (AnimationState* state = FindStateByName(name))
        state->SetTime(0.0f);
}

void Animation::Rewind(AnimationState& state)
{
    state.SetTime(0.0f);
}

// Looks at the enabled flag alone, so a state counts as playing even at weight 0.
bool Animation::IsPlaying()
{
    for (AnimationState* state : m_AnimationStates)
        if (state->GetEnabled())
            return true;
    return false;
}

// A clip also counts as playing when just a clone of it is enabled, so callers need not know the
// clone's name.
bool Animation::IsPlaying(const std::string& name)
{
    BuildAnimationStates();
    if (AnimationState* first = FindStateByName(name); first != nullptr && first->GetEnabled())
        return true;
    for (AnimationState* state : m_AnimationStates)
        if (state->GetEnabled() && state->IsClone() && state->GetParentName() == name)
            return true;
    return false;
}

bool Animation::IsPlayingLayer(int layer)
{
    for (AnimationState* state : m_AnimationStates)
        if (state->GetEnabled() && state->GetLayer() == layer)
            return true;
    return false;
}

// Keeps the list sorted and free of duplicates, which the binary search relies on. Adding 1 to {0,
// 2} gives {0, 1, 2}; adding 2 again changes nothing.
void Animation::SyncLayer(int layer)
{
    auto place = std::lower_bound(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer);
    if (place == m_SyncedLayers.end() || *place != layer)
        m_SyncedLayers.insert(place, layer);
}

// Samples the clip straight onto the object without building states, so no weights, fades or
// layers take part.
void Animation::SampleDefaultClip(double time)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return;
    SampleAnimation(GetGameObject(), *clip, float(time), WrapModeFor(*clip));
}

// ---- Clips ---------------------------------------------------------------------------------

void Animation::AddClip(AnimationClip& clip)
{
    // The two extreme frame numbers stand for the whole clip, so the clip itself is added and not
    // a copy.
    AddClip(clip, clip.GetName(), INT_MIN, INT_MAX, false);
}

void Animation::AddClip(AnimationClip& source, const std::string& name, int firstFrame, int lastFrame,
                        bool addLoopFrame)
{
    ProfilerScope sample(gAddClip, this);
    if (!IsLegacy(source))
    {
        WarnNotLegacy(source, *this);
        return;
    }
    AnimationClip* clip = &source;
    const bool whole = firstFrame == INT_MIN && lastFrame == INT_MAX && !addLoopFrame;
    // A copy is needed to cut or rename: clips are looked up by name, and changing the source
    // would change it for its other users.
    if (!whole || name != source.GetName())
    {
        clip = CreateObjectFromCode<AnimationClip>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        CopySerialized(source, *clip);
        clip->SetName(name.c_str());
        if (!whole)
        {
            // CopySerialized brought all the curves along; they are removed so that only the cut
            // range is filled in. Frames 30 to 60 at 60 frames per second give 0.5 to 1.0 seconds.
            clip->ClearCurves();
            const float rate = source.GetSampleRate();
            ClipAnimation(source, *clip, float(firstFrame) / rate, float(lastFrame) / rate, addLoopFrame);
        }
    }

    bool replaced = false;
    for (PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* existing = reference;
        // Adding under an existing name replaces that clip in its place instead of adding a second
        // one.
        if (existing != nullptr && name == existing->GetName())
        {
            reference = clip;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(clip);

    // Nothing is built yet; the new clip gets its state when BuildAnimationStates runs.
    if (m_AnimationStates.empty())
        return;
    m_DirtyMask |= kRebuild;
    auto first = std::find_if(m_AnimationStates.begin(), m_AnimationStates.end(),
                              [&name](AnimationState* s) { return s->GetName() == name; });
    if (first != m_AnimationStates.end())
    {
        // The old state goes with its time and weight, so a clip that is replaced while playing
        // does not carry on. DeleteState must come before the erase, which invalidates the
        // iterator.
        DeleteState(*first);
        m_AnimationStates.erase(first);
        // Reset wherever states are erased, because positions in the array have shifted.
        m_ActiveAnimationStatesSize = 0;
    }
    m_AnimationStates.push_back(NewState(name, *clip, false));
}

void Animation::RemoveClip(AnimationClip& clip)
{
    ProfilerScope sample(gRemoveClip, this);
    bool removed = false;
    // Backwards, so an erase does not move entries that are still to be visited. Duplicates of the
    // clip are removed too.
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        if (m_Animations[i].GetInstanceID() == clip.GetInstanceID())
        {
            m_Animations.erase(m_Animations.begin() + std::ptrdiff_t(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
    {
        // Matching by clip also removes the queued and playing clones, which share it.
        if (m_AnimationStates[i]->GetClip() == &clip)
        {
            DeleteState(m_AnimationStates[i]);
            m_AnimationStates.erase(m_AnimationStates.begin() + std::ptrdiff_t(i));
        }
    }
    m_ActiveAnimationStatesSize = 0;
    m_DirtyMask |= kRebuild;
}

// Unlike removal by clip, this matches names, so clones made from the state stay and play on with
// their own reference to the clip.
void Animation::RemoveClip(const std::string& name)
{
    ProfilerScope sample(gRemoveClip, this);
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* clip = m_Animations[i];
        if (clip != nullptr && name == clip->GetName())
        {
            m_Animations.erase(m_Animations.begin() + std::ptrdiff_t(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    for (size_t i = m_AnimationStates.size(); i-- > 0;)
    {
        // Compares the state's name, which can differ from its clip's.
        if (m_AnimationStates[i]->GetName() == name)
        {
            DeleteState(m_AnimationStates[i]);
            m_AnimationStates.erase(m_AnimationStates.begin() + std::ptrdiff_t(i));
        }
    }
    m_ActiveAnimationStatesSize = 0;
    m_DirtyMask |= kRebuild;
}

// ---- Settings ---------------------------------------------------------------------------------

void Animation::SetWrapMode(int mode)
{
    // Overrides the existing states even where the clip has a wrap mode of its own; states built
    // later go through WrapModeFor again.
    m_WrapMode = mode;
    for (AnimationState* state : m_AnimationStates)
        state->SetWrapMode(mode);
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    AnimationManager* manager = GetAnimationManagerPtr();
    // When not linked, storing the flag is enough: AddToManager reads it to choose the list.
    if (!m_AnimationManagerNode.IsInList() || manager == nullptr)
        return;
    if (animatePhysics)
        manager->AddFixedAnimation(m_AnimationManagerNode);
    else
        manager->AddAnimation(m_AnimationManagerNode);
}

void Animation::SetCullingType(int type)
{
    // Undoes what the old type set up before the new one applies: the manager link, or the
    // renderer callbacks.
    if (m_CullingType == kAlwaysAnimate)
        RemoveFromManager();
    else if (m_CullingType == kBasedOnRenderers)
        ClearContainedRenderers();
    // Types 2 and 3 are stored as kBasedOnRenderers, so the rest of the code has one
    // renderer-based value to test.
    m_CullingType = (type == 2 || type == 3) ? kBasedOnRenderers : type;
    if (type >= 1 && type <= 3)
    {
        // Recomputing also links the component again if a renderer is visible. Without states this
        // waits for BuildAnimationStates.
        if (!m_AnimationStates.empty())
            RecomputeContainedRenderers();
    }
    else if (type == kAlwaysAnimate && !m_AnimationManagerNode.IsInList())
    {
        AddToManager();
    }
}

// ---- Manager membership and culling ---------------------------------------------------------------

bool Animation::IsAllowedToLink() const
{
    // Tested only at the moment of linking; a later change takes effect when AddToManager is
    // called again.
    if (!GetEnabled())
        return false;
    if (m_CullingType != kAlwaysAnimate && !m_Visible)
        return false;
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return false;
    return !m_AnimationStates.empty();
}

// Unlinks first, so a call can move the node between the two lists, or leave it out when linking
// is no longer allowed.
void Animation::AddToManager()
{
    m_AnimationManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr || !IsAllowedToLink())
        return;
    if (m_AnimatePhysics)
        manager->AddFixedAnimation(m_AnimationManagerNode);
    else
        manager->AddAnimation(m_AnimationManagerNode);
}

void Animation::RemoveFromManager()
{
    m_AnimationManagerNode.RemoveFromList();
}

// Must run before this object goes away or collects again, since each renderer keeps the raw
// pointer given to AddEvent.
void Animation::ClearContainedRenderers()
{
    for (Renderer* renderer : m_ContainedRenderers)
        renderer->RemoveEvent(&Animation::CullingCallback, this);
    m_ContainedRenderers.clear();
}

void Animation::RecomputeContainedRenderers()
{
    // Without this a renderer found again would be listed and registered twice.
    ClearContainedRenderers();
    Tovix::GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryComponentTransform() : nullptr;
    if (root != nullptr)
    {
        // Depth first, parent before children, children in order.
        std::vector<Transform*> stack{root};
        while (!stack.empty())
        {
            Transform* transform = stack.back();
            stack.pop_back();
            if (Renderer* renderer = transform->GetGameObject().QueryComponent<Renderer>())
            {
                m_ContainedRenderers.push_back(renderer);
                renderer->AddEvent(&Animation::CullingCallback, this);
            }
            // Pushed last to first so that the first child is popped first: for children A and B,
            // B goes on the stack below A.
            for (int i = transform->GetChildrenCount(); i-- > 0;)
                stack.push_back(&transform->GetChild(i));
        }
    }
    // Runs even when no renderer was found; the component then counts as invisible and is
    // unlinked.
    CheckIsCulled();
}

// wasLinked must be read before this call, because AddToManager unlinks and links again. A
// component that has just been linked is updated at once, so it does not appear in the pose it had
// when culled.
void Animation::BecameVisibleAndUpdate(bool wasLinked)
{
    AddToManager();
    if (!wasLinked && m_AnimationManagerNode.IsInList())
        UpdateAnimationInternal(GetAnimationGlobalTime());
}

// One visible renderer is enough to keep the whole component animated.
void Animation::CheckIsCulled()
{
    const bool wasLinked = m_AnimationManagerNode.IsInList();
    m_Visible = false;
    for (Renderer* renderer : m_ContainedRenderers)
        if (renderer->IsVisibleInScene())
            m_Visible = true;
    BecameVisibleAndUpdate(wasLinked);
}

void Animation::CullingCallback(void* userData, void* sender, int eventKind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (eventKind)
    {
    // One renderer became visible, which settles the question without looking at the others.
    case 0:
    {
        const bool wasLinked = animation.m_AnimationManagerNode.IsInList();
        animation.m_Visible = true;
        animation.BecameVisibleAndUpdate(wasLinked);
        break;
    }
    case 1:
        // Others may still be visible, so the whole list is checked again.
        animation.CheckIsCulled();
        break;
    case 2:
    {
        // Drops the sender from the list, so later checks do not touch it. The last entry fills
        // the gap; the order does not matter to those checks.
        std::vector<Renderer*>& renderers = animation.m_ContainedRenderers;
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            if (static_cast<Object*>(renderers[i]) == static_cast<Object*>(sender))
            {
                renderers[i] = renderers.back();
                renderers.pop_back();
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

// ---- Life cycle -------------------------------------------------------------------------------------

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Awaking can happen more than once, so the old registrations go before new ones are made.
    ClearContainedRenderers();
    if (m_CullingType == kBasedOnRenderers && !m_AnimationStates.empty())
        RecomputeContainedRenderers();
    const int playModes = kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad;
    Tovix::GameObject* go = GetGameObjectPtr();
    // Other awake modes do not restart playback, and an inactive object has to wait for its
    // activation.
    if (m_PlayAutomatically && (int(mode) & playModes) != 0 && go != nullptr && go->IsActive())
        Play(kStopAll);
}

// Keeps the manager link (the states are stopped, so nothing plays).
void Animation::Deactivate(DeactivateOperation operation)
{
    if (int(operation) == 1)
        return;
    ProfilerScope sample(gDeactivate, this);
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    DropQueuedClonesWhere([](const AnimationState&) { return true; });
    // The rebuild bit below goes with this: the curve bindings are gone and must be made again
    // before the next sampling.
    m_BoundCurves.clear();
    m_ValidatedRemovals = 0;
    m_DirtyMask |= kRebuild;
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)
IMPLEMENT_CLASS_HAS_INIT(Animation)
