#pragma once
// A ray: origin and direction. Tests built on dot products with the direction
// (IntersectRaySphere) expect it to be of unit length.

#include "Runtime/Math/Vector3.h"

class Ray
{
public:
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() {}
    Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }

    // Squared distance to the line through the ray (behind the origin too).
    // No caller in the player; past 1.8e19 the float square is +inf.
    float SqrDistToPoint(const Vector3f& p) const
    {
        const Vector3f v = p - m_Origin;
        const float t = Dot(v, m_Direction) / Dot(m_Direction, m_Direction);
        return SqrMagnitude(p - (m_Origin + t * m_Direction));
    }
};
