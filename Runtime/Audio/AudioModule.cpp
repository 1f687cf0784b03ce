/*
 * Connects the audio code to the rest of the engine through the IAudio interface.
 * RegisterModule_Audio hands over the class and internal-call registration, installs one
 * AudioModule object and adds hooks for profiler statistics and graphics device rebuilds;
 * CleanupModule_Audio undoes this. In between, the player loop and the script host call the
 * interface, which passes each call on to the manager, the video textures, or the sources,
 * listeners and script filters concerned. The object holds no state, so what a call does depends
 * on the objects it finds at that moment.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Interfaces/AudioCustomFilter.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Profiler/ProfilerStatsProviders.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceSetup.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Video/MovieTexture.h"

#include "Runtime/Export/WWW/WWW.h"

namespace
{
// A thin forwarding layer. Calls for the manager look it up each time and do nothing when there is
// none, so no pointer to it can go stale here.
class AudioModule final : public IAudio
{
public:
    // The player loop calls these whether or not a game has an audio manager.
    void SetPause(bool pause) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(pause);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    void Update() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->Update();
    }
    void StopVideoTextures() override { BaseVideoTexture::StopVideoTextures(); }
    void UpdateVideoTextures() override { BaseVideoTexture::UpdateVideoTextures(); }
    void PauseVideoTextures() override { BaseVideoTexture::PauseVideoTextures(); }
    // Failures of the stream show on the texture, not here.
    MovieTexture* CreateMovieTextureFromWWW(WWW& download) override
    {
        MovieTexture* texture = CreateObjectFromCode<MovieTexture>(kDefaultAwakeFromLoad);
        if (texture != nullptr)
            texture->InitStream(&download);
        return texture;
    }

    // Returns a clip bound to the download, or null if the clip cannot be created or its stream
    // cannot be opened.
    AudioClip* CreateAudioClipFromWWW(WWW& download, bool threeD, bool stream, bool compressed, FMOD_SOUND_TYPE soundType) override
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>(kDefaultAwakeFromLoad);
        if (clip == nullptr)
            return nullptr;
        // Set before InitStream, because a kit sound is given its 2D or 3D mode when it is
        // created.
        clip->Set3D(threeD);
        if (!clip->InitStream(&download, nullptr, stream, compressed, soundType))
        {
            // A clip without a stream is destroyed here, since the caller gets null and could not
            // free it.
            DestroySingleObject(clip);
            return nullptr;
        }
        return clip;
    }

    // Builds the clip from a copy of the bytes that have arrived so far, so the clip does not read
    // from the download afterwards. The clip is named after the last part of the download's
    // address.
    AudioClip* CreateAudioClipOGGFromWWW(WWW& download) override
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>(kDefaultAwakeFromLoad);
        if (clip == nullptr)
            return nullptr;
        clip->SetName(GetLastPathNameComponent(download.GetUrl()).c_str());
        // The lock covers the reads of both pointer and size as well as the copy, so that data
        // still arriving cannot move the buffer or change its size halfway. It is released before
        // the clip takes the bytes.
        download.LockPartialData();
        std::vector<std::uint8_t> bytes(download.GetPartialData(), download.GetPartialData() + download.GetPartialSize());
        download.UnlockPartialData();
        if (!clip->SetAudioData(bytes.data(), std::uint32_t(bytes.size()), false, false, 1, false, FMOD_SOUND_TYPE_OGGVORBIS,
                                FMOD_SOUND_FORMAT_PCM16))
        {
            DestroySingleObject(clip);
            return nullptr;
        }
        return clip;
    }

    bool IsFormatSupportedByPlatform(const char* extension) override { return AudioClip::IsFormatSupportedByPlatform(extension); }
    // Every filter the script host holds is one this module made.
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override
    {
        return static_cast<AudioScriptFilter*>(filter)->GetOrCreateDSP();
    }
    AudioCustomFilter* CreateAudioCustomFilter(DazuRavodorud* behaviour) override { return new AudioScriptFilter(behaviour); }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override { return static_cast<AudioScriptFilter*>(filter)->GetDSP(); }
    void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) override { dsp->setBypass(bypass); }
    // The two checks are independent: an object with both a source and a listener has the filters
    // of both applied.
    void ApplyFiltersOf(Tovix::GameObject& go) override
    {
        if (AudioSource* source = go.QueryComponent<AudioSource>())
            source->ApplyFilters();
        if (AudioListener* listener = go.QueryComponent<AudioListener>())
            listener->ApplyFilters();
    }
    void GetProfilerStats(AudioStats& stats) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->GetProfilerData(stats);
    }
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->AwakeFromLoad(mode);
    }
};

// RegisterModule_Audio passes this function and the next by address, and CleanupModule_Audio names
// the same pair to remove them, so both places must change together.
void RegisterAudioClasses()
{
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioFilter();
    RegisterClass_MovieTexture();
    RegisterClass_WebCamTexture();
}

void RegisterAudioICallModule()
{
    ExportAudioBindings();
    ExportTovixEngineWebCamTexture();
    ExportMovieTextureBindings();
}
} // namespace

IAudio* CreateAudioModule()
{
    return new AudioModule();
}

namespace
{
// The device's release and rebuild of all its resources suspend and resume
// the video textures.
const GfxDeviceRecreateHooks kVideoRecreateHooks = {&BaseVideoTexture::SuspendVideoTextures, &BaseVideoTexture::ResumeVideoTextures};

// The interface object the module installed; its clean-up frees it.
IAudio* gInstalledAudioModule = nullptr;

// Asks for the interface at each call, so with none installed the statistics are left as they
// were.
void CollectAudioProfilerStats(AudioStats& stats)
{
    if (IAudio* audio = GetIAudio())
        audio->GetProfilerStats(stats);
}
} // namespace

void RegisterModule_Audio()
{
    AddGfxDeviceRecreateHooks(&kVideoRecreateHooks);
    RegisterModuleFunctions(&RegisterAudioClasses, &RegisterAudioICallModule);
    // A second registration reuses the object made by the first, so none is leaked.
    if (gInstalledAudioModule == nullptr)
        gInstalledAudioModule = CreateAudioModule();
    SetIAudio(gInstalledAudioModule);
    GetProfilerStatsProviders().audio = &CollectAudioProfilerStats;
}

void CleanupModule_Audio()
{
    // The provider is removed first, so the profiler has no way into the module while it is taken
    // down.
    GetProfilerStatsProviders().audio = nullptr;
    // Cleared only if the installed interface is still this module's, so one set by other code
    // stays in place.
    if (GetIAudio() == gInstalledAudioModule)
        SetIAudio(nullptr);
    // IAudio has no virtual destructor: free it as what CreateAudioModule made.
    delete static_cast<AudioModule*>(gInstalledAudioModule);
    // Null lets a later RegisterModule_Audio create a new object instead of installing the freed
    // one.
    gInstalledAudioModule = nullptr;
    UnregisterModuleFunctions(&RegisterAudioClasses, &RegisterAudioICallModule);
    RemoveGfxDeviceRecreateHooks(&kVideoRecreateHooks);
}
