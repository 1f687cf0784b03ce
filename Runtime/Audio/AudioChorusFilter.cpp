/*
 * Keeps the settings of an FMOD chorus unit and hands them to it. Reset gives defaults, Transfer
 * moves the values to or from storage, and CheckConsistency brings them into range. Update then
 * sends them to m_DSP as they are, so loaded or edited values must pass through CheckConsistency
 * first.
 */
#include "Runtime/Audio/AudioChorusFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Type = FMOD_DSP_TYPE_CHORUS;
}

AudioChorusFilter::~AudioChorusFilter() {}

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    // The base class's data comes first; the order and names here form the stored layout, so
    // changing them affects existing data.
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = 0.5f;
    m_WetMix1 = 0.5f;
    m_WetMix2 = 0.5f;
    m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored NaN takes the low end of its range: it would reach the unit.
    m_DryMix = ClampOrLow(m_DryMix, 0.0f, 1.0f);
    m_WetMix1 = ClampOrLow(m_WetMix1, 0.0f, 1.0f);
    m_WetMix2 = ClampOrLow(m_WetMix2, 0.0f, 1.0f);
    m_WetMix3 = ClampOrLow(m_WetMix3, 0.0f, 1.0f);
    // The low end is 0.1 and not 0, so a NaN becomes 0.1, while 250 becomes 100.
    m_Delay = ClampOrLow(m_Delay, 0.1f, 100.0f);
    m_Rate = ClampOrLow(m_Rate, 0.0f, 20.0f);
    m_Depth = ClampOrLow(m_Depth, 0.0f, 1.0f);
}

void AudioChorusFilter::Update()
{
    SetFilterParameter(m_DSP, FMOD_DSP_CHORUS_DRYMIX, m_DryMix);
    SetFilterParameter(m_DSP, FMOD_DSP_CHORUS_WETMIX1, m_WetMix1);
    SetFilterParameter(m_DSP, FMOD_DSP_CHORUS_WETMIX2, m_WetMix2);
    SetFilterParameter(m_DSP, FMOD_DSP_CHORUS_WETMIX3, m_WetMix3);
    SetFilterParameter(m_DSP, FMOD_DSP_CHORUS_DELAY, m_Delay);
    SetFilterParameter(m_DSP, FMOD_DSP_CHORUS_RATE, m_Rate);
    SetFilterParameter(m_DSP, FMOD_DSP_CHORUS_DEPTH, m_Depth);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)
IMPLEMENT_CLASS(AudioChorusFilter)
