#pragma once
// The audio module's script filter: the kit unit that runs a script's
// sample callback (OnAudioFilterRead) in the mixer, behind the interface's
// AudioCustomFilter that the script component holds and deletes.
//
// The read callback runs on the kit's mixer thread; everything else on the
// main thread.

#include "Runtime/Interfaces/AudioCustomFilter.h"

#include <atomic>

class DazuRavodorud;
class AudioSource;
struct FMOD_DSP_STATE;
namespace FMOD { class DSP; }
enum FMOD_RESULT : int;
typedef struct _MonoDomain MonoDomain;
typedef struct _MonoMethod MonoMethod;

class AudioScriptFilter : public AudioCustomFilter
{
public:
    explicit AudioScriptFilter(DazuRavodorud* behaviour);
    ~AudioScriptFilter() override;

    // Makes the unit (bypassed) when there is none; records the domain.
    void Init();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    // Stops the source that plays the unit, then releases the unit.
    void Cleanup();
    void WaitForScriptCallback() const;

    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    DazuRavodorud* GetBehaviour() const { return m_Behaviour; }
    // The script filter a unit runs, or null for any other unit.
    static AudioScriptFilter* FromDSP(FMOD::DSP* dsp);
    // Every live filter, for the kit's shutdown and restart.
    static void ForEachLive(void (*visit)(AudioScriptFilter&));

    static FMOD_RESULT readCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inChannels, int outChannels);

private:
    void FindScriptMethod();

    MonoDomain* m_Domain = nullptr;
    // The script's OnAudioFilterRead, found when the filter is (re)initialised;
    // the mixer thread reads it while the main thread may still find it.
    std::atomic<MonoMethod*> m_Method{nullptr};
    FMOD::DSP* m_DSP = nullptr;
    DazuRavodorud* m_Behaviour = nullptr;
    std::atomic<bool> m_InScriptCallback{false};
    AudioSource* m_PlayingSource = nullptr;
};
