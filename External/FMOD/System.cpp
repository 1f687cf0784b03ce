// The system object: settings, start-up and shutdown, the 3D settings and
// the once-a-frame update.

#include "External/FMOD/SystemImpl.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace FMOD
{
namespace
{
// A handle keeps the slot plus one in its top byte, so this may never go above 255.
constexpr int kMaxSystems = 64;
std::mutex gSlotsLock;
// Guarded by gSlotsLock, not by a system's own lock. A system's index here is the number its
// channel handles carry; the table does not own what it points at.
SystemImpl* gSlots[kMaxSystems] = {};
// One level for the whole process, not one per system; code elsewhere reaches it only through the
// two FMOD_Debug functions at the end.
std::atomic<unsigned> gDebugLevel{0};

// The graph lock is recursive, so a method holding a Guard may call another that takes one on the
// same thread.
typedef std::lock_guard<GraphLock> Guard;
} // namespace

// Stereo and every mode without a case of its own come out as 2 channels, so the result is never
// zero.
int SpeakerModeChannels(FMOD_SPEAKERMODE mode)
{
    switch (mode)
    {
    case FMOD_SPEAKERMODE_MONO: return 1;
    case FMOD_SPEAKERMODE_QUAD: return 4;
    case FMOD_SPEAKERMODE_SURROUND: return 5;
    case FMOD_SPEAKERMODE_5POINT1: return 6;
    case FMOD_SPEAKERMODE_7POINT1: return 8;
    default: return 2;
    }
}

// Takes the lowest free slot, so the slot of a destroyed system is used again. With all 64 taken,
// m_Slot keeps its -1, which FMOD_System_Create checks for.
SystemImpl::SystemImpl()
{
    std::lock_guard<std::mutex> guard(gSlotsLock);
    for (int i = 0; i < kMaxSystems; ++i)
        if (gSlots[i] == nullptr)
        {
            gSlots[i] = this;
            m_Slot = i;
            break;
        }
}

SystemImpl::~SystemImpl()
{
    // Emptying the slot makes SystemOfHandle answer null for channel handles that outlive their
    // system. An object that never got a slot has nothing to clear.
    std::lock_guard<std::mutex> guard(gSlotsLock);
    if (m_Slot >= 0)
        gSlots[m_Slot] = nullptr;
}

// The public object is the implementation seen through another type: it has
// no state of its own.
SystemImpl* SystemImpl::FromSystem(System* system)
{
    return reinterpret_cast<SystemImpl*>(system);
}

System* SystemImpl::AsSystem()
{
    return reinterpret_cast<System*>(this);
}

SystemImpl* System::impl()
{
    return SystemImpl::FromSystem(this);
}

// Handle bits: system slot + 1 (8), generation (32), voice index (16).
Channel* SystemImpl::HandleFor(int voice)
{
    // For example slot 0, generation 1 and voice 5 give 0x0100000000010005. The value is a number
    // and not an address, so it must go through SystemOfHandle and Resolve and never be
    // dereferenced. Adding one to the slot keeps every handle different from null, even for slot
    // 0, voice 0.
    uint64_t value = (uint64_t(m_Slot + 1) << 56) | (uint64_t(m_Voices[size_t(voice)].generation) << 16) | uint64_t(voice);
    return reinterpret_cast<Channel*>(value);
}

SystemImpl* SystemImpl::SystemOfHandle(Channel* channel)
{
    uint64_t value = reinterpret_cast<uint64_t>(channel);
    // A null handle has a zero top byte, which gives slot -1 and is refused below. An empty slot
    // gives null as well, so callers have one failure to test for.
    int slot = int(value >> 56) - 1;
    if (slot < 0 || slot >= kMaxSystems)
        return nullptr;
    std::lock_guard<std::mutex> guard(gSlotsLock);
    return gSlots[slot];
}

// Looks only at the generation and voice index; the system must already have been picked by the
// handle's top byte. The pointer it returns leads into m_Voices, which init assigns anew, so it
// must not be kept after the lock is let go.
Voice* SystemImpl::Resolve(Channel* channel, int* index)
{
    uint64_t value = reinterpret_cast<uint64_t>(channel);
    unsigned voice = unsigned(value & 0xFFFF);
    // The narrowing to 32 bits drops the slot: for 0x0100000000010005 the shift leaves
    // 0x010000000001 and the cast leaves 1.
    uint32_t generation = uint32_t(value >> 16);
    if (voice >= m_Voices.size())
        return nullptr;
    Voice& v = m_Voices[voice];
    // A voice that was stopped fails the first test; a voice that has since been given a new
    // generation fails the second, so an old handle cannot steer the sound that took its place.
    if (!v.inUse || v.generation != generation)
        return nullptr;
    if (index != nullptr)
        *index = int(voice);
    return &v;
}

FMOD_RESULT System::release()
{
    // Comes first because it ends the output's thread and the stream thread, which could otherwise
    // still be using the objects freed below.
    close();
    SystemImpl* self = impl();
    self->StopAllRecording();
    // Sounds are released outside the graph lock, as their file callbacks
    // run when they go.
    for (;;)
    {
        SoundImpl* sound = nullptr;
        {
            Guard guard(self->m_Lock);
            if (self->m_Sounds.empty())
                break;
            // The sound is only looked at here, not taken off the list. ReleaseSound has to unlink
            // it, or this loop would meet the same sound again. The list is read anew on each pass
            // because the lock is let go in between.
            sound = self->m_Sounds.back();
        }
        self->ReleaseSound(sound);
    }
    {
        // This block must end before the system is deleted: the guard unlocks a mutex that lives
        // inside the object.
        Guard guard(self->m_Lock);
        while (!self->m_DSPs.empty())
            self->ReleaseDSP(self->m_DSPs.back());
        while (!self->m_Reverbs.empty())
            self->ReleaseReverb(self->m_Reverbs.back());
        // close frees this unit only when the system was initialised; deleting null does nothing.
        delete self->m_ZoneUnit;
        self->m_ZoneUnit = nullptr;
        for (ChannelGroupImpl* group : self->m_Groups)
        {
            delete group->head;
            delete group;
        }
        self->m_Groups.clear();
        self->m_Master = nullptr;
    }
    delete self;
    return FMOD_OK;
}

// Refused once the system runs, as init reads the type only when it creates the output. Autodetect
// is accepted here and turned into a real type by init.
FMOD_RESULT System::setOutput(FMOD_OUTPUTTYPE output)
{
    SystemImpl* self = impl();
    if (self->m_Initialized)
        return FMOD_ERR_INITIALIZED;
    if (int(output) < 0 || int(output) > int(FMOD_OUTPUTTYPE_LOOPBACK) || output == FMOD_OUTPUTTYPE_UNKNOWN)
        return FMOD_ERR_INVALID_PARAM;
    self->m_OutputType = output;
    return FMOD_OK;
}

// Before init this is the wish, afterwards the output in use: a system left on autodetect reports
// autodetect first, and then either OpenAL or no sound.
FMOD_RESULT System::getOutput(FMOD_OUTPUTTYPE* output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = impl();
    *output = self->m_Initialized ? self->m_ActiveOutput : self->m_OutputType;
    return FMOD_OK;
}

namespace
{
// Autodetect counts as a device type because init turns it into OpenAL whenever a device is found.
bool UsesDevices(FMOD_OUTPUTTYPE type)
{
    return type == FMOD_OUTPUTTYPE_AUTODETECT || type == FMOD_OUTPUTTYPE_OPENAL;
}
} // namespace

FMOD_RESULT System::getNumDrivers(int* numdrivers)
{
    if (numdrivers == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = impl();
    // Outputs without devices count as one driver. On a machine with no device, an autodetect
    // system therefore reports 0 drivers before init and 1 after it, when the active output has
    // become no sound.
    FMOD_OUTPUTTYPE type = self->m_Initialized ? self->m_ActiveOutput : self->m_OutputType;
    *numdrivers = UsesDevices(type) ? EnumerateOpenALDrivers(nullptr, 0) : 1;
    return FMOD_OK;
}

FMOD_RESULT System::getDriverInfo(int id, char* name, int namelen)
{
    static char names[16][256];
    SystemImpl* self = impl();
    FMOD_OUTPUTTYPE type = self->m_Initialized ? self->m_ActiveOutput : self->m_OutputType;
    const char* text = nullptr;
    if (UsesDevices(type))
    {
        int count = EnumerateOpenALDrivers(names, 16);
        if (id < 0 || id >= count)
            return FMOD_ERR_INVALID_PARAM;
        text = names[id];
    }
    else
    {
        // The single driver of an output without devices has id 0, in step with the count of 1
        // from getNumDrivers.
        if (id != 0)
            return FMOD_ERR_INVALID_PARAM;
        text = type == FMOD_OUTPUTTYPE_LOOPBACK ? "Loopback" : type == FMOD_OUTPUTTYPE_NOSOUND ? "No sound" : "File";
    }
    // The name is optional: with a null buffer or no room the call still tells whether the id is
    // valid.
    if (name != nullptr && namelen > 0)
    {
        // strncpy writes no terminator when the text fills the space, so the last byte is set by
        // hand. With namelen 5, "Loopback" is cut to "Loop" and a zero.
        std::strncpy(name, text, size_t(namelen) - 1);
        name[namelen - 1] = 0;
    }
    return FMOD_OK;
}

FMOD_RESULT System::getDriverCaps(int id, FMOD_CAPS* caps, int* controlpaneloutputrate, FMOD_SPEAKERMODE* controlpanelspeakermode)
{
    int count = 0;
    getNumDrivers(&count);
    if (id < 0 || id >= count)
        return FMOD_ERR_INVALID_PARAM;
    if (caps != nullptr)
        *caps = FMOD_CAPS_OUTPUT_MULTICHANNEL | FMOD_CAPS_OUTPUT_FORMAT_PCMFLOAT;
    // This is the mixing rate set on the system, not a rate asked of the device.
    if (controlpaneloutputrate != nullptr)
        *controlpaneloutputrate = impl()->m_SampleRate;
    // OpenAL tells no device layout: a device is taken as stereo.
    if (controlpanelspeakermode != nullptr)
        *controlpanelspeakermode = FMOD_SPEAKERMODE_STEREO;
    return FMOD_OK;
}

// Works in three ways: before init it stores the choice for init, on a running OpenAL output it
// swaps the device, and on any other running output it stores the choice for a later init.
FMOD_RESULT System::setDriver(int driver)
{
    SystemImpl* self = impl();
    int count = 0;
    getNumDrivers(&count);
    // -1 stands for the first driver and passes even when the count is 0, while an explicit 0 is
    // then refused.
    if (driver < -1 || driver >= count)
        return FMOD_ERR_INVALID_PARAM;
    if (driver == -1)
        driver = 0;
    if (!self->m_Initialized)
    {
        self->m_Driver = driver;
        return FMOD_OK;
    }
    // A running system moves to the device at once. Not under the lock: the
    // old output's thread takes it to mix, and is joined here.
    if (self->m_ActiveOutput != FMOD_OUTPUTTYPE_OPENAL)
    {
        self->m_Driver = driver;
        return FMOD_OK;
    }
    FMOD_RESULT result = FMOD_OK;
    // The new output is made before the old one is stopped, so when the device cannot be opened
    // the old one plays on and m_Driver keeps its value.
    Output* output = CreateOpenALOutput(self, driver, false, &result);
    if (output == nullptr)
        return result;
    self->m_Output->Stop();
    delete self->m_Output;
    self->m_Output = output;
    self->m_Driver = driver;
    return self->m_Output->Start();
}

FMOD_RESULT System::getDriver(int* driver)
{
    if (driver == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *driver = impl()->m_Driver;
    return FMOD_OK;
}

FMOD_RESULT System::setSpeakerMode(FMOD_SPEAKERMODE mode)
{
    SystemImpl* self = impl();
    if (self->m_Initialized)
        return FMOD_ERR_INITIALIZED;
    if (int(mode) < 0 || int(mode) >= int(FMOD_SPEAKERMODE_MAX))
        return FMOD_ERR_INVALID_PARAM;
    // The kit has no matrix encoder for mode 7: its callers fall back to stereo.
    if (mode == FMOD_SPEAKERMODE_PROLOGIC)
        return FMOD_ERR_UNSUPPORTED;
    // The mode decides the number of output channels only while setSoftwareFormat has forced none:
    // 5.1 gives 6 channels, but 2 if 2 were forced.
    self->m_SpeakerMode = mode;
    return FMOD_OK;
}

FMOD_RESULT System::getSpeakerMode(FMOD_SPEAKERMODE* mode)
{
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = impl()->m_SpeakerMode;
    return FMOD_OK;
}

FMOD_RESULT System::setSoftwareFormat(int samplerate, FMOD_SOUND_FORMAT format, int numoutputchannels, int maxinputchannels,
                                      FMOD_DSP_RESAMPLER resamplemethod)
{
    SystemImpl* self = impl();
    if (self->m_Initialized)
        return FMOD_ERR_INITIALIZED;
    // Zero output channels is valid and leaves the count to the speaker mode. A format whose
    // samples have no fixed byte size is refused through BytesPerSample. All checks come before
    // the first store, so a refused call changes nothing.
    if (samplerate < 8000 || samplerate > 192000 || BytesPerSample(format) == 0 || numoutputchannels < 0 ||
        numoutputchannels > 8 || maxinputchannels < 0 || maxinputchannels > 16)
        return FMOD_ERR_INVALID_PARAM;
    self->m_SampleRate = samplerate;
    self->m_SoftwareFormat = format;
    self->m_ForcedOutputChannels = numoutputchannels;
    self->m_MaxInputChannels = maxinputchannels;
    self->m_Resampler = resamplemethod;
    return FMOD_OK;
}

FMOD_RESULT System::getSoftwareFormat(int* samplerate, FMOD_SOUND_FORMAT* format, int* numoutputchannels, int* maxinputchannels,
                                      FMOD_DSP_RESAMPLER* resamplemethod, int* bits)
{
    SystemImpl* self = impl();
    if (samplerate != nullptr)
        *samplerate = self->m_SampleRate;
    if (format != nullptr)
        *format = self->m_SoftwareFormat;
    // Before init this works out the count by the same rule init uses, so callers can size buffers
    // early; afterwards it gives the count in use.
    if (numoutputchannels != nullptr)
        *numoutputchannels = self->m_Initialized ? self->m_OutputChannels
                                                 : (self->m_ForcedOutputChannels > 0 ? self->m_ForcedOutputChannels : SpeakerModeChannels(self->m_SpeakerMode));
    if (maxinputchannels != nullptr)
        *maxinputchannels = self->m_MaxInputChannels;
    if (resamplemethod != nullptr)
        *resamplemethod = self->m_Resampler;
    if (bits != nullptr)
        *bits = BitsPerSample(self->m_SoftwareFormat);
    return FMOD_OK;
}

FMOD_RESULT System::setDSPBufferSize(unsigned bufferlength, int numbuffers)
{
    SystemImpl* self = impl();
    if (self->m_Initialized)
        return FMOD_ERR_INITIALIZED;
    // The length is in frames: the default 1024 at 48000 Hz makes a block of about 21.3 ms.
    if (bufferlength < 64 || bufferlength > 16384 || numbuffers < 2 || numbuffers > 16)
        return FMOD_ERR_INVALID_PARAM;
    self->m_DSPBufferLength = bufferlength;
    self->m_DSPBufferCount = numbuffers;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPBufferSize(unsigned* bufferlength, int* numbuffers)
{
    SystemImpl* self = impl();
    if (bufferlength != nullptr)
        *bufferlength = self->m_DSPBufferLength;
    if (numbuffers != nullptr)
        *numbuffers = self->m_DSPBufferCount;
    return FMOD_OK;
}

FMOD_RESULT System::init(int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata)
{
    SystemImpl* self = impl();
    if (self->m_Initialized)
        return FMOD_ERR_INITIALIZED;
    // Zero is allowed and gives a system without voices. The upper bound also keeps voice indices
    // well inside the 16 bits a handle has for them.
    if (maxchannels < 0 || maxchannels > 4093)
        return FMOD_ERR_INVALID_PARAM;
    // A unique_lock rather than a Guard, because it has to be let go before the threads start,
    // ahead of the end of the function.
    std::unique_lock<GraphLock> guard(self->m_Lock);
    self->m_OutputChannels = self->m_ForcedOutputChannels > 0 ? self->m_ForcedOutputChannels : SpeakerModeChannels(self->m_SpeakerMode);
    FMOD_OUTPUTTYPE type = self->m_OutputType;
    // Without a device the system falls back to no sound, so autodetect does not make init fail on
    // a machine that has no audio.
    if (type == FMOD_OUTPUTTYPE_AUTODETECT)
        type = EnumerateOpenALDrivers(nullptr, 0) > 0 ? FMOD_OUTPUTTYPE_OPENAL : FMOD_OUTPUTTYPE_NOSOUND;

    FMOD_RESULT result = FMOD_OK;
    Output* output = nullptr;
    switch (type)
    {
    case FMOD_OUTPUTTYPE_NOSOUND:
    case FMOD_OUTPUTTYPE_NOSOUND_NRT: output = CreateNoSoundOutput(self); break;
    case FMOD_OUTPUTTYPE_WAVWRITER:
    case FMOD_OUTPUTTYPE_WAVWRITER_NRT:
        // For the WAV writer the extra driver data is the path of the file, as a C string.
        output = CreateWavWriterOutput(self, static_cast<const char*>(extradriverdata), &result);
        break;
    case FMOD_OUTPUTTYPE_OPENAL: output = CreateOpenALOutput(self, self->m_Driver, false, &result); break;
    case FMOD_OUTPUTTYPE_LOOPBACK: output = CreateOpenALOutput(self, 0, true, &result); break;
    default: result = FMOD_ERR_OUTPUT_INIT; break;
    }
    // The no-sound creator reports no result of its own, so a null output with an OK result still
    // has to become an error. The system stays uninitialised here, and init may be called again.
    if (output == nullptr)
        return result != FMOD_OK ? result : FMOD_ERR_OUTPUT_INIT;

    self->m_Voices.assign(size_t(maxchannels), Voice());
    // The history rings are sized by the output channel count, so m_OutputChannels must be settled
    // before this point.
    for (Voice& voice : self->m_Voices)
        voice.history.Reset(self->m_OutputChannels);
    // The master may exist already: getMasterChannelGroup and createChannelGroup make it before
    // init, and close leaves the groups alone. Callers' pointers to it thus stay good from one
    // init to the next.
    if (self->m_Master == nullptr)
        self->m_Master = self->NewGroup("master");
    self->m_Master->history.Reset(self->m_OutputChannels);
    // Groups made before init, or kept from an earlier run, may have histories for another channel
    // count.
    for (ChannelGroupImpl* group : self->m_Groups)
        group->history.Reset(self->m_OutputChannels);
    self->m_Clock.store(0);
    self->m_FillOnStarve = type == FMOD_OUTPUTTYPE_LOOPBACK;
    self->m_InitFlags = flags;
    self->m_ActiveOutput = type;
    self->m_Output = output;
    // Set before the output starts, because close does nothing to the output of an uninitialised
    // system and the failure path below relies on it.
    self->m_Initialized = true;
    float ignored = 0;
    getCPUUsage(nullptr, nullptr, nullptr, nullptr, &ignored); // the first figures count from here
    // Let go before any thread starts: the output's thread takes this lock to mix, and if Start
    // fails, close waits for that thread, which would hang if the lock were still held here.
    guard.unlock();
    self->StartStreamThread();
    result = output->Start();
    if (result != FMOD_OK)
    {
        close();
        return result;
    }
    return FMOD_OK;
}

// May be called again or before init; it then only stops recordings. Sounds, groups and DSP units
// are not deleted here, so they can be used after another init, while release goes on to free
// them.
FMOD_RESULT System::close()
{
    SystemImpl* self = impl();
    self->StopAllRecording();
    if (!self->m_Initialized)
        return FMOD_OK;
    // The output's thread takes the lock to mix: stop it first.
    self->m_Output->Stop();
    self->StopStreamThread();
    Guard guard(self->m_Lock);
    // Runs with both threads stopped, so no mix or stream fill is in progress while the voices let
    // go of their sounds.
    for (size_t i = 0; i < self->m_Voices.size(); ++i)
        if (self->m_Voices[i].inUse)
            self->StopVoice(int(i));
    delete self->m_Output;
    self->m_Output = nullptr;
    // The world's reverb starts silent at the next init (its rate may differ).
    delete self->m_ZoneUnit;
    self->m_ZoneUnit = nullptr;
    self->m_Initialized = false;
    return FMOD_OK;
}

FMOD_RESULT System::update()
{
    SystemImpl* self = impl();
    if (!self->m_Initialized)
        return FMOD_ERR_UNINITIALIZED;
    {
        // Made before the guard, so time spent waiting for the lock counts as update time. The
        // output's own update below lies outside this block and is not counted.
        BusyTime busy(self->m_UpdateNanos);
        Guard guard(self->m_Lock);
        self->Update3D();
    }
    // Not under the lock: the writer's update mixes, and a mix takes it.
    const bool changed = self->m_Output->Update();
    // Outside the lock: the callback may call back into the kit.
    FMOD_RESULT result = FMOD_OK;
    // What this callback returns becomes the result of update. The reports of non-finite resets
    // follow even when it is an error, and their own results are dropped.
    if (changed && self->m_Callback != nullptr)
        result = self->m_Callback(this, FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, nullptr, nullptr);
    self->ReportNonFiniteResets(this);
    return result;
}

// Gathers what to report under the lock and calls back after letting it go, so the callback may
// call into the kit. However many resets a unit had since the last update, it gets one call.
void SystemImpl::ReportNonFiniteResets(System* system)
{
    KitVector<DSP*> units;
    // The exchange reads and clears in one step, so a reset counted by the mixer at the same
    // moment is kept for the next update and not lost.
    bool mix = m_MixResets.exchange(0) != 0;
    {
        Guard guard(m_Lock);
        // The type test must come before the cast: the plugin data of a unit made by createDSP
        // belongs to its user and is no BuiltinUnit.
        for (DSPImpl* dsp : m_DSPs)
            if (dsp->type != FMOD_DSP_TYPE_UNKNOWN && dsp->state.plugindata != nullptr &&
                static_cast<BuiltinUnit*>(dsp->state.plugindata)->resets.exchange(0) != 0)
                units.push_back(dsp);
        // The world's reverb is a bare BuiltinUnit with no DSP object to hand out, so its resets
        // are reported as the mix's, with a null unit.
        if (m_ZoneUnit != nullptr && m_ZoneUnit->resets.exchange(0) != 0)
            mix = true;
    }
    // Tested only after the counters were cleared, so a callback set later hears nothing of
    // earlier resets.
    if (m_Callback == nullptr)
        return;
    for (DSP* unit : units)
        m_Callback(system, FMOD_SYSTEM_CALLBACKTYPE_NONFINITERESET, unit, nullptr);
    if (mix)
        m_Callback(system, FMOD_SYSTEM_CALLBACKTYPE_NONFINITERESET, nullptr, nullptr);
}

FMOD_RESULT System::stopOutput()
{
    SystemImpl* self = impl();
    // An output that does not override Pause answers OK and carries on, as the base class does
    // nothing; the same goes for Resume.
    return self->m_Initialized ? self->m_Output->Pause() : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT System::startOutput()
{
    SystemImpl* self = impl();
    return self->m_Initialized ? self->m_Output->Resume() : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT System::setStreamBufferSize(unsigned filebuffersize, FMOD_TIMEUNIT filebuffersizetype)
{
    if (filebuffersize == 0 || (filebuffersizetype != FMOD_TIMEUNIT_RAWBYTES && filebuffersizetype != FMOD_TIMEUNIT_PCMBYTES &&
                                filebuffersizetype != FMOD_TIMEUNIT_MS && filebuffersizetype != FMOD_TIMEUNIT_PCM))
        return FMOD_ERR_INVALID_PARAM;
    impl()->m_StreamBufferSize = filebuffersize;
    impl()->m_StreamBufferUnit = filebuffersizetype;
    return FMOD_OK;
}

FMOD_RESULT System::getStreamBufferSize(unsigned* filebuffersize, FMOD_TIMEUNIT* filebuffersizetype)
{
    if (filebuffersize != nullptr)
        *filebuffersize = impl()->m_StreamBufferSize;
    if (filebuffersizetype != nullptr)
        *filebuffersizetype = impl()->m_StreamBufferUnit;
    return FMOD_OK;
}

FMOD_RESULT System::setCallback(FMOD_SYSTEM_CALLBACK callback)
{
    impl()->m_Callback = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DRolloffCallback(FMOD_3D_ROLLOFFCALLBACK callback)
{
    Guard guard(impl()->m_Lock);
    impl()->m_Rolloff = callback;
    return FMOD_OK;
}

FMOD_RESULT System::set3DSettings(float dopplerscale, float distancefactor, float rolloffscale)
{
    // Written as negated comparisons so that NaN is refused: every comparison with NaN is false,
    // and a plain test for less than zero would let it through. The distance factor must be above
    // zero, while the two scales may be zero.
    if (!(dopplerscale >= 0) || !(distancefactor > 0) || !(rolloffscale >= 0))
        return FMOD_ERR_INVALID_PARAM;
    // update runs its 3D pass under the same lock, so a pass sees either all three old values or
    // all three new ones.
    Guard guard(impl()->m_Lock);
    impl()->m_DopplerScale = dopplerscale;
    impl()->m_DistanceFactor = distancefactor;
    impl()->m_RolloffScale = rolloffscale;
    return FMOD_OK;
}

FMOD_RESULT System::get3DSettings(float* dopplerscale, float* distancefactor, float* rolloffscale)
{
    if (dopplerscale != nullptr)
        *dopplerscale = impl()->m_DopplerScale;
    if (distancefactor != nullptr)
        *distancefactor = impl()->m_DistanceFactor;
    if (rolloffscale != nullptr)
        *rolloffscale = impl()->m_RolloffScale;
    return FMOD_OK;
}

FMOD_RESULT System::set3DListenerAttributes(int listener, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel, const FMOD_VECTOR* forward,
                                            const FMOD_VECTOR* up)
{
    // The kit keeps one listener, number 0.
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    // A NaN here would reach every 3D voice's gain and Doppler and every zone's weight.
    if (!IsFiniteOrNull(pos) || !IsFiniteOrNull(vel) || !IsFiniteOrNull(forward) || !IsFiniteOrNull(up))
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = impl();
    // All vectors have been checked by now, so one bad vector leaves the whole listener as it was.
    // Null ones keep their old values.
    Guard guard(self->m_Lock);
    if (pos != nullptr)
        self->m_ListenerPos = *pos;
    if (vel != nullptr)
        self->m_ListenerVel = *vel;
    if (forward != nullptr)
        self->m_ListenerForward = *forward;
    if (up != nullptr)
        self->m_ListenerUp = *up;
    return FMOD_OK;
}

FMOD_RESULT System::createSound(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    // A local is needed because a SoundImpl** does not convert to a Sound**; the assignment
    // afterwards converts the pointer itself to its base.
    SoundImpl* created = nullptr;
    FMOD_RESULT result = impl()->CreateSound(name_or_data, mode, exinfo, &created);
    *sound = created;
    return result;
}

FMOD_RESULT System::createStream(const char* name_or_data, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound)
{
    // The two sample flags are cleared since they ask for another kind of sound than the stream
    // flag; all other mode bits pass through.
    return createSound(name_or_data, (mode & ~(FMOD_CREATESAMPLE | FMOD_CREATECOMPRESSEDSAMPLE)) | FMOD_CREATESTREAM, exinfo, sound);
}

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = impl();
    Guard guard(self->m_Lock);
    // Made on demand, so it can be asked for before init, which then uses this same group.
    if (self->m_Master == nullptr)
        self->m_Master = self->NewGroup("master");
    *group = self->m_Master;
    return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = impl();
    Guard guard(self->m_Lock);
    if (self->m_Master == nullptr)
        self->m_Master = self->NewGroup("master");
    ChannelGroupImpl* created = self->NewGroup(name);
    // Parent and child are linked both ways under one lock, so a mix never meets a half-linked
    // group. A new group hangs directly under the master.
    created->parent = self->m_Master;
    self->m_Master->children.push_back(created);
    *group = created;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPClock(unsigned* hi, unsigned* lo)
{
    // Loaded once, so both halves come from the same moment; two loads could straddle a carry. A
    // clock of 0x100000005 gives hi 1 and lo 5.
    unsigned long long clock = impl()->m_Clock.load();
    if (hi != nullptr)
        *hi = unsigned(clock >> 32);
    if (lo != nullptr)
        *lo = unsigned(clock & 0xFFFFFFFFu);
    return FMOD_OK;
}

FMOD_RESULT System::getChannelsPlaying(int* channels)
{
    if (channels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = impl();
    Guard guard(self->m_Lock);
    int count = 0;
    // Paused voices count too, as only inUse is tested. Before the first init there are no voices
    // and the answer is 0.
    for (const Voice& voice : self->m_Voices)
        count += voice.inUse ? 1 : 0;
    *channels = count;
    return FMOD_OK;
}

FMOD_RESULT System::getCPUUsage(float* dsp, float* stream, float* geometry, float* update, float* total)
{
    // Percent of the wall time since the previous call that the mixer, the
    // stream thread and update were busy; each thread counts on its own.
    SystemImpl* self = impl();
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    const double elapsed = double(std::chrono::duration_cast<std::chrono::nanoseconds>(now - self->m_CPUSeenAt).count());
    const long long mix = self->m_MixNanos.load(), streams = self->m_StreamNanos.load(), updates = self->m_UpdateNanos.load();
    // With 5 ms of mixing in 100 ms of wall time this gives 5. The test for zero elapsed time
    // avoids a division by zero when two calls fall on the same clock tick.
    auto percent = [elapsed](long long busy) { return elapsed > 0 ? float(100.0 * double(busy) / elapsed) : 0.0f; };
    const float figures[4] = {percent(mix - self->m_SeenMixNanos), percent(streams - self->m_SeenStreamNanos), 0.0f,
                              percent(updates - self->m_SeenUpdateNanos)};
    // Each call begins a new measuring span, even one that asks for no figures. Two callers
    // polling in turn therefore each see only the time since the other's call.
    self->m_SeenMixNanos = mix;
    self->m_SeenStreamNanos = streams;
    self->m_SeenUpdateNanos = updates;
    self->m_CPUSeenAt = now;
    float* outs[4] = {dsp, stream, geometry, update};
    for (int i = 0; i < 4; ++i)
        if (outs[i] != nullptr)
            *outs[i] = figures[i];
    // The threads may be busy at the same time, so the sum can go above 100.
    if (total != nullptr)
        *total = figures[0] + figures[1] + figures[2] + figures[3];
    return FMOD_OK;
}

FMOD_RESULT System::getMemoryInfo(unsigned, unsigned, unsigned* memoryused, FMOD_MEMORY_USAGE_DETAILS* details)
{
    // Every block of the kit carries its kind; the figures cover all kinds
    // (and every system: the blocks are counted where they are made).
    if (details != nullptr)
    {
        // Fields with no matching kind below stay zero.
        std::memset(details, 0, sizeof(*details));
        // The fields are unsigned, so a larger size is held at 0xFFFFFFFF instead of wrapping to a
        // small number.
        auto bytes = [](KitMemoryKind kind) { return unsigned(std::min<size_t>(KitMemoryOfKind(kind), 0xFFFFFFFFu)); };
        details->other = bytes(kKitMemoryOther);
        details->system = bytes(kKitMemorySystem);
        details->output = bytes(kKitMemoryOutput);
        details->channel = bytes(kKitMemoryChannel);
        details->channelgroup = bytes(kKitMemoryChannelGroup);
        details->codec = bytes(kKitMemoryCodec);
        details->file = bytes(kKitMemoryFile);
        details->sound = bytes(kKitMemorySound);
        details->streambuffer = bytes(kKitMemoryStreamBuffer);
        details->dspconnection = bytes(kKitMemoryDSPConnection);
        details->dsp = bytes(kKitMemoryDSP);
        details->recordbuffer = bytes(kKitMemoryRecordBuffer);
        details->reverb = bytes(kKitMemoryReverb);
    }
    if (memoryused != nullptr)
    {
        int current = 0;
        FMOD_Memory_GetStats(&current, nullptr, false);
        *memoryused = unsigned(current);
    }
    return FMOD_OK;
}

FMOD_RESULT System::getSoundRAM(int* currentalloced, int* maxalloced, int* total)
{
    // No separate sound memory is reported: each figure asked for is zero, and null pointers are
    // skipped.
    for (int* value : {currentalloced, maxalloced, total})
        if (value != nullptr)
            *value = 0;
    return FMOD_OK;
}

FMOD_RESULT System::renderLoopback(float* out, unsigned frames)
{
    SystemImpl* self = impl();
    if (!self->m_Initialized)
        return FMOD_ERR_UNINITIALIZED;
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Outputs that do not override this answer FMOD_ERR_UNSUPPORTED from the base class.
    return self->m_Output->RenderLoopback(out, frames);
}

FMOD_RESULT System::setUserData(void* userdata)
{
    impl()->m_UserData = userdata;
    return FMOD_OK;
}

FMOD_RESULT System::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = impl()->m_UserData;
    return FMOD_OK;
}
} // namespace FMOD

FMOD_RESULT FMOD_System_Create(FMOD::System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    FMOD::SystemImpl* impl = new FMOD::SystemImpl();
    // A system without a slot could not make handles that lead back to it, so it is deleted at
    // once. The caller gets a null pointer and a memory error.
    if (impl->m_Slot < 0)
    {
        delete impl;
        *system = nullptr;
        return FMOD_ERR_MEMORY;
    }
    *system = impl->AsSystem();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Debug_SetLevel(unsigned level)
{
    FMOD::gDebugLevel.store(level);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Debug_GetLevel(unsigned* level)
{
    if (level == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *level = FMOD::gDebugLevel.load();
    return FMOD_OK;
}
