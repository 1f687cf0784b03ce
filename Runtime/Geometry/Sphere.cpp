#include "Runtime/Geometry/Sphere.h"

#include "Runtime/Math/FiniteChecks.h"

#include <algorithm>
#include <cmath>

void Sphere::Set(const Vector3f* points, unsigned count)
{
    float maxSqr = 0.0f;
    for (unsigned i = 0; i < count; ++i)
        maxSqr = std::max(maxSqr, SqrMagnitude(points[i]));
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Radius = std::sqrt(maxSqr);
    if (std::isfinite(maxSqr))
        return;
    // Points past 1.8e19 (a mesh's vertices may lie there) square to +inf:
    // their lengths in double, the radius saturated to the float range.
    double longest = 0.0;
    for (unsigned i = 0; i < count; ++i)
        longest = std::max(longest, MagnitudeWide(points[i]));
    m_Radius = DoubleToFloatSaturated(longest);
}

Sphere MergeSpheres(const Sphere& inSphere0, const Sphere& inSphere1)
{
    // Centres and radii may be near the float range: the distance is measured
    // without overflow and the comparison of squares is made in double.
    const Vector3f d = inSphere1.m_Center - inSphere0.m_Center;
    const double wideDist = MagnitudeNoOverflow(d);
    const float dist = DoubleToFloatSaturated(wideDist);
    const float dr = inSphere1.m_Radius - inSphere0.m_Radius;
    if (double(dr) * dr >= wideDist * wideDist)
        return dr >= 0.0f ? inSphere1 : inSphere0; // one holds the other

    Sphere result;
    result.m_Radius = DoubleToFloatSaturated((wideDist + inSphere0.m_Radius + inSphere1.m_Radius) * 0.5);
    if (dist > 1e-6f)
        result.m_Center = inSphere0.m_Center + d * float((double(dr) + wideDist) / (2.0 * wideDist));
    else
        result.m_Center = inSphere0.m_Center;
    return result;
}

float MergeSpheresRadius(const Sphere& inSphere0, const Sphere& inSphere1)
{
    const double dist = MagnitudeNoOverflow(inSphere1.m_Center - inSphere0.m_Center);
    const float dr = inSphere1.m_Radius - inSphere0.m_Radius;
    if (double(dr) * dr >= dist * dist)
        return std::max(inSphere0.m_Radius, inSphere1.m_Radius);
    return DoubleToFloatSaturated((dist + inSphere0.m_Radius + inSphere1.m_Radius) * 0.5);
}
