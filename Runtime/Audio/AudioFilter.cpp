#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

AudioFilter::AudioFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

AudioFilter::~AudioFilter()
{
    Cleanup();
}

template<class TransferFunction>
void AudioFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void AudioFilter::Init()
{
    if (m_DSP != nullptr || m_Type == FMOD_DSP_TYPE_FORCEINT)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    FMOD::DSP* dsp = nullptr;
    if (manager->GetFMODSystem()->createDSPByType(m_Type, &dsp) != FMOD_OK)
        return;
    m_DSP = dsp;
    m_DSP->setBypass(!GetEnabled());
}

FMOD::DSP* AudioFilter::GetDSP()
{
    Init();
    return m_DSP;
}

void AudioFilter::AddToManager()
{
    Init();
    Update();
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Update();
}

void AudioFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    m_DSP->release();
    m_DSP = nullptr;
}

IMPLEMENT_OBJECT_SERIALIZE(AudioFilter)
IMPLEMENT_ABSTRACT_CLASS(AudioFilter)
