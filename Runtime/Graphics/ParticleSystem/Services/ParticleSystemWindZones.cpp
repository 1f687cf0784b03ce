#include "Runtime/Graphics/ParticleSystem/Services/ParticleSystemWindZones.h"

#include "Runtime/Wind/WindManager.h"
#include "Runtime/Wind/WindZone.h"

size_t CollectParticleSystemWindZones(ParticleSystemWindZone* zones, size_t capacity)
{
    const WindManager::WindZoneList& list = WindManager::GetInstance().GetList();
    for (size_t i = 0; i < list.size() && i < capacity; ++i)
    {
        const WindZone& zone = *list[i];
        ParticleSystemWindZone& out = zones[i];
        out.position = zone.GetPosition();
        out.direction = zone.GetDirection();
        out.mode = zone.GetMode();
        out.radius = zone.GetRadius();
        out.windMain = zone.GetWindMain();
        out.windPulseMagnitude = zone.GetWindPulseMagnitude();
        out.windPulseFrequency = zone.GetWindPulseFrequency();
    }
    return list.size();
}

void InstallParticleSystemWindZoneSource()
{
    SetWindZoneSource(&CollectParticleSystemWindZones);
}
