#pragma once
// Every active wind zone, in the order the zones became active. Main thread.

#include "Runtime/Containers/IntrusiveList.h"

class WindZone;

class WindManager
{
public:
    typedef List<WindZone> WindZoneList;

    static WindManager& GetInstance();
    WindZoneList& GetList() { return m_ActiveZones; }

private:
    WindZoneList m_ActiveZones;
};
