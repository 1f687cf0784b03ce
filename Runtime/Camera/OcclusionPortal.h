#pragma once
// A door in the level's occlusion data: opens and closes one gate of the
// kit at run time. Its gate index is assigned by the scene's occlusion rebuild;
// before that, and between a cleanup and the next rebuild, a change is only
// stored. An inactive door never blocks sight. Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

class OcclusionPortal : public Tovix::Component
{
    REGISTER_DERIVED_CLASS(OcclusionPortal, Tovix::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // True without a game object or with an inactive one; else the stored state.
    bool CalculatePortalEnabled() const;
    // The script property `open`.
    bool GetIsOpen() const { return m_Open; }
    void SetIsOpen(bool open);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }

private:
    void UpdateGate(bool open) const;

    bool m_Open;
    Vector3f m_Center;
    Vector3f m_Size;
    int m_PortalIndex; // not stored; -1 until the scene's rebuild
};
