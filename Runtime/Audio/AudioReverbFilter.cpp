/*
 * Holds the settings of a reverb effect and sends them to the kit's reverb unit. Values come from
 * loading, from Reset's defaults or from a preset row, and CheckConsistency brings most of the
 * levels and times into range. Update is where they reach the sound: it first lets
 * ChangeProperties copy the chosen preset over the fields, then sends fourteen of them to the
 * unit, if there is one. A preset that has a row therefore wins over values set by hand.
 */
#include "Runtime/Audio/AudioReverbFilter.h"

#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>

AudioReverbFilter::AudioReverbFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // Tells the base class which kind of kit unit this filter stands for.
    m_Type = FMOD_DSP_TYPE_SFXREVERB;
}

AudioReverbFilter::~AudioReverbFilter() {}

// The strings are the keys under which values are stored, so renaming one would cut off data
// already saved. Their order differs from the parameter order in Update, and the two need not
// agree.
template<class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryLevel, "m_DryLevel");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
    transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}

// Sets the fields only: the preset is not applied here and the unit is not touched, so a change is
// heard after the next Update.
void AudioReverbFilter::Reset()
{
    Super::Reset();
    m_DryLevel = 0;
    m_Room = 0;
    m_RoomHF = 0;
    m_RoomRolloff = 10;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000;
    m_ReflectionsDelay = 0;
    m_ReverbLevel = 0;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100;
    m_Density = 100;
    m_HFReference = 5000;
    m_RoomLF = 0;
    m_LFReference = 250;
    m_ReverbPreset = 27;
}

// Out-of-range values move to the nearest limit: a decay time of 50 becomes 20, and a reverb delay
// of 0.25 becomes 0.1.
void AudioReverbFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryLevel = ClampOrLow(m_DryLevel, -10000.0f, 0.0f);
    m_Room = ClampOrLow(m_Room, -10000.0f, 0.0f);
    m_RoomHF = ClampOrLow(m_RoomHF, -10000.0f, 0.0f);
    // "m_RoomRolloff" is left alone: it is never sent, and the level range
    // would turn its default of 10 into 0.
    m_DecayTime = ClampOrLow(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = ClampOrLow(m_DecayHFRatio, 0.1f, 2.0f);
    m_ReflectionsLevel = ClampOrLow(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = ClampOrLow(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = ClampOrLow(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = ClampOrLow(m_Diffusion, 0.0f, 100.0f);
    m_Density = ClampOrLow(m_Density, 0.0f, 100.0f);
    m_HFReference = ClampOrLow(m_HFReference, 20.0f, 20000.0f);
    m_RoomLF = ClampOrLow(m_RoomLF, -10000.0f, 0.0f);
    m_LFReference = ClampOrLow(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::ChangeProperties()
{
    const FMOD_REVERB_PROPERTIES* row = FindReverbPreset(m_ReverbPreset);
    // A preset number without a row leaves the fields alone, which is how values set by hand
    // survive an Update.
    if (row == nullptr)
        return;
    // The row holds the levels as whole numbers, hence the casts. m_DryLevel is not taken from the
    // row, so it stays adjustable under any preset.
    m_Room = float(row->Room);
    m_RoomHF = float(row->RoomHF);
    m_DecayTime = row->DecayTime;
    m_DecayHFRatio = row->DecayHFRatio;
    m_ReflectionsLevel = float(row->Reflections);
    m_ReverbLevel = float(row->Reverb);
    m_ReverbDelay = row->ReverbDelay;
    m_Diffusion = row->Diffusion;
    m_Density = row->Density;
    m_HFReference = row->HFReference;
    m_RoomLF = float(row->RoomLF);
    m_LFReference = row->LFReference;
}

void AudioReverbFilter::Update()
{
    // Runs before the check for a unit, so the fields show the preset's values even when nothing
    // is playing through the filter.
    ChangeProperties();
    if (m_DSP == nullptr)
        return;
    // The position in this array is the kit's parameter index, so the order must follow the kit's
    // reverb parameters: m_DryLevel is 0, m_DecayTime is 3 and m_LFReference is 13. Swapping two
    // entries would compile and send values to the wrong settings.
    const float parameters[14] = {m_DryLevel,         m_Room,        m_RoomHF,      m_DecayTime,   m_DecayHFRatio,
                                  m_ReflectionsLevel, m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay, m_Diffusion,
                                  m_Density,          m_HFReference, m_RoomLF,      m_LFReference};
    for (int i = 0; i < 14; ++i)
        m_DSP->setParameter(i, parameters[i]);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)
IMPLEMENT_CLASS(AudioReverbFilter)
