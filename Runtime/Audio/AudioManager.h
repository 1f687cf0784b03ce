#pragma once
// The global manager of sound: owns the kit's system object and the fixed
// tree of channel groups, starts and restarts the kit, keeps the global
// pause and its correction of the mixer clock, and makes kit sounds and
// channels for clips. Main thread, except the kit's memory callbacks (any
// kit thread) and the script buffer manager, which InitFMOD makes before any
// kit thread could ask for it.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Math/Vector3.h"

#include "External/FMOD/FMODKit.h"

#include "Runtime/BaseClasses/PPtr.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class WWW;
class AudioClip;
class AudioSource;
class AudioListener;
class AudioReverbZone;
namespace Tovix { class GameObject; }
class AudioScriptBufferManager;
struct AudioStats;

class AudioManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(AudioManager, GlobalGameManager)
public:
    static void InitializeClass() {}
    static void CleanupClass() {}

    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>&) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer&) override;
    void VirtualRedirectTransfer(ProxyTransfer&) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<true>&) override;
    void VirtualRedirectTransfer(SafeBinaryRead&) override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A stored rolloff scale that is not finite makes every 3D source's gain NaN.
    void CheckConsistency() override;

    // Start-up and restart.
    bool InitFMOD();
    void CloseFMOD();
    void ReloadFMODSounds();
    void SetSampleRate(int rate);
    void SetSpeakerMode(FMOD_SPEAKERMODE mode);
    bool ValidateFMODResult(FMOD_RESULT result, const char* message);
    bool StopOutput();
    bool StartOutput();

    // Clock, pause and volume.
    double GetDSPTime() const;
    void SetPause(bool pause);
    bool GetPause() const { return m_IsPaused; }
    void SetVolume(float volume);
    float GetVolume() const { return m_CurrentVolume; }
    // The start clock of a source scheduled at `time` (seconds): absolute on
    // the clock GetDSPTime reports when positive, a delay from `now` when
    // negative; 0 for time 0 (no delay).
    unsigned long long ScheduledStartClock(double time, unsigned long long now) const;
    unsigned long long GetDSPClock() const;

    // Per frame and per fixed step (through the audio module).
    void Update();
    void FixedUpdate();

    // The registries of sources, listeners and zones, each in insertion order.
    void AddAudioSource(AudioSource* source, bool paused);
    void RemoveAudioSource(AudioSource* source);
    void UnScheduleSource(AudioSource* source);
    void ScheduleSource(AudioSource* source, double time);
    void ProcessScheduledSources();
    void StopSources();
    void AddAudioListener(AudioListener* listener);
    void RemoveAudioListener(AudioListener* listener);
    void AddAudioReverbZone(AudioReverbZone* zone);
    void RemoveAudioReverbZone(AudioReverbZone* zone);
    // The listener registered last, or null.
    AudioListener* GetAudioListener() const;
    void UpdateListener(const Vector3f& position, const Vector3f& velocity, const Vector3f& up, const Vector3f& forward);
    // 1 (fixed steps) when the object or an ancestor carries a rigid body, else 2.
    int GetAutomaticUpdateMode(Tovix::GameObject* go) const;
    size_t GetPlayingSourceCount() const { return m_Sources.size_slow(); }
    size_t GetPausedSourceCount() const { return m_PausedSources.size_slow(); }
    bool IsSourcePlayingListed(AudioSource& source) const;

    // Sounds and channels for clips; failures are kept as the last error.
    FMOD::Sound* CreateFMODSound(const void* nameOrData, FMOD_CREATESOUNDEXINFO exInfo, FMOD_MODE mode, bool useHardware, void* root);
    FMOD::Sound* CreateFMODSoundFromWWW(WWW* download, bool threeD, FMOD_SOUND_TYPE type, FMOD_SOUND_FORMAT format, unsigned frequency,
                                        unsigned channels, bool stream, bool compressed, void* root);
    FMOD::Sound* CreateFMODSoundFromMovie(AudioClip* clip, bool threeD);
    FMOD_RESULT CreateAllocationBoundSound(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exInfo, FMOD::Sound** sound, void* root);
    FMOD::Channel* GetFreeFMODChannel(FMOD::Sound* sound, bool paused);

    void GetProfilerData(AudioStats& stats);
    int GetMemoryAllocated() const;
    float GetCPUUsage() const;

    // Microphones (AudioManagerRecording.cpp).
    std::vector<std::string> GetRecordDevices();
    int GetMicrophoneDeviceIDFromName(const std::string& name);
    void GetDeviceCaps(int driver, int* minFrequency, int* maxFrequency);
    PPtr<AudioClip> StartRecord(int driver, bool loop, int lengthSec, int frequency);
    bool EndRecord(int driver);
    bool IsRecording(int driver);
    unsigned GetRecordPosition(int driver);
    FMOD::Sound* CreateSound(int driver, int lengthSec, int frequency, void* root);
    static void ReportError(const char* text, FMOD_RESULT result);
    bool HasMicrophoneAuthorization() const;

    AudioScriptBufferManager& GetScriptBufferManager();
    AudioScriptBufferManager* GetScriptBufferManagerPtr() { return m_ScriptBufferManager; }
    void InitScriptBufferManager();

    // Stored settings.
    float m_Volume = 1;
    float m_RolloffScale = 1;
    float m_SpeedOfSound = 347;
    float m_DopplerFactor = 1;
    int m_SpeakerMode = FMOD_SPEAKERMODE_STEREO;
    int m_DSPBufferSize = 0;
    bool m_DisableAudio = false;

    FMOD::System* GetFMODSystem() const { return m_FMODSystem; }
    FMOD::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    FMOD::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    const std::string& GetLastError() const { return m_LastErrorString; }
    FMOD_RESULT GetLastFMODErrorResult() const { return m_LastFMODErrorResult; }
    int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
    // The control-panel speaker mode the driver reported at the last start-up.
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }
    // The kit's output rate until a script sets another.
    static constexpr int kDefaultOutputSampleRate = 48000;
    unsigned long long GetPausedDSPTicks() const { return m_PausedDSPTicks; }

    // Tests pick the kit's output for normal start-up (the loopback device,
    // to drive the clock frame by frame); AUTODETECT is the default.
    static void SetOutputForTests(FMOD_OUTPUTTYPE output);

    static FMOD_RESULT systemCallback(FMOD::System* system, FMOD_SYSTEM_CALLBACKTYPE type, void* data1, void* data2);

private:
    bool InitNormal();
    bool InitReproduction();

    FMOD::System* m_FMODSystem = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    FMOD::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    float m_CurrentVolume = 1;
    bool m_IsPaused = false;
    bool m_WarnedNonFiniteMix = false; // the kit silenced a non-finite mix: warned once
    int m_ActiveSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    FMOD_CAPS m_DriverCaps = 0;
    int m_DriverSpeakerMode = FMOD_SPEAKERMODE_STEREO;
    std::string m_LastErrorString;
    FMOD_RESULT m_LastFMODErrorResult = FMOD_OK;
    unsigned long long m_PausedDSPTicks = 0;
    unsigned long long m_PauseStartDSPClock = 0;
    AudioScriptBufferManager* m_ScriptBufferManager = nullptr;

    std::vector<std::string> FillRecordDevices();
    std::map<std::string, int> m_RecordDeviceIDs;
    std::mutex m_RecordDeviceLock;

    List<AudioSource> m_Sources;
    List<AudioSource> m_PausedSources;
    List<AudioSource> m_ScheduledSources;
    List<AudioListener> m_Listeners;
    List<AudioReverbZone> m_ReverbZones;
};

// Where microphone authorisation is asked (the user-authorisation state sits
// above this module); granted until set. Null restores that.
void SetMicrophoneAuthorizationQuery(bool (*query)());

// The manager of the current context; null before the global managers exist.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();
