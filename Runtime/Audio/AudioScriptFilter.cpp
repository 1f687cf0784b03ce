// A script's OnAudioFilterRead as a kit unit: the mixer thread hands each
// block to the script through the shared filter array and takes the result.

#include "Runtime/Audio/AudioScriptFilter.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioScriptThread.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Utilities/LogAssert.h"

#include "External/FMOD/FMODErrors.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
std::vector<AudioScriptFilter*>& LiveFilters()
{
    static std::vector<AudioScriptFilter*> filters;
    return filters;
}

void LogIfFailed(FMOD_RESULT result)
{
    if (result != FMOD_OK)
        ErrorString(FMOD_ErrorString(result));
}
} // namespace

AudioScriptFilter::AudioScriptFilter(DazuRavodorud* behaviour) : m_Behaviour(behaviour)
{
    LiveFilters().push_back(this);
    Init();
}

AudioScriptFilter::~AudioScriptFilter()
{
    Cleanup();
    std::vector<AudioScriptFilter*>& live = LiveFilters();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void AudioScriptFilter::ForEachLive(void (*visit)(AudioScriptFilter&))
{
    for (AudioScriptFilter* filter : std::vector<AudioScriptFilter*>(LiveFilters()))
        visit(*filter);
}

void AudioScriptFilter::Init()
{
    if (m_DSP == nullptr)
    {
        AudioManager* manager = GetAudioManagerPtr();
        FMOD::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
        if (system != nullptr)
        {
            FMOD_DSP_DESCRIPTION description = {};
            description.read = &AudioScriptFilter::readCallback;
            description.userdata = this;
            FMOD_RESULT result = system->createDSP(&description, &m_DSP);
            if (result != FMOD_OK)
            {
                ErrorString(FMOD_ErrorString(result));
                m_DSP = nullptr;
            }
            else
                m_DSP->setBypass(true);
        }
    }
    m_Domain = scripting_domain_get();
    m_Method = nullptr;
    FindScriptMethod();
}

// Looked up on the main thread, where the mixer thread's callbacks find it;
// again until the behaviour's script object exists.
void AudioScriptFilter::FindScriptMethod()
{
    if (m_Method.load(std::memory_order_relaxed) == nullptr && m_Behaviour != nullptr)
        m_Method.store(m_Behaviour->FindMethod("OnAudioFilterRead").monoMethod, std::memory_order_release);
}

FMOD::DSP* AudioScriptFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        Init();
    FindScriptMethod();
    return m_DSP;
}

void AudioScriptFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    // Release returns once a callback that runs now has returned (the mixer
    // runs it without its lock, so the wait holds up nothing else): the
    // filter may go right after.
    LogIfFailed(m_DSP->release());
    m_DSP = nullptr;
}

void AudioScriptFilter::WaitForScriptCallback() const
{
    while (m_InScriptCallback)
        Thread::Sleep(0.01);
}

AudioScriptFilter* AudioScriptFilter::FromDSP(FMOD::DSP* dsp)
{
    if (dsp == nullptr)
        return nullptr;
    FMOD_DSP_TYPE type = FMOD_DSP_TYPE_UNKNOWN;
    void* user = nullptr;
    // The kit's own units carry no user data.
    if (dsp->getType(&type) != FMOD_OK || type != FMOD_DSP_TYPE_UNKNOWN || dsp->getUserData(&user) != FMOD_OK)
        return nullptr;
    return static_cast<AudioScriptFilter*>(user);
}

FMOD_RESULT AudioScriptFilter::readCallback(FMOD_DSP_STATE* state, float* in, float* out, unsigned length, int inChannels, int)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    AudioScriptFilter* filter = static_cast<AudioScriptFilter*>(user);
    // A behaviour switched off or leaving has its unit bypassed by the main
    // thread (under the kit's lock); the behaviour's own flags are not read
    // here, as the main thread writes them meanwhile.
    bool bypassed = false;
    if (state->instance->getBypass(&bypassed) != FMOD_OK || bypassed)
        return FMOD_OK;
    MonoMethod* scriptMethod = filter != nullptr ? filter->m_Method.load(std::memory_order_acquire) : nullptr;
    if (scriptMethod == nullptr || filter->m_Behaviour == nullptr)
        return FMOD_OK;
    AudioScriptBufferManager* buffers = AudioScriptBufferManager::ForKitThreads();
    if (buffers == nullptr)
        return FMOD_OK;
    filter->m_InScriptCallback = true;
    {
        AudioScriptThreadScope attach(filter->m_Domain);
        const unsigned n = length * unsigned(inChannels);
        MonoArray* array = nullptr;
        buffers->GetDSPFilterArray(n, array);
        MonoObject* instance = attach.CanRunScripts() ? filter->m_Behaviour->GetInstance() : nullptr;
        if (array != nullptr && instance != nullptr)
        {
            float* samples = static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float)));
            std::memcpy(samples, in, sizeof(float) * n);
            ScriptingMethodMono method;
            method.monoMethod = scriptMethod;
            method.isInstance = true;
            ScriptingInvocation invocation(method);
            invocation.object = instance;
            invocation.logException = false;
            invocation.arguments.AddArray(array);
            invocation.arguments.AddInt(inChannels);
            MonoException* exception = nullptr;
            invocation.Invoke(&exception);
            if (exception != nullptr)
                Scripting::LogException(exception, filter->m_Behaviour->GetInstanceID());
            else
                std::memcpy(out, samples, sizeof(float) * n);
        }
    }
    filter->m_InScriptCallback = false;
    return FMOD_OK;
}
