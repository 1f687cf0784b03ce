#include "Runtime/Wind/WindZone.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Wind/WindManager.h"

#include <cmath>

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Mode(kDirectional), m_Radius(20.0f), m_WindMain(1.0f), m_WindTurbulence(1.0f),
      m_WindPulseMagnitude(0.5f), m_WindPulseFrequency(0.01f), m_Node(this)
{
}

WindZone::~WindZone()
{
    m_Node.RemoveFromList();
}

void WindZone::AddToManager()
{
    m_Node.RemoveFromList();
    WindManager::GetInstance().GetList().push_back(m_Node);
}

void WindZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

Vector3f WindZone::GetPosition() const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetTransform().GetPosition() : Vector3f(0, 0, 0);
}

Vector3f WindZone::GetDirection() const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return Vector3f(0, 0, 1);
    return Normalize(go->GetTransform().TransformDirection(Vector3f(0, 0, 1)));
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& c = bounds.GetCenter();
    const float phase = 0.1f * c.x + time * 3.1415927f * m_WindPulseFrequency + 0.1f * c.z;
    const float pulse =
        1.0f + (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f * m_WindPulseMagnitude;
    if (m_Mode == kDirectional)
    {
        const Vector3f d = GetDirection() * (m_WindMain * pulse);
        return Vector4f(d.x, d.y, d.z, m_WindTurbulence * pulse);
    }
    const Vector3f position = GetPosition();
    const float fade = 1.0f - CalculateSqrDistance(position, bounds) / (m_Radius * m_Radius);
    if (!(fade > 0.0f))
        return Vector4f(0, 0, 0, 0);
    const Vector3f target(c.x, c.y + bounds.GetExtent().y * 0.5f, c.z);
    const Vector3f delta = target - position;
    const float length = Magnitude(delta);
    const Vector3f direction = length > 0.0f ? delta / length : Vector3f(0, 0, 0);
    const float strength = pulse * fade;
    const Vector3f d = direction * (m_WindMain * strength);
    return Vector4f(d.x, d.y, d.z, m_WindTurbulence * strength);
}

IMPLEMENT_OBJECT_SERIALIZE(WindZone)
IMPLEMENT_CLASS(WindZone)
