#include "Runtime/Audio/AudioHighPassFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Type = FMOD_DSP_TYPE_HIGHPASS;
}

AudioHighPassFilter::~AudioHighPassFilter() {}

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_CutoffFrequency = ClampOrLow(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = ClampOrLow(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Update()
{
    SetFilterParameter(m_DSP, FMOD_DSP_HIGHPASS_CUTOFF, m_CutoffFrequency);
    SetFilterParameter(m_DSP, FMOD_DSP_HIGHPASS_RESONANCE, m_HighpassResonanceQ);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)
IMPLEMENT_CLASS(AudioHighPassFilter)
