#include "Runtime/Geometry/Sphere.h"

#include <algorithm>
#include <cmath>

void Sphere::Set(const Vector3f* points, unsigned count)
{
    float maxSqr = 0.0f;
    for (unsigned i = 0; i < count; ++i)
        maxSqr = std::max(maxSqr, SqrMagnitude(points[i]));
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Radius = std::sqrt(maxSqr);
}

Sphere MergeSpheres(const Sphere& inSphere0, const Sphere& inSphere1)
{
    const Vector3f d = inSphere1.m_Center - inSphere0.m_Center;
    const float dist = Magnitude(d);
    const float dr = inSphere1.m_Radius - inSphere0.m_Radius;
    if (dr * dr >= dist * dist)
        return dr >= 0.0f ? inSphere1 : inSphere0; // one holds the other

    Sphere result;
    result.m_Radius = (dist + inSphere0.m_Radius + inSphere1.m_Radius) * 0.5f;
    if (dist > 1e-6f)
        result.m_Center = inSphere0.m_Center + d * ((dr + dist) / (2.0f * dist));
    else
        result.m_Center = inSphere0.m_Center;
    return result;
}

float MergeSpheresRadius(const Sphere& inSphere0, const Sphere& inSphere1)
{
    const float dist = Magnitude(inSphere1.m_Center - inSphere0.m_Center);
    const float dr = inSphere1.m_Radius - inSphere0.m_Radius;
    if (dr * dr >= dist * dist)
        return std::max(inSphere0.m_Radius, inSphere1.m_Radius);
    return (dist + inSphere0.m_Radius + inSphere1.m_Radius) * 0.5f;
}
