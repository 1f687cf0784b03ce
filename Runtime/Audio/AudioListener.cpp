#include "Runtime/Audio/AudioListener.h"

#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Utilities/LogAssert.h"

#include "External/FMOD/FMODErrors.h"

#include <algorithm>
#include <cmath>

namespace
{
void DidAddComponent(void* receiver, int, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.00001f)
        return Vector3f(0, 0, 0);
    return Vector3f(v.x / length, v.y / length, v.z / length);
}
} // namespace

std::vector<AudioListener*>& AudioListener::LiveListeners()
{
    static std::vector<AudioListener*> live;
    return live;
}

AudioListener::AudioListener(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Node(this) {
    LiveListeners().push_back(this);
}

AudioListener::~AudioListener()
{
    std::vector<AudioListener*>& live = LiveListeners();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
    m_Node.RemoveFromList();
}

void AudioListener::InitializeClass()
{
    Tovix::GameObject::RegisterMessageHandler(ClassID(AudioListener), kDidAddComponent, &DidAddComponent, ClassID(Component));
}

template<class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

Transform* AudioListener::GetCurrentTransform() const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponentTransform() : nullptr;
}

void AudioListener::AddToManager()
{
    if (Transform* transform = GetCurrentTransform())
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioListener(this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioListener(this);
}

void AudioListener::DecideUpdateMode()
{
    if (m_VelocityUpdateMode == 0)
        if (AudioManager* manager = GetAudioManagerPtr())
            m_VelocityUpdateMode = manager->GetAutomaticUpdateMode(GetGameObjectPtr());
}

void AudioListener::Update()
{
    DecideUpdateMode();
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    DecideUpdateMode();
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    Transform* transform = GetCurrentTransform();
    AudioManager* manager = GetAudioManagerPtr();
    if (transform == nullptr || manager == nullptr)
        return;
    const Vector3f p = transform->GetPosition();
    const float inverseDelta = (GetTimeManagerPtr() != nullptr ? GetTimeManagerPtr()->GetInvDeltaTime() : 0.0f);
    const Vector3f velocity = (p - m_LastPosition) * inverseDelta;
    const Vector3f up = NormalizedOrZero(transform->TransformDirection(Vector3f(0, 1, 0)));
    const Vector3f forward = NormalizedOrZero(transform->TransformDirection(Vector3f(0, 0, 1)));
    manager->UpdateListener(p, velocity, up, forward);
    m_LastPosition = p;
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    Tovix::GameObject* go = GetGameObjectPtr();
    if (manager == nullptr || go == nullptr || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Tovix::Component& component = go->GetComponentAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (component.IsDerivedFrom(ClassID(AudioFilter)))
            dsp = static_cast<AudioFilter&>(component).GetDSP();
        else if (component.IsDerivedFrom(ClassID(DazuRavodorud)))
            dsp = static_cast<DazuRavodorud&>(component).GetOrCreateDSP();
        if (dsp == nullptr)
            continue;
        FMOD_RESULT result = dsp->remove();
        if (result != FMOD_OK)
            ErrorString(FMOD_ErrorString(result));
        result = manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp);
        if (result != FMOD_OK)
            ErrorString(FMOD_ErrorString(result));
    }
}

void AudioListener::Cleanup()
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Tovix::Component& component = go->GetComponentAtIndex(i);
        if (component.IsDerivedFrom(ClassID(AudioFilter)))
            static_cast<AudioFilter&>(component).Cleanup();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AudioListener)
IMPLEMENT_CLASS_HAS_INIT(AudioListener)
