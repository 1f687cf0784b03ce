// Channel groups: a tree under the master group; volumes multiply on the
// way up, each group runs its DSP chain on its own mix.

#include "External/FMOD/SystemImpl.h"

#include <algorithm>
#include <cstring>

namespace FMOD
{
namespace
{
typedef std::lock_guard<GraphLock> Guard;

// Clears both sides of the link together, the parent's list and the child's pointer, so they can't
// disagree. Does nothing for a group without a parent. It takes no lock; callers hold the graph
// lock.
void Unparent(ChannelGroupImpl* group)
{
    if (group->parent == nullptr)
        return;
    auto& siblings = group->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    group->parent = nullptr;
}
} // namespace

// The group is listed in the system but has no parent yet; hanging it in the tree is a separate
// step. The group owns its head unit, which goes neither into m_DSPs nor into the group's chain.
ChannelGroupImpl* SystemImpl::NewGroup(const char* name)
{
    ChannelGroupImpl* group = new ChannelGroupImpl();
    group->system = this;
    // Copies at most size - 1 characters, so a long name is cut and the last byte stays free for
    // the terminator.
    if (name != nullptr)
        std::strncpy(group->name, name, sizeof(group->name) - 1);
    group->history.Reset(m_OutputChannels);
    // The head unit stands for the group's own end of the chain.
    DSPImpl* head = new DSPImpl();
    head->system = this;
    // This mark makes DSP::release and ChannelGroup::addDSP refuse the unit.
    head->isHead = true;
    head->active = true;
    std::strncpy(head->description.name, "ChannelGroup", sizeof(head->description.name) - 1);
    group->head = head;
    m_Groups.push_back(group);
    return group;
}

// Needs the graph lock held. Everything that points at the group is redirected or cleared before
// it is freed: voices, children, its parent, its DSP units and the system's list.
void SystemImpl::ReleaseGroup(ChannelGroupImpl* group)
{
    // Voices and children fall back to the master group.
    for (Voice& voice : m_Voices)
        if (voice.inUse && voice.group == group)
            voice.group = m_Master;
    // Walks a copy, because Unparent erases from group->children and would invalidate the
    // iterators of a loop over the list itself.
    for (ChannelGroupImpl* child : KitVector<ChannelGroupImpl*>(group->children.begin(), group->children.end()))
    {
        Unparent(child);
        // The second test keeps the master from being made its own child, should it have been
        // placed under this group.
        if (m_Master != nullptr && child != m_Master)
        {
            child->parent = m_Master;
            m_Master->children.push_back(child);
        }
    }
    Unparent(group);
    // The units aren't freed with the group. Their owner pointer must go, or a later RemoveDSP
    // would reach into a chain that no longer exists.
    for (DSPImpl* unit : group->chain.units)
        unit->owner = nullptr;
    m_Groups.erase(std::remove(m_Groups.begin(), m_Groups.end(), group), m_Groups.end());
    if (group == m_Master)
        m_Master = nullptr;
    if (m_Mixing)
    {
        m_DeadGroups.push_back(group); // the pass under way may still mix it
        return;
    }
    delete group->head;
    delete group;
}

FMOD_RESULT ChannelGroup::release()
{
    ChannelGroupImpl* self = static_cast<ChannelGroupImpl*>(this);
    // Taken out first, since ReleaseGroup may delete self. The guard holds the system's lock, not
    // something inside the group, so it can still unlock afterwards.
    SystemImpl* system = self->system;
    Guard guard(system->m_Lock);
    if (self == system->m_Master)
        return FMOD_ERR_INVALID_HANDLE; // the master belongs to the system
    system->ReleaseGroup(self);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    ChannelGroupImpl* self = static_cast<ChannelGroupImpl*>(this);
    // Written so that NaN fails too. Values out of range are refused and the old volume stays,
    // where Channel::setVolume would clamp.
    if (!(volume >= 0) || volume > kMaxVolume)
        return FMOD_ERR_INVALID_PARAM;
    Guard guard(self->system->m_Lock);
    self->volume = volume;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = static_cast<ChannelGroupImpl*>(this)->volume;
    return FMOD_OK;
}

// Sets a flag on the group and leaves each voice's own flag alone, so a voice paused by itself is
// still paused after the group resumes.
FMOD_RESULT ChannelGroup::setPaused(bool paused)
{
    ChannelGroupImpl* self = static_cast<ChannelGroupImpl*>(this);
    Guard guard(self->system->m_Lock);
    self->paused = paused;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getPaused(bool* paused)
{
    if (paused == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *paused = static_cast<ChannelGroupImpl*>(this)->paused;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setMute(bool mute)
{
    ChannelGroupImpl* self = static_cast<ChannelGroupImpl*>(this);
    Guard guard(self->system->m_Lock);
    self->mute = mute;
    return FMOD_OK;
}

// Stops the voices placed directly in this group; those in child groups keep playing. The loop
// counts slots because StopVoice takes an index.
FMOD_RESULT ChannelGroup::stop()
{
    ChannelGroupImpl* self = static_cast<ChannelGroupImpl*>(this);
    SystemImpl* system = self->system;
    Guard guard(system->m_Lock);
    for (size_t i = 0; i < system->m_Voices.size(); ++i)
        if (system->m_Voices[i].inUse && system->m_Voices[i].group == self)
            system->StopVoice(int(i));
    return FMOD_OK;
}

// Moves the group here from wherever it was, with all that hangs below it.
FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    ChannelGroupImpl* self = static_cast<ChannelGroupImpl*>(this);
    ChannelGroupImpl* child = static_cast<ChannelGroupImpl*>(group);
    if (child == nullptr || child == self)
        return FMOD_ERR_INVALID_PARAM;
    Guard guard(self->system->m_Lock);
    // No cycles: the new parent must not sit below the child.
    for (ChannelGroupImpl* up = self; up != nullptr; up = up->parent)
        if (up == child)
            return FMOD_ERR_INVALID_PARAM;
    // Leaves the old parent first, so the child is never in two lists.
    Unparent(child);
    child->parent = self;
    self->children.push_back(child);
    return FMOD_OK;
}

// A group without a parent gives null and FMOD_OK.
FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *group = static_cast<ChannelGroupImpl*>(this)->parent;
    return FMOD_OK;
}

// The head still belongs to the group, and DSP::release turns it down.
FMOD_RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = static_cast<ChannelGroupImpl*>(this)->head;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addDSP(DSP* dsp)
{
    ChannelGroupImpl* self = static_cast<ChannelGroupImpl*>(this);
    DSPImpl* unit = static_cast<DSPImpl*>(dsp);
    if (unit == nullptr || unit->isHead)
        return FMOD_ERR_INVALID_PARAM;
    Guard guard(self->system->m_Lock);
    // Taken out of its old chain first, then put in front, as in Channel::addDSP.
    self->system->RemoveDSP(unit);
    self->chain.units.insert(self->chain.units.begin(), unit);
    unit->owner = &self->chain;
    unit->active = true;
    return FMOD_OK;
}

// Same rules as the channel's version, applied to the group's history: 2048 values read 4096
// samples. The arguments are checked under the lock because the channel count is part of the
// shared history.
FMOD_RESULT ChannelGroup::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype)
{
    ChannelGroupImpl* self = static_cast<ChannelGroupImpl*>(this);
    Guard guard(self->system->m_Lock);
    if (spectrumarray == nullptr || numvalues < 64 || numvalues > 8192 || (numvalues & (numvalues - 1)) != 0 || channeloffset < 0 ||
        channeloffset >= self->history.channels)
        return FMOD_ERR_INVALID_PARAM;
    KitVector<float> samples(size_t(numvalues) * 2);
    self->history.Read(samples.data(), numvalues * 2, channeloffset);
    ComputeSpectrum(self->system->m_SpectrumTables, samples.data(), numvalues, windowtype, spectrumarray);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    ChannelGroupImpl* self = static_cast<ChannelGroupImpl*>(this);
    Guard guard(self->system->m_Lock);
    if (wavearray == nullptr || numvalues <= 0 || numvalues > History::kFrames || channeloffset < 0 ||
        channeloffset >= self->history.channels)
        return FMOD_ERR_INVALID_PARAM;
    self->history.Read(wavearray, numvalues, channeloffset);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getName(char* name, int namelen)
{
    if (name == nullptr || namelen <= 0)
        return FMOD_ERR_INVALID_PARAM;
    // strncpy adds no terminator when the name fills the space, so the last byte is set by hand. A
    // namelen of 1 gives an empty string.
    std::strncpy(name, static_cast<ChannelGroupImpl*>(this)->name, size_t(namelen) - 1);
    name[namelen - 1] = 0;
    return FMOD_OK;
}

// Counts voices directly in this group, paused ones included, and none from child groups.
FMOD_RESULT ChannelGroup::getNumChannels(int* numchannels)
{
    ChannelGroupImpl* self = static_cast<ChannelGroupImpl*>(this);
    if (numchannels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Guard guard(self->system->m_Lock);
    int count = 0;
    for (const Voice& voice : self->system->m_Voices)
        count += voice.inUse && voice.group == self ? 1 : 0;
    *numchannels = count;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setUserData(void* userdata)
{
    static_cast<ChannelGroupImpl*>(this)->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = static_cast<ChannelGroupImpl*>(this)->userData;
    return FMOD_OK;
}
} // namespace FMOD
