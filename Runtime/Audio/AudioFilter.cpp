#include "Runtime/Audio/AudioFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

std::vector<AudioFilter*>& AudioFilter::LiveFilters()
{
    static std::vector<AudioFilter*> live;
    return live;
}

AudioFilter::AudioFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    LiveFilters().push_back(this);
}

AudioFilter::~AudioFilter()
{
    std::vector<AudioFilter*>& live = LiveFilters();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    Cleanup();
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

void AudioFilter::WarnNonFiniteReset(FMOD::DSP* dsp)
{
    for (AudioFilter* filter : LiveFilters())
    {
        if (dsp == nullptr || filter->m_DSP != dsp || filter->m_WarnedNonFinite)
            continue;
        filter->m_WarnedNonFinite = true;
        DebugStringToFile(Format("%s: its sound became NaN or infinite; the filter's memory was cleared and the block silenced",
                                 filter->GetClassName().c_str())
                              .c_str(),
                          0, __FILE__, __LINE__, kLogModeWarning, filter->GetInstanceID());
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioFilter)
IMPLEMENT_ABSTRACT_CLASS(AudioFilter)
