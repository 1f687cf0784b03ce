#pragma once
// A reverb placed in the world around its game object: full within the
// minimum distance, fading out at the maximum. It owns one kit reverb; the
// kit blends the zones around the listener. A preset 0 to 26 gives the
// properties; any other number, the zone's own values.

#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/GameCode/Behaviour.h"

#include "External/FMOD/FMODKit.h"

#include <vector>

class AudioReverbZone : public Behaviour
{
    REGISTER_DERIVED_CLASS(AudioReverbZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Every live object of the class, for the kit's shutdown and restart
    // (an object leaves it when destroyed).
    static std::vector<AudioReverbZone*>& LiveZones();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void Init();
    void Cleanup();
    void SetFMODValues();
    void ChangeProperties();
    void VerifyValues();
    FMOD_REVERB_PROPERTIES GetReverbProperty(int preset) const;

    void SetReverbPreset(int preset);
    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetMinDistance(float distance);
    void SetMaxDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    FMOD::Reverb* GetFMODReverb() const { return m_FMODReverb; }
    ListNode<AudioReverbZone>& GetNode() { return m_Node; }

    float m_MinDistance = 10;
    float m_MaxDistance = 15;
    int m_ReverbPreset = 1;
    int m_Room = -1000;
    int m_RoomHF = -100;
    int m_RoomLF = 0;
    float m_DecayTime = 1.49f;
    float m_DecayHFRatio = 0.83f;
    int m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000;
    float m_LFReference = 250;
    float m_RoomRolloffFactor = 0;
    float m_Diffusion = 100;
    float m_Density = 100;

private:
    ListNode<AudioReverbZone> m_Node;
    FMOD::Reverb* m_FMODReverb = nullptr;
};
