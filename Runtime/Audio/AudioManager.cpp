/*
 * Carries the stored sound settings to the kit and reads clocks, load and memory figures back from
 * it. AwakeFromLoad starts the kit when there is no system object, reloads it when the stored
 * speaker mode is not the active one, and then applies volume and 3D settings. The clock, volume
 * and profiler methods test m_FMODSystem first and return zero or do nothing without it.
 * GetDSPTime and ScheduledStartClock share m_PausedDSPTicks, so times given by scripts and times
 * reported to them leave out global pauses.
 */
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Math/FiniteChecks.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioClock.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioStats.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

#include "External/FMOD/FMODErrors.h"

#include <cmath>
#include <type_traits>

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

AudioManager::~AudioManager()
{
    // Runs while the system object still exists; the release after it gives up the object itself.
    CloseFMOD();
    if (m_FMODSystem != nullptr)
        m_FMODSystem->release();
    m_FMODSystem = nullptr;
}

namespace
{
// Build targets whose players read the short form.
bool WritesShortForm(int platform)
{
    return platform == 18 || platform == 20;
}
} // namespace

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", 2048);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    // Only the plain streamed writer can choose the short form, which goes from the rolloff scale
    // straight to m_DisableAudio. The constexpr test also keeps GetBuildTarget from being required
    // of the other transfer types.
    bool shortForm = false;
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite<false>>)
        shortForm = WritesShortForm(transfer.GetBuildTarget().platform);
    if (!shortForm)
    {
        transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_SpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    }
    // The last field: no alignment follows.
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
}

void AudioManager::VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) { Transfer(t); }
void AudioManager::VirtualRedirectTransfer(StreamedBinaryRead<false>& t) { ObjectStreamedReadRedirect(*this, t); }
// No object references: only the base part is walked.
void AudioManager::VirtualRedirectTransfer(RemapPPtrTransfer& t) { Super::Transfer(t); }
void AudioManager::VirtualRedirectTransfer(ProxyTransfer& t) { ObjectProxyTransferRedirect(*this, t); }
void AudioManager::VirtualRedirectTransfer(StreamedBinaryRead<true>& t) { ObjectStreamedReadRedirect(*this, t); }
void AudioManager::VirtualRedirectTransfer(SafeBinaryRead& t) { ObjectSafeBinaryReadRedirect(*this, t); }

void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Only NaN and the infinities are replaced, by the default of 1; a finite value is kept, even
    // zero or a negative one.
    if (!IsFinite(m_RolloffScale))
        m_RolloffScale = 1;
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_FMODSystem == nullptr)
    {
        // The start can fail and leave the pointer null. The awake then ends early, since
        // everything below needs the system, and a later awake tries again.
        InitFMOD();
        m_IsPaused = false;
        if (m_FMODSystem == nullptr)
            return;
    }
    // A reload can lose the system as well, hence the second null test.
    if (m_ActiveSpeakerMode != m_SpeakerMode)
    {
        ReloadFMODSounds();
        if (m_FMODSystem == nullptr)
            return;
    }
    // Loading goes back to the stored volume and drops whatever SetVolume set at run time, as that
    // changes only m_CurrentVolume.
    m_CurrentVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        m_ChannelGroup_FX_UseVolume->setVolume(m_CurrentVolume);
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        m_ChannelGroup_NoFX_UseVolume->setVolume(m_CurrentVolume);
    // The middle argument is the kit's distance factor: 1 means one world unit per metre.
    m_FMODSystem->set3DSettings(m_DopplerFactor, 1, m_RolloffScale);
}

bool AudioManager::ValidateFMODResult(FMOD_RESULT result, const char* message)
{
    if (result == FMOD_OK)
        return true;
    // Kept until the next failure; a success does not clear it. The message and the kit's text are
    // joined without a separator, so the caller's message brings its own.
    m_LastErrorString = FMOD_ErrorString(result);
    m_LastFMODErrorResult = result;
    ErrorString((std::string(message) + m_LastErrorString).c_str());
    return false;
}

bool AudioManager::StopOutput()
{
    // False both when there is no system and when the kit refuses.
    return m_FMODSystem != nullptr && m_FMODSystem->stopOutput() == FMOD_OK;
}

bool AudioManager::StartOutput()
{
    return m_FMODSystem != nullptr && m_FMODSystem->startOutput() == FMOD_OK;
}

unsigned long long AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned hi = 0, lo = 0;
    m_FMODSystem->getDSPClock(&hi, &lo);
    // The cast comes before the shift, so the high half is not lost: hi 1 and lo 5 give
    // 4294967301.
    return (unsigned long long)hi << 32 | lo;
}

double AudioManager::GetDSPTime() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (rate <= 0)
        return 0;
    // During a global pause the clock stands still at the pause's start.
    unsigned long long clock = m_IsPaused ? m_PauseStartDSPClock : GetDSPClock();
    // Ticks spent in earlier pauses are taken out: clock 480000 with 96000 paused ticks at 48000
    // Hz reads 8 seconds.
    return double(clock - m_PausedDSPTicks) / double(rate);
}

unsigned long long AudioManager::ScheduledStartClock(double time, unsigned long long now) const
{
    if (time == 0 || m_FMODSystem == nullptr)
        return 0;
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The reverse of GetDSPTime: with 96000 paused ticks at 48000 Hz, time 8 stands for mixer
    // clock 480000.
    if (time > 0)
        return ClockAfter(m_PausedDSPTicks, time, rate);
    // A delay counts from the raw mixer clock, so the paused ticks play no part: -0.5 at 48000 Hz
    // lands 24000 ticks after now.
    return ClockAfter(now, -time, rate);
}

void AudioManager::SetVolume(float volume)
{
    // Without a system the value is not remembered, and GetVolume keeps the old one.
    if (m_FMODSystem == nullptr)
        return;
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        m_ChannelGroup_FX_UseVolume->setVolume(volume);
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        m_ChannelGroup_NoFX_UseVolume->setVolume(volume);
    m_CurrentVolume = volume;
}

void AudioManager::SetSpeakerMode(FMOD_SPEAKERMODE mode)
{
    // Stored even when no reload follows. The comparison is with the active mode, so asking for
    // the mode already running costs no restart.
    m_SpeakerMode = mode;
    if (m_ActiveSpeakerMode != mode)
        ReloadFMODSounds();
}

void AudioManager::GetProfilerData(AudioStats& stats)
{
    if (m_FMODSystem == nullptr)
        return;
    stats.totalSources = AudioSource::s_AudioSourceCount;
    stats.playingSources = int(m_Sources.size_slow());
    // Every source outside the playing list counts here, stopped ones included.
    stats.pausedSources = stats.totalSources - stats.playingSources;
    stats.audioClipCount = AudioClip::s_AudioClipCount;
    m_FMODSystem->getChannelsPlaying(&stats.playingVoices);
    float dsp = 0, stream = 0, total = 0;
    m_FMODSystem->getCPUUsage(&dsp, &stream, nullptr, nullptr, &total);
    // Percentages are kept as whole tenths, rounded to the nearest: 12.34 becomes 123.
    auto tenths = [](float percent) { return int(std::floor(percent * 10.0f + 0.5f)); };
    stats.totalAudioCPU = tenths(total);
    stats.dspCPU = tenths(dsp);
    stats.streamCPU = tenths(stream);
    // Taken from the rounded figures so that the parts add up to the total: 123 with 45 and 6
    // leaves 72.
    stats.otherCPU = stats.totalAudioCPU - stats.dspCPU - stats.streamCPU;
    MemoryManager& memory = GetMemoryManager();
    auto bytes = [&memory](const MemLabelId& label) { return int(memory.GetAllocatedMemory(label)); };
    stats.streamingMemory = bytes(kMemFMODStream);
    stats.sampleMemory = bytes(kMemFMODSample);
    stats.extraDSPBufferMemory = bytes(kMemFMODExtraDSP);
    stats.otherAudioBuffers = bytes(kMemAudioData);
    stats.totalAudioMemory = bytes(kMemAudioData) + bytes(kMemAudio) + bytes(kMemFMOD) + stats.extraDSPBufferMemory + stats.sampleMemory +
                             stats.streamingMemory;
    FMOD_MEMORY_USAGE_DETAILS details = {};
    m_FMODSystem->getMemoryInfo(0xFFFFFFFFu, 0xFFFFFFFFu, nullptr, &details);
    stats.voiceMemory = int(details.channel + details.channelgroup);
    stats.dspMemory = int(details.dspconnection + details.dsp);
    stats.codecMemory = int(details.dspcodec + details.codec);
    stats.recordMemory = int(details.recordbuffer);
    stats.reverbMemory = int(details.reverb);
    // The remainder after the named parts, so those parts and this one together equal
    // totalAudioMemory.
    stats.otherMemory = stats.totalAudioMemory - (stats.streamingMemory + stats.sampleMemory + stats.voiceMemory + stats.dspMemory +
                                                  stats.extraDSPBufferMemory + stats.codecMemory + stats.recordMemory +
                                                  stats.reverbMemory + stats.otherAudioBuffers);
}

int AudioManager::GetMemoryAllocated() const
{
    int current = 0;
    // A statistic of the whole kit, not of one system, so no null test is needed.
    FMOD_Memory_GetStats(&current, nullptr, false);
    return current;
}

float AudioManager::GetCPUUsage() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    float total = 0;
    m_FMODSystem->getCPUUsage(nullptr, nullptr, nullptr, nullptr, &total);
    return total;
}

AudioScriptBufferManager& AudioManager::GetScriptBufferManager()
{
    if (m_ScriptBufferManager == nullptr)
        InitScriptBufferManager();
    return *m_ScriptBufferManager;
}

void AudioManager::InitScriptBufferManager()
{
    // A second call keeps the first manager, whose pointer the kit threads may already hold.
    if (m_ScriptBufferManager != nullptr)
        return;
    // Fallbacks for when there is no system to ask.
    unsigned length = 1024;
    int outputs = 2, inputs = 2;
    if (m_FMODSystem != nullptr)
    {
        m_FMODSystem->getDSPBufferSize(&length, nullptr);
        m_FMODSystem->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
    }
    // Sized for the wider of the two sides: 1024 frames with 6 outputs and 2 inputs give 6144.
    m_ScriptBufferManager = new AudioScriptBufferManager(4096, length * unsigned(outputs > inputs ? outputs : inputs));
    // Published only once the object is fully built.
    AudioScriptBufferManager::SetForKitThreads(m_ScriptBufferManager);
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerPtrFromContext(ManagerContext::kAudioManager));
}

AudioManager& GetAudioManager()
{
    return static_cast<AudioManager&>(GetManagerFromContext(ManagerContext::kAudioManager));
}

IMPLEMENT_CLASS_HAS_INIT(AudioManager)
