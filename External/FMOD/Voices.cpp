// Voice allocation with priority stealing, and 3D on the main thread.

#include "External/FMOD/SystemImpl.h"

#include <algorithm>
#include <cmath>

namespace FMOD
{
namespace
{
// The speed of sound the doppler shift uses, in distance units per second.
constexpr float kSpeedOfSound = 343.0f;

float Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
FMOD_VECTOR Sub(const FMOD_VECTOR& a, const FMOD_VECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
FMOD_VECTOR Cross(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The cone's level towards the listener (listener minus source position).
float ConeGain(const Voice& voice, const FMOD_VECTOR& toListener)
{
    // A cone that does not lower the level, or that spans the full circle, needs no angle.
    if (voice.coneOutsideVolume >= 1 || voice.coneInside >= 360)
        return 1;
    const float lengths = std::sqrt(Dot(toListener, toListener) * Dot(voice.coneOrientation, voice.coneOrientation));
    // With the listener at the source or no orientation there is no angle to take; the negated
    // test also catches NaN.
    if (!(lengths > 0))
        return 1;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float cosine = std::max(-1.0f, std::min(1.0f, Dot(toListener, voice.coneOrientation) / lengths));
    // Doubled because cone angles are full widths: a listener 45 degrees off the axis counts as
    // 90.
    const float angle = 2.0f * std::acos(cosine) * (180.0f / 3.14159265358979f);
    if (angle <= voice.coneInside)
        return 1;
    if (angle >= voice.coneOutside)
        return voice.coneOutsideVolume;
    // Here inside < angle < outside, so the divisor is positive. Inside 60, outside 120, outside
    // volume 0.2 and angle 90 give t = 0.5 and a gain of 0.6.
    const float t = (angle - voice.coneInside) / (voice.coneOutside - voice.coneInside);
    return 1 + (voice.coneOutsideVolume - 1) * t;
}
} // namespace

// A larger priority number means less important. A free slot wins at once; otherwise a request of
// 128 may take a voice of 128 or 200 but not one of 100, and on failure the index is left
// unwritten.
FMOD_RESULT SystemImpl::AllocateVoice(int priority, int* index)
{
    int victim = -1;
    for (size_t i = 0; i < m_Voices.size(); ++i)
    {
        const Voice& voice = m_Voices[i];
        if (!voice.inUse)
        {
            *index = int(i);
            return FMOD_OK;
        }
        // The least important voice goes first; among equals the oldest.
        if (victim < 0 || voice.priority > m_Voices[size_t(victim)].priority ||
            (voice.priority == m_Voices[size_t(victim)].priority && voice.order < m_Voices[size_t(victim)].order))
            victim = int(i);
    }
    if (victim < 0 || m_Voices[size_t(victim)].priority < priority)
        return FMOD_ERR_CHANNEL_ALLOC;
    StopVoice(victim);
    *index = victim;
    return FMOD_OK;
}

// Ends a voice and returns its slot to defaults. Units in the chain are only detached, while the
// reader's decoder is deleted. A slot not in use is left alone.
void SystemImpl::StopVoice(int index)
{
    Voice& voice = m_Voices[size_t(index)];
    if (!voice.inUse)
        return;
    for (DSPImpl* unit : voice.chain.units)
        unit->owner = nullptr;
    voice.chain.units.clear();
    delete voice.reader.decoder;
    if (voice.sound != nullptr && voice.sound->streamVoice == index)
    {
        voice.sound->streamVoice = -1;
        voice.sound->wraps.store(false);
    }
    // The generation outlives the reset and grows with each stop, so successive uses of a slot
    // differ; on overflow it goes to 1, skipping 0. The history's channel count is also saved
    // before the reset wipes it.
    uint32_t generation = voice.generation + 1;
    int channels = voice.history.channels;
    voice = Voice();
    voice.generation = generation == 0 ? 1 : generation;
    voice.history.Reset(channels);
}

// Relies on the slot being at its defaults, since only some fields are set here. The order stamp
// is what AllocateVoice compares to find the oldest voice.
void SystemImpl::StartVoice(int index, SoundImpl* sound, DSPImpl* dsp, bool paused)
{
    Voice& voice = m_Voices[size_t(index)];
    voice.inUse = true;
    voice.sound = sound;
    voice.dspSource = dsp;
    voice.group = m_Master;
    voice.paused = paused;
    voice.order = m_NextOrder++;
    if (sound != nullptr)
    {
        voice.mode = sound->mode;
        voice.volume = sound->defaultVolume;
        voice.frequency = sound->defaultFrequency;
        voice.pan = sound->defaultPan;
        voice.priority = sound->defaultPriority;
        // Holds only if the stream was bound to this slot before the call.
        if (sound->streamVoice == index)
            SetStreamWraps(sound, (voice.mode & FMOD_LOOP_NORMAL) != 0);
    }
    else
        voice.frequency = float(m_SampleRate);
}

void SystemImpl::Update3D()
{
    // Up (0,1,0) and forward (0,0,1) give right (1,0,0). Parallel vectors give length 0, which
    // centres the pan below.
    FMOD_VECTOR right = Cross(m_ListenerUp, m_ListenerForward);
    float rightLength = std::sqrt(Dot(right, right));
    for (size_t i = 0; i < m_Voices.size(); ++i)
    {
        Voice& voice = m_Voices[i];
        if (!voice.inUse || (voice.mode & FMOD_3D) == 0)
            continue;
        FMOD_VECTOR offset = Sub(voice.position3D, m_ListenerPos);
        float distance = std::sqrt(Dot(offset, offset));
        // The callback replaces the kit's own attenuation.
        if (m_Rolloff != nullptr)
            voice.gain3D = m_Rolloff(HandleFor(int(i)), distance);
        else
        {
            // With minimum 1, maximum 100 and scale 1, distance 3 gives 1 / (1 + 2), a third. Past
            // the maximum the level stays constant and does not fall to silence.
            float d = std::max(voice.minDistance, std::min(distance, voice.maxDistance));
            voice.gain3D = voice.minDistance / (voice.minDistance + m_RolloffScale * (d - voice.minDistance));
        }
        voice.gain3D *= ConeGain(voice, {-offset.x, -offset.y, -offset.z});
        voice.pan3D = distance > 0 && rightLength > 0 ? Dot(offset, right) / (distance * rightLength) : 0;
        voice.doppler = 1;
        if (distance > 0 && m_DopplerScale > 0 && voice.dopplerLevel > 0)
        {
            // Unit vector from the source to the listener.
            FMOD_VECTOR u = {-offset.x / distance, -offset.y / distance, -offset.z / distance};
            float scale = m_DopplerScale * voice.dopplerLevel;
            float c = kSpeedOfSound * m_DistanceFactor;
            float sourceTowards = Dot(voice.velocity3D, u) * scale;
            float listenerTowards = -Dot(m_ListenerVel, u) * scale;
            // The floor keeps the divisor positive when the source nears or passes the speed of
            // sound. With c = 343, a source approaching at 34.3 and a still listener give 343 /
            // 308.7, about 1.11.
            float denominator = std::max(c * 0.01f, c - sourceTowards);
            voice.doppler = std::max(0.0f, (c + listenerTowards) / denominator);
        }
    }
}
} // namespace FMOD
