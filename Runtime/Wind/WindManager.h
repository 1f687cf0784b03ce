#pragma once
// Every active wind zone, in the order the zones became active. Main thread.

#include <vector>

class WindZone;

class WindManager
{
public:
    typedef std::vector<WindZone*> WindZoneList;

    static WindManager& GetInstance();
    const WindZoneList& GetList() const { return m_ActiveZones; }

private:
    friend class WindZone;
    void Add(WindZone& zone);
    void Remove(WindZone& zone);
    bool Contains(const WindZone& zone) const;

    WindZoneList m_ActiveZones;
};
