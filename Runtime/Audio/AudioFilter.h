#pragma once
// The base of the built-in filter components: each wraps one of the kit's
// own units, made on first need and bypassed while the component is
// disabled. The unit joins the chain of the audio source or listener on the
// same game object; the component pushes its fields to it in Update, which
// runs when the filter is enabled or awoken and after a setter, not per frame.

#include "Runtime/GameCode/Behaviour.h"

#include "External/FMOD/FMODKit.h"

#include <vector>

class AudioFilter : public Behaviour
{
    REGISTER_DERIVED_ABSTRACT_CLASS(AudioFilter, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Every live filter, so that the kit's shutdown releases every unit.
    static std::vector<AudioFilter*>& LiveFilters();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Makes the unit on first use (bypassed when the filter is disabled);
    // null without an audio system or when the kit refuses.
    FMOD::DSP* GetDSP();
    void Init();
    // Releases the unit (the kit is about to close); a later GetDSP makes a new one.
    void Cleanup();

    // The kit silenced this unit's block and cleared its memory for a NaN
    // or infinite signal: a warning for the filter that owns it, once per
    // filter. Unknown units are ignored.
    static void WarnNonFiniteReset(FMOD::DSP* dsp);

protected:
    FMOD_DSP_TYPE m_Type = FMOD_DSP_TYPE_FORCEINT;
    FMOD::DSP* m_DSP = nullptr;

private:
    bool m_WarnedNonFinite = false; // not stored
};

// In the header: every filter's Transfer starts with it. Only the
// behaviour's fields are stored.
template<class TransferFunction>
void AudioFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// Sets one parameter when the unit exists.
inline void SetFilterParameter(FMOD::DSP* dsp, int index, float value)
{
    if (dsp != nullptr)
        dsp->setParameter(index, value);
}
