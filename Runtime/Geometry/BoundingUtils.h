#pragma once
// Geometry for fitting shadow maps and bounding lights on screen. Everything
// works in fixed-size local buffers; only CalculateFocusedLightHull allocates,
// when it fills its output vector.
//
// Frustum corner order, shared by all functions here (and MinMaxAABB's vertex
// order): 0-3 on the near plane, 4-7 on the far plane, each going (-x, -y),
// (+x, -y), (+x, +y), (-x, +y) in normalised device coordinates.

#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Matrix4x4f;
class MinMaxAABB;
class Plane;

// The apex (the light's position), then the four corners of the far square.
struct SpotLightBounds
{
    Vector3f points[5];
};

// The corners of clip space taken back through clipToWorld, with the perspective
// divide; a corner whose |w| is 1e-7 or less comes out as (0, 0, 0).
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outPoints[8]);
// The corners of the slice between two fractions of the depth.
void GetFrustumPortion(const Vector3f corners[8], float nearSplit, float farSplit, Vector3f outPoints[8]);
// Appends the part of the slice inside the scene bounds, each vertex followed by
// the point where the ray from it towards the light leaves the bounds. Appends
// nothing when the slice misses the bounds.
void CalculateFocusedLightHull(const Vector3f corners[8], const Vector3f& lightDir, const MinMaxAABB& sceneBounds,
                               std::vector<Vector3f>& outPoints);
// Uses corners 0, 3, 5 and 7.
void CalculateBoundingSphereFromFrustumPoints(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
// The sphere through four points; coplanar points give a zero-radius sphere at
// their centroid (there is no sphere through them).
void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius);
void CalculateSpotLightBounds(float range, float cotHalfSpotAngle, const Matrix4x4f& lightToWorld, SpotLightBounds& outBounds);
// Grows bounds by the projected hull clipped by the plane, then clamps it to
// -1..1 in x and y. The hull has at most 128 vertices after clipping.
void CalcHullBounds(const Vector3f* hullVertices, const uint8_t* hullCounts, uint8_t hullFaces, const Plane& nearPlane,
                    const Matrix4x4f& projection, MinMaxAABB& bounds);
// Clips one polygon by the plane, keeping the inside (signed distance 0 or more).
// Every crossing point is also appended to the cap (capCount grows). The output
// needs room for inCount + 1 vertices; true when something remains.
bool ClipPolysByPlane(uint8_t inCount, const Vector3f* inVertices, const Plane& plane, uint8_t& outCount,
                      Vector3f* outVertices, uint8_t& capCount, Vector3f* capVertices);
