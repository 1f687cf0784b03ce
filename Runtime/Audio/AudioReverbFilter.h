#pragma once
// The reverb filter: the kit's SFX reverb on the chain of a source or the
// listener. A preset 0 to 26 overwrites the preset-driven fields at every
// Update, so a setter of such a field has no lasting effect under a preset;
// the dry level and the reflections delay are always the filter's own.

#include "Runtime/Audio/AudioFilter.h"

class AudioReverbFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioReverbFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    void ChangeProperties();
    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset)
    {
        m_ReverbPreset = preset;
        Update();
    }

    // In kit-parameter order (the stored order differs).
    float m_DryLevel = 0;
    float m_Room = 0;
    float m_RoomHF = 0;
    float m_RoomRolloff = 10; // stored and readable; never sent
    float m_DecayTime = 1.0f;
    float m_DecayHFRatio = 0.5f;
    float m_ReflectionsLevel = -10000;
    float m_ReflectionsDelay = 0;
    float m_ReverbLevel = 0;
    float m_ReverbDelay = 0.04f;
    float m_Diffusion = 100;
    float m_Density = 100;
    float m_HFReference = 5000;
    float m_RoomLF = 0;
    float m_LFReference = 250;
    int m_ReverbPreset = 27;
};
