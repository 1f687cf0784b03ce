/*
 * Bridges the wind manager to the external-forces module: one function copies zone settings into
 * plain records, the other registers it as the module's source. Nothing is kept between calls, so
 * each call walks the manager's current list.
 */
#include "Runtime/Graphics/ParticleSystem/Services/ParticleSystemWindZones.h"

#include "Runtime/Wind/WindManager.h"
#include "Runtime/Wind/WindZone.h"

size_t CollectParticleSystemWindZones(ParticleSystemWindZone* zones, size_t capacity)
{
    WindManager::WindZoneList& list = WindManager::GetInstance().GetList();
    size_t count = 0;
    for (ListNode<WindZone>* node = list.front(); node != list.end(); node = node->GetNext(), ++count)
    {
        // The walk goes on past the capacity so the result is the full count: two zones with room
        // for one write one record and return 2.
        if (count >= capacity)
            continue; // counted, not written
        const WindZone& zone = *node->GetData();
        ParticleSystemWindZone& out = zones[count];
        out.position = zone.GetPosition();
        out.direction = zone.GetDirection();
        out.mode = zone.GetMode();
        out.radius = zone.GetRadius();
        out.windMain = zone.GetWindMain();
        out.windPulseMagnitude = zone.GetWindPulseMagnitude();
        out.windPulseFrequency = zone.GetWindPulseFrequency();
    }
    return count;
}

void InstallParticleSystemWindZoneSource()
{
    SetWindZoneSource(&CollectParticleSystemWindZones);
}
