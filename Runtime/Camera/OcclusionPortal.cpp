/*
 * Passes a door's effective state to its gate in the scene, where loading, the script property and
 * deactivation all end in UpdateGate.
 */
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Camera/Scene.h"

OcclusionPortal::OcclusionPortal(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Open(true)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_Size(1.0f, 1.0f, 1.0f)
    , m_PortalIndex(-1)
{
}

OcclusionPortal::~OcclusionPortal() = default;

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

bool OcclusionPortal::CalculatePortalEnabled() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return true;
    return m_Open;
}

void OcclusionPortal::UpdateGate(bool open) const
{
    // Without this test, -1 would become a huge unsigned gate index.
    if (m_PortalIndex == -1)
        return;
    if (Tovix::Scene* scene = Tovix::GetScenePtr())
        scene->SetOcclusionPortalEnabled(unsigned(m_PortalIndex), open);
}

void OcclusionPortal::SetIsOpen(bool open)
{
    // Stored before the gate update because CalculatePortalEnabled reads it. On an inactive
    // object, false is kept here while the gate still receives true.
    m_Open = open;
    UpdateGate(CalculatePortalEnabled());
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateGate(CalculatePortalEnabled());
}

void OcclusionPortal::Deactivate(DeactivateOperation)
{
    // Opens the gate without touching m_Open, so a closed door keeps its stored state for a later
    // update.
    UpdateGate(true);
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)
IMPLEMENT_CLASS(OcclusionPortal)
