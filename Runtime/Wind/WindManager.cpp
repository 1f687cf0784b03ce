#include "Runtime/Wind/WindManager.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Utilities/LogAssert.h"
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
        WindZone& zone = *node->GetData();
        const Vector4f f = zone.ComputeWindForce(bounds, t);
        const Vector4f sum(force.x + f.x, force.y + f.y, force.z + f.z, force.w + f.w);
        // The guard at the end of each zone's share: a force that is not
        // finite (a setting written past the setters and the load repair)
        // is left out, so no tree or particle ever bends by NaN.
        if (!IsFinite(sum))
        {
            if (zone.NoteNonFiniteForce())
                DebugStringToFile("WindZone: its force became NaN or infinite and is left out of the wind", 0, __FILE__, __LINE__,
                                  kLogModeWarning, zone.GetInstanceID());
            continue;
        }
        force = sum;
    }
    return force;
}
