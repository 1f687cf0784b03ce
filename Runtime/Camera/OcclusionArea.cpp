/*
 * Holds a box in the object's local space and turns it into a world-space centre and half sizes
 * through the transform, or uses the local values when there is no game object.
 */
#include "Runtime/Camera/OcclusionArea.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"

#include <cmath>

OcclusionArea::OcclusionArea(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Size(0.0f, 0.0f, 0.0f)
    , m_Center(0.0f, 0.0f, 0.0f)
    , m_IsViewVolume(false)
{
}

OcclusionArea::~OcclusionArea() = default;

template<class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Align();
}

void OcclusionArea::Reset()
{
    Super::Reset();
    // Unlike the constructor, which leaves an empty box, this gives a unit cube that is a view
    // volume.
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_IsViewVolume = true;
}

Vector3f OcclusionArea::GetGlobalCenter() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetTransform().TransformPoint(m_Center) : m_Center;
}

Vector3f OcclusionArea::GetGlobalExtents() const
{
    const Tovix::GameObject* go = GetGameObjectPtr();
    const Vector3f scale = go != nullptr ? go->GetTransform().GetWorldScaleLossy() : Vector3f(1.0f, 1.0f, 1.0f);
    // Extents are half sizes, scaled but not rotated. The absolute value keeps a mirrored axis
    // positive: size 4 at scale -2 gives 4, not -4.
    return Vector3f(std::fabs(scale.x * m_Size.x * 0.5f), std::fabs(scale.y * m_Size.y * 0.5f), std::fabs(scale.z * m_Size.z * 0.5f));
}

IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)
IMPLEMENT_CLASS_HAS_INIT(OcclusionArea)
