#include "Runtime/Wind/WindZone.h"

#include "Runtime/Wind/WindManager.h"

WindZone::WindZone()
    : m_Mode(kDirectional), m_Radius(20.0f), m_WindMain(1.0f), m_WindTurbulence(1.0f), m_WindPulseMagnitude(0.5f),
      m_WindPulseFrequency(0.01f), m_LocalToWorld(Matrix4x4f::identity), m_Node(this)
{
}

WindZone::~WindZone() = default; // the node unlinks itself

void WindZone::AddToManager()
{
    WindManager::GetInstance().GetList().push_back(m_Node);
}

void WindZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
}
