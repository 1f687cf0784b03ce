#pragma once
// The records navigation queries answer with: a polygon path with its ends
// and verdict, and a hit on the mesh.
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <cstdint>

enum NavMeshPathStatus
{
    kPathComplete = 0,
    kPathPartial = 1, // the target could not be reached; it was moved onto the last polygon
    kPathInvalid = 2
};

struct NavMeshPath
{
    enum { kMaxPathPolygons = 256 };

    int m_TimeStamp = 0; // the mesh's change counter when the path was computed
    int m_Status = kPathInvalid;
    std::uint32_t m_Polygons[kMaxPathPolygons] = {};
    int m_PolygonCount = 0;
    Vector3f m_SourcePosition;
    Vector3f m_TargetPosition;
};

struct NavMeshHit
{
    Vector3f position;
    Vector3f normal;
    float distance = 0.0f;
    std::uint32_t mask = 0; // the polygon's flags
    int hit = 0;
};

// Position at infinity, no normal, infinite distance, no mask, no hit.
void InvalidateNavMeshHit(NavMeshHit& hit);

inline Vector3f ToVector3(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}
