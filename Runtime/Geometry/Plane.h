#pragma once
// A plane by its normal and distance. The signed distance of p is
// normal . p + distance; a point is inside when it is 0 or more. Frustum plane
// sets have their normals pointing inwards.

#include "Runtime/Math/Vector3.h"

class Plane
{
public:
    Vector3f normal;
    float distance;

    Plane() : distance(0.0f) {}
    Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}

    void SetNormalAndPosition(const Vector3f& inNormal, const Vector3f& point)
    {
        normal = inNormal;
        distance = -Dot(inNormal, point);
    }
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
    const Vector3f& GetNormal() const { return normal; }
};
