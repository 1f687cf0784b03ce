#include "Runtime/Audio/AudioEchoFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Type = FMOD_DSP_TYPE_ECHO;
}

AudioEchoFilter::~AudioEchoFilter() {}

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_DryMix = 1.0f;
    m_WetMix = 1.0f;
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Compared as a signed value: a stored value with the top bit set is below 10.
    m_Delay = std::uint32_t(std::clamp(std::int32_t(m_Delay), 10, 5000));
    m_DecayRatio = ClampOrLow(m_DecayRatio, 0.0f, 1.0f);
    m_WetMix = ClampOrLow(m_WetMix, 0.0f, 1.0f);
    m_DryMix = ClampOrLow(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Update()
{
    SetFilterParameter(m_DSP, FMOD_DSP_ECHO_DELAY, float(m_Delay));
    SetFilterParameter(m_DSP, FMOD_DSP_ECHO_DECAYRATIO, m_DecayRatio);
    SetFilterParameter(m_DSP, FMOD_DSP_ECHO_DRYMIX, m_DryMix);
    SetFilterParameter(m_DSP, FMOD_DSP_ECHO_WETMIX, m_WetMix);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)
IMPLEMENT_CLASS(AudioEchoFilter)
