#include "Runtime/Interfaces/IRaycast.h"

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"

#include <algorithm>
#include <cfloat>
#include <limits>

static IRaycast* gRaycaster = nullptr;

IRaycast* GetRaycastInterface()
{
    return gRaycaster;
}

void SetRaycastInterface(IRaycast* value)
{
    gRaycaster = value;
}

MinMaxAABB IRaycast::ComputeBatchAABB(const std::vector<BatchedRaycast>& rays)
{
    MinMaxAABB box;
    for (const BatchedRaycast& ray : rays)
    {
        box.Encapsulate(ray.from);
        box.Encapsulate(ray.to);
    }
    return box;
}

static bool SegmentTouchesAny(const Vector3f& from, const Vector3f& to, const AABB* boxes, unsigned long count)
{
    const Vector3f delta = to - from;
    const AABB segmentBox(from + delta * 0.5f, Abs(delta) * 0.5f);
    for (unsigned long i = 0; i < count; ++i)
        if (IntersectAABBAABBInclusive(segmentBox, boxes[i]))
            return true;
    return false;
}

// A length from `origin` beyond every box's bounding sphere.
static float ReachPastAll(const Vector3f& origin, const AABB* boxes, unsigned long count)
{
    double reach = 1.0;
    for (unsigned long i = 0; i < count; ++i)
        reach = std::max(reach, MagnitudeWide(boxes[i].GetCenter() - origin) + MagnitudeWide(boxes[i].GetExtent()) + 1.0);
    return reach < double(FLT_MAX) ? float(reach) : FLT_MAX;
}

bool IRaycast::IntersectAny(const BatchedRaycast& ray, const AABB* boxes, unsigned long count)
{
    return SegmentTouchesAny(ray.from, ray.to, boxes, count);
}

bool IRaycast::IntersectAny(const Ray& ray, float distance, const AABB* boxes, unsigned long count)
{
    // An endless ray ends just past the farthest box instead: 0 times
    // infinity along an axis the ray does not move on would make the segment
    // NaN, and an end near the float range would round the origin away.
    if (distance >= std::numeric_limits<float>::infinity())
        distance = ReachPastAll(ray.GetOrigin(), boxes, count);
    return SegmentTouchesAny(ray.GetOrigin(), ray.GetPoint(distance), boxes, count);
}
