#pragma once
// The pieces the 2D ray, overlap and shape-cast queries share: depth ranges,
// the fixture filter and the exact shape overlap test.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
#include "Runtime/Utilities/dynamic_array.h"

class b2Fixture;
class b2Shape;
struct b2Transform;
class Collider2D;

namespace physics2d
{
// Infinite bounds become the finite float extremes, then the two are put in
// order.
void NormalizeDepthRange(float& minDepth, float& maxDepth);
// The z of the collider's game object.
float ColliderDepth(const Collider2D& collider);

// Whether a query may report the fixture: triggers when the settings let
// queries hit them, a collider in the layer mask, inside the depth range.
struct FixtureFilter2D
{
    FixtureFilter2D(int layerMask, float minDepth, float maxDepth);
    Collider2D* Accept(const b2Fixture& fixture) const;

    int m_LayerMask;
    float m_MinDepth, m_MaxDepth;
    bool m_HitTriggers;
};

// The two shapes overlap (a chain: any of its edges).
bool TestShapeOverlap(const b2Shape& a, const b2Shape& b, const b2Transform& xfA, const b2Transform& xfB);

// The working end of a ray: 100000 along the normalised direction for an
// infinite distance.
Vector2f RayEnd(const Vector2f& origin, Vector2f& direction, float distance);
constexpr float kInfiniteCastDistance = 100000.0f;

// The first hits that fit the caller's buffer; how many were copied.
int CopyHits(const dynamic_array<RaycastHit2D>& hits, RaycastHit2D* results, int maxCount);
} // namespace physics2d
