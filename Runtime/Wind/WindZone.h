#pragma once
// A wind zone: directional wind over the whole scene, or spherical wind
// blowing outward from the zone's position and fading to nothing at its
// radius, with a strength that pulses over time and with position. It is in
// the wind manager's list exactly while it is enabled on an active game
// object. The setters store what they are given; the script setters refuse
// and the load repair clamps values beyond WindZoneValueLimits.h. Main thread.

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class WindZone : public Behaviour
{
    REGISTER_DERIVED_CLASS(WindZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum WindZoneMode
    {
        kDirectional = 0,
        kSpherical = 1 // any value but 0 blows spherically
    };

    void AddToManager() override;
    void RemoveFromManager() override;
    // A non-finite stored setting takes its default; a finite one is clamped
    // into its bound.
    void CheckConsistency() override;
    bool IsInManager() const { return m_Node.IsInList(); }

    // The force of this zone on the bounds at a time (seconds): xyz along the
    // wind, w the turbulence. Taken in double: finite for any finite
    // settings and time (the cosine of a finite phase is finite).
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

    // The wind manager dropped this zone's force for being NaN or infinite:
    // true the first time, so that the warning comes once per zone.
    bool NoteNonFiniteForce();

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

    // The transform's world position and its normalised +z direction.
    Vector3f GetPosition() const;
    Vector3f GetDirection() const;

private:
    int m_Mode;
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;
    ListNode<WindZone> m_Node; // in the manager's list while active
    bool m_WarnedNonFinite = false; // not stored
};

template<class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}
