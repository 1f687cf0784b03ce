/*
 * Keeps the chorus settings and passes each change on at once. A setter stores its value as given,
 * with no range check, and then calls Update(), so an odd value reaches Update() unchanged.
 */
#pragma once
// A chorus: the dry sound and three delayed copies whose delays swing around
// "m_Delay".

#include "Runtime/Audio/AudioFilter.h"

class AudioChorusFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioChorusFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float GetDryMix() const { return m_DryMix; }
    // The store must come before Update(), which takes no argument and can see the new value only
    // through the member.
    void SetDryMix(float value)
    {
        m_DryMix = value;
        Update();
    }
    float GetWetMix1() const { return m_WetMix1; }
    void SetWetMix1(float value)
    {
        m_WetMix1 = value;
        Update();
    }
    float GetWetMix2() const { return m_WetMix2; }
    void SetWetMix2(float value)
    {
        m_WetMix2 = value;
        Update();
    }
    float GetWetMix3() const { return m_WetMix3; }
    void SetWetMix3(float value)
    {
        m_WetMix3 = value;
        Update();
    }
    float GetDelay() const { return m_Delay; }
    void SetDelay(float value)
    {
        m_Delay = value;
        Update();
    }
    float GetRate() const { return m_Rate; }
    void SetRate(float value)
    {
        m_Rate = value;
        Update();
    }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float value)
    {
        m_Depth = value;
        Update();
    }

private:
    // The dry sound and the three delayed copies start at the same level, so none stands out until
    // a setter changes it.
    float m_DryMix = 0.5f;
    float m_WetMix1 = 0.5f;
    float m_WetMix2 = 0.5f;
    float m_WetMix3 = 0.5f;
    float m_Delay = 40.0f;
    float m_Rate = 0.8f;
    float m_Depth = 0.03f;
};
