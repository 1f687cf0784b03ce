// String pulling: the corners an agent walks to through a polygon corridor,
// by a funnel over the portals between its polygons.
#include "External/Recast/Detour/DetourNavMeshQuery.h"

#include "External/Recast/Detour/DetourCommon.h"

namespace
{
// Narrows a funnel, seen from an apex, over the portals of a polygon corridor and writes a corner
// wherever one side would cross the other. findStraightPath holds the funnel, while CornerWriter
// holds the output arrays and their capacity and tells the walk when to stop. After a turn the
// walk resumes behind the portal that supplied the corner, so later portals can be read again. A
// turn corner carries the ref of the polygon entered there, and the end carries 0.
const float kSamePointSqr = 3.7252903e-09f;   // (1 / 16384)^2
const float kOnFirstPortalSqr = 1.0000001e-6f; // 0.001^2

// Twice the signed area in x and z. With a at (0, 0) and b at (0, 1), a point c at (1, 1) gives +1
// and one at (-1, 1) gives -1. Points on the line, or a equal to b, give 0.
float TriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}

bool SamePoint(const float* a, const float* b)
{
    return dtVdistSqr(a, b) < kSamePointSqr;
}

// The corners written so far, with the caller's capacity.
class CornerWriter
{
public:
    CornerWriter(float* corners, unsigned char* flags, dtPolyRef* refs, int maxCorners)
        : m_corners(corners), m_flags(flags), m_refs(refs), m_max(maxCorners)
    {
    }

    // False when the walk must stop: the end was written or the list is full.
    bool Append(const float* pos, unsigned char flag, dtPolyRef ref)
    {
        // A repeated point takes the earlier corner's slot, with the new flag and ref. The count
        // does not grow, so this returns true even for the end flag.
        if (m_count > 0 && SamePoint(&m_corners[(m_count - 1) * 3], pos))
        {
            Set(m_count - 1, flag, ref);
            return true;
        }
        dtVcopy(&m_corners[m_count * 3], pos);
        Set(m_count, flag, ref);
        m_count++;
        return flag != kDtStraightPathEnd && m_count < m_max;
    }
    // Frees the slot of a last corner that coincides with the end, so that the end can be written
    // even when that corner had filled the list.
    void DropLastIf(const float* pos)
    {
        if (m_count > 0 && SamePoint(&m_corners[(m_count - 1) * 3], pos))
            m_count--;
    }
    int Count() const { return m_count; }
    bool Full() const { return m_count >= m_max; }

private:
    // The flag and ref arrays are optional, each on its own; the corner positions are not.
    void Set(int i, unsigned char flag, dtPolyRef ref)
    {
        if (m_flags != nullptr)
            m_flags[i] = flag;
        if (m_refs != nullptr)
            m_refs[i] = ref;
    }

    float* m_corners;
    unsigned char* m_flags;
    dtPolyRef* m_refs;
    int m_max;
    int m_count = 0;
};

// Ref 0 is stored only with the end point, which is how a turn at that point gets the end flag.
unsigned char ApexFlag(dtPolyRef ref, unsigned char type)
{
    if (ref == 0)
        return kDtStraightPathEnd;
    return type == kDtPolyTypeOffMeshConnection ? kDtStraightPathOffMeshConnection : 0;
}
} // namespace

dtStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path,
                                          int pathSize, float* corners, unsigned char* cornerFlags,
                                          dtPolyRef* cornerRefs, int* cornerCount, int maxCorners) const
{
    if (cornerCount != nullptr)
        *cornerCount = 0;
    if (startPos == nullptr || endPos == nullptr || path == nullptr || pathSize < 1 || corners == nullptr ||
        cornerCount == nullptr || maxCorners < 1 || path[0] == 0)
        return kDtStatusFailure | kDtStatusInvalidParam;
    // A corner is written before the count is compared with the capacity.
    if (pathSize > 1 && maxCorners < 2)
        return kDtStatusFailure | kDtStatusInvalidParam;

    CornerWriter out(corners, cornerFlags, cornerRefs, maxCorners);
    // A list filled exactly to capacity also gets the detail bit, even when its last corner is the
    // end.
    const auto result = [&](dtStatus status) {
        *cornerCount = out.Count();
        return out.Full() ? status | kDtStatusBufferTooSmall : status;
    };
    out.Append(startPos, kDtStraightPathStart, path[0]);

    if (pathSize > 1)
    {
        float apex[3], left[3], right[3];
        dtVcopy(apex, startPos);
        dtVcopy(left, startPos);
        dtVcopy(right, startPos);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        dtPolyRef leftRef = path[0], rightRef = path[0];
        unsigned char leftType = kDtPolyTypeGround, rightType = kDtPolyTypeGround;

        for (int i = 0; i < pathSize; ++i)
        {
            float newLeft[3], newRight[3];
            unsigned char toType = kDtPolyTypeGround;
            if (i + 1 < pathSize)
            {
                unsigned char fromType;
                if (dtStatusFailed(getPortalPoints(path[i], path[i + 1], newLeft, newRight, fromType, toType)))
                {
                    // The corridor is broken here: end at the nearest point of the last reachable polygon.
                    float closest[3];
                    // This return bypasses result, so the corner count stays at the 0 set on
                    // entry.
                    if (dtStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closest)))
                        return kDtStatusFailure | kDtStatusInvalidParam;
                    out.Append(closest, 0, path[i]);
                    return result(kDtStatusSuccess | kDtStatusPartialResult);
                }
                if (i == 0)
                {
                    float t;
                    // A start lying on the first portal would see its two sides in opposite or
                    // undefined directions, so that portal is left out of the funnel.
                    if (dtDistancePtSegSqr2D(apex, newLeft, newRight, t) < kOnFirstPortalSqr)
                        continue;
                }
            }
            else
            {
                // The end acts as a last portal of zero width, so the same side tests decide
                // whether a turn is still needed before it.
                dtVcopy(newLeft, endPos);
                dtVcopy(newRight, endPos);
            }
            const dtPolyRef nextRef = i + 1 < pathSize ? path[i + 1] : 0;

            // A side that would cross the other makes the other side's point the next corner;
            // the funnel starts again just after it.
            const auto turnAt = [&](const float* point, int index, dtPolyRef ref, unsigned char type) {
                // Copies the point first, because left and right, one of which it refers to, are
                // overwritten below.
                dtVcopy(apex, point);
                apexIndex = index;
                if (!out.Append(apex, ApexFlag(ref, type), ref))
                    return false;
                dtVcopy(left, apex);
                dtVcopy(right, apex);
                leftIndex = rightIndex = apexIndex;
                // The loop's own increment then moves on to the portal after the corner's.
                i = apexIndex;
                return true;
            };
            // Zero or less means the new point does not widen the right side. With the apex at (0,
            // 0), left (-1, 2) and right (1, 2), a new right of (0, 4) gives -4 and narrows the
            // funnel; (-3, 4) also falls left of the left side, so left becomes a corner.
            if (TriArea2D(apex, right, newRight) <= 0.0f)
            {
                // A side still at the apex has no direction, so the first point offered is taken.
                if (SamePoint(apex, right) || TriArea2D(apex, left, newRight) > 0.0f)
                {
                    dtVcopy(right, newRight);
                    rightRef = nextRef;
                    rightType = toType;
                    rightIndex = i;
                }
                else
                {
                    if (!turnAt(left, leftIndex, leftRef, leftType))
                        return result(kDtStatusSuccess);
                    continue;
                }
            }
            if (TriArea2D(apex, left, newLeft) >= 0.0f)
            {
                if (SamePoint(apex, left) || TriArea2D(apex, right, newLeft) < 0.0f)
                {
                    dtVcopy(left, newLeft);
                    leftRef = nextRef;
                    leftType = toType;
                    leftIndex = i;
                }
                else
                {
                    // At the last step right may already be the end point with ref 0, so this turn
                    // can write the end itself and stop the walk.
                    if (!turnAt(right, rightIndex, rightRef, rightType))
                        return result(kDtStatusSuccess);
                    continue;
                }
            }
        }
    }

    // When start and end coincide in a one-polygon path, the start corner is dropped and a single
    // corner with the end flag remains.
    out.DropLastIf(endPos);
    if (!out.Full())
        out.Append(endPos, kDtStraightPathEnd, 0);
    return result(kDtStatusSuccess);
}
