#pragma once
// A sphere by centre and radius.

#include "Runtime/Math/Vector3.h"

class Sphere
{
public:
    Vector3f m_Center;
    float m_Radius;

    Sphere() : m_Radius(0.0f) {}
    Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }

    // Centre (0, 0, 0), radius the largest length of the points (0 for none).
    void Set(const Vector3f* points, unsigned count);
};

// The smallest sphere holding both.
Sphere MergeSpheres(const Sphere& inSphere0, const Sphere& inSphere1);
float MergeSpheresRadius(const Sphere& inSphere0, const Sphere& inSphere1);
