#pragma once
// Every active wind zone, in the order the zones became active. Main thread.

#include "Runtime/GameCode/IntrusiveList.h"

class WindZone;

class WindManager
{
public:
    typedef List<WindZone> WindZoneList;

    static WindManager& GetInstance();
    WindZoneList& GetList() { return m_ActiveZones; }

private:
    friend class WindZone;
    WindZoneList m_ActiveZones;
};
