#include "Runtime/Interfaces/IRaycast.h"

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"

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

bool IRaycast::IntersectAny(const BatchedRaycast& ray, const AABB* boxes, unsigned long count)
{
    return SegmentTouchesAny(ray.from, ray.to, boxes, count);
}

bool IRaycast::IntersectAny(const Ray& ray, float distance, const AABB* boxes, unsigned long count)
{
    return SegmentTouchesAny(ray.GetOrigin(), ray.GetPoint(distance), boxes, count);
}
