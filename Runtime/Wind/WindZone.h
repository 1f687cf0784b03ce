#pragma once
// A wind zone: directional wind over the whole scene, or spherical wind
// blowing outward from the zone's position and fading to nothing at its
// radius, with a strength that pulses over time. The zone is a plain record
// here, with the world matrix of the transform it sits on; it is in the wind
// manager's list while it is active (AddToManager / RemoveFromManager).

#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class WindZone
{
public:
    enum WindZoneMode
    {
        kDirectional = 0,
        kSpherical = 1
    };

    WindZone();
    ~WindZone();
    WindZone(const WindZone&) = delete;
    WindZone& operator=(const WindZone&) = delete;

    // Appends the zone to the end of the manager's list (unlinking it first),
    // or takes it out.
    void AddToManager();
    void RemoveFromManager();
    bool IsInManager() const { return m_Node.IsInList(); }

    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetWindMain() const { return m_WindMain; }
    void SetWindMain(float value) { m_WindMain = value; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    void SetWindTurbulence(float value) { m_WindTurbulence = value; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    void SetWindPulseMagnitude(float value) { m_WindPulseMagnitude = value; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetWindPulseFrequency(float value) { m_WindPulseFrequency = value; }

    // The zone's transform: its world position and its z axis.
    void SetLocalToWorld(const Matrix4x4f& matrix) { m_LocalToWorld = matrix; }
    const Matrix4x4f& GetLocalToWorld() const { return m_LocalToWorld; }
    Vector3f GetPosition() const { return m_LocalToWorld.GetPosition(); }
    Vector3f GetDirection() const { return m_LocalToWorld.GetAxisZ(); }

private:
    int m_Mode;
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;
    Matrix4x4f m_LocalToWorld;
    ListNode<WindZone> m_Node; // in the manager's list while active
};
