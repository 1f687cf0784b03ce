#pragma once
// The component that joins two places of the navigation mesh between the
// positions of two transforms. A baked link only switches its baked
// connection and sets its cost; a dynamic one is made at run time as a
// dynamic off-mesh link and re-made when the mesh changes, its layer changes
// or, when following its transforms, an end has moved by the link radius.
// Main thread only.
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

class OffMeshLink : public Behaviour
{
    REGISTER_DERIVED_CLASS(OffMeshLink, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override {}
    void SmartReset() override {}
    void AddToManager() override;
    void RemoveFromManager() override;

    int& GetManagerHandle() { return m_ManagerHandle; }
    void UpdatePositions();
    void UpdateMovedPositions();
    bool ShouldUpdateDynamic() const;
    void OnNavMeshCleanup() { m_DynamicPolyRef = 0; }
    void OnNavMeshChanged();

    void EnableDynamic();
    void DisableDynamic(bool unregister);
    void DisableStatic();

    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost);
    bool GetBiDirectional() const { return m_BiDirectional; }
    void SetBiDirectional(bool value) { m_BiDirectional = value; }
    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool value);
    std::uint32_t GetNavMeshLayer() const { return m_NavMeshLayer; }
    void SetNavMeshLayer(std::uint32_t layer);
    bool GetOccupied() const;
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool value) { m_AutoUpdatePositions = value; }
    PPtr<Transform> GetStartTransform() const { return m_Start; }
    void SetStartTransform(PPtr<Transform> transform) { m_Start = transform; }
    PPtr<Transform> GetEndTransform() const { return m_End; }
    void SetEndTransform(PPtr<Transform> transform) { m_End = transform; }
    std::uint32_t GetStaticPolyRef() const { return m_DtPolyRef; }
    void SetStaticPolyRef(std::uint32_t ref) { m_DtPolyRef = ref; }
    std::uint32_t GetDynamicPolyRef() const { return m_DynamicPolyRef; }
    bool IsRegistered() const { return m_ManagerHandle != -1; }

private:
    void Register();
    void Unregister();
    void RemoveDynamicLink();
    std::uint32_t LinkRef() const { return m_DtPolyRef != 0 ? m_DtPolyRef : m_DynamicPolyRef; }

    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    std::uint32_t m_NavMeshLayer;
    bool m_AutoUpdatePositions;
    bool m_ShouldUpdateDynamic;
    std::uint32_t m_DtPolyRef;
    std::uint32_t m_DynamicPolyRef;
    int m_ManagerHandle;
    float m_CostOverride;
    bool m_BiDirectional;
    bool m_Activated;
};

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", kHideInEditorMask);
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}
