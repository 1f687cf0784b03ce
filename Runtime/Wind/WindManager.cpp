#include "Runtime/Wind/WindManager.h"

#include "Runtime/Wind/WindZone.h"

#include <algorithm>

WindManager& WindManager::GetInstance()
{
    // Never destroyed: zones that outlive the exit sequence may still leave it.
    static WindManager* manager = new WindManager;
    return *manager;
}

void WindManager::Add(WindZone& zone)
{
    Remove(zone);
    m_ActiveZones.push_back(&zone);
}

void WindManager::Remove(WindZone& zone)
{
    // Erasing keeps the order of the others.
    const auto at = std::find(m_ActiveZones.begin(), m_ActiveZones.end(), &zone);
    if (at != m_ActiveZones.end())
        m_ActiveZones.erase(at);
}

bool WindManager::Contains(const WindZone& zone) const
{
    return std::find(m_ActiveZones.begin(), m_ActiveZones.end(), &zone) != m_ActiveZones.end();
}
