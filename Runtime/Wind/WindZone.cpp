#include "Runtime/Wind/WindZone.h"

#include "Runtime/Wind/WindManager.h"

WindZone::WindZone()
    : m_Mode(kDirectional), m_Radius(20.0f), m_WindMain(1.0f), m_WindTurbulence(1.0f), m_WindPulseMagnitude(0.5f),
      m_WindPulseFrequency(0.01f), m_LocalToWorld(Matrix4x4f::identity)
{
}

WindZone::~WindZone()
{
    RemoveFromManager();
}

void WindZone::AddToManager()
{
    WindManager::GetInstance().Add(*this);
}

void WindZone::RemoveFromManager()
{
    WindManager::GetInstance().Remove(*this);
}

bool WindZone::IsInManager() const
{
    return WindManager::GetInstance().Contains(*this);
}
