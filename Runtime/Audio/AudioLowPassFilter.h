#pragma once
// A resonant low-pass filter. Its curve maps distance / the source's maximum
// distance to a level; with two keys or more the audio source on the same
// game object drives the cutoff from it every update.

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Math/AnimationCurve.h"

class AudioLowPassFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioLowPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Update() override;

    float GetCutoffFrequency() const { return m_CutoffFrequency; }
    void SetCutoffFrequency(float value)
    {
        m_CutoffFrequency = value;
        Update();
    }
    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    void SetLowpassResonanceQ(float value)
    {
        m_LowpassResonanceQ = value;
        Update();
    }
    AnimationCurveTpl<float>& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }
    const AnimationCurveTpl<float>& GetCustomLowpassLevelCurve() const { return m_LowpassLevelCustomCurve; }
    void SetCustomLowpassLevelCurve(const AnimationCurveTpl<float>& curve) { m_LowpassLevelCustomCurve = curve; }
    bool GetNeedToNormalizeCurve() const { return m_NeedToNormalizeCurve; }

private:
    float m_CutoffFrequency = 5000;
    float m_LowpassResonanceQ = 1;
    AnimationCurveTpl<float> m_LowpassLevelCustomCurve;
    bool m_NeedToNormalizeCurve = false;
};
