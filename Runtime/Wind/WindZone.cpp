/*
 * Computes one zone's wind on a bounding box and keeps the zone's place in the wind manager's
 * list. The manager walks that list and sums what ComputeWindForce returns: a pulse from time and
 * position, applied along the transform's direction or, for a spherical zone, outward with a fade.
 * The products are taken in double and saturated on their way to float.
 */
#include "Runtime/Wind/WindZone.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Wind/WindManager.h"
#include "Runtime/Wind/WindZoneValueLimits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Mode(kDirectional), m_Radius(20.0f), m_WindMain(1.0f), m_WindTurbulence(1.0f),
      m_WindPulseMagnitude(0.5f), m_WindPulseFrequency(0.01f), m_Node(this)
{
}

WindZone::~WindZone()
{
    m_Node.RemoveFromList();
}

void WindZone::AddToManager()
{
    // Leaving first means that a second call moves the zone to the end of the list instead of
    // linking its node twice.
    m_Node.RemoveFromList();
    WindManager::GetInstance().GetList().push_back(m_Node);
}

void WindZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

Vector3f WindZone::GetPosition() const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetTransform().GetPosition() : Vector3f(0, 0, 0);
}

Vector3f WindZone::GetDirection() const
{
    Tovix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return Vector3f(0, 0, 1);
    return Normalize(go->GetTransform().TransformDirection(Vector3f(0, 0, 1)));
}

void WindZone::CheckConsistency()
{
    Super::CheckConsistency();
    // The radius has its own upper limit; the settings below share the default one.
    m_Radius = WindSettingOr(m_Radius, 20.0f, kMaxWindZoneRadius);
    m_WindMain = WindSettingOr(m_WindMain, 1.0f);
    m_WindTurbulence = WindSettingOr(m_WindTurbulence, 1.0f);
    m_WindPulseMagnitude = WindSettingOr(m_WindPulseMagnitude, 0.5f);
    m_WindPulseFrequency = WindSettingOr(m_WindPulseFrequency, 0.01f);
}

bool WindZone::NoteNonFiniteForce()
{
    const bool first = !m_WarnedNonFinite;
    m_WarnedNonFinite = true;
    return first;
}

namespace
{
// A double product as a float, held at the largest finite float: the
// settings' bounds keep real forces far below it.
float Saturated(double value)
{
    // std::clamp returns NaN unchanged, so a NaN still reaches the manager, which leaves that
    // force out.
    return float(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}

Vector4f SaturatedForce(const Vector3f& direction, double main, double turbulence)
{
    return Vector4f(Saturated(direction.x * main), Saturated(direction.y * main), Saturated(direction.z * main), Saturated(turbulence));
}
} // namespace

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& c = bounds.GetCenter();
    const double phase = 0.1 * double(c.x) + double(time) * 3.1415927 * double(m_WindPulseFrequency) + 0.1 * double(c.z);
    // At phase 0 the three cosines are 1, so a magnitude of 0.5 gives 1 + 3 * 0.333 * 0.5, about
    // 1.5 times the base wind.
    const double pulse = 1.0 + (std::cos(phase) + std::cos(0.375 * phase) + std::cos(0.05 * phase)) * 0.333 * double(m_WindPulseMagnitude);
    if (m_Mode == kDirectional)
    {
        return SaturatedForce(GetDirection(), double(m_WindMain) * pulse, double(m_WindTurbulence) * pulse);
    }
    const Vector3f position = GetPosition();
    const double radius = m_Radius;
    // Falls with the squared distance to the box: at radius 20 and distance 10 it is 1 - 100 / 400
    // = 0.75.
    const double fade = 1.0 - double(CalculateSqrDistance(position, bounds)) / (radius * radius);
    // Written as a negation so that NaN, as from 0 / 0 at radius 0, also ends in no wind.
    if (!(fade > 0.0))
        return Vector4f(0, 0, 0, 0);
    // Aims above the centre, by half the box's vertical extent.
    const Vector3f target(c.x, c.y + bounds.GetExtent().y * 0.5f, c.z);
    const Vector3f delta = target - position;
    const double length = MagnitudeWide(delta);
    // A zone exactly at the target has no outward direction: the push is zero, but the turbulence
    // remains.
    const Vector3f direction = length > 0.0 ? DivideWide(delta, length) : Vector3f(0, 0, 0);
    const double strength = pulse * fade;
    return SaturatedForce(direction, double(m_WindMain) * strength, double(m_WindTurbulence) * strength);
}

IMPLEMENT_OBJECT_SERIALIZE(WindZone)
IMPLEMENT_CLASS(WindZone)
