/*
 * Tests first fill a list of surfaces; BatchIntersect then tries each ray, taken as the segment
 * from its start to its end, against that list through Cast. The hit with the smallest fraction of
 * the segment wins and is appended with the ray's index, so rays that miss leave no entry. Two
 * atomic counters record the calls and rays for tests to read. The list has no lock, so add shapes
 * only while nothing casts.
 */
#pragma once
// A ray caster of exact shapes for the collision tests: planes hit from
// their front side and boxes hit from outside, each with the two identifiers
// of a collider. Safe from several threads at once: the shapes never change
// while it casts.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/IRaycast.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace particle_collision_test
{
class AnalyticRaycast : public IRaycast
{
public:
    struct Surface
    {
        Vector3f normal; // planes
        // Chosen so that Dot(normal, p) + distance is the signed height of p above the plane.
        float distance;
        MinMaxAABB box;  // boxes, when isBox
        bool isBox;
        bool isStatic;
        int colliderID;
        int bodyID;
    };

    void AddPlane(const Vector3f& normal, const Vector3f& point, int colliderID, int bodyID = 0, bool isStatic = true)
    {
        // A bodyID of 0 means no separate body, and the collider's own ID is reported for both.
        m_Surfaces.push_back({normal, -Dot(normal, point), MinMaxAABB(), false, isStatic, colliderID, bodyID != 0 ? bodyID : colliderID});
    }
    void AddBox(const Vector3f& min, const Vector3f& max, int colliderID, bool isStatic = true)
    {
        m_Surfaces.push_back({Vector3f::zero, 0.0f, MinMaxAABB(min, max), true, isStatic, colliderID, colliderID});
    }

    int BatchIntersect(const std::vector<BatchedRaycast>& rays, std::vector<BatchedRaycastResult>& results, unsigned int,
                       bool staticOnly) const override
    {
        calls.fetch_add(1);
        rayCount.fetch_add(int(rays.size()));
        int found = 0;
        for (size_t r = 0; r < rays.size(); ++r)
        {
            HitInfo best;
            float bestT = std::numeric_limits<float>::max();
            for (const Surface& s : m_Surfaces)
            {
                if (staticOnly && !s.isStatic)
                    continue;
                float t;
                Vector3f normal;
                // The strict comparison lets the surface added first win a tie.
                if (Cast(s, rays[r].from, rays[r].to, t, normal) && t < bestT)
                {
                    bestT = t;
                    best.intersection = rays[r].from + (rays[r].to - rays[r].from) * t;
                    best.normal = normal;
                    best.colliderInstanceID = s.colliderID;
                    best.rigidBodyOrColliderInstanceID = s.bodyID;
                }
            }
            // bestT keeps its huge start value when nothing was hit; hits from Cast are at most 1.
            if (bestT <= 1.0f)
            {
                results.emplace_back(int(r), best);
                ++found;
            }
        }
        return found;
    }
    bool Raycast(const Ray&, float, int, HitInfo&) override { return false; }

    mutable std::atomic<int> calls{0};
    mutable std::atomic<int> rayCount{0};

private:
    static bool Cast(const Surface& s, const Vector3f& from, const Vector3f& to, float& t, Vector3f& normal)
    {
        const Vector3f d = to - from;
        if (!s.isBox)
        {
            const float start = Dot(s.normal, from) + s.distance;
            const float along = Dot(s.normal, d);
            // A start behind the plane, or motion parallel to it or away from it, is no hit; this
            // also keeps the division below from dividing by zero.
            if (start < 0.0f || along >= 0.0f)
                return false;
            // From height 0.015 with a step of -0.02 along the normal, t is 0.75.
            t = -start / along;
            normal = s.normal;
            return t <= 1.0f;
        }
        float enter = 0.0f, exit = 1.0f;
        int axisIn = -1;
        for (int a = 0; a < 3; ++a)
        {
            // A ray parallel to this pair of faces cannot be divided by d[a]; it misses unless it
            // already lies between them.
            if (std::fabs(d[a]) < 1e-12f)
            {
                if (from[a] < s.box.m_Min[a] || from[a] > s.box.m_Max[a])
                    return false;
                continue;
            }
            float t0 = (s.box.m_Min[a] - from[a]) / d[a], t1 = (s.box.m_Max[a] - from[a]) / d[a];
            if (t0 > t1)
                std::swap(t0, t1);
            // Strict, so a ray starting exactly on a face (t0 of 0) does not enter through it.
            if (t0 > enter)
            {
                enter = t0;
                axisIn = a;
            }
            exit = std::min(exit, t1);
            if (enter > exit)
                return false;
        }
        if (axisIn < 0)
            return false; // starts inside
        normal = Vector3f::zero;
        // The normal of the face entered points against the ray.
        normal[axisIn] = d[axisIn] > 0.0f ? -1.0f : 1.0f;
        t = enter;
        return true;
    }

    std::vector<Surface> m_Surfaces;
};

} // namespace particle_collision_test
