// Start-up, shutdown and restart of the kit, its memory callbacks, and the
// sounds and channels made for clips.

#include "Runtime/Audio/AudioManager.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Video/MoviePlayback.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioScriptFilter.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Misc/MiscCore/ReproductionLog.h"
#include "Runtime/Misc/Strings/UTF8.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include "External/FMOD/FMODErrors.h"
#include "Runtime/Export/WWW/WWW.h"

#include <atomic>
#include <cstdlib>
#include <vector>

namespace
{
// The manager that kit blocks are charged to when no object is loading.
std::atomic<const void*> gMemoryRoot{nullptr};
// FMOD_OUTPUTTYPE_AUTODETECT stands for no override, so InitNormal then leaves the output alone.
FMOD_OUTPUTTYPE gTestOutput = FMOD_OUTPUTTYPE_AUTODETECT;

// The type is a set of bits and the first match wins: a block flagged as both DSP output and
// sample data gets kMemFMODExtraDSP. Allocation, reallocation and freeing each work out the label
// here, so a given type must keep mapping to the same label.
const MemLabelId& LabelOfKitType(unsigned type)
{
    if (type & FMOD_MEMORY_DSP_OUTPUTBUFFER)
        return kMemFMODExtraDSP;
    if (type & FMOD_MEMORY_SAMPLEDATA)
        return kMemFMODSample;
    if (type & (FMOD_MEMORY_STREAM_FILE | FMOD_MEMORY_STREAM_DECODE))
        return kMemFMODStream;
    return kMemFMOD;
}

void* FMODMemoryAlloc(unsigned size, unsigned type, const char*)
{
    const bool assetMemory = (type & (FMOD_MEMORY_STREAM_FILE | FMOD_MEMORY_STREAM_DECODE | FMOD_MEMORY_SAMPLEDATA)) != 0;
    // Sample and stream blocks are charged to the root already in force, which
    // CreateAllocationBoundSound sets to the clip or other owner. Other blocks, and asset blocks
    // with no root in force, go to the manager.
    if (assetMemory && get_current_allocation_root_header_internal() != nullptr)
        return malloc_internal(size, 16, LabelOfKitType(type), 0, __FILE__, __LINE__);
    bool pushed = push_allocation_root(gMemoryRoot.load(), false);
    void* block = malloc_internal(size, 16, LabelOfKitType(type), 0, __FILE__, __LINE__);
    // Popped only if the push took effect; otherwise a root that belongs to a caller would be
    // removed.
    if (pushed)
        pop_allocation_root();
    return block;
}

void* FMODMemoryRealloc(void* ptr, unsigned size, unsigned type, const char*)
{
    return realloc_internal(ptr, size, 16, LabelOfKitType(type), 0, __FILE__, __LINE__);
}

void FMODMemoryFree(void* ptr, unsigned type, const char*)
{
    free_alloc_internal(ptr, LabelOfKitType(type));
}

// Every clip's own cleanup, as the kit is about to close.
void CleanupAllClips()
{
    AudioClip::ForEachLiveClip([](AudioClip& clip) { clip.Cleanup(); });
}
} // namespace

// Creates the kit's system if there is none, starts it for a reproduction run or for normal play,
// then adds callbacks and channel groups. It returns false at the first failure, and the steps
// after that one are not done.
bool AudioManager::InitFMOD()
{
    std::string level = GetFirstValueForARGV("fmoddebuglevel");
    // Without the argument, or with text that is not a number, the level is 0.
    FMOD_Debug_SetLevel(level.empty() ? 0u : unsigned(std::atoi(level.c_str())));

    // CloseFMOD closes the system but keeps the object, so a restart skips this block and reuses
    // the same system.
    if (m_FMODSystem == nullptr)
    {
        // The root is stored before the callbacks are installed, since FMODMemoryAlloc reads it as
        // soon as the kit allocates. The kit accepts its memory callbacks only before its first
        // system is created.
        gMemoryRoot.store(this);
        FMOD_Memory_Initialize(nullptr, 0, &FMODMemoryAlloc, &FMODMemoryRealloc, &FMODMemoryFree, FMOD_MEMORY_ALL);
        if (!ValidateFMODResult(FMOD_System_Create(&m_FMODSystem), "FMOD failed to initialize ... "))
        {
            // Null is what the other methods test to find that there is no kit.
            m_FMODSystem = nullptr;
            return false;
        }
    }
    // A reproduction run takes its own path only when it also has an input stream; in other cases
    // the normal start is used.
    if (RunningReproduction() && GetReproduceInStream() != nullptr ? !InitReproduction() : !InitNormal())
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setStreamBufferSize(64000, FMOD_TIMEUNIT_RAWBYTES), "FMOD failed to initialize ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setCallback(&AudioManager::systemCallback), "FMOD failed to setup system callbacks ... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->set3DRolloffCallback(&AudioSource::rolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return false;

    const char* groups = "FMOD failed to setup channel groups ... ";
    // Builds two chains under the master: FX_IgnoreVolume holding FX_UseVolume, and
    // NoFX_IgnoreVolume holding NoFX_UseVolume. A volume set on a UseVolume group leaves its
    // parent's own channels alone, while an effect on FX_IgnoreVolume also takes in FX_UseVolume.
    // The || chain runs in order, so the groups exist before they are linked.
    if (!ValidateFMODResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), groups) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), groups) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), groups) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume), groups) ||
        !ValidateFMODResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), groups) ||
        !ValidateFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), groups) ||
        !ValidateFMODResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), groups) ||
        !ValidateFMODResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), groups) ||
        !ValidateFMODResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), groups))
        return false;

    // Made here, on the main thread: the kit's threads only ever find it.
    InitScriptBufferManager();
    m_ActiveSpeakerMode = m_SpeakerMode;
    return true;
}

// Takes effect at the next InitNormal; a system already running keeps its output, and
// InitReproduction does not read the value.
void AudioManager::SetOutputForTests(FMOD_OUTPUTTYPE output)
{
    gTestOutput = output;
}

// The kit accepts the output type and speaker mode before init, so init comes last. The output is
// chosen before the drivers are counted, because the count depends on it.
bool AudioManager::InitNormal()
{
    if (gTestOutput != FMOD_OUTPUTTYPE_AUTODETECT && !m_DisableAudio)
        m_FMODSystem->setOutput(gTestOutput);
    int drivers = 0;
    if (!ValidateFMODResult(m_FMODSystem->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // With no device, or with audio disabled, the kit still runs on its silent output, so the rest
    // of the manager works as usual.
    if (drivers == 0 || m_DisableAudio)
        if (!ValidateFMODResult(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_NOSOUND), "FMOD failed to initialize nosound device ... "))
            return false;
    int driver = 0;
    m_FMODSystem->getDriver(&driver);
    FMOD_SPEAKERMODE driverMode = FMOD_SPEAKERMODE_STEREO;
    if (!ValidateFMODResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, nullptr, &driverMode), "FMOD failed to get driver capabilities ... "))
        return false;
    m_DriverSpeakerMode = driverMode;

    int wanted = m_SpeakerMode;
    // Asks for no more speakers than the driver reports: 5.1 on a stereo driver becomes stereo.
    // Prologic is exempt because it is surround encoded into a stereo signal, which a stereo
    // driver can carry.
    if (m_DriverSpeakerMode < wanted && wanted != FMOD_SPEAKERMODE_PROLOGIC)
        wanted = m_DriverSpeakerMode;
    // A refused mode is not fatal: the start goes on in stereo and gives up only if stereo is
    // refused too.
    if (m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE(wanted)) != FMOD_OK)
    {
        ErrorString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo.");
        if (!ValidateFMODResult(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "FMOD failed to set speaker mode ... "))
            return false;
    }
    FMOD_INITFLAGS flags = HasARGV("fmodprofiler") ? FMOD_INIT_ENABLE_PROFILE : FMOD_INIT_NORMAL;
    return ValidateFMODResult(m_FMODSystem->init(100, flags, nullptr), "FMOD failed to initialize ... ");
}

// Sends the mix to a WAV file instead of a device. This output is not real-time: it mixes when the
// kit's update is called, so the sound follows the frames that are played back and not the wall
// clock.
bool AudioManager::InitReproduction()
{
    if (!ValidateFMODResult(m_FMODSystem->setOutput(FMOD_OUTPUTTYPE_WAVWRITER_NRT), "[Reproduction]FMOD failed to initialize WAV writer output... "))
        return false;
    if (!ValidateFMODResult(m_FMODSystem->setSpeakerMode(FMOD_SPEAKERMODE_STEREO), "[Reproduction]FMOD failed to set speaker mode... "))
        return false;
    // A fixed format, 22050 Hz in 8-bit samples, makes the recording independent of the machine's
    // own device.
    if (!ValidateFMODResult(m_FMODSystem->setSoftwareFormat(22050, FMOD_SOUND_FORMAT_PCM8, 0, 6, FMOD_DSP_RESAMPLER_LINEAR),
                            "[Reproduction]FMOD failed to set software format... "))
        return false;
    std::string path = AppendPathName(AppendPathName(GetReproductionDirectory(), "Audio"), "audio_output.wav");
    // For the WAV writer, the last argument of init is the name of the file to write.
    return ValidateFMODResult(m_FMODSystem->init(100, 0x400001, const_cast<char*>(path.c_str())), "[Reproduction]FMOD failed to initialize ... ");
}

// Takes everything down in order of use: the users of sounds and units first, then the groups,
// then the clips' sounds, and the kit last, since its handles are void once it has closed. The
// system object itself is kept for InitFMOD.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem != nullptr)
    {
        // The loops here walk copies of the live lists, so a Cleanup that changes a list cannot
        // upset the walk.
        for (AudioSource* source : std::vector<AudioSource*>(AudioSource::LiveSources()))
            source->Cleanup();
        for (AudioListener* listener : std::vector<AudioListener*>(AudioListener::LiveListeners()))
            listener->Cleanup();
        for (AudioReverbZone* zone : std::vector<AudioReverbZone*>(AudioReverbZone::LiveZones()))
            zone->Cleanup();
        // Filters on no source or listener release their units too.
        for (AudioFilter* filter : std::vector<AudioFilter*>(AudioFilter::LiveFilters()))
            filter->Cleanup();
        AudioScriptFilter::ForEachLive([](AudioScriptFilter& filter) { filter.Cleanup(); });
        // Each pointer is set to null after its release, so a second CloseFMOD, as when
        // SetSampleRate goes on to ReloadFMODSounds, does not release a group twice.
        for (FMOD::ChannelGroup** group : {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume, &m_ChannelGroup_FX_UseVolume,
                                           &m_ChannelGroup_NoFX_UseVolume})
        {
            if (*group != nullptr)
                (*group)->release();
            *group = nullptr;
        }
        // The master group belongs to the kit, so it is forgotten and not released.
        m_ChannelGroup_FMODMaster = nullptr;
        // Clips go after the sources, so that the sources have been cleaned up before the sounds
        // they use are freed.
        CleanupAllClips();
        m_FMODSystem->close();
    }
    // The shared pointer is cleared before the delete, so that nobody can fetch a freed manager
    // through it, and only if it is this manager's own. By now the kit is closed and its mixer no
    // longer runs.
    if (AudioScriptBufferManager::ForKitThreads() == m_ScriptBufferManager)
        AudioScriptBufferManager::SetForKitThreads(nullptr);
    delete m_ScriptBufferManager;
    m_ScriptBufferManager = nullptr;
}

// Restarts the kit and rebuilds what CloseFMOD took down. Clips come before sources, because a
// source needs its clip's sound, and script filters get their units before sources and listeners
// set up their filters.
void AudioManager::ReloadFMODSounds()
{
    CloseFMOD();
    InitFMOD();
    AudioClip::ForEachLiveClip([](AudioClip& clip) { clip.Reload(); });
    // Script filters get new units, bypassed while their behaviour is off.
    AudioScriptFilter::ForEachLive([](AudioScriptFilter& filter) {
        if (FMOD::DSP* dsp = filter.GetOrCreateDSP())
            dsp->setBypass(filter.GetBehaviour() == nullptr || !filter.GetBehaviour()->GetEnabled());
    });
    for (AudioSource* source : std::vector<AudioSource*>(AudioSource::LiveSources()))
        source->AwakeFromLoad(kDefaultAwakeFromLoad);
    // This walk and the next read GetNext after the call, so ApplyFilters and Init must not unlink
    // the node they are called on.
    for (ListNode<AudioListener>* i = m_Listeners.front(); i != m_Listeners.end(); i = i->GetNext())
        i->GetData()->ApplyFilters();
    for (ListNode<AudioReverbZone>* i = m_ReverbZones.front(); i != m_ReverbZones.end(); i = i->GetNext())
        i->GetData()->Init();
}

void AudioManager::SetSampleRate(int rate)
{
    // The kit takes a new software format only while it is closed, so it is closed here first. The
    // second close inside ReloadFMODSounds then finds the groups already gone.
    CloseFMOD();
    if (m_FMODSystem != nullptr &&
        m_FMODSystem->setSoftwareFormat(rate, FMOD_SOUND_FORMAT_PCM16, 0, 8, FMOD_DSP_RESAMPLER_LINEAR) != FMOD_OK)
    {
        // A refused rate is reported and the reload still follows, so sound comes back with the
        // format the system had before.
        char message[128];
        std::snprintf(message, sizeof(message), "%dHz is an invalid output samplerate for this platform", rate);
        ErrorString(message);
    }
    ReloadFMODSounds();
}

// The kit calls this with its own system pointer. It deals with two events, a non-finite reset and
// a change of the device list, and answers FMOD_OK to all others.
FMOD_RESULT AudioManager::systemCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1, void*)
{
    if (type == FMOD_SYSTEM_CALLBACKTYPE_NONFINITERESET)
    {
        // With a unit in data1 the warning is left to AudioFilter. Without one the whole mix is
        // meant, and the manager's flag limits that warning to one, as a bad mix could otherwise
        // log on every block.
        if (data1 != nullptr)
            AudioFilter::WarnNonFiniteReset(static_cast<FMOD::DSP*>(data1));
        else if (AudioManager* manager = GetAudioManagerPtr(); manager != nullptr && !manager->m_WarnedNonFiniteMix)
        {
            manager->m_WarnedNonFiniteMix = true;
            WarningString("The audio mix became NaN or infinite; the block was silenced");
        }
        return FMOD_OK;
    }
    if (type != FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED)
        return FMOD_OK;
    int drivers = 0;
    FMOD_RESULT result = system->getNumDrivers(&drivers);
    // With no drivers left there is nothing to switch to, so the present output is kept.
    if (result != FMOD_OK || drivers == 0)
        return result;
    // Driver 0 is the system's default device, so sound follows the user's choice.
    result = system->setDriver(0);
    if (result != FMOD_OK)
    {
        char message[1024];
        std::snprintf(message, sizeof(message),
                      "Default audio device was changed, but the audio system failed to initialize it (%s). This may be because the audio "
                      "device that Tovix was started on and the device switched to have different sampling rates or speaker "
                      "configurations. To get sound back you can either adjust the sampling rate on the new device (on Windows using the "
                      "control panel, on Mac via the Audio MIDI Setup application), switch back to the old device or restart Tovix.",
                      FMOD_ErrorString(result));
        ErrorString(message);
    }
    return result;
}

FMOD_RESULT AudioManager::CreateAllocationBoundSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exInfo, FMOD::Sound** sound,
                                                     void* root)
{
    // While the root is pushed, FMODMemoryAlloc charges the sound's sample and stream blocks to
    // it. A null root means the manager.
    bool pushed = push_allocation_root(root != nullptr ? root : this, false);
    // Without a system the out pointer is not written, so callers set it to null beforehand and go
    // by the result.
    FMOD_RESULT result = m_FMODSystem != nullptr ? m_FMODSystem->createSound(name, mode, exInfo, sound) : FMOD_ERR_UNINITIALIZED;
    if (pushed)
        pop_allocation_root();
    return result;
}

// Makes a sound from a path, a memory block or user callbacks, depending on the mode. On failure
// it returns null and keeps the kit's error text and code in the manager.
FMOD::Sound* AudioManager::CreateFMODSound(const void* nameOrData, FMOD_CREATESOUNDEXINFO exInfo, FMOD_MODE mode, bool, void* root)
{
    if (m_FMODSystem == nullptr)
        return nullptr;
    const char* name = static_cast<const char*>(nameOrData);
    // Declared outside the block because name points into it until the sound has been created.
    UTF16Array wide;
    // Only a plain path is converted. With one of these flags the pointer is raw data, a user
    // handle or text that is already UTF-16, and converting it would spoil it.
    if ((mode & (FMOD_OPENMEMORY | FMOD_OPENUSER | FMOD_OPENMEMORY_POINT | FMOD_UNICODE)) == 0)
    {
        // A path: handed to the kit as UTF-16, two zero units at the end.
        ConvertUTF8toUTF16(std::string(name), wide);
        wide.push_back(0);
        wide.push_back(0);
        name = reinterpret_cast<const char*>(wide.data());
        mode |= FMOD_UNICODE;
    }
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = CreateAllocationBoundSound(name, mode, &exInfo, &sound, root);
    if (result != FMOD_OK)
    {
        m_LastErrorString = FMOD_ErrorString(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    // Sounds are handed out not looping, whatever loop flag they were created with.
    sound->setMode(FMOD_LOOP_OFF);
    return sound;
}

FMOD::Sound* AudioManager::CreateFMODSoundFromWWW(WWW* download, bool threeD, FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format,
                                                  unsigned frequency, unsigned channels, bool stream, bool compressed, void* root)
{
    if (m_FMODSystem == nullptr)
        return nullptr;
    // Zeroed first, so that fields not set below keep the kit's defaults. The kit checks cbsize,
    // so it must be filled in.
    FMOD_CREATESOUNDEXINFO exInfo = {};
    exInfo.cbsize = sizeof(exInfo);
    exInfo.decodebuffersize = 16384;
    exInfo.suggestedsoundtype = type;
    exInfo.format = format;
    exInfo.defaultfrequency = int(frequency);
    exInfo.numchannels = int(channels);
    // The kit reads the data through these callbacks instead of opening a file, with the download
    // as their user data.
    exInfo.useropen = &AudioClip::WWWOpen;
    exInfo.userclose = &AudioClip::WWWClose;
    exInfo.userread = &AudioClip::WWWRead;
    exInfo.userseek = &AudioClip::WWWSeek;
    exInfo.userdata = download;
    FMOD_MODE mode = FMOD_SOFTWARE | (threeD ? FMOD_3D : FMOD_2D) | FMOD_LOOP_NORMAL | FMOD_3D_CUSTOMROLLOFF;
    // MPEG data may have other bytes ahead of its first frame, so the kit is told to search for
    // it. For other types tags are skipped.
    mode |= type == FMOD_SOUND_TYPE_MPEG ? FMOD_MPEGSEARCH : FMOD_IGNORETAGS;
    if (type == FMOD_SOUND_TYPE_RAW)
        mode |= FMOD_OPENRAW;
    // Streaming wins over compression: with both set, the sound is created as a stream.
    mode |= stream ? FMOD_CREATESTREAM : compressed ? FMOD_CREATECOMPRESSEDSAMPLE : FMOD_CREATESAMPLE;
    // An exact MPEG length requires a scan of the whole file, which is left out for a stream.
    if (type == FMOD_SOUND_TYPE_MPEG && !stream)
        mode |= FMOD_ACCURATETIME;
    // The download object is the name: the callbacks take it, never as text.
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = CreateAllocationBoundSound(reinterpret_cast<const char*>(download), mode, &exInfo, &sound, root);
    if (result != FMOD_OK)
    {
        m_LastErrorString = FMOD_ErrorString(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    sound->setMode(FMOD_LOOP_OFF);
    return sound;
}

// Makes a sound without a file: the name is null, and the kit pulls 16-bit samples from
// AudioClip::pcmread with the clip as user data. The clip is also the allocation root.
FMOD::Sound* AudioManager::CreateFMODSoundFromMovie(AudioClip* clip, bool threeD)
{
    if (m_FMODSystem == nullptr || clip == nullptr || clip->GetMoviePlayback() == nullptr)
        return nullptr;
    FMOD_CREATESOUNDEXINFO exInfo = {};
    exInfo.cbsize = sizeof(exInfo);
    exInfo.decodebuffersize = MoviePlayback::kSoundDecodeFrames;
    exInfo.numchannels = clip->GetChannelCount();
    exInfo.defaultfrequency = clip->GetFrequency();
    exInfo.format = FMOD_SOUND_FORMAT_PCM16;
    exInfo.pcmreadcallback = &AudioClip::pcmread;
    exInfo.userdata = clip;
    // Twice the track's bytes; an unknown (negative or NaN) duration is the
    // longest length, as a huge one is.
    const float duration = clip->GetMoviePlayback()->GetMovieDuration();
    // At 44100 Hz, two channels and 16 bits the rate passed is 2 * 44100 * 2 * 2 = 352800 bytes
    // per second. The negated test also catches NaN, for which every comparison is false.
    exInfo.length = !(duration >= 0)
                        ? 0xFFFFFFFFu
                        : MovieTrackUnits(duration, 2.0 * double(clip->GetFrequency()) * double(clip->GetChannelCount()) *
                                                        (double(clip->GetBitsPerSample()) / 8.0));
    FMOD_MODE mode = 0x60004CA;
    // 2D and 3D exclude each other, so the 2D bit is removed as the 3D one is added.
    if (threeD)
        mode = (mode & ~FMOD_MODE(FMOD_2D)) | FMOD_3D;
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = CreateAllocationBoundSound(nullptr, mode, &exInfo, &sound, clip);
    if (result != FMOD_OK)
    {
        m_LastErrorString = FMOD_ErrorString(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    return sound;
}

// During the global pause the channel starts paused even if the caller asked otherwise, so nothing
// new is heard until the pause ends. A failure returns null and records the error.
FMOD::Channel* AudioManager::GetFreeFMODChannel(FMOD::Sound* sound, bool paused)
{
    if (m_FMODSystem == nullptr)
        return nullptr;
    FMOD::Channel* channel = nullptr;
    FMOD_RESULT result = m_FMODSystem->playSound(FMOD_CHANNEL_FREE, sound, paused || m_IsPaused, &channel);
    if (result != FMOD_OK)
    {
        m_LastErrorString = FMOD_ErrorString(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    return channel;
}
