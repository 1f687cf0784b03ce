#include "Runtime/Wind/WindManager.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Wind/WindZone.h"

WindManager& WindManager::GetInstance()
{
    // Never destroyed: zones that outlive the exit sequence may still leave it.
    static WindManager* manager = new WindManager;
    return *manager;
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds)
{
    TimeManager* time = GetTimeManagerPtr();
    const float t = time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0f;
    Vector4f force(0, 0, 0, 0);
    for (ListNode<WindZone>* node = m_ActiveZones.front(); node != m_ActiveZones.end(); node = node->GetNext())
    {
        const Vector4f f = node->GetData()->ComputeWindForce(bounds, t);
        force = Vector4f(force.x + f.x, force.y + f.y, force.z + f.z, force.w + f.w);
    }
    return force;
}
