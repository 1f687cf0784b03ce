// The manager's registries of sources, listeners and reverb zones, the
// per-frame and per-fixed-step updates, scheduled starts and the global
// pause of the sources.

#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gAudioUpdateProfile("AudioManager.Update", kProfilerAudio);
ProfilerInformation gAudioFixedUpdateProfile("AudioManager.FixedUpdate", kProfilerAudio);

const int kRigidbodyClassID = 54;

// Visits a list in order; the visit may unlink the current node.
template<class T, class F> void ForEachInList(List<T>& list, F visit)
{
    for (ListNode<T>* i = list.front(); i != list.end();)
    {
        // The successor is read before the visit, because a visit can move the current node to
        // another list and its GetNext would then lead on through that list. A visit must not
        // unlink the successor itself.
        ListNode<T>* next = i->GetNext();
        visit(*i->GetData());
        i = next;
    }
}
} // namespace

// A source has one node for its play state, so it stands in either m_Sources or m_PausedSources;
// the scheduled list uses a second node of its own.
void AudioManager::AddAudioSource(AudioSource* source, bool paused)
{
    (paused ? m_PausedSources : m_Sources).push_back(source->GetNode());
}

void AudioManager::RemoveAudioSource(AudioSource* source)
{
    source->GetScheduledNode().RemoveFromList();
    source->GetNode().RemoveFromList();
}

void AudioManager::UnScheduleSource(AudioSource* source)
{
    source->GetScheduledNode().RemoveFromList();
}

// The source is only queued here; ProcessScheduledSources starts it on the next Update. A time of
// 0 means no start delay.
void AudioManager::ScheduleSource(AudioSource* source, double time)
{
    source->SetScheduledTime(time);
    m_ScheduledSources.push_back(source->GetScheduledNode());
}

// A linear search of m_Sources by address. Sources that are paused, or only scheduled, give false.
bool AudioManager::IsSourcePlayingListed(AudioSource& source) const
{
    for (const ListNode<AudioSource>* i = m_Sources.front(); i != m_Sources.end(); i = i->GetNext())
        if (i->GetData() == &source)
            return true;
    return false;
}

void AudioManager::ProcessScheduledSources()
{
    // The clock is read once for the whole batch, so sources scheduled for the same time are
    // worked out from the same instant.
    const unsigned long long now = GetDSPClock();
    ForEachInList(m_ScheduledSources, [this, now](AudioSource& source) {
        FMOD::Channel* channel = source.GetChannel();
        const double time = source.GetScheduledTime();
        if (channel != nullptr && time != 0)
        {
            // The delay is set before the channel is unpaused below, or the sound could begin at
            // once. The kit takes the 64-bit clock as two halves: 0x100000005 goes in as high 1
            // and low 5.
            const unsigned long long clock = ScheduledStartClock(time, now);
            channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(clock >> 32), unsigned(clock));
            source.SetHasScheduledStartDelay(true);
        }
        // A source paused by itself stays paused whatever the global state. Otherwise it starts,
        // unless the global pause is on, when only a source that ignores the listener's pause may
        // sound. The list it joins matches the channel's state in each case.
        if (source.IsPausedBySelf())
        {
            if (channel != nullptr)
                channel->setPaused(true);
            m_PausedSources.push_back(source.GetNode());
        }
        else if (!m_IsPaused)
        {
            if (channel != nullptr)
                channel->setPaused(false);
            m_Sources.push_back(source.GetNode());
        }
        else
        {
            const bool ignores = source.GetIgnoreListenerPause();
            if (channel != nullptr)
                channel->setPaused(!ignores);
            (ignores ? m_Sources : m_PausedSources).push_back(source.GetNode());
        }
    });
    // The visits relink only the play-state nodes, so the scheduled nodes are dropped here
    // together, and no start is handled twice.
    m_ScheduledSources.clear();
}

void AudioManager::StopSources()
{
    ForEachInList(m_Sources, [](AudioSource& source) { source.Stop(true); });
    ForEachInList(m_PausedSources, [](AudioSource& source) { source.Stop(true); });
}

void AudioManager::AddAudioListener(AudioListener* listener)
{
    m_Listeners.push_back(listener->GetNode());
}

void AudioManager::RemoveAudioListener(AudioListener* listener)
{
    listener->GetNode().RemoveFromList();
}

void AudioManager::AddAudioReverbZone(AudioReverbZone* zone)
{
    m_ReverbZones.push_back(zone->GetNode());
}

void AudioManager::RemoveAudioReverbZone(AudioReverbZone* zone)
{
    zone->GetNode().RemoveFromList();
}

AudioListener* AudioManager::GetAudioListener() const
{
    if (m_Listeners.empty())
        return nullptr;
    // The node before the end marker is the last one added, so the newest listener wins, and
    // removing it brings back the one before. The empty check is needed because the marker carries
    // no listener.
    return m_Listeners.end()->GetPrev()->GetData();
}

void AudioManager::UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward)
{
    if (m_FMODSystem == nullptr)
        return;
    const FMOD_VECTOR p = {position.x, position.y, position.z}, v = {velocity.x, velocity.y, velocity.z};
    const FMOD_VECTOR f = {forward.x, forward.y, forward.z}, u = {up.x, up.y, up.z};
    // The kit takes forward before up, the reverse of this method's parameters.
    m_FMODSystem->set3DListenerAttributes(0, &p, &v, &f, &u);
}

// Gives 1 when the object or any ancestor has a component of class kRigidbodyClassID, and 2
// otherwise, also for a null object.
int AudioManager::GetAutomaticUpdateMode(Tovix::GameObject* go) const
{
    if (go == nullptr)
        return 2;
    if (go->QueryComponentImplementation(kRigidbodyClassID) != nullptr)
        return 1;
    Transform* transform = go->QueryComponentTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
        if (parent->GetGameObjectPtr() != nullptr && parent->GetGameObject().QueryComponentImplementation(kRigidbodyClassID) != nullptr)
            return 1;
    return 2;
}

void AudioManager::Update()
{
    ProfilerScope sample(gAudioUpdateProfile);
    if (m_FMODSystem == nullptr)
        return;
    // Scheduled starts come first, so a source that joins m_Sources here is updated in the same
    // frame. The kit's own update comes last and so sees this frame's changes.
    ProcessScheduledSources();
    ForEachInList(m_Listeners, [](AudioListener& listener) { listener.Update(); });
    ForEachInList(m_Sources, [](AudioSource& source) { source.Update(); });
    ForEachInList(m_ReverbZones, [](AudioReverbZone& zone) { zone.Update(); });
    m_FMODSystem->update();
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    ProfilerScope sample(gAudioFixedUpdateProfile);
    ForEachInList(m_Listeners, [](AudioListener& listener) { listener.FixedUpdate(); });
    ForEachInList(m_Sources, [](AudioSource& source) { source.FixedUpdate(); });
}

void AudioManager::SetPause(bool pause)
{
    // A repeated pause must not get further, as it would overwrite the clock value from which the
    // pause's length is measured.
    if (pause == m_IsPaused)
        return;
    // Set before any source is replayed, because GetFreeFMODChannel starts channels paused while
    // this flag is on.
    m_IsPaused = pause;
    const unsigned long long now = GetDSPClock();
    if (pause)
    {
        m_PauseStartDSPClock = now;
        ForEachInList(m_Sources, [this](AudioSource& source) {
            if (source.IsPlaying())
            {
                source.Pause();
                m_PausedSources.push_back(source.GetNode());
            }
            source.PauseOneShots();
        });
        return;
    }
    // The DSP clock runs on through the pause: paused at 48000 and resumed at 96000 gives 48000
    // ticks. Delays are absolute clock values, so sources with a scheduled start or end are
    // shifted by that amount.
    const unsigned long long elapsed = now - m_PauseStartDSPClock;
    m_PausedDSPTicks += elapsed;
    ForEachInList(m_PausedSources, [elapsed](AudioSource& source) {
        source.Play(0);
        if (source.HasScheduledStartDelay() || source.HasScheduledEndDelay())
            source.CorrectScheduledTimeAfterUnpause(elapsed);
    });
    ForEachInList(m_Sources, [](AudioSource& source) { source.ResumeOneShots(); });
}
