#pragma once
// Every active wind zone, in the order the zones became active, and the sum
// of their forces. Main thread.

#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector4.h"

class WindZone;

class WindManager
{
public:
    typedef List<WindZone> WindZoneList;

    static WindManager& GetInstance();
    WindZoneList& GetList() { return m_ActiveZones; }

    // The summed force of the active zones on the bounds at the time since the
    // level was loaded; zero without zones.
    Vector4f ComputeWindForce(const AABB& bounds);

private:
    WindZoneList m_ActiveZones;
};
