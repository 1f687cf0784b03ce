#pragma once
// An echo: the dry sound plus a delayed copy that repeats, each repeat
// "m_DecayRatio" of the last.

#include "Runtime/Audio/AudioFilter.h"

#include <cstdint>

class AudioEchoFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioEchoFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    std::uint32_t GetDelay() const { return m_Delay; }
    void SetDelay(std::uint32_t value)
    {
        m_Delay = value;
        Update();
    }
    float GetDecayRatio() const { return m_DecayRatio; }
    void SetDecayRatio(float value)
    {
        m_DecayRatio = value;
        Update();
    }
    float GetDryMix() const { return m_DryMix; }
    void SetDryMix(float value)
    {
        m_DryMix = value;
        Update();
    }
    float GetWetMix() const { return m_WetMix; }
    void SetWetMix(float value)
    {
        m_WetMix = value;
        Update();
    }

private:
    std::uint32_t m_Delay = 500; // milliseconds
    float m_DecayRatio = 0.5f;
    float m_DryMix = 1.0f;
    float m_WetMix = 1.0f;
};
