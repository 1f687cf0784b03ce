#pragma once
// The audio kit: a software mixer of our own. A System owns up to
// `maxchannels` voices, a tree of channel groups with DSP chains, the mixer
// clock and an output (OpenAL Soft device, OpenAL loopback, no sound, WAV
// file). Sounds are decoded samples, compressed samples (one decoder per
// playing channel) or streams (one channel each, decoded on the stream
// thread).
//
// Threads: the mixer thread runs the DSP read callbacks and mixes; the stream
// thread runs decoders and the PCM read and file callbacks. The API is called
// from the main thread; every call takes the system's mixer lock.
//
// A Channel* is a handle (system slot, voice index, generation), never an
// address: a voice that was stolen or has finished answers
// FMOD_ERR_INVALID_HANDLE to every call, so a kept handle never reaches freed
// state. Sounds, groups, DSPs and reverbs are objects that their owner
// releases; System::release releases every one left (stopping what plays),
// so their pointers dangle after it. Callbacks are never owned: each must
// stay callable until it is replaced or its object is released.
//
// Units: volumes are linear gains, pans -1 (left) to 1 (right), frequencies
// in Hz, positions and distances in the caller's units (distancefactor says
// how many make a meter), velocities in units per second, angles in degrees.
// Non-finite values: the channel's volume, frequency and pan refuse them with
// FMOD_ERR_INVALID_FLOAT, the range-checked setters with
// FMOD_ERR_INVALID_PARAM; 3D positions and velocities are stored unchecked
// (see set3DAttributes).

#include "External/FMOD/FMODTypes.h"

namespace FMOD
{
class SystemImpl;

class System
{
public:
    FMOD_RESULT release();

    // Before init.
    FMOD_RESULT setOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT getOutput(FMOD_OUTPUTTYPE* output);
    FMOD_RESULT getNumDrivers(int* numdrivers);
    FMOD_RESULT getDriverInfo(int id, char* name, int namelen);
    FMOD_RESULT getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate, FMOD_SPEAKERMODE* controlpanelspeakermode);
    FMOD_RESULT setDriver(int driver);
    FMOD_RESULT getDriver(int* driver);
    FMOD_RESULT setSpeakerMode(FMOD_SPEAKERMODE mode);
    FMOD_RESULT getSpeakerMode(FMOD_SPEAKERMODE* mode);
    FMOD_RESULT setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels, int maxinputchannels, FMOD_DSP_RESAMPLER resamplemethod);
    FMOD_RESULT getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels, int* maxinputchannels, FMOD_DSP_RESAMPLER* resamplemethod, int* bits);
    FMOD_RESULT setDSPBufferSize(unsigned bufferlength, int numbuffers);
    FMOD_RESULT getDSPBufferSize(unsigned* bufferlength, int* numbuffers);

    // maxchannels 0 to 4093, else FMOD_ERR_INVALID_PARAM. extradriverdata: the file path for the WAV writers,
    // read during the call; else unused.
    FMOD_RESULT init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata);
    // Stops every voice and the output; the object stays for a later init.
    FMOD_RESULT close();
    // Once per frame: 3D and rolloff, device-list polling (system callback
    // type 0), the WAV writer's block, the units and mix silenced for a
    // non-finite signal since the last update (type 1, once per unit).
    FMOD_RESULT update();
    FMOD_RESULT stopOutput();
    FMOD_RESULT startOutput();

    FMOD_RESULT setStreamBufferSize(unsigned filebuffersize, FMOD_TIMEUNIT filebuffersizetype);
    FMOD_RESULT getStreamBufferSize(unsigned* filebuffersize, FMOD_TIMEUNIT* filebuffersizetype);
    // Called from update, on the main thread.
    FMOD_RESULT setCallback(FMOD_SYSTEM_CALLBACK callback);
    // Called from update under the mixer lock: it must not call the kit.
    // Its answer replaces the kit's attenuation (a gain, 1 at the source).
    FMOD_RESULT set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback);
    // dopplerscale >= 0, distancefactor > 0 (units per meter), rolloffscale
    // >= 0; anything else, NaN included, is FMOD_ERR_INVALID_PARAM.
    FMOD_RESULT set3DSettings(float dopplerscale, float distancefactor, float rolloffscale);
    FMOD_RESULT get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale);
    // One listener (index 0); null vectors keep their value. A vector with a
    // NaN or infinite part is refused (FMOD_ERR_INVALID_PARAM, nothing
    // changed): it would give reverb zones a NaN weight, 3D voices their
    // min-distance gain, and stop every voice that has Doppler.
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel, const FMOD_VECTOR* forward, const FMOD_VECTOR* up);

    // name_or_data: a UTF-8 path, a UTF-16 path with FMOD_UNICODE, memory
    // with FMOD_OPENMEMORY(_POINT), anything with user file callbacks (the
    // callbacks get it as the name and never read it as text). exinfo is read
    // during the call; its file or PCM callbacks and user data are kept and
    // called (on the stream thread) until the sound is released. Memory given
    // with FMOD_OPENMEMORY is copied when the sound decodes later (compressed
    // samples, streams); FMOD_OPENMEMORY_POINT memory must outlive the sound.
    // The sound is the caller's to release (or System::release's).
    FMOD_RESULT createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT createDSP(const FMOD_DSP_DESCRIPTION* description, DSP** dsp);
    // The kit's own units: low-pass, high-pass, echo, distortion, chorus and
    // SFX reverb; any other type is FMOD_ERR_PLUGIN_MISSING.
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    // A reverb placed in the world; the listener hears the zones around it
    // blended by distance through the reverb the channels send to.
    FMOD_RESULT createReverb(Reverb** reverb);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);

    // The channel is a handle: it needs no release and goes stale when the
    // voice ends or is stolen. The sound must live while it plays.
    FMOD_RESULT playSound(FMOD_CHANNELINDEX channelid, Sound* sound, bool paused, Channel** channel);
    FMOD_RESULT playDSP(FMOD_CHANNELINDEX channelid, DSP* dsp, bool paused, Channel** channel);

    // Frames mixed since init.
    FMOD_RESULT getDSPClock(unsigned* hi, unsigned* lo);
    FMOD_RESULT getChannelsPlaying(int* channels);
    // Percent of the wall time since the previous call spent mixing (dsp),
    // filling streams and in update; total is their sum.
    FMOD_RESULT getCPUUsage(float* dsp, float* stream, float* geometry, float* update, float* total);
    // The kit's live blocks by kind (all memory bits) and their total.
    FMOD_RESULT getMemoryInfo(unsigned memorybits, unsigned event_memorybits, unsigned* memoryused, FMOD_MEMORY_USAGE_DETAILS* details);
    FMOD_RESULT getSoundRAM(int* currentalloced, int* maxalloced, int* total);

    // Loopback output only: mixes `frames` frames on the calling thread and
    // renders them through OpenAL's loopback device into `out` (interleaved
    // float, the output's channel count).
    FMOD_RESULT renderLoopback(float* out, unsigned frames);

    // Recording: the capture devices that open (OpenAL Soft capture), each
    // recording mono PCM16 into a user sample on a capture thread of its own.
    FMOD_RESULT getRecordNumDrivers(int* numdrivers);
    FMOD_RESULT getRecordDriverInfo(int id, char* name, int namelen);
    FMOD_RESULT getRecordDriverCaps(int id, FMOD_CAPS* caps, int* minfrequency, int* maxfrequency);
    // The sound: a user sample (OPENUSER without a read callback) of one
    // channel in PCM16; recording wraps to its start when looping, else stops
    // at its end.
    FMOD_RESULT recordStart(int id, Sound* sound, bool loop);
    FMOD_RESULT recordStop(int id);
    // Frames written since the start, wrapped to the sound's length; any thread.
    FMOD_RESULT getRecordPosition(int id, unsigned* position);
    FMOD_RESULT isRecording(int id, bool* recording);

    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

private:
    friend class SystemImpl;
    System() = default;
    ~System() = default;
    SystemImpl* impl();
};

class Sound
{
public:
    // Stops every channel playing it, waits for a fill under way, then frees
    // it; the pointer dangles afterwards.
    FMOD_RESULT release();
    FMOD_RESULT getSystemObject(System** system);
    // Samples only; the range must lie inside the sound's bytes.
    FMOD_RESULT lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2);
    FMOD_RESULT unlock(void* ptr1, void* ptr2, unsigned len1, unsigned len2);
    // Each value out of its range keeps the old one (NaN included): frequency
    // above 0, volume at or above 0, pan -1..1. A priority outside -1..256 is
    // FMOD_ERR_INVALID_PARAM.
    FMOD_RESULT setDefaults(float frequency, float volume, float pan, int priority);
    FMOD_RESULT getDefaults(float* frequency, float* volume, float* pan, int* priority);
    FMOD_RESULT getLength(unsigned* length, FMOD_TIMEUNIT lengthtype);
    FMOD_RESULT getFormat(FMOD_SOUND_TYPE* type, FMOD_SOUND_FORMAT* format, int* channels, int* bits);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT getOpenState(FMOD_OPENSTATE* openstate, unsigned* percentbuffered, bool* starving);
    FMOD_RESULT getMemoryInfo(unsigned memorybits, unsigned event_memorybits, unsigned* memoryused, FMOD_MEMORY_USAGE_DETAILS* details);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    Sound() = default;
    ~Sound() = default;
};

class Channel
{
public:
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT isPlaying(bool* isplaying);
    // Linear gain; negative volumes become 0, no upper clamp.
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    // Hz, unclamped. Negative frequencies play backwards.
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    // Clamped to -1..1.
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT getPan(float* pan);
    // Mixer-clock delays: the voice starts at the START clock and stops
    // before the END clock, to the frame.
    FMOD_RESULT setDelay(FMOD_DELAYTYPE delaytype, unsigned delayhi, unsigned delaylo);
    FMOD_RESULT getDelay(FMOD_DELAYTYPE delaytype, unsigned* delayhi, unsigned* delaylo);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT getMute(bool* mute);
    // 0 is the most important, 256 the least.
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT getPriority(int* priority);
    FMOD_RESULT setPosition(unsigned position, FMOD_TIMEUNIT postype);
    FMOD_RESULT getPosition(unsigned* position, FMOD_TIMEUNIT postype);
    FMOD_RESULT setChannelGroup(ChannelGroup* group);
    FMOD_RESULT getChannelGroup(ChannelGroup** group);
    // 3D channels only (FMOD_ERR_NEEDS3D otherwise); null keeps a value. A
    // vector with a NaN or infinite part is refused (FMOD_ERR_INVALID_PARAM,
    // nothing changed): a NaN velocity would raise the Doppler pitch to its
    // ceiling, a NaN position hand rolloff callbacks a NaN distance.
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel);
    // 0 <= min <= max, else FMOD_ERR_INVALID_PARAM (NaN included).
    FMOD_RESULT set3DMinMaxDistance(float mindistance, float maxdistance);
    FMOD_RESULT get3DMinMaxDistance(float* mindistance, float* maxdistance);
    // The cone around the orientation: whole level within half the inside
    // angle of it, the outside volume beyond half the outside angle, linear
    // between. Angles 0..360 with inside <= outside; 360 and 360: no cone.
    FMOD_RESULT set3DConeSettings(float insideconeangle, float outsideconeangle, float outsidevolume);
    FMOD_RESULT get3DConeSettings(float* insideconeangle, float* outsideconeangle, float* outsidevolume);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    // Spread (degrees, 0..360) narrows the 3D pan towards the centre.
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT get3DSpread(float* angle);
    // 0..1, else FMOD_ERR_INVALID_PARAM.
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT get3DPanLevel(float* level);
    // 0..5, else FMOD_ERR_INVALID_PARAM.
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT get3DDopplerLevel(float* level);
    FMOD_RESULT getCurrentSound(Sound** sound);
    FMOD_RESULT getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype);
    FMOD_RESULT getWaveData(float* wavearray, int numvalues, int channeloffset);
    FMOD_RESULT addDSP(DSP* dsp);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);
    FMOD_RESULT getIndex(int* index);
    // The send into the world's reverb (Room in millibels; -10000: none).
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* prop);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* prop);

private:
    Channel() = delete;
};

class ChannelGroup
{
public:
    // The master group belongs to the system (FMOD_ERR_INVALID_HANDLE).
    FMOD_RESULT release();
    // Linear gain 0 to 1e6, else FMOD_ERR_INVALID_PARAM (NaN included).
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT stop();
    // Reparents the child under this group.
    FMOD_RESULT addGroup(ChannelGroup* group);
    FMOD_RESULT getParentGroup(ChannelGroup** group);
    FMOD_RESULT getDSPHead(DSP** dsp);
    // Inserts at the head of the chain: the unit added last runs last.
    FMOD_RESULT addDSP(DSP* dsp);
    FMOD_RESULT getSpectrum(float* spectrumarray, int numvalues, int channeloffset, FMOD_DSP_FFT_WINDOW windowtype);
    FMOD_RESULT getWaveData(float* wavearray, int numvalues, int channeloffset);
    FMOD_RESULT getName(char* name, int namelen);
    FMOD_RESULT getNumChannels(int* numchannels);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    ChannelGroup() = default;
    ~ChannelGroup() = default;
};

class DSP
{
public:
    // A group's head goes with its group (FMOD_ERR_INVALID_PARAM).
    FMOD_RESULT release();
    // Disconnects the unit from whatever chain holds it.
    FMOD_RESULT remove();
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);
    FMOD_RESULT setBypass(bool bypass);
    FMOD_RESULT getBypass(bool* bypass);
    // The value is stored as given and handed to the unit's own setter,
    // which clamps or refuses it.
    FMOD_RESULT setParameter(int index, float value);
    FMOD_RESULT getParameter(int index, float* value, char* valuestr, int valuestrlen);
    FMOD_RESULT getNumParameters(int* numparams);
    FMOD_RESULT getType(FMOD_DSP_TYPE* type);
    FMOD_RESULT setUserData(void* userdata);
    FMOD_RESULT getUserData(void** userdata);

protected:
    DSP() = default;
    ~DSP() = default;
};

// A reverb zone: full strength within `mindistance` of its position, fading
// to nothing at `maxdistance` (0 <= min <= max and a finite position, else
// FMOD_ERR_INVALID_PARAM).
class Reverb
{
public:
    FMOD_RESULT release();
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance);
    FMOD_RESULT get3DAttributes(FMOD_VECTOR* position, float* mindistance, float* maxdistance);
    FMOD_RESULT setProperties(const FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT getProperties(FMOD_REVERB_PROPERTIES* properties);
    FMOD_RESULT setActive(bool active);
    FMOD_RESULT getActive(bool* active);

protected:
    Reverb() = default;
    ~Reverb() = default;
};
} // namespace FMOD

// Before any system: every block the kit allocates goes through these
// (poolmem must be null: the kit has no pool of its own).
FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                                   FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                                   unsigned memtypeflags);
FMOD_RESULT FMOD_Memory_GetStats(int* currentalloced, int* maxalloced, bool blocking);
FMOD_RESULT FMOD_Debug_SetLevel(unsigned level);
FMOD_RESULT FMOD_Debug_GetLevel(unsigned* level);
FMOD_RESULT FMOD_System_Create(FMOD::System** system);
