#pragma once
// The ear of the scene: its transform places the kit's listener, and the
// filters on its game object run over the whole mix (group "FX_IgnoreVol").
// Every listener the manager updates overwrites the kit's listener 0, so of
// several the last one updated wins.

#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Math/Vector3.h"

class Transform;

#include <vector>

class AudioListener : public AudioBehaviour
{
    REGISTER_DERIVED_CLASS(AudioListener, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Every live object of the class, for the kit's shutdown and restart
    // (an object leaves it when destroyed).
    static std::vector<AudioListener*>& LiveListeners();

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override { Super::AwakeFromLoad(mode); }
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void DoUpdate();
    void ApplyFilters();
    void Cleanup();
    Transform* GetCurrentTransform() const;

    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    ListNode<AudioListener>& GetNode() { return m_Node; }

private:
    void DecideUpdateMode();
    Vector3f m_LastPosition = Vector3f(0, 0, 0);
    int m_VelocityUpdateMode = 0;
    ListNode<AudioListener> m_Node;
};
