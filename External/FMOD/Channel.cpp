// Channel calls: each resolves its handle under the mixer lock first.

#include "External/FMOD/SystemImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FMOD
{
namespace
{
// What a resolved handle yields. The voice pointer and index may be used just while lock is held,
// so the struct has to live as long as the caller touches the voice; its destructor lets the mixer
// go on.
struct Resolved
{
    SystemImpl* system = nullptr;
    std::unique_lock<GraphLock> lock;
    Voice* voice = nullptr;
    int index = -1;
};

// The system is found before locking because the lock itself lives in the system. The voice is
// looked up after locking, so it cannot be stopped or reused between the check and the caller's
// use of it. On a false return out may still hold the lock, until the caller's Resolved goes out
// of scope.
bool ResolveHandle(Channel* channel, Resolved& out)
{
    out.system = SystemImpl::SystemOfHandle(channel);
    if (out.system == nullptr)
        return false;
    out.lock = std::unique_lock<GraphLock>(out.system->m_Lock);
    out.voice = out.system->Resolve(channel, &out.index);
    return out.voice != nullptr;
}

// The limit is inclusive; zero and negative counts fail.
bool ValidLength(int numvalues, int limit) { return numvalues > 0 && numvalues <= limit; }
} // namespace

// Declares r and v in the calling method, so the lock stays held until that method returns.
// Expanded ahead of the argument checks, it makes a dead handle win over a null pointer: both
// wrong at once gives FMOD_ERR_INVALID_HANDLE. The void cast quiets the unused warning in methods
// such as stop() that need r alone.
#define RESOLVE_OR_FAIL   \
    Resolved r;           \
    if (!ResolveHandle(this, r)) \
        return FMOD_ERR_INVALID_HANDLE; \
    Voice& v = *r.voice;  \
    (void)v;

FMOD_RESULT Channel::stop()
{
    // StopVoice wants the slot index, not the voice pointer, and runs here with the graph lock
    // already held.
    RESOLVE_OR_FAIL
    r.system->StopVoice(r.index);
    return FMOD_OK;
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    RESOLVE_OR_FAIL
    v.paused = paused;
    // Wakes any thread waiting on the stream signal, so it sees the new pause state at once
    // instead of at its next wakeup.
    r.system->m_StreamSignal.notify_all();
    return FMOD_OK;
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    RESOLVE_OR_FAIL
    if (paused == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *paused = v.paused;
    return FMOD_OK;
}

// Success of the handle lookup is the answer: a voice that resolves counts as playing, even while
// paused.
FMOD_RESULT Channel::isPlaying(bool* isplaying)
{
    // Written before the lookup, so a caller that ignores the error for a dead handle still reads
    // false.
    if (isplaying != nullptr)
        *isplaying = false;
    RESOLVE_OR_FAIL
    if (isplaying == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *isplaying = true;
    return FMOD_OK;
}

// Out-of-range values are clamped, not refused: -0.5 stores 0. NaN and infinity must be turned
// away first, since a NaN would pass through both comparisons. ChannelGroup::setVolume differs and
// returns an error for negative or too large values.
FMOD_RESULT Channel::setVolume(float volume)
{
    RESOLVE_OR_FAIL
    if (!std::isfinite(volume))
        return FMOD_ERR_INVALID_FLOAT;
    // A one-shot's scale of 3e38 would make two voices' sum infinite.
    v.volume = volume < 0 ? 0 : std::min(volume, kMaxVolume);
    return FMOD_OK;
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    RESOLVE_OR_FAIL
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = v.volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::setFrequency(float frequency)
{
    RESOLVE_OR_FAIL
    if (!std::isfinite(frequency))
        return FMOD_ERR_INVALID_FLOAT;
    // Any finite rate is stored as given, zero and negative included.
    v.frequency = frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    RESOLVE_OR_FAIL
    if (frequency == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *frequency = v.frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPan(float pan)
{
    RESOLVE_OR_FAIL
    if (!std::isfinite(pan))
        return FMOD_ERR_INVALID_FLOAT;
    // Clamped to -1..1, so 1.5 is kept as 1.
    v.pan = pan < -1 ? -1 : pan > 1 ? 1 : pan;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPan(float* pan)
{
    RESOLVE_OR_FAIL
    if (pan == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *pan = v.pan;
    return FMOD_OK;
}

// Start and end are 64-bit clock values passed as two halves: delayhi 1 with delaylo 0 means
// 4294967296. A value of zero clears the delay. The millisecond form writes the same end fields as
// DSPCLOCK_END, so the later call wins.
FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned delayhi, unsigned delaylo)
{
    RESOLVE_OR_FAIL
    unsigned long long clock = (unsigned long long)delayhi << 32 | delaylo;
    switch (delaytype)
    {
    case FMOD_DELAYTYPE_DSPCLOCK_START:
        v.hasStart = clock != 0;
        v.startClock = clock;
        return FMOD_OK;
    case FMOD_DELAYTYPE_DSPCLOCK_END:
        v.hasEnd = clock != 0;
        v.endClock = clock;
        return FMOD_OK;
    case FMOD_DELAYTYPE_END_MS:
        // Here delaylo is a length in milliseconds from now and delayhi is ignored. At a 48000
        // rate, 500 ms puts the end 24000 samples after the current clock. The product needs 64
        // bits: 100000 ms times 48000 is 4.8 billion, more than 32 bits hold.
        v.hasEnd = delaylo != 0;
        v.endClock = r.system->m_Clock.load() + (unsigned long long)delaylo * (unsigned long long)r.system->SampleRate() / 1000;
        return FMOD_OK;
    default: return FMOD_ERR_INVALID_PARAM;
    }
}

// Reads back absolute clocks, zero meaning no delay set. An end given in milliseconds is read
// through DSPCLOCK_END; asking for END_MS is an error. Either half may be null if the caller
// doesn't want it.
FMOD_RESULT Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned* delayhi, unsigned* delaylo)
{
    RESOLVE_OR_FAIL
    unsigned long long clock = 0;
    if (delaytype == FMOD_DELAYTYPE_DSPCLOCK_START)
        clock = v.hasStart ? v.startClock : 0;
    else if (delaytype == FMOD_DELAYTYPE_DSPCLOCK_END)
        clock = v.hasEnd ? v.endClock : 0;
    else
        return FMOD_ERR_INVALID_PARAM;
    if (delayhi != nullptr)
        *delayhi = unsigned(clock >> 32);
    if (delaylo != nullptr)
        *delaylo = unsigned(clock & 0xFFFFFFFFu);
    return FMOD_OK;
}

FMOD_RESULT Channel::setMute(bool mute)
{
    RESOLVE_OR_FAIL
    v.mute = mute;
    return FMOD_OK;
}

FMOD_RESULT Channel::getMute(bool* mute)
{
    RESOLVE_OR_FAIL
    if (mute == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mute = v.mute;
    return FMOD_OK;
}

// Both ends, 0 and 256, are accepted; anything outside is refused rather than clamped.
FMOD_RESULT Channel::setPriority(int priority)
{
    RESOLVE_OR_FAIL
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    v.priority = priority;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPriority(int* priority)
{
    RESOLVE_OR_FAIL
    if (priority == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *priority = v.priority;
    return FMOD_OK;
}

// Turns the position into frames, checks it against the length, then throws away whatever was
// decoded for the old place. How the last step goes depends on the kind of sound: a compressed one
// seeks its decoder here, a stream gets a request left in its ring.
FMOD_RESULT Channel::setPosition(unsigned position, FMOD_TIMEUNIT postype)
{
    RESOLVE_OR_FAIL
    if (v.sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SoundImpl* sound = v.sound;
    // All units end up as whole frames, rounded down. At 44100, 1500 ms is frame 66150; in stereo
    // PCM16, byte 4000 is frame 4000 / (2 * 2) = 1000.
    unsigned frame = position;
    if (postype == FMOD_TIMEUNIT_MS)
        frame = unsigned((unsigned long long)position * (unsigned long long)sound->format.rate / 1000);
    else if (postype == FMOD_TIMEUNIT_PCMBYTES)
        frame = position / (BytesPerSample(sound->format.format) * unsigned(sound->format.channels));
    else if (postype != FMOD_TIMEUNIT_PCM)
        return FMOD_ERR_INVALID_PARAM;
    // A length of zero or 0xFFFFFFFF sets no bound, so any frame is let through. Otherwise the
    // last valid frame is length - 1.
    if (sound->format.lengthFrames != 0xFFFFFFFFu && frame >= sound->format.lengthFrames && sound->format.lengthFrames > 0)
        return FMOD_ERR_INVALID_POSITION;
    v.position = frame;
    v.fraction = 0;
    if (sound->kind == SoundImpl::kCompressed)
    {
        // This decoder belongs to the voice's own reader, so it can be moved right here under the
        // graph lock.
        if (v.reader.decoder->seek(frame) != FMOD_OK)
            return FMOD_ERR_FILE_COULDNOTSEEK;
        // An empty buffer starting at the new frame forces the next read to decode afresh.
        // Clearing ended lets a reader that had reached the end deliver again.
        v.reader.bufferStart = frame;
        v.reader.bufferCount = 0;
        v.reader.previous.clear();
        v.reader.ended = false;
    }
    else if (sound->kind == SoundImpl::kStream)
    {
        // The ring lock is taken inside the graph lock. Code that needs both must keep this order
        // or risk a deadlock.
        std::lock_guard<std::mutex> guard(sound->ring.lock);
        // The stream's decoder is not touched here: the target goes into seekTo and the signal
        // below wakes the thread waiting for work. The count is zeroed and the generation raised
        // so that data from before the seek is not taken for new.
        sound->ring.seekTo = frame;
        sound->ring.wrapPending = false;
        sound->ring.generation++;
        sound->ring.count = 0;
        sound->ring.ended = false;
        // The voice's reader must be emptied along with the ring, or it would first play out
        // frames from the old place.
        v.reader.bufferStart = frame;
        v.reader.bufferCount = 0;
        v.reader.previous.clear();
        v.reader.ended = false;
        r.system->m_StreamSignal.notify_all();
    }
    return FMOD_OK;
}

FMOD_RESULT Channel::getPosition(unsigned* position, FMOD_TIMEUNIT postype)
{
    RESOLVE_OR_FAIL
    if (position == nullptr || v.sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // A negative position reads as zero; cast straight to unsigned it would become a huge frame
    // number.
    unsigned long long frame = (unsigned long long)(v.position < 0 ? 0 : v.position);
    unsigned length = v.sound->format.lengthFrames;
    // The stored position may lie past the end, so it is folded back: 250000 in a sound of 100000
    // frames reports 50000. Lengths of zero or 0xFFFFFFFF are left out, the first because it would
    // divide by zero.
    if (length != 0 && length != 0xFFFFFFFFu)
        frame %= length;
    // Rounds down, as setPosition does: 1 ms at 44100 is stored as frame 44 and reads back as 0
    // ms.
    if (postype == FMOD_TIMEUNIT_MS)
        *position = unsigned(frame * 1000 / (unsigned long long)v.sound->format.rate);
    else if (postype == FMOD_TIMEUNIT_PCM)
        *position = unsigned(frame);
    else if (postype == FMOD_TIMEUNIT_PCMBYTES)
        *position = unsigned(frame * BytesPerSample(v.sound->format.format) * unsigned(v.sound->format.channels));
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

// The voice's pointer is the sole record of membership; ChannelGroup::stop and getNumChannels find
// their voices by comparing it. Null puts the voice back in the master group.
FMOD_RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    RESOLVE_OR_FAIL
    v.group = group != nullptr ? static_cast<ChannelGroupImpl*>(group) : r.system->m_Master;
    return FMOD_OK;
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** group)
{
    RESOLVE_OR_FAIL
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *group = v.group;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    RESOLVE_OR_FAIL
    if ((v.mode & FMOD_3D) == 0)
        return FMOD_ERR_NEEDS3D;
    // Both vectors are checked before either is stored, so a bad velocity leaves the position as
    // it was. A null one keeps its old value.
    if (!IsFiniteOrNull(pos) || !IsFiniteOrNull(vel))
        return FMOD_ERR_INVALID_PARAM;
    if (pos != nullptr)
        v.position3D = *pos;
    if (vel != nullptr)
        v.velocity3D = *vel;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel)
{
    RESOLVE_OR_FAIL
    if (pos != nullptr)
        *pos = v.position3D;
    if (vel != nullptr)
        *vel = v.velocity3D;
    return FMOD_OK;
}

// The tests are written negated because every comparison with NaN is false, so a NaN lands in the
// error branch. Equal distances are allowed.
FMOD_RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    RESOLVE_OR_FAIL
    if (!(mindistance >= 0) || !(maxdistance >= mindistance))
        return FMOD_ERR_INVALID_PARAM;
    v.minDistance = mindistance;
    v.maxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance)
{
    RESOLVE_OR_FAIL
    if (mindistance != nullptr)
        *mindistance = v.minDistance;
    if (maxdistance != nullptr)
        *maxdistance = v.maxDistance;
    return FMOD_OK;
}

// NaN fails the negated range tests, and the inside angle may not exceed the outside one: 90 with
// 60 is refused. Nothing is stored unless all three values pass.
FMOD_RESULT Channel::set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume)
{
    RESOLVE_OR_FAIL
    if (!(insideconeangle >= 0 && insideconeangle <= 360) || !(outsideconeangle >= 0 && outsideconeangle <= 360) ||
        insideconeangle > outsideconeangle || !(outsidevolume >= 0 && outsidevolume <= 1))
        return FMOD_ERR_INVALID_PARAM;
    v.coneInside = insideconeangle;
    v.coneOutside = outsideconeangle;
    v.coneOutsideVolume = outsidevolume;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DConeSettings(float* insideconeangle, float* outsideconeangle, float* outsidevolume)
{
    RESOLVE_OR_FAIL
    if (insideconeangle != nullptr)
        *insideconeangle = v.coneInside;
    if (outsideconeangle != nullptr)
        *outsideconeangle = v.coneOutside;
    if (outsidevolume != nullptr)
        *outsidevolume = v.coneOutsideVolume;
    return FMOD_OK;
}

// IsFiniteOrNull lets null through, so null needs its own test before the copy. The vector is
// stored as given, without being scaled to unit length.
FMOD_RESULT Channel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    RESOLVE_OR_FAIL
    if (orientation == nullptr || !IsFiniteOrNull(orientation))
        return FMOD_ERR_INVALID_PARAM;
    v.coneOrientation = *orientation;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DSpread(float angle)
{
    RESOLVE_OR_FAIL
    if (!(angle >= 0 && angle <= 360))
        return FMOD_ERR_INVALID_PARAM;
    v.spread = angle;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DSpread(float* angle)
{
    RESOLVE_OR_FAIL
    if (angle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *angle = v.spread;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DPanLevel(float* level)
{
    RESOLVE_OR_FAIL
    if (level == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *level = v.panLevel;
    return FMOD_OK;
}

FMOD_RESULT Channel::get3DDopplerLevel(float* level)
{
    RESOLVE_OR_FAIL
    if (level == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *level = v.dopplerLevel;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DPanLevel(float level)
{
    RESOLVE_OR_FAIL
    if (!(level >= 0 && level <= 1))
        return FMOD_ERR_INVALID_PARAM;
    v.panLevel = level;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DDopplerLevel(float level)
{
    RESOLVE_OR_FAIL
    if (!(level >= 0 && level <= 5))
        return FMOD_ERR_INVALID_PARAM;
    v.dopplerLevel = level;
    return FMOD_OK;
}

// May hand out null together with FMOD_OK, as a voice need not have a sound.
FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    RESOLVE_OR_FAIL
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = v.sound;
    return FMOD_OK;
}

// The bin count must be a power of two from 64 to 8192. The mask test finds that: 1024 & 1023 is
// 0, while 1000 & 999 is 992. The lock covers the whole computation because the history and the
// spectrum tables are shared.
FMOD_RESULT Channel::getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype)
{
    RESOLVE_OR_FAIL
    if (spectrumarray == nullptr || numvalues < 64 || numvalues > 8192 || (numvalues & (numvalues - 1)) != 0 || channeloffset < 0 ||
        channeloffset >= v.history.channels)
        return FMOD_ERR_INVALID_PARAM;
    // The transform takes twice as many samples as it gives bins, so 1024 values need 2048
    // samples.
    KitVector<float> samples(size_t(numvalues) * 2);
    v.history.Read(samples.data(), numvalues * 2, channeloffset);
    ComputeSpectrum(r.system->m_SpectrumTables, samples.data(), numvalues, windowtype, spectrumarray);
    return FMOD_OK;
}

// Copies samples straight from the history, so the count needs no power of two, just to fit in
// History::kFrames.
FMOD_RESULT Channel::getWaveData(float* wavearray, int numvalues, int channeloffset)
{
    RESOLVE_OR_FAIL
    if (wavearray == nullptr || !ValidLength(numvalues, History::kFrames) || channeloffset < 0 || channeloffset >= v.history.channels)
        return FMOD_ERR_INVALID_PARAM;
    v.history.Read(wavearray, numvalues, channeloffset);
    return FMOD_OK;
}

FMOD_RESULT Channel::addDSP(DSP* dsp)
{
    RESOLVE_OR_FAIL
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    DSPImpl* unit = static_cast<DSPImpl*>(dsp);
    // A unit sits in at most one chain, so it leaves its old one first. Adding it to the same
    // channel again simply moves it to the front.
    r.system->RemoveDSP(unit);
    // New units go in front: adding A and then B leaves the chain as B, A. The owner pointer is
    // what lets RemoveDSP find this chain later.
    v.chain.units.insert(v.chain.units.begin(), unit);
    unit->owner = &v.chain;
    unit->active = true;
    return FMOD_OK;
}

FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    RESOLVE_OR_FAIL
    // Only the loop and dimension bits change on a playing voice.
    const FMOD_MODE loopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI;
    // A mode that names no loop bit leaves looping alone. Otherwise the old loop bits are cleared
    // first, so that LOOP_OFF can't end up beside a leftover LOOP_NORMAL.
    if ((mode & loopBits) != 0)
        v.mode = (v.mode & ~loopBits) | (mode & loopBits);
    // If the caller passes both dimension bits, 3D wins.
    if ((mode & FMOD_3D) != 0)
        v.mode = (v.mode & ~FMOD_2D) | FMOD_3D;
    else if ((mode & FMOD_2D) != 0)
    {
        v.mode = (v.mode & ~FMOD_3D) | FMOD_2D;
        // Back to neutral values, or the last 3D gain, doppler and pan would stay on a voice that
        // is now 2D.
        v.gain3D = 1;
        v.doppler = 1;
        v.pan3D = 0;
    }
    // Just the voice that currently holds the stream may change how it wraps; another voice's mode
    // says nothing about this stream.
    if (v.sound != nullptr && v.sound->streamVoice == r.index)
        r.system->SetStreamWraps(v.sound, (v.mode & FMOD_LOOP_NORMAL) != 0);
    return FMOD_OK;
}

FMOD_RESULT Channel::getMode(FMOD_MODE* mode)
{
    RESOLVE_OR_FAIL
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = v.mode;
    return FMOD_OK;
}

FMOD_RESULT Channel::setUserData(void* userdata)
{
    RESOLVE_OR_FAIL
    v.userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Channel::getUserData(void** userdata)
{
    RESOLVE_OR_FAIL
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = v.userData;
    return FMOD_OK;
}

FMOD_RESULT Channel::getIndex(int* index)
{
    RESOLVE_OR_FAIL
    if (index == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *index = r.index;
    return FMOD_OK;
}
} // namespace FMOD
