/*
 * Keeps a low-pass filter's cutoff, resonance and level curve in range and sends the two numbers
 * to the kit's DSP. Transfer only flags a curve from an older file; AwakeFromLoad rescales it,
 * because that needs the audio source on the same game object. An empty curve is filled from the
 * cutoff, so code that changes the cutoff must do so before CheckConsistency.
 */
#include "Runtime/Audio/AudioLowPassFilter.h"

#include "Runtime/Audio/AudioCurves.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Type = FMOD_DSP_TYPE_LOWPASS;
}

AudioLowPassFilter::~AudioLowPassFilter() {}

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    // Raising this number must leave the test below at 2: the flag is not stored, it is derived
    // from the file's version.
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    // Older files hold the curve over world distance.
    if (transfer.IsVersionSmallerOrEqual(2))
        m_NeedToNormalizeCurve = true;
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000;
    m_LowpassResonanceQ = 1;
    m_NeedToNormalizeCurve = false;
    // With no keys left, CheckConsistency builds the flat curve again from the cutoff set above: 1
    // - 5000 / 22000, about 0.77.
    m_LowpassLevelCustomCurve.RemoveKeys(0, m_LowpassLevelCustomCurve.GetKeyCount());
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // A bare stored curve: keys a script could not set are left out.
    m_LowpassLevelCustomCurve.RepairStoredKeys();
    // Clamped before the curve is built, so the level lies between 0 (at 22000) and just under 1
    // (at 10).
    m_CutoffFrequency = ClampOrLow(m_CutoffFrequency, 10.0f, 22000.0f);
    m_LowpassResonanceQ = ClampOrLow(m_LowpassResonanceQ, 1.0f, 10.0f);
    // A plain filter: a flat curve at its own cutoff.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        ReplaceOrAddSingleCurveValue(1.0f - m_CutoffFrequency / 22000.0f, m_LowpassLevelCustomCurve);
}

void AudioLowPassFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_NeedToNormalizeCurve)
        return;
    // Without a source the flag stays set, and a later awake can still convert the curve. With a
    // maximum distance of 500, a key at 250 moves to 0.5.
    Tovix::GameObject* go = GetGameObjectPtr();
    AudioSource* source = go != nullptr ? go->QueryComponent<AudioSource>() : nullptr;
    if (source == nullptr)
        return;
    // Once: the flag is cleared, so a later awake does not shrink the curve again.
    if (source->GetMaxDistance() > 0)
        ScaleCurveTime(m_LowpassLevelCustomCurve, 1.0f / source->GetMaxDistance());
    m_NeedToNormalizeCurve = false;
}

void AudioLowPassFilter::Update()
{
    SetFilterParameter(m_DSP, FMOD_DSP_LOWPASS_CUTOFF, m_CutoffFrequency);
    SetFilterParameter(m_DSP, FMOD_DSP_LOWPASS_RESONANCE, m_LowpassResonanceQ);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)
IMPLEMENT_CLASS(AudioLowPassFilter)
