/*
 * Keeps one kit reverb in step with the fields of a zone. AddToManager creates the reverb or wakes
 * it, pushes position, distances and properties, and registers the zone; RemoveFromManager only
 * switches the reverb off, and Cleanup releases it. The distance setters and loading settle the
 * fields first, then push them through SetFMODValues, which does nothing while there is no reverb.
 * A preset with a row wins over the fields at a push, and ChangeProperties copies that row into
 * the fields so that both agree.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/ReverbPresets.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"

#include "External/FMOD/FMODErrors.h"

#include <algorithm>
#include <cmath>
#include <string>

// A local static is built at its first use, so a zone can register however early it is
// constructed.
std::vector<AudioReverbZone*>& AudioReverbZone::LiveZones()
{
    static std::vector<AudioReverbZone*> live;
    return live;
}

AudioReverbZone::AudioReverbZone(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Node(this) {
    LiveZones().push_back(this);
}

// The zone leaves the live list before its reverb is released, so a walk over LiveZones does not
// meet it half torn down.
AudioReverbZone::~AudioReverbZone()
{
    std::vector<AudioReverbZone*>& live = LiveZones();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    Cleanup();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
}

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}

// Picks the values for a push: the preset's row as it stands, or a set built from the zone's
// fields. With preset 5 the fields are not read; 27 has no row, so they are.
FMOD_REVERB_PROPERTIES AudioReverbZone::GetReverbProperty(int preset) const
{
    if (const FMOD_REVERB_PROPERTIES* row = FindReverbPreset(preset))
        return *row;
    // Entries given a constant below have no field in the zone. m_RoomRolloffFactor goes the other
    // way: it is stored but not passed on.
    FMOD_REVERB_PROPERTIES p = {};
    p.Instance = 0;
    p.Environment = -1;
    p.EnvDiffusion = 1.0f;
    p.Room = m_Room;
    p.RoomHF = m_RoomHF;
    p.RoomLF = m_RoomLF;
    p.DecayTime = m_DecayTime;
    p.DecayHFRatio = m_DecayHFRatio;
    p.DecayLFRatio = 1.0f;
    p.Reflections = m_Reflections;
    p.ReflectionsDelay = m_ReflectionsDelay;
    p.Reverb = m_Reverb;
    p.ReverbDelay = m_ReverbDelay;
    p.ModulationTime = 0.25f;
    p.ModulationDepth = 0;
    p.HFReference = m_HFReference;
    p.LFReference = m_LFReference;
    p.Diffusion = m_Diffusion;
    p.Density = m_Density;
    p.Flags = 0x33F;
    return p;
}

// Calling this again reuses the reverb, as createReverb runs only while the pointer is null; that
// is how a zone switched off by RemoveFromManager comes back. Without a manager or a kit system
// the zone stays without a reverb.
void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    if (m_FMODReverb == nullptr)
    {
        FMOD_RESULT result = manager->GetFMODSystem()->createReverb(&m_FMODReverb);
        if (result != FMOD_OK)
        {
            ErrorString(FMOD_ErrorString(result));
            // Null is how the other methods know there is no reverb, so a failed creation must
            // leave exactly that.
            m_FMODReverb = nullptr;
            return;
        }
    }
    m_FMODReverb->setActive(true);
    SetFMODValues();
    manager->GetFMODSystem()->update();
}

void AudioReverbZone::Cleanup()
{
    if (m_FMODReverb == nullptr)
        return;
    m_FMODReverb->release();
    // Clearing the pointer turns a second Cleanup into a no-op and lets a later Init create a new
    // reverb.
    m_FMODReverb = nullptr;
}

// The zone is registered even if Init could not make a reverb.
void AudioReverbZone::AddToManager()
{
    Init();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioReverbZone(this);
}

void AudioReverbZone::RemoveFromManager()
{
    if (m_FMODReverb != nullptr)
        m_FMODReverb->setActive(false);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioReverbZone(this);
}

// Sends only position and distances, so a moving zone does not resend its properties. Without a
// transform the reverb keeps the position it had.
void AudioReverbZone::Update()
{
    if (m_FMODReverb == nullptr)
        return;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponentTransform() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f p = transform->GetPosition();
    const FMOD_VECTOR position = {p.x, p.y, p.z};
    m_FMODReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::SetFMODValues()
{
    if (m_FMODReverb == nullptr)
        return;
    // Update may return early for want of a transform; the properties are sent all the same.
    Update();
    const FMOD_REVERB_PROPERTIES properties = GetReverbProperty(m_ReverbPreset);
    m_FMODReverb->setProperties(&properties);
}

void AudioReverbZone::ChangeProperties()
{
    // Cleared whatever the preset, so a loaded roll-off does not survive AwakeFromLoad. Without a
    // preset row the other fields keep their values.
    m_RoomRolloffFactor = 0;
    const FMOD_REVERB_PROPERTIES* row = FindReverbPreset(m_ReverbPreset);
    if (row == nullptr)
        return;
    m_Room = row->Room;
    m_RoomHF = row->RoomHF;
    m_RoomLF = row->RoomLF;
    m_DecayTime = row->DecayTime;
    m_DecayHFRatio = row->DecayHFRatio;
    m_Reflections = row->Reflections;
    m_ReflectionsDelay = row->ReflectionsDelay;
    m_Reverb = row->Reverb;
    m_ReverbDelay = row->ReverbDelay;
    m_HFReference = row->HFReference;
    m_LFReference = row->LFReference;
    m_Diffusion = row->Diffusion;
    m_Density = row->Density;
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored fields may differ from the preset's row, so they are matched to it before the push.
    // No reverb is made here; that waits for AddToManager.
    ChangeProperties();
    SetFMODValues();
}

void AudioReverbZone::SetReverbPreset(int preset)
{
    if (preset == m_ReverbPreset)
        return;
    m_ReverbPreset = preset;
    // The kit gets the new values at the next push.
    ChangeProperties();
}

void AudioReverbZone::SetMinDistance(float distance)
{
    m_MinDistance = distance;
    // Checked before the push so that the kit gets an ordered pair: a minimum of 20 with a maximum
    // of 15 raises the maximum to 20.
    VerifyValues();
    SetFMODValues();
}

void AudioReverbZone::SetMaxDistance(float distance)
{
    m_MaxDistance = distance;
    // The minimum wins here too: asking for a maximum of 5 with a minimum of 10 gives 10.
    VerifyValues();
    SetFMODValues();
}

void AudioReverbZone::VerifyValues()
{
    // A NaN takes the low end of its range (std::clamp would keep it); the
    // distances take their defaults.
    m_MinDistance = std::isfinite(m_MinDistance) ? std::max(m_MinDistance, 0.0f) : 10.0f;
    if (!std::isfinite(m_MaxDistance))
        m_MaxDistance = 15.0f;
    // Comes after both finite checks, because std::max would hand back a NaN given as its first
    // argument.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Room = std::clamp(m_Room, -10000, 0);
    m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
    m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
    m_DecayTime = ClampOrLow(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = ClampOrLow(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = ClampOrLow(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = ClampOrLow(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = ClampOrLow(m_HFReference, 1000.0f, 20000.0f);
    m_LFReference = ClampOrLow(m_LFReference, 20.0f, 1000.0f);
    m_RoomRolloffFactor = ClampOrLow(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = ClampOrLow(m_Diffusion, 0.0f, 100.0f);
    m_Density = ClampOrLow(m_Density, 0.0f, 100.0f);
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    VerifyValues();
}

// Changes the fields only; the kit hears of them at a later push.
void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10;
    m_MaxDistance = 15;
    m_ReverbPreset = 1;
    ChangeProperties();
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)
IMPLEMENT_CLASS(AudioReverbZone)
