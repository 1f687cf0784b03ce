// The audio source's stored form, lifecycle, playing, stopping, pausing,
// one-shots, routing, filters and property setters. Its per-frame 3D work
// is in AudioSourceSpatial.cpp.

#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClock.h"
#include "Runtime/Audio/AudioCurves.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Audio/AudioScriptFilter.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Video/MoviePlayback.h"

#include "External/FMOD/FMODErrors.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

// Turns the component's settings into calls on the kit's channels and keeps the two in step. Play
// and PlayOneShot take the same path: MayPlay, SetupGroups, a new channel, AssignProps, then
// registration with the manager; the Stop overloads undo it, and LeaveTheMix unregisters the
// source once neither a main channel nor a one-shot is left. The property setters store a value
// and then push it to the live channels, so AssignProps can replay the stored fields through them
// onto a new channel. m_Channel is null while there is no main sound, so it is tested before use.
int AudioSource::s_AudioSourceCount = 0;

namespace
{
const int kHideInCompactView = 2048;

// Reports a failure and carries on. The caller learns nothing from it, so code that needs the
// result, such as SetupGroups after creating its groups, tests the pointer itself.
void LogKitError(FMOD_RESULT result)
{
    if (result != FMOD_OK)
        ErrorString(FMOD_ErrorString(result));
}

// Runs for a component added beside the source, so a filter added while sound is playing joins the
// chain at once. Before the wet group exists ApplyFilters returns without doing anything.
void DidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->ApplyFilters();
}

// Every channel of a source: the main one, then the one-shots in order.
template<class F> void ForEachChannel(const AudioSource& source, F apply)
{
    // The main channel comes with a null record. SetVolume relies on this to tell it from a
    // one-shot, whose volumeScale has to be multiplied in.
    if (source.GetChannel() != nullptr)
        apply(source.GetChannel(), static_cast<const AudioSource::OneShot*>(nullptr));
    // The channels are not tested for null here because PlayOneShot puts a record in the list only
    // once it has a channel. The callback must not add or remove one-shots, since the loop walks
    // the source's own vector.
    for (const AudioSource::OneShot* shot : source.GetOneShots())
        apply(shot->channel, shot);
}

// Decides both whether a channel starts paused and which state is passed to AddAudioSource, so the
// two agree. Without a manager nothing is held back.
bool ListenerPausesNewChannels(const AudioSource& source)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetPause() && !source.GetIgnoreListenerPause();
}

// A key without a finite time and value, or with a NaN slope, makes every
// evaluation NaN (infinite slopes are steps and stay).
bool HasUnusableKey(const AnimationCurveTpl<float>& curve)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        const KeyframeTpl<float>& key = curve.GetKey(i);
        if (!std::isfinite(key.time) || !std::isfinite(key.value) || std::isnan(key.inSlope) || std::isnan(key.outSlope))
            return true;
    }
    return false;
}

// Leaves each curve with at least one key. One bad key empties its whole curve, and this has to
// come before the count tests below, which then fill that curve with its default.
void DefaultCurves(AudioParameters& parameters)
{
    for (AnimationCurveTpl<float>* curve : {&parameters.rolloffCustomCurve, &parameters.panLevelCustomCurve, &parameters.spreadCustomCurve})
        if (HasUnusableKey(*curve))
            curve->RemoveKeys(0, curve->GetKeyCount());
    AnimationCurveTpl<float>& rolloff = parameters.rolloffCustomCurve;
    if (rolloff.GetKeyCount() == 0)
    {
        // Full volume at time 0 falling to silence at time 1, which is the maximum distance.
        KeyframeTpl<float> keys[2] = {KeyframeTpl<float>(0.0f, 1.0f), KeyframeTpl<float>(1.0f, 0.0f)};
        rolloff.Assign(keys, keys + 2);
    }
    if (parameters.panLevelCustomCurve.GetKeyCount() == 0)
        ReplaceOrAddSingleCurveValue(1.0f, parameters.panLevelCustomCurve);
    if (parameters.spreadCustomCurve.GetKeyCount() == 0)
        ReplaceOrAddSingleCurveValue(0.0f, parameters.spreadCustomCurve);
    for (AnimationCurveTpl<float>* curve : {&parameters.rolloffCustomCurve, &parameters.panLevelCustomCurve, &parameters.spreadCustomCurve})
        if (curve->GetKeyCount() == 1)
        {
            // A lone key makes the curve a constant, so its value is held to 0 to 1: a stored 3
            // becomes 1. Curves with two or more keys keep their values as stored.
            curve->GetKey(0).value = std::clamp(curve->GetKey(0).value, 0.0f, 1.0f);
            // The key was changed through a reference, which the curve cannot notice, so its
            // cached evaluation is dropped by hand.
            curve->InvalidateCache();
        }
}
} // namespace

// The list is a local static, built on first use, so it exists even for a source constructed
// during static initialisation. The constructor adds to it and the destructor removes.
std::vector<AudioSource*>& AudioSource::LiveSources()
{
    static std::vector<AudioSource*> live;
    return live;
}

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Node(this), m_ScheduledNode(this)
{
    LiveSources().push_back(this);
    // Only two of the three curves get a key here. The rolloff curve stays empty until
    // CheckConsistency fills it.
    ReplaceOrAddSingleCurveValue(1.0f, m_AudioParameters.panLevelCustomCurve);
    ReplaceOrAddSingleCurveValue(0.0f, m_AudioParameters.spreadCustomCurve);
    ++s_AudioSourceCount;
    // There is no channel yet, so this mainly creates the two groups, through SetupGroups, and
    // clamps fields. Without a manager that waits for a later AssignProps or Play.
    if (GetAudioManagerPtr() != nullptr)
        AssignProps();
}

// Frees the kit's side directly instead of calling Stop, which would go through LeaveTheMix and
// look up the components of the game object. Channels are stopped before their groups are
// released.
AudioSource::~AudioSource()
{
    std::vector<AudioSource*>& live = LiveSources();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    --s_AudioSourceCount;
    for (OneShot* shot : m_OneShots)
    {
        // The channel's user data names the record, so the channel stops before the record is
        // deleted.
        if (shot->channel != nullptr)
            shot->channel->stop();
        delete shot;
    }
    m_OneShots.clear();
    if (m_Channel != nullptr)
        m_Channel->stop();
    m_Channel = nullptr;
    // The filter it plays must not keep naming it.
    ForgetPlayedFilter();
    TearDownGroups();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(this);
    // Both nodes are members of this object. Left in a list, they would be links into freed
    // memory, and without a manager the call above did not run.
    m_Node.RemoveFromList();
    m_ScheduledNode.RemoveFromList();
}

void AudioSource::InitializeClass()
{
    // Registered for the base Component class, so the handler is not limited to filters;
    // ApplyFilters sorts out which components have a unit.
    Tovix::GameObject::RegisterMessageHandler(ClassID(AudioSource), kDidAddComponent, &DidAddComponent, ClassID(Component));
}

template<class TransferFunction>
void AudioSource::TransferLegacy(TransferFunction& transfer)
{
    // These three values have no member to land in. They are read into locals, handed to
    // CreateOpenALRolloff, and the mode is then set to custom, whatever the data held.
    float minVolume = 0, maxVolume = 1, rolloffFactor = 1;
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kHideInCompactView);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(minVolume, "m_MinVolume");
    transfer.Transfer(maxVolume, "m_MaxVolume");
    transfer.Transfer(rolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Align();
    CreateOpenALRolloff(rolloffFactor, minVolume, maxVolume);
    m_RolloffMode = kRolloffCustom;
}

// The order of the calls, the names and the Align calls after runs of bools are the stored layout.
// Changing one changes how existing data is read, so it needs a new version number and a branch
// for the old one.
template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    // Has to come before the version tests below, which compare the data's version with this one.
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    // Version 1 (any version other than 2 and 3) holds another field list.
    if (transfer.IsReading() && !transfer.IsCurrentVersion() && !transfer.IsOldVersion(2))
    {
        TransferLegacy(transfer);
        return;
    }
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kHideInCompactView);
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_AudioParameters.rolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_AudioParameters.panLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_AudioParameters.spreadCustomCurve, "spreadCustomCurve");
    // Version 2 holds the curves over world distance.
    if (transfer.IsOldVersion(2) && m_MaxDistance > 0)
    {
        // Divides the distances out of the key times: with a maximum distance of 500, a key at 250
        // moves to 0.5. This must follow the reading of m_MaxDistance above, and the test against
        // 0 keeps the division defined.
        const float scale = 1.0f / m_MaxDistance;
        ScaleCurveTime(m_AudioParameters.rolloffCustomCurve, scale);
        ScaleCurveTime(m_AudioParameters.panLevelCustomCurve, scale);
        ScaleCurveTime(m_AudioParameters.spreadCustomCurve, scale);
    }
}

// Object references: the base fields, then the clip.
void AudioSource::VirtualRedirectTransfer(RemapPPtrTransfer& t)
{
    Super::Transfer(t);
    // A new object reference added to Transfer has to be added here too, or remapping will not see
    // it.
    t.Transfer(m_AudioClip, "m_audioClip");
}
void AudioSource::VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) { Transfer(t); }
void AudioSource::VirtualRedirectTransfer(StreamedBinaryRead<false>& t) { ObjectStreamedReadRedirect(*this, t); }
void AudioSource::VirtualRedirectTransfer(ProxyTransfer& t) { ObjectProxyTransferRedirect(*this, t); }
void AudioSource::VirtualRedirectTransfer(StreamedBinaryRead<true>& t) { ObjectStreamedReadRedirect(*this, t); }
void AudioSource::VirtualRedirectTransfer(SafeBinaryRead& t) { ObjectSafeBinaryReadRedirect(*this, t); }

// ---- Lifecycle

void AudioSource::Reset()
{
    // Only the fields change here. Channels that are already playing get the new values when
    // AssignProps next runs.
    Super::Reset();
    m_PlayOnAwake = true;
    m_Volume = 1;
    m_Pitch = 1;
    m_Loop = false;
    m_Mute = false;
    m_Priority = 128;
    m_DopplerLevel = 1;
    m_MinDistance = 1;
    m_MaxDistance = 500;
    m_Pan = 0;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    m_InsideConeAngle = 360;
    m_OutsideConeAngle = 360;
    m_OutsideConeVolume = 1;
    m_IgnoreListenerPause = false;
    // The curves are emptied, not given values. CheckConsistency at the end puts in the defaults,
    // so it must stay after these three calls.
    m_AudioParameters.rolloffCustomCurve.RemoveKeys(0, m_AudioParameters.rolloffCustomCurve.GetKeyCount());
    m_AudioParameters.panLevelCustomCurve.RemoveKeys(0, m_AudioParameters.panLevelCustomCurve.GetKeyCount());
    m_AudioParameters.spreadCustomCurve.RemoveKeys(0, m_AudioParameters.spreadCustomCurve.GetKeyCount());
    CheckConsistency();
}

void AudioSource::CheckConsistency()
{
    // Brings loaded or edited fields into the ranges the rest of the code expects. Only fields are
    // touched; nothing is sent to a channel.
    Super::CheckConsistency();
    // A stored NaN takes the low end, or the default where the low end would
    // play backwards (pitch) or give no distance range.
    m_Volume = ClampOrLow(m_Volume, 0.0f, 1.0f);
    // A pitch of 5 becomes 3, while NaN and both infinities become 1.
    m_Pitch = std::isfinite(m_Pitch) ? std::clamp(m_Pitch, -3.0f, 3.0f) : 1.0f;
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_DopplerLevel = ClampOrLow(m_DopplerLevel, 0.0f, 5.0f);
    // Infinities clamp to the matching side; only NaN is moved to the centre.
    m_Pan = std::isnan(m_Pan) ? 0.0f : std::clamp(m_Pan, -1.0f, 1.0f);
    // The minimum is settled before the maximum, because the maximum is derived from it below.
    m_MinDistance = std::isfinite(m_MinDistance) ? std::max(m_MinDistance, 0.0f) : 1.0f;
    if (!std::isfinite(m_MaxDistance))
        m_MaxDistance = std::max(500.0f, m_MinDistance + 0.000001f);
    // A minimum of 1 with a maximum of 0.5 gives a maximum just above 1.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 0.000001f);
    DefaultCurves(m_AudioParameters);
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Tovix::GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActive();
    // The groups are made only for an active object here, and before the properties, so that
    // channels and filters have somewhere to go.
    if (active)
        SetupGroups();
    AssignProps();
    // Sets m_LastPosition to where the object is now, in place of the origin it is initialised to.
    // Other load modes keep the position already recorded.
    if (active && (int(mode) & (1 | 4 | 8)) != 0)
        if (Transform* transform = go->QueryComponentTransform())
            m_LastPosition = transform->GetPosition();
    // Called last, so whatever the base class starts finds the groups and properties already in
    // place.
    Super::AwakeFromLoad(mode);
}

void AudioSource::AddToManager()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    // A source that is already playing is left alone, so being added again does not restart its
    // sound. The world test keeps sounds from starting by themselves while the world is not
    // playing.
    if (m_PlayOnAwake && IsWorldPlaying() && !IsPlaying() && go != nullptr && go->IsActive() && GetEnabled())
        Play(0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

void AudioSource::Deactivate(DeactivateOperation operation)
{
    // Operation 1 keeps the sound going.
    if (int(operation) == 1)
        return;
    Super::Deactivate(operation);
    // The groups are released but not lost for good: their pointers become null, and the next
    // SetupGroups creates them again.
    TearDownGroups();
}

void AudioSource::Cleanup()
{
    // Stop comes first because, through LeaveTheMix, it takes the filters' units out of the chain
    // before the filters clean up. The groups go last, once nothing plays into them.
    Stop(true);
    if (Tovix::GameObject* go = GetGameObjectPtr())
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Tovix::Component& component = go->GetComponentAtIndex(i);
            if (component.IsDerivedFrom(ClassID(AudioFilter)))
                static_cast<AudioFilter&>(component).Cleanup();
        }
    TearDownGroups();
}

// ---- Playing

bool AudioSource::IsPlayable() const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    return GetEnabled() && go != nullptr && go->IsActive();
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip;
}

// Silent without sound or with the audio disabled; a warning when the source is off.
bool AudioSource::MayPlay(const AudioManager* manager) const
{
    // Play and PlayOneShot use the manager without another null test after a true result, so this
    // check has to stay here and come first.
    if (manager == nullptr || manager->m_DisableAudio)
        return false;
    if (!IsPlayable())
    {
        DebugStringToFile("Can not play a disabled audio source", 0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        return false;
    }
    return true;
}

// Starts or resumes the main sound; one-shots carry on untouched. A paused channel is resumed and
// time is ignored, while a channel that is not paused is stopped and replaced. A time of 0 starts
// at once, and any other value leaves the channel paused for the manager to start.
void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!MayPlay(manager))
        return;
    SetupGroups();
    // The reference is resolved once. Null is a valid state and selects the script filter path
    // further down.
    AudioClip* clip = m_AudioClip;
    // Returns before the current channel is touched, so a sound already playing goes on when its
    // clip is not ready.
    if (clip != nullptr && !clip->ReadyToPlay())
        return;

    if (m_Channel != nullptr)
    {
        // SetupGroups may have just built a new dry group after a teardown, so an existing channel
        // is attached again.
        m_Channel->setChannelGroup(m_DryGroup);
        bool paused = false;
        if (m_Channel->getPaused(&paused) == FMOD_OK && paused)
        {
            // A resume: the channel goes on where it was.
            AssignProps();
            // Under a listener pause the channel stays paused even though Play was called, unless
            // the source ignores that pause.
            m_Channel->setPaused(ListenerPausesNewChannels(*this));
            if (clip != nullptr)
                m_Channel->setMode(clip->Is3D() ? FMOD_3D : FMOD_2D);
            manager->AddAudioSource(this, ListenerPausesNewChannels(*this));
            return;
        }
        // Also lets go of a played script filter, so the code below starts with no unit held.
        Stop(false);
    }

    if (clip != nullptr)
        m_Channel = clip->CreateChannel(this);
    else
    {
        std::vector<FMOD::DSP*> filters;
        // Passing true creates script units that do not exist yet. The list is in component order,
        // so the first component with a unit decides what happens.
        GetFilterComponents(filters, true);
        // The first filter plays as the source's sound when it is a script's.
        AudioScriptFilter* script = filters.empty() ? nullptr : AudioScriptFilter::FromDSP(filters.front());
        if (script != nullptr)
        {
            // One channel plays a unit: another source that played it lets it go,
            // so that no source keeps a unit it no longer plays when the unit goes.
            AudioSource* previous = script->GetPlayingSource();
            if (previous != nullptr && previous != this)
                previous->Stop(false);
            // Has to follow the previous source's Stop, which clears the script's playing source
            // through ForgetPlayedFilter and would wipe out this value.
            script->SetPlayingSource(this);
            m_PlayedFilterDSP = filters.front();
            // The unit may still sit in a wet group as a filter. It is taken out before it becomes
            // the start of a channel.
            LogKitError(m_PlayedFilterDSP->remove());
            // Started paused, so nothing is heard before the group, properties and position are
            // set below.
            FMOD_RESULT result = manager->GetFMODSystem()->playDSP(FMOD_CHANNEL_FREE, m_PlayedFilterDSP, true, &m_Channel);
            LogKitError(result);
            if (result == FMOD_OK)
                LogKitError(m_Channel->setMode(FMOD_3D));
            else
                m_Channel = nullptr;
        }
        else if (!filters.empty())
        {
            Tovix::GameObject* go = GetGameObjectPtr();
            WarningString(Format("Only custom filters can be played. Please add a custom filter or an audioclip to the audiosource (%s).",
                                 go != nullptr ? go->GetName() : "")
                              .c_str());
        }
    }
    // Reached when the clip gave no channel, playDSP failed, or there was neither a clip nor a
    // script filter in first place.
    if (m_Channel == nullptr)
        return;

    m_Channel->setChannelGroup(m_DryGroup);
    // Runs after m_PlayedFilterDSP is set, because that is how ApplyFilters knows which unit to
    // leave out of the filter chain.
    ApplyFilters();
    // The plain object address, with its low bit clear, marks the main channel; one-shots store an
    // odd value.
    m_Channel->setUserData(this);
    AssignProps();
    // Sets the 3D state before the channel is let go, so the first samples already have the right
    // position.
    UpdateParameters(m_Channel);
    if (clip != nullptr && clip->GetMoviePlayback() != nullptr)
        clip->GetMoviePlayback()->SetAudioChannel(m_Channel);
    // The start is whatever was last set through SetSecPosition or SetSamplePosition. After
    // SetSecPosition(2) with a 44100 Hz clip, that is sample 88200.
    m_Channel->setPosition(m_SamplePosition, FMOD_TIMEUNIT_PCM);
    manager->ScheduleSource(this, time);
    // From here IsPlaying answers true while the channel is valid, even if the listener pause or a
    // scheduled start holds it.
    m_Paused = false;
    const bool paused = ListenerPausesNewChannels(*this);
    // A scheduled start stays paused until the manager's next update gives
    // it its delay: unpaused now, the mixer could start it early.
    m_Channel->setPaused(paused || time != 0);
    manager->AddAudioSource(this, paused);
}

// Plays a clip on a further channel without touching the main sound's position or pause state. The
// clip is the argument, not m_AudioClip, and several can overlap.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!MayPlay(manager))
        return;
    SetupGroups();
    OneShot* shot = new OneShot();
    shot->channel = clip.CreateChannel(this);
    ApplyFilters();
    // The record is dropped before it reaches the list, which keeps the rule that listed one-shots
    // have a channel.
    if (shot->channel == nullptr)
    {
        delete shot;
        return;
    }
    // Odd user data: a one-shot record (records are at least 2-byte aligned).
    shot->channel->setUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(shot) | 1));
    // The channel now carries the record's address with the low bit set: a record at 0x1000 is
    // stored as 0x1001. A reader must test that bit and clear it before using the pointer.
    shot->clip = &clip;
    shot->volumeScale = volumeScale;
    shot->owner = this;
    if (m_DryGroup != nullptr)
        shot->channel->setChannelGroup(m_DryGroup);
    // GetGameObject needs an object to exist; MayPlay has already checked that.
    if (Transform* transform = GetGameObject().QueryComponentTransform())
    {
        const Vector3f p = transform->GetPosition();
        const FMOD_VECTOR position = {p.x, p.y, p.z}, velocity = {0, 0, 0};
        shot->channel->set3DAttributes(&position, &velocity);
    }
    // Added before AssignProps, which reaches channels through this list. Otherwise the new
    // channel would miss the source's volume, pitch, priority and mute.
    m_OneShots.push_back(shot);
    AssignProps();
    const bool paused = ListenerPausesNewChannels(*this);
    // The pause state is set last, once the channel has its group, place and properties.
    shot->channel->setPaused(paused);
    manager->AddAudioSource(this, paused);
}

// Ends the main sound, and the one-shots too when asked. It can be called with nothing playing.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStartDelay = false;
    m_HasScheduledEndDelay = false;
    if (m_Channel != nullptr)
        m_Channel->stop();
    m_Channel = nullptr;
    if (stopOneShots)
    {
        for (OneShot* shot : m_OneShots)
        {
            shot->channel->stop();
            delete shot;
        }
        m_OneShots.clear();
    }
    // Also needed when the channel was null, since a filter may still be recorded as played.
    ForgetPlayedFilter();
    // While one-shots still sound, the filters must stay in the chain and the source in the
    // manager's lists.
    if (m_OneShots.empty())
        LeaveTheMix();
}

// Undoes the link made in Play in both directions: the unit leaves its channel, the script forgets
// the source, and the source forgets the unit. A second call returns at once.
void AudioSource::ForgetPlayedFilter()
{
    if (m_PlayedFilterDSP == nullptr)
        return;
    m_PlayedFilterDSP->remove();
    if (AudioScriptFilter* script = AudioScriptFilter::FromDSP(m_PlayedFilterDSP))
        script->SetPlayingSource(nullptr);
    m_PlayedFilterDSP = nullptr;
}

// Ends a single channel, main or one-shot, and leaves the others playing. A channel that belongs
// to neither is not stopped.
void AudioSource::Stop(FMOD::Channel* channel)
{
    if (channel == nullptr)
        return;
    if (channel == m_Channel)
    {
        m_HasScheduledStartDelay = false;
        m_HasScheduledEndDelay = false;
        m_Channel->stop();
        m_Channel = nullptr;
        ForgetPlayedFilter();
    }
    else
    {
        // One-shots are found by channel pointer; records are unordered for this purpose, so the
        // search is linear.
        auto it = std::find_if(m_OneShots.begin(), m_OneShots.end(), [channel](OneShot* shot) { return shot->channel == channel; });
        if (it != m_OneShots.end())
        {
            (*it)->channel->stop();
            delete *it;
            m_OneShots.erase(it);
        }
    }
    if (m_Channel == nullptr && m_OneShots.empty())
        LeaveTheMix();
}

// Nothing plays any more: the filters leave the chain, the source the manager's lists.
void AudioSource::LeaveTheMix()
{
    std::vector<FMOD::DSP*> filters;
    // False, so that leaving the chain does not create script units just to remove them.
    GetFilterComponents(filters, false);
    for (FMOD::DSP* dsp : filters)
        LogKitError(dsp->remove());
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(this);
}

// Notes that the pause is the source's own, which IsPausedBySelf reports, as distinct from the
// listener's. One-shots play on; PauseOneShots handles them.
void AudioSource::Pause()
{
    m_Paused = true;
    if (m_Channel != nullptr)
        m_Channel->setPaused(true);
}

void AudioSource::PauseOneShots()
{
    for (OneShot* shot : m_OneShots)
        shot->channel->setPaused(true);
}

void AudioSource::ResumeOneShots()
{
    // A resume during a listener pause leaves the one-shots paused, unless the source ignores that
    // pause.
    const bool paused = ListenerPausesNewChannels(*this);
    for (OneShot* shot : m_OneShots)
        shot->channel->setPaused(paused);
}

// A kit error means the channel handle is no longer valid, so the sound is over. If the source has
// not paused itself, a channel held by the listener pause or waiting for its scheduled start
// counts as playing; otherwise the channel's real state decides.
bool AudioSource::IsPlaying() const
{
    if (m_Channel == nullptr)
        return false;
    bool paused = false;
    if (m_Channel->getPaused(&paused) != FMOD_OK)
        return false;
    if (!m_Paused)
        return true;
    bool playing = false;
    return m_Channel->isPlaying(&playing) == FMOD_OK && playing && !paused;
}

// Asks the kit, so it is also true for a listener pause or a start still waiting, unlike
// IsPausedBySelf.
bool AudioSource::IsPaused() const
{
    bool paused = false;
    return m_Channel != nullptr && m_Channel->getPaused(&paused) == FMOD_OK && paused;
}

// Gives scripts an answer that can be repeated. When recording, the live answer is written to the
// log; when replaying, the logged answer replaces it, so a replayed script takes the same branches
// whatever the mixer's timing.
bool AudioSource::IsPlayingScripting()
{
    bool playing = IsPlaying();
    if (std::ostream* out = GetReproduceOutStream())
    {
        *out << "Audio_IsPlaying " << (playing ? 1 : 0) << "\n";
        out->flush();
    }
    else if (std::istream* in = GetReproduceInStream(); in != nullptr && GetReproduceVersion() >= 4)
    {
        if (CheckReproduceTag("Audio_IsPlaying", *in))
        {
            // A recording holds 0 or 1: anything else is a damaged record.
            int value = 0;
            if (!(*in >> value) || (value != 0 && value != 1))
                FailReproduction("Error reading reproduce log");
            playing = value != 0;
        }
        else
            ErrorString("Grabbing Audio.IsPlaying but there are Audio_IsPlaying calls recorded");
    }
    return playing;
}

// t on the manager's clock: the ticks of the pauses plus t x the output rate.
void AudioSource::SetScheduledDelay(FMOD_DELAYTYPE type, double time)
{
    // Does nothing without a channel, so a schedule can only be set once Play has made one.
    AudioManager* manager = GetAudioManagerPtr();
    if (m_Channel == nullptr || manager == nullptr)
        return;
    int rate = 0;
    manager->GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // With 48000 ticks of pauses, a time of 2 and a rate of 48000, the clock is 48000 + 96000 =
    // 144000.
    const unsigned long long clock = ClockAfter(manager->GetPausedDSPTicks(), time, rate);
    (type == FMOD_DELAYTYPE_DSPCLOCK_START ? m_HasScheduledStartDelay : m_HasScheduledEndDelay) = true;
    // The kit takes the 64-bit clock as two 32-bit halves, high half first.
    m_Channel->setDelay(type, unsigned(clock >> 32), unsigned(clock));
}

void AudioSource::SetScheduledStartTime(double time)
{
    SetScheduledDelay(FMOD_DELAYTYPE_DSPCLOCK_START, time);
}

void AudioSource::SetScheduledEndTime(double time)
{
    SetScheduledDelay(FMOD_DELAYTYPE_DSPCLOCK_END, time);
}

// Moves scheduled times back by the length of a pause, so the start and end keep their distance
// from the sound: an end at 144000 after a pause of 24000 ticks becomes 168000.
void AudioSource::CorrectScheduledTimeAfterUnpause(unsigned long long ticks)
{
    if (m_Channel == nullptr)
        return;
    for (FMOD_DELAYTYPE type : {FMOD_DELAYTYPE_DSPCLOCK_START, FMOD_DELAYTYPE_DSPCLOCK_END})
    {
        // A delay that was never set must be skipped, or adding ticks to it would create a
        // schedule out of nothing.
        if ((type == FMOD_DELAYTYPE_DSPCLOCK_START && !m_HasScheduledStartDelay) ||
            (type == FMOD_DELAYTYPE_DSPCLOCK_END && !m_HasScheduledEndDelay))
            continue;
        unsigned hi = 0, lo = 0;
        if (m_Channel->getDelay(type, &hi, &lo) != FMOD_OK)
            continue;
        const unsigned long long clock = ClockPlus((unsigned long long)hi << 32 | lo, ticks);
        m_Channel->setDelay(type, unsigned(clock >> 32), unsigned(clock));
    }
}

// ---- Position and data

float AudioSource::GetSecPosition()
{
    // The channel's own position wins. Without one, the stored start position is converted: sample
    // 22050 of a 44100 Hz clip gives 0.5. With neither a channel nor a clip the result is 0.
    float seconds = 0;
    unsigned ms = 0;
    AudioClip* clip = m_AudioClip;
    if (m_Channel != nullptr && m_Channel->getPosition(&ms, FMOD_TIMEUNIT_MS) == FMOD_OK)
        seconds = float(ms) / 1000.0f;
    else if (clip != nullptr && clip->GetFrequency() > 0)
        seconds = float(m_SamplePosition) / float(clip->GetFrequency());
    // Recorded and replayed like IsPlayingScripting, since playback position also varies from run
    // to run.
    if (std::ostream* out = GetReproduceOutStream())
    {
        *out << "Audio_Position ";
        WriteFloat(*out, seconds);
        out->flush();
    }
    else if (std::istream* in = GetReproduceInStream(); in != nullptr && GetReproduceVersion() >= 4)
    {
        if (CheckReproduceTag("Audio_Position", *in))
        {
            // A recorded position is never negative.
            ReadFloat(*in, seconds);
            if (in->fail() || seconds < 0.0f)
                FailReproduction("Error reading reproduce log");
        }
        else
            ErrorString("Grabbing Audio.IsPlaying but there are no realtime calls recorded");
    }
    return seconds;
}

namespace
{
// A position as an unsigned count without the undefined conversion: NaN and
// negative values give 0, values past the range the largest count.
unsigned PositionCount(float value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up
    // here.
    if (!(value > 0.0f))
        return 0;
    // The limit is the largest float below 2 to the power of 32, so the conversion stays in range.
    // The fraction is cut off: 1500.7 gives 1500.
    return value < 4294967040.0f ? unsigned(value) : 0xFFFFFFFFu;
}
} // namespace

void AudioSource::SetSecPosition(float seconds)
{
    // The channel is moved in milliseconds and the stored start in samples: 2.5 seconds is 2500
    // ms, and 110250 samples at 44100 Hz.
    if (m_Channel != nullptr)
        m_Channel->setPosition(PositionCount(1000.0f * seconds), FMOD_TIMEUNIT_MS);
    AudioClip* clip = m_AudioClip;
    m_SamplePosition = clip != nullptr ? PositionCount(float(clip->GetFrequency()) * seconds) : 0;
}

unsigned AudioSource::GetSamplePosition() const
{
    // The stored value is only a start position and does not advance with the sound, so a live
    // channel is asked instead.
    unsigned position = m_SamplePosition;
    if (m_Channel != nullptr)
        m_Channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
    return position;
}

void AudioSource::SetSamplePosition(unsigned position)
{
    if (m_Channel != nullptr)
        m_Channel->setPosition(position, FMOD_TIMEUNIT_PCM);
    m_SamplePosition = position;
}

void AudioSource::GetOutputData(float* out, int count, int channelOffset)
{
    // Without a channel the buffer is left untouched, so a caller that reads it regardless has to
    // fill it first. GetSpectrumData behaves the same way.
    if (m_Channel != nullptr)
        m_Channel->getWaveData(out, count, channelOffset);
}

void AudioSource::GetSpectrumData(float* out, int count, int channelOffset, FMOD_DSP_FFT_WINDOW window)
{
    if (m_Channel != nullptr)
        m_Channel->getSpectrum(out, count, channelOffset, window);
}

// ---- Properties

void AudioSource::SetVolume(float volume)
{
    // std::clamp keeps a NaN, which the channels refuse: keep the old volume.
    if (std::isnan(volume))
        return;
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    ForEachChannel(*this, [this](FMOD::Channel* channel, const OneShot* shot) {
        // A source at 0.5 plays a one-shot of scale 0.5 at 0.25. The scale itself is not clamped
        // here.
        channel->setVolume(shot != nullptr ? m_Volume * shot->volumeScale : m_Volume);
    });
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        ErrorString("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        ErrorString("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    AudioClip* clip = m_AudioClip;
    // A movie's sound track cannot run backwards or far ahead of its pictures.
    if (clip != nullptr && clip->GetMoviePlayback() != nullptr)
        pitch = std::clamp(pitch, 0.0f, 3.0f);
    m_Pitch = pitch;
    // Works from the sound's default rate, not the channel's current one, so repeated calls do not
    // add up: 44100 Hz at pitch 1.5 gives 66150 Hz.
    auto apply = [this](FMOD::Channel* channel) {
        FMOD::Sound* sound = nullptr;
        float frequency = 0;
        if (channel->getCurrentSound(&sound) == FMOD_OK && sound != nullptr &&
            sound->getDefaults(&frequency, nullptr, nullptr, nullptr) == FMOD_OK)
            channel->setFrequency(m_Pitch * frequency);
    };
    // Without a clip the main channel plays a script's unit, which has no sound to take a rate
    // from.
    if (m_Channel != nullptr && clip != nullptr)
        apply(m_Channel);
    for (OneShot* shot : m_OneShots)
        apply(shot->channel);
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_Channel != nullptr)
        m_Channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    // One-shots never follow the loop setting; a looping one would not end by itself.
    for (OneShot* shot : m_OneShots)
        shot->channel->setMode(FMOD_LOOP_OFF);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel(*this, [mute](FMOD::Channel* channel, const OneShot*) { channel->setMute(mute); });
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    ForEachChannel(*this, [this](FMOD::Channel* channel, const OneShot*) { channel->setPriority(m_Priority); });
}

void AudioSource::SetPan(float pan)
{
    if (std::isnan(pan))
        return;
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    ForEachChannel(*this, [this](FMOD::Channel* channel, const OneShot*) { channel->setPan(m_Pan); });
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    // Compares instance IDs, with 0 for no clip. Setting the same clip again therefore does not
    // interrupt the sound.
    if (m_AudioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    // The channels still play the old clip, so they end before the reference changes. One-shots
    // are stopped as well.
    Stop(true);
    m_AudioClip = clip;
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    // Reroutes the groups, so channels that are already playing follow at once.
    SetupGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    SetupGroups();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    SetupGroups();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (ignore == m_IgnoreListenerVolume)
        return;
    m_IgnoreListenerVolume = ignore;
    SetupGroups();
}

// ---- Routing and filters

void AudioSource::SetupGroups()
{
    // Creates the two groups when they are missing and connects them again on each call, so a
    // change of bypass flag takes effect by calling this again. Without a manager or kit system it
    // changes nothing.
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    FMOD::System* system = manager->GetFMODSystem();
    if (m_DryGroup == nullptr)
        LogKitError(system->createChannelGroup("Dry Group", &m_DryGroup));
    if (m_WetGroup == nullptr)
        LogKitError(system->createChannelGroup("Wet Group", &m_WetGroup));
    if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    // The two flags pick one of four targets: with or without listener effects, and with or
    // without the listener's volume.
    FMOD::ChannelGroup* target = m_BypassListenerEffects
                                     ? (m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume())
                                     : (m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume());
    if (target == nullptr)
        return;
    // The filters sit on the wet group. Bypassing them links the dry group straight to the target;
    // otherwise sound goes from dry to wet to target.
    if (m_BypassEffects)
        LogKitError(target->addGroup(m_DryGroup));
    else
    {
        LogKitError(m_WetGroup->addGroup(m_DryGroup));
        LogKitError(target->addGroup(m_WetGroup));
    }
    if (Tovix::GameObject* go = GetGameObjectPtr())
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            Tovix::Component& component = go->GetComponentAtIndex(i);
            if (!component.IsDerivedFrom(ClassID(AudioFilter)))
                continue;
            if (FMOD::DSP* dsp = static_cast<AudioFilter&>(component).GetDSP())
                dsp->setActive(!m_BypassEffects);
        }
    // The second field is the level sent to the reverb: -10000, the kit's lowest, silences it, and
    // 0 leaves it full.
    FMOD_REVERB_CHANNELPROPERTIES reverb = {0, m_BypassReverbZones ? -10000 : 0, 0, nullptr};
    ForEachChannel(*this, [&reverb](FMOD::Channel* channel, const OneShot*) { channel->setReverbProperties(&reverb); });
}

void AudioSource::TearDownGroups()
{
    if (m_DryGroup != nullptr)
        LogKitError(m_DryGroup->release());
    if (m_WetGroup != nullptr)
        LogKitError(m_WetGroup->release());
    // Null pointers tell SetupGroups to create the groups again and ApplyFilters to do nothing.
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
}

bool AudioSource::GetFilterComponents(std::vector<FMOD::DSP*>& filters, bool create) const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return false;
    // Component order becomes filter order: ApplyFilters adds units in this sequence, and Play
    // looks at the first one. Units are appended, so the vector should arrive empty for the result
    // to mean that this object has filters.
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Tovix::Component& component = go->GetComponentAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (component.IsDerivedFrom(ClassID(AudioFilter)))
            dsp = static_cast<AudioFilter&>(component).GetDSP();
        else if (component.IsDerivedFrom(ClassID(DazuRavodorud)))
        {
            DazuRavodorud& script = static_cast<DazuRavodorud&>(component);
            dsp = create ? script.GetOrCreateDSP() : script.GetDSP();
        }
        if (dsp != nullptr)
            filters.push_back(dsp);
    }
    return !filters.empty();
}

void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<FMOD::DSP*> filters;
    GetFilterComponents(filters, true);
    for (FMOD::DSP* dsp : filters)
    {
        // The played unit is the channel's sound. Adding it to the wet group would also make it a
        // filter of its own output.
        if (dsp == m_PlayedFilterDSP)
            continue;
        // Removed before being added, so repeated calls rebuild the chain in component order and
        // do not insert a unit twice.
        LogKitError(dsp->remove());
        LogKitError(m_WetGroup->addDSP(dsp));
    }
}

void AudioSource::ApplyMinMaxDistance()
{
    ForEachChannel(*this, [this](FMOD::Channel* channel, const OneShot*) { channel->set3DMinMaxDistance(m_MinDistance, m_MaxDistance); });
}

// Replays the stored fields onto the live channels. A new per-channel property has to be applied
// here too, or channels made later will start without it.
void AudioSource::AssignProps()
{
    m_OutsideConeVolume = std::clamp(m_OutsideConeVolume, 0.0f, 1.0f);
    ForEachChannel(*this, [this](FMOD::Channel* channel, const OneShot*) {
        channel->set3DConeSettings(m_InsideConeAngle, m_OutsideConeAngle, m_OutsideConeVolume);
    });
    SetupGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    ApplyMinMaxDistance();
    // The minimum is settled first and the maximum raised to it. The pair is then sent again, so
    // the channels end up with the corrected values.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    ApplyMinMaxDistance();
    SetPan(m_Pan);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    AudioClip* clip = m_AudioClip;
    // Only the main channel follows the clip's 2D or 3D setting; one-shots play clips of their
    // own.
    if (clip != nullptr && m_Channel != nullptr)
        m_Channel->setMode(clip->Is3D() ? FMOD_3D : FMOD_2D);
}

IMPLEMENT_CLASS_HAS_INIT(AudioSource)
