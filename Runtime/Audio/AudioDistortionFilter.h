#pragma once
// Distortion: a soft clipper whose knee sharpens with the level.

#include "Runtime/Audio/AudioFilter.h"

class AudioDistortionFilter : public AudioFilter
{
    REGISTER_DERIVED_CLASS(AudioDistortionFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE()
public:
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float GetDistortionLevel() const { return m_DistortionLevel; }
    void SetDistortionLevel(float value)
    {
        m_DistortionLevel = value;
        Update();
    }

private:
    float m_DistortionLevel = 0.5f;
};
