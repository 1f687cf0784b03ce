#pragma once
// The audio module's interface, installed when the module registers (before
// class initialisation). The player loop, pausing, quitting and level loads
// skip audio entirely while it is null. No virtual destructor: the module
// owns its implementation. Main thread.

class WWW;
class AudioCustomFilter;
class DazuRavodorud;
class AudioClip;
class MovieTexture;
struct AudioStats;
namespace FMOD { class DSP; }
namespace Tovix { class GameObject; }
// The audio kit's sound type; its definition must keep int as the underlying type.
enum FMOD_SOUND_TYPE : int;
// Runtime/BaseClasses/AwakeFromLoadMode.h, above this layer.
enum AwakeFromLoadMode : int;

class IAudio
{
public:
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual MovieTexture* CreateMovieTextureFromWWW(WWW& download) = 0;
    virtual AudioClip* CreateAudioClipFromWWW(WWW& download, bool threeD, bool stream, bool compressed, FMOD_SOUND_TYPE soundType) = 0;
    virtual AudioClip* CreateAudioClipOGGFromWWW(WWW& download) = 0;
    virtual bool IsFormatSupportedByPlatform(const char* extension) = 0;
    virtual FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(DazuRavodorud* behaviour) = 0;
    virtual FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) = 0;
    // The game object's source and listener take its filters again: a
    // script filter added at run time joins their chain at once.
    virtual void ApplyFiltersOf(Tovix::GameObject& go) = 0;
    virtual void GetProfilerStats(AudioStats& stats) = 0;
    virtual void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) = 0;

protected:
    ~IAudio() {}
};

// Null until the audio module registers; not owned.
IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
