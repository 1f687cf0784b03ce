// Reverb zones and the world's reverb: each block, the active zones around
// the listener are blended by distance (full weight within the minimum
// distance, fading linearly to none at the maximum) into one set of reverb
// properties; the voices' sends pass through it into the master mix.

#include "External/FMOD/SystemImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FMOD
{
namespace
{
// Blends the active reverb zones around the listener into one shared SFX reverb unit. For a block,
// PrepareZoneReverb must run before MixZoneReverb: it sets the unit's parameters and m_ZoneWeight,
// with which the second scales the processed m_ReverbBus into the mix. The Reverb methods change
// the zones under the mixer lock, so their edits take effect at the next PrepareZoneReverb. The
// Channel methods reach a voice's own reverb settings under the same lock.
typedef std::lock_guard<GraphLock> Guard;

float ZoneWeight(const ReverbImpl& zone, const FMOD_VECTOR& listener)
{
    const float dx = zone.position.x - listener.x, dy = zone.position.y - listener.y, dz = zone.position.z - listener.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The order of the tests also covers equal distances: one of the two returns is then taken,
    // and the division below never sees a zero range. With 10 and 30, a listener at 15 gets (30 -
    // 15) / (30 - 10) = 0.75.
    if (distance <= zone.minDistance)
        return 1;
    if (distance >= zone.maxDistance)
        return 0;
    return (zone.maxDistance - distance) / (zone.maxDistance - zone.minDistance);
}

// The unit's 14 parameters for a reverb record: the zone reverb carries only
// the wet sound, the dry path is the ordinary mix.
void ToParameters(const float* sum, float* out)
{
    out[FMOD_DSP_SFXREVERB_DRYLEVEL] = -10000;
    // Index 0 is the dry level set above; the other 13 are the sums filled by AddWeighted.
    std::memcpy(out + 1, sum + 1, sizeof(float) * 13);
}

// Adds one zone's properties, scaled by its weight, into the unit's parameter order. The dry level
// has no counterpart here, so sum[0] stays 0.
void AddWeighted(const FMOD_REVERB_PROPERTIES& p, float w, float* sum)
{
    sum[FMOD_DSP_SFXREVERB_ROOM] += w * float(p.Room);
    sum[FMOD_DSP_SFXREVERB_ROOMHF] += w * float(p.RoomHF);
    sum[FMOD_DSP_SFXREVERB_DECAYTIME] += w * p.DecayTime;
    sum[FMOD_DSP_SFXREVERB_DECAYHFRATIO] += w * p.DecayHFRatio;
    sum[FMOD_DSP_SFXREVERB_REFLECTIONSLEVEL] += w * float(p.Reflections);
    sum[FMOD_DSP_SFXREVERB_REFLECTIONSDELAY] += w * p.ReflectionsDelay;
    sum[FMOD_DSP_SFXREVERB_REVERBLEVEL] += w * float(p.Reverb);
    sum[FMOD_DSP_SFXREVERB_REVERBDELAY] += w * p.ReverbDelay;
    sum[FMOD_DSP_SFXREVERB_DIFFUSION] += w * p.Diffusion;
    sum[FMOD_DSP_SFXREVERB_DENSITY] += w * p.Density;
    sum[FMOD_DSP_SFXREVERB_HFREFERENCE] += w * p.HFReference;
    sum[FMOD_DSP_SFXREVERB_ROOMLF] += w * float(p.RoomLF);
    sum[FMOD_DSP_SFXREVERB_LFREFERENCE] += w * p.LFReference;
}
} // namespace

FMOD_RESULT System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = impl();
    ReverbImpl* zone = new ReverbImpl();
    zone->system = self;
    // Off until given properties: room -10000.
    zone->properties.Room = -10000;
    zone->properties.DecayTime = 1;
    zone->properties.DecayHFRatio = 0.5f;
    zone->properties.Reflections = -10000;
    zone->properties.HFReference = 5000;
    zone->properties.LFReference = 250;
    // The zone is filled in before it joins the list, so the mixer cannot meet it half set up.
    Guard guard(self->m_Lock);
    self->m_Reverbs.push_back(zone);
    *reverb = zone;
    return FMOD_OK;
}

void SystemImpl::ReleaseReverb(ReverbImpl* reverb)
{
    Guard guard(m_Lock);
    // Unlisted and deleted under one lock, so no block can still walk over the zone.
    m_Reverbs.erase(std::remove(m_Reverbs.begin(), m_Reverbs.end(), reverb), m_Reverbs.end());
    delete reverb;
}

// Takes no lock itself, though it walks m_Reverbs, so the caller must hold m_Lock.
void SystemImpl::PrepareZoneReverb()
{
    float sum[14] = {};
    float total = 0;
    for (ReverbImpl* zone : m_Reverbs)
    {
        if (!zone->active)
            continue;
        const float w = ZoneWeight(*zone, m_ListenerPos);
        if (w <= 0)
            continue;
        AddWeighted(zone->properties, w, sum);
        total += w;
    }
    // Overlapping zones do not add up beyond full level, while a lone zone at weight 0.25 is heard
    // at a gain of 0.25.
    m_ZoneWeight = std::min(1.0f, total);
    // Out of reach of the zones there is nothing to divide by. The unit keeps its last parameters,
    // and MixZoneReverb skips it because the weight is 0.
    if (total <= 0)
        return;
    // Makes the sums a weighted mean. Decay times 1 and 4 with weights 1 and 0.5 give (1 + 2) /
    // 1.5 = 2. A lone zone gets its own properties back at whatever distance, as the fade lies in
    // m_ZoneWeight.
    for (float& v : sum)
        v /= total;
    float parameters[14];
    ToParameters(sum, parameters);
    const bool fresh = m_ZoneUnit == nullptr;
    if (fresh)
        m_ZoneUnit = CreateBuiltinUnit(FMOD_DSP_TYPE_SFXREVERB, m_SampleRate);
    for (int i = 0; i < 14; ++i)
        if (fresh || parameters[i] != m_ZoneApplied[i])
        {
            m_ZoneUnit->Set(i, parameters[i]);
            m_ZoneApplied[i] = parameters[i];
        }
}

void SystemImpl::MixZoneReverb(float* mix, unsigned frames)
{
    if (m_ZoneWeight <= 0 || m_ZoneUnit == nullptr)
        return;
    const size_t samples = size_t(frames) * size_t(m_OutputChannels);
    // Runs in place: the bus holds the voices' sends before the call and the wet sound after it.
    RunBuiltinUnit(*m_ZoneUnit, m_ReverbBus.data(), m_ReverbBus.data(), frames, m_OutputChannels);
    for (size_t s = 0; s < samples; ++s)
        mix[s] += m_ReverbBus[s] * m_ZoneWeight;
}

FMOD_RESULT Reverb::release()
{
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    // Deletes this object, so nothing may touch self afterwards.
    self->system->ReleaseReverb(self);
    return FMOD_OK;
}

FMOD_RESULT Reverb::set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance)
{
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    // The comparisons are negated so that a NaN, which compares false, is refused too. A null
    // position is accepted and leaves the zone where it is.
    if (!(mindistance >= 0) || !(maxdistance >= mindistance) || !IsFiniteOrNull(position))
        return FMOD_ERR_INVALID_PARAM;
    Guard guard(self->system->m_Lock);
    if (position != nullptr)
        self->position = *position;
    self->minDistance = mindistance;
    self->maxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT Reverb::get3DAttributes(FMOD_VECTOR* position, float* mindistance, float* maxdistance)
{
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    Guard guard(self->system->m_Lock);
    if (position != nullptr)
        *position = self->position;
    if (mindistance != nullptr)
        *mindistance = self->minDistance;
    if (maxdistance != nullptr)
        *maxdistance = self->maxDistance;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setProperties(const FMOD_REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    Guard guard(self->system->m_Lock);
    // Stored as given; the SFX reverb clamps delays, decay and reference frequencies when it
    // receives the blend.
    self->properties = *properties;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getProperties(FMOD_REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    Guard guard(self->system->m_Lock);
    *properties = self->properties;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setActive(bool active)
{
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    Guard guard(self->system->m_Lock);
    // An inactive zone keeps its place and properties and is merely passed over in the blend.
    self->active = active;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ReverbImpl* self = static_cast<ReverbImpl*>(this);
    Guard guard(self->system->m_Lock);
    *active = self->active;
    return FMOD_OK;
}

namespace
{
// The voice of a channel handle under the mixer lock, for one call.
template<class F> FMOD_RESULT WithVoice(Channel* channel, F apply)
{
    SystemImpl* system = SystemImpl::SystemOfHandle(channel);
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    // The handle is resolved under the lock and the voice used before it is released, so the voice
    // cannot change hands in between. The reference must not outlive apply.
    Guard guard(system->m_Lock);
    Voice* voice = system->Resolve(channel);
    if (voice == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    apply(*voice);
    return FMOD_OK;
}
} // namespace

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this, [prop](Voice& voice) { voice.reverb = *prop; });
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop)
{
    if (prop == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // With a stale handle the lambda does not run, and *prop is left untouched.
    return WithVoice(this, [prop](Voice& voice) { *prop = voice.reverb; });
}
} // namespace FMOD
