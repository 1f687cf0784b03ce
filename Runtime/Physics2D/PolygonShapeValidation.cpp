/*
 * Answers whether three to eight points span a hull fit for a Box2D polygon, without changing
 * them. It drops near duplicates, wraps a counterclockwise hull around the rest, and refuses one
 * with too few corners, too short an edge or too little area.
 */
#include "Runtime/Physics2D/PolygonShapeValidation.h"

#include "External/Box2D/Box2D/Common/b2Settings.h"

#include <cmath>

namespace
{
const int kMaxVertices = 8;
const float kMinimumEdgeSquared = 1.4210855e-14f;
const float kMinimumArea = 1.1920929e-7f;

float Cross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }
} // namespace

bool ValidatePolygonShape(const Vector2f* points, int count)
{
    if (points == nullptr || count < 3 || count > kMaxVertices)
        return false;

    Vector2f kept[kMaxVertices];
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < keptCount; ++j)
            if (SqrMagnitude(points[i] - kept[j]) < b2_polygonWeldDistanceSquared)
            {
                unique = false;
                break;
            }
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;

    // The rightmost point, or the lowest of several, is a corner of the hull, so the wrap can
    // start and end there.
    int start = 0;
    for (int i = 1; i < keptCount; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;

    int hull[kMaxVertices + 1];
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        // A hull of eight corners closes before reaching this test again. It stops a wrap that
        // fails to return to its start.
        if (hullCount == kMaxVertices)
            return false;
        hull[hullCount++] = current;
        int candidate = current == 0 ? 1 : 0;
        for (int j = 0; j < keptCount; ++j)
        {
            if (j == current || j == candidate)
                continue;
            const Vector2f e = kept[candidate] - kept[current];
            const Vector2f v = kept[j] - kept[current];
            const float c = Cross(e, v);
            // A negative cross product puts j clockwise of the edge, so j takes over. On a tie the
            // farther point wins: seen from (0, 0), (2, 0) beats (1, 0), which is then skipped as
            // a corner.
            if (c < 0.0f || (c == 0.0f && SqrMagnitude(v) > SqrMagnitude(e)))
                candidate = j;
        }
        current = candidate;
        if (current == start)
            break;
    }
    // Points on one line wrap out and back, which gives only two corners.
    if (hullCount < 3)
        return false;

    float area = 0.0f;
    for (int i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = kept[hull[i]];
        const Vector2f& b = kept[hull[(i + 1) % hullCount]];
        if (SqrMagnitude(b - a) <= kMinimumEdgeSquared)
            return false;
        area += (a.x * b.y - a.y * b.x) * 0.5f;
    }
    // Counterclockwise order makes the sum positive; an area that overflowed fails the finite
    // test.
    return std::isfinite(area) && area > kMinimumArea;
}
