// The 2D ray and overlap queries of the manager: the world's broad phase
// finds the candidates, the shared fixture filter and exact shape tests
// decide, and the results come back sorted.
#include "Runtime/Physics2D/Physics2DQueries.h"

#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "External/Box2D/Box2D/Collision/b2Distance.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "External/Box2D/Box2D/Dynamics/b2Fixture.h"
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DProfilerSites.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

using physics2d::FixtureFilter2D;
using physics2d::gProfilerSites;

namespace physics2d
{
// Makes the range finite and ordered in place, so callers may pass the two depths either way
// round: (5, -5) becomes (-5, 5). A NaN bound stays NaN, and FixtureFilter2D::Accept then rejects
// every collider.
void NormalizeDepthRange(float& minDepth, float& maxDepth)
{
    const float highest = std::numeric_limits<float>::max();
    if (minDepth == -std::numeric_limits<float>::infinity())
        minDepth = -highest;
    if (maxDepth == std::numeric_limits<float>::infinity())
        maxDepth = highest;
    if (!(minDepth < maxDepth) && minDepth != maxDepth)
        std::swap(minDepth, maxDepth);
}

// The depth of a 2D collider is the z of its transform's position. A collider without a game
// object counts as lying at 0.
float ColliderDepth(const Collider2D& collider)
{
    const Tovix::GameObject* go = collider.GetGameObjectPtr();
    return go != nullptr ? go->GetTransform().GetPosition().z : 0.0f;
}

// The trigger setting is read once here, so one query applies the same rule to all its fixtures.
// Without a settings object, triggers are hit.
FixtureFilter2D::FixtureFilter2D(int layerMask, float minDepth, float maxDepth)
    : m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth)
{
    NormalizeDepthRange(m_MinDepth, m_MaxDepth);
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    m_HitTriggers = settings == nullptr || settings->GetRaycastsHitTriggers();
}

// Returns the fixture's collider if it passes the trigger, layer and depth tests, otherwise null.
// The queries call this before they record anything, so the colliders in their results are not
// null.
Collider2D* FixtureFilter2D::Accept(const b2Fixture& fixture) const
{
    if (fixture.IsSensor() && !m_HitTriggers)
        return nullptr;
    Collider2D* collider = static_cast<Collider2D*>(fixture.GetUserData());
    if (collider == nullptr)
        return nullptr;
    const Tovix::GameObject* go = collider->GetGameObjectPtr();
    const int layer = go != nullptr ? go->GetLayer() : 0;
    // The layer picks one bit of the mask: with mask 5, layer 2 gives bit 4 and passes, while
    // layer 1 gives bit 2 and is rejected. The & 31 keeps the shift within the width of the
    // integer.
    if ((uint32_t(m_LayerMask) & (1u << (layer & 31))) == 0)
        return nullptr;
    const float depth = ColliderDepth(*collider);
    // Both ends are inclusive. The negated form also rejects a NaN depth or bound, since any
    // comparison with NaN is false.
    if (!(depth >= m_MinDepth && depth <= m_MaxDepth))
        return nullptr;
    return collider;
}

namespace
{
// Measures the gap between shape a and one child of b with Box2D's distance routine. It uses child
// 0 of a, so a must be a shape with a single child.
bool ChildOverlaps(const b2Shape& a, const b2Shape& b, int childB, const b2Transform& xfA, const b2Transform& xfB)
{
    b2DistanceInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&b, childB);
    input.transformA = xfA;
    input.transformB = xfB;
    // Radii count only when a circle takes part, because a circle is a point plus its radius.
    // Between two polygons the thin skin radius is left out, so shapes that merely come within
    // that skin do not overlap.
    input.applyRadii = a.GetType() == b2Shape::kCircle || b.GetType() == b2Shape::kCircle;
    b2SimplexCache cache;
    // b2Distance reads the cache as a starting guess, so the count must be zero for a first call.
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output.distance < 1.1920929e-6f;
}
} // namespace

// A chain is a row of edges, each its own child, so they are tested one by one until one overlaps.
// Other shapes need just child 0. Only b is walked this way, so the query's own shape goes in as
// a.
bool TestShapeOverlap(const b2Shape& a, const b2Shape& b, const b2Transform& xfA, const b2Transform& xfB)
{
    if (b.GetType() != b2Shape::kChain)
        return ChildOverlaps(a, b, 0, xfA, xfB);
    for (int i = 0; i < b.GetChildCount(); ++i)
        if (ChildOverlaps(a, b, i, xfA, xfB))
            return true;
    return false;
}

// Copies the leading hits, so the array must already be in its final order: with 5 hits and
// maxCount 3, the first 3 are copied and 3 is returned. maxCount must not be negative, and callers
// return early for zero or less. The results buffer needs room for maxCount entries.
int CopyHits(const dynamic_array<RaycastHit2D>& hits, RaycastHit2D* results, int maxCount)
{
    const int count = std::min(int(hits.size()), maxCount);
    std::copy(hits.begin(), hits.begin() + count, results);
    return count;
}

// Normalizes direction in place and returns the end of the cast. Direction (3, 4) with distance 10
// becomes (0.6, 0.8), and the end lies at origin + (6, 8). A zero direction stays zero, so the end
// is the origin.
Vector2f RayEnd(const Vector2f& origin, Vector2f& direction, float distance)
{
    const float length = Magnitude(direction);
    direction = length > 0.0f ? direction / length : Vector2f(0.0f, 0.0f);
    const float working = distance == std::numeric_limits<float>::infinity() ? kInfiniteCastDistance : distance;
    Vector2f end = origin + direction * working;
    const Vector2f span = end - origin;
    // A finite but huge distance can still give a span whose length is not finite, which the cast
    // could not work with. The end is then placed at the distance used for infinite casts.
    if (!std::isfinite(Magnitude(span)))
        end = origin + direction * kInfiniteCastDistance;
    return end;
}
} // namespace physics2d

namespace
{
typedef dynamic_array<RaycastHit2D> HitArray;
typedef dynamic_array<Collider2D*> ColliderArray;

// Segments up to this squared length, about 1.2e-7 units long, are treated as a point: they have
// no usable direction and are not given to Box2D's ray cast.
const float kMinSegmentLengthSquared = 1.4210855e-14f;

// Every fixture whose shape passes the test goes in once per collider.
class OverlapQuery2D : public b2QueryCallback
{
public:
    OverlapQuery2D(const FixtureFilter2D& filter, ColliderArray& results) : m_Filter(filter), m_Results(results) {}

    // The point form: the shape's own containment test.
    int RunPoint(const b2World& world, const Vector2f& point)
    {
        // A null m_Shape is what tells ReportFixture to use the point test. The search box has no
        // size, so the broad phase returns just the fixtures whose boxes contain the point.
        m_Point = b2Vec2(point.x, point.y);
        m_Shape = nullptr;
        b2AABB box;
        box.lower = box.upper = m_Point;
        return Run(world, box);
    }

    // The shape must already be in world coordinates, because it is tested with the identity
    // transform, and box must enclose it or candidates are missed. The shape is borrowed and must
    // live until the call returns.
    int RunShape(const b2World& world, const b2Shape& shape, const b2AABB& box)
    {
        m_Shape = &shape;
        return Run(world, box);
    }

    // Box2D calls this for each fixture whose broad-phase box meets the search box, so an exact
    // test must still follow. Returning true continues the search, even after a hit.
    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = m_Filter.Accept(*fixture);
        // A collider can own several fixtures. Once one of them has hit, the rest are skipped; a
        // fixture that misses leaves the others free to hit.
        if (collider == nullptr || std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
            return true;
        const b2Transform& xf = fixture->GetBody()->GetTransform();
        const bool hit = m_Shape == nullptr ? fixture->GetShape()->TestPoint(xf, m_Point)
                                            : physics2d::TestShapeOverlap(*m_Shape, *fixture->GetShape(), m_Identity, xf);
        if (hit)
            m_Results.push_back(collider);
        return true;
    }

private:
    // Replaces whatever the result array held, then orders the colliders by rising z. FirstOf
    // relies on this order. Colliders at equal depth come in no fixed order.
    int Run(const b2World& world, const b2AABB& box)
    {
        m_Results.clear();
        m_Identity.SetIdentity();
        world.QueryAABB(this, box);
        std::sort(m_Results.begin(), m_Results.end(), [](const Collider2D* a, const Collider2D* b) {
            return physics2d::ColliderDepth(*a) < physics2d::ColliderDepth(*b);
        });
        return int(m_Results.size());
    }

    // The filter and the result array are borrowed, so both must outlive the query.
    const FixtureFilter2D& m_Filter;
    ColliderArray& m_Results;
    b2Vec2 m_Point;
    const b2Shape* m_Shape = nullptr;
    b2Transform m_Identity;
};

// Every crossing of the whole segment, one hit per collider at its smallest
// fraction.
class Raycast2DQuery : public b2RayCastCallback
{
public:
    // The result array may already hold hits from earlier calls. m_First marks where this query's
    // own hits begin, and sorting and duplicate checks leave everything before it untouched.
    Raycast2DQuery(const FixtureFilter2D& filter, const Vector2f& start, const Vector2f& end, HitArray& results)
        : m_Filter(filter), m_Start(start), m_End(end), m_Results(results), m_First(results.size())
    {
    }

    // Works in two passes: first the colliders that contain the start point, then the crossings
    // along the segment. Returns the size of the whole array, so 2 earlier hits and 3 new ones
    // give 5.
    int RunQuery(const b2World& world)
    {
        const float lengthSquared = SqrMagnitude(m_End - m_Start);
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        // Box2D's ray cast reports no crossing for a circle or polygon that contains the start, so
        // these colliders are found by a point overlap. A missing settings object counts as
        // enabled.
        if (settings == nullptr || settings->GetRaycastsStartInColliders())
        {
            ProfilerScope nested(gProfilerSites[physics2d::kProfileOverlapPointAll], nullptr);
            // A separate array is needed, because the overlap query clears the one it is given.
            ColliderArray inside(kMemTempAlloc);
            OverlapQuery2D(m_Filter, inside).RunPoint(world, m_Start);
            // There is no surface crossing at the start, so the normal points back along the
            // segment, or is zero when the segment is too short to have a direction.
            const Vector2f normal =
                lengthSquared > kMinSegmentLengthSquared ? (m_Start - m_End) / std::sqrt(lengthSquared) : Vector2f(0, 0);
            for (Collider2D* collider : inside)
            {
                RaycastHit2D hit;
                hit.m_Centroid = hit.m_Point = m_Start;
                hit.m_Normal = normal;
                hit.m_Collider = collider;
                m_Results.push_back(hit);
            }
        }
        if (lengthSquared > kMinSegmentLengthSquared)
        {
            world.RayCast(this, b2Vec2(m_Start.x, m_Start.y), b2Vec2(m_End.x, m_End.y));
            // Box2D reports fixtures in no order of distance, so the hits are sorted by fraction
            // afterwards. This also puts the start-point hits in their place.
            std::sort(m_Results.begin() + m_First, m_Results.end(),
                      [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.m_Fraction < b.m_Fraction; });
        }
        return int(m_Results.size());
    }

    // The return value steers Box2D: -1 ignores this fixture, and 1 continues with the segment at
    // full length. Returning the fraction would shorten the segment and lose farther colliders,
    // which the All queries need.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = m_Filter.Accept(*fixture);
        if (collider == nullptr)
            return -1.0f;
        RaycastHit2D hit;
        hit.m_Centroid = hit.m_Point = Vector2f(point.x, point.y);
        hit.m_Normal = Vector2f(normal.x, normal.y);
        hit.m_Fraction = fraction;
        // On a segment from (0, 0) to (10, 0), a crossing at x = 4 has fraction 0.4 and distance
        // 4.
        hit.m_Distance = fraction > 0.0f ? Magnitude(hit.m_Point - m_Start) : 0.0f;
        hit.m_Collider = collider;
        // One hit per collider, the nearest crossing: a later, farther
        // crossing of the same collider is not a second hit.
        for (size_t i = m_First; i < m_Results.size(); ++i)
            if (m_Results[i].m_Collider == collider)
            {
                // A nearer crossing can be reported later: if 0.7 came first and 0.3 follows, the
                // whole hit is replaced, so its point and normal match the fraction.
                if (fraction < m_Results[i].m_Fraction)
                    m_Results[i] = hit;
                return 1.0f;
            }
        m_Results.push_back(hit);
        return 1.0f;
    }

private:
    const FixtureFilter2D& m_Filter;
    Vector2f m_Start, m_End;
    HitArray& m_Results;
    size_t m_First;
};

// An infinite cast runs along a segment of kInfiniteCastDistance, so multiplying by that length
// turns a fraction into a distance along the ray. Finite casts keep their fractions. Starting at
// first avoids scaling the hits of earlier calls.
void ScaleInfiniteFractions(HitArray& hits, size_t first, float distance)
{
    if (distance == std::numeric_limits<float>::infinity())
        for (size_t i = first; i < hits.size(); ++i)
            hits[i].m_Fraction *= physics2d::kInfiniteCastDistance;
}

// The overlap queries sort by depth, so this is the collider with the lowest z, or null if there
// was none.
Collider2D* FirstOf(const ColliderArray& colliders) { return colliders.empty() ? nullptr : colliders[0]; }
} // namespace

// Appends to hits instead of clearing it, and returns the total size, also when there is no world.
int Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth,
                                  float maxDepth, HitArray& hits)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileLinecastAll], nullptr);
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return int(hits.size());
    FixtureFilter2D filter(layerMask, minDepth, maxDepth);
    return Raycast2DQuery(filter, start, end, hits).RunQuery(*world);
}

int Physics2DManager::Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth,
                               float maxDepth, RaycastHit2D* results, int maxCount)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileLinecast], nullptr);
    // Returning here also keeps a negative count away from CopyHits.
    if (maxCount <= 0)
        return 0;
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    // All hits are gathered and sorted before the copy, so a small results buffer receives the
    // nearest ones, not the first ones found.
    HitArray hits(kMemTempAlloc);
    FixtureFilter2D filter(layerMask, minDepth, maxDepth);
    Raycast2DQuery(filter, start, end, hits).RunQuery(*world);
    return physics2d::CopyHits(hits, results, maxCount);
}

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                                 float minDepth, float maxDepth, HitArray& hits)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileRaycastAll], nullptr);
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return int(hits.size());
    // RayEnd normalizes its argument in place, so it needs a copy of the const direction.
    Vector2f unit = direction;
    const Vector2f end = physics2d::RayEnd(origin, unit, distance);
    // Must be taken before the query runs, so that only the new hits are scaled below.
    const size_t first = hits.size();
    FixtureFilter2D filter(layerMask, minDepth, maxDepth);
    Raycast2DQuery(filter, origin, end, hits).RunQuery(*world);
    ScaleInfiniteFractions(hits, first, distance);
    return int(hits.size());
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                              float minDepth, float maxDepth, RaycastHit2D* results, int maxCount)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileRaycast], nullptr);
    if (maxCount <= 0)
        return 0;
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    Vector2f unit = direction;
    const Vector2f end = physics2d::RayEnd(origin, unit, distance);
    HitArray hits(kMemTempAlloc);
    FixtureFilter2D filter(layerMask, minDepth, maxDepth);
    Raycast2DQuery(filter, origin, end, hits).RunQuery(*world);
    // Must come before the copy, since the caller receives copies of these hits.
    ScaleInfiniteFractions(hits, 0, distance);
    return physics2d::CopyHits(hits, results, maxCount);
}

// Casts a 3D ray against colliders that each lie flat at their own z. The ray is projected onto
// the XY plane to find candidates with a 2D cast, then each candidate is checked at the point
// where the ray crosses its depth. Unlike RaycastAll, it replaces the contents of hits.
int Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance,
                                            int layerMask, HitArray& hits)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileGetRayIntersectionAll], nullptr);
    hits.clear();
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    const float length = Magnitude(direction);
    const Vector3f unit = length > 0.0f ? direction / length : Vector3f(0.0f, 0.0f, 0.0f);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    // Turns the ray parameter into a fraction: with distance 20, a crossing at t = 5 gives 0.25.
    // An infinite ray keeps t itself. With distance 0 the ray has no z extent and the check below
    // returns before this is used.
    const float inverse = infinite ? 1.0f : 1.0f / distance;
    const Vector3f end = origin + unit * (infinite ? physics2d::kInfiniteCastDistance : distance);
    // A ray that does not move in z crosses no depth plane. A zero direction ends here too.
    if (std::fabs(origin.z - end.z) < 1e-6f)
        return 0;

    HitArray found(kMemTempAlloc);
    {
        ProfilerScope nested(gProfilerSites[physics2d::kProfileLinecastAll], nullptr);
        // The ray's own z extent is the depth range: from z -10 to -5, a collider at 0 is
        // rejected. A ray running towards lower z passes its bounds reversed, and the filter swaps
        // them.
        FixtureFilter2D filter(layerMask, origin.z, end.z);
        // A ray straight along z projects onto a single point, so its candidates come from the
        // start-point pass alone.
        Raycast2DQuery(filter, Vector2f(origin.x, origin.y), Vector2f(end.x, end.y), found).RunQuery(*world);
    }
    // Nearer depth planes first, whichever way the ray runs along z.
    const bool ascending = unit.z > 0.0f;
    // Replaces the order by 2D fraction, so the single-result form copies the hits that the ray
    // meets first in depth.
    std::sort(found.begin(), found.end(), [ascending](const RaycastHit2D& a, const RaycastHit2D& b) {
        const float da = physics2d::ColliderDepth(*a.m_Collider);
        const float db = physics2d::ColliderDepth(*b.m_Collider);
        return ascending ? da < db : da > db;
    });
    const Ray ray(origin, unit);
    for (const RaycastHit2D& candidate : found)
    {
        Plane plane;
        plane.SetNormalAndPosition(Vector3f(0.0f, 0.0f, 1.0f),
                                   Vector3f(0.0f, 0.0f, physics2d::ColliderDepth(*candidate.m_Collider)));
        float t = 0.0f;
        if (!IntersectRayPlane(ray, plane, &t))
            continue;
        // From (0, 0, -10) along (0.6, 0, 0.8), a collider at z = -2 is reached at t = 10, which
        // gives p = (6, 0).
        const Vector2f p(origin.x + unit.x * t, origin.y + unit.y * t);
        // The projected ray touches the candidate somewhere, but it may pass the collider's depth
        // at another place, so the exact point has to be tested.
        if (!candidate.m_Collider->OverlapPoint(p))
            continue;
        RaycastHit2D hit = candidate;
        hit.m_Point = p;
        hit.m_Distance = hit.m_Fraction = t * inverse;
        hits.push_back(hit);
    }
    return int(hits.size());
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
                                         int layerMask, RaycastHit2D* results, int maxCount)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileGetRayIntersection], nullptr);
    if (maxCount <= 0)
        return 0;
    // Gathers everything first, so the copy takes the leading hits in depth order.
    HitArray hits(kMemTempAlloc);
    GetRayIntersectionAll(origin, direction, distance, layerMask, hits);
    return physics2d::CopyHits(hits, results, maxCount);
}

int Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                                      ColliderArray& colliders)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileOverlapPointAll], nullptr);
    // Cleared before the world check, so a caller without a world gets an empty array, not old
    // results.
    colliders.clear();
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    FixtureFilter2D filter(layerMask, minDepth, maxDepth);
    return OverlapQuery2D(filter, colliders).RunPoint(*world, point);
}

// Runs the full query and keeps the collider with the lowest z; null means nothing was hit or
// there is no world.
Collider2D* Physics2DManager::OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileOverlapPoint], nullptr);
    ColliderArray colliders(kMemTempAlloc);
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return nullptr;
    FixtureFilter2D filter(layerMask, minDepth, maxDepth);
    OverlapQuery2D(filter, colliders).RunPoint(*world, point);
    return FirstOf(colliders);
}

namespace
{
int RunOverlapCircle(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth,
                     ColliderArray& colliders)
{
    colliders.clear();
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    FixtureFilter2D filter(layerMask, minDepth, maxDepth);
    // An infinite radius has no circle to test: nothing overlaps it.
    if (!IsFinite(radius))
        return 0;
    OverlapQuery2D query(filter, colliders);
    // A zero, negative or tiny radius is tested as a point at the centre, so such a call can still
    // find colliders.
    if (!(radius >= 1e-5f))
        return query.RunPoint(*world, centre);
    b2CircleShape circle;
    // The centre is stored in the shape itself in world coordinates, which is why the identity
    // transform serves for both the box and the test.
    circle.m_p = b2Vec2(centre.x, centre.y);
    circle.m_radius = radius;
    b2Transform identity;
    identity.SetIdentity();
    b2AABB box;
    circle.ComputeAABB(&box, identity, 0);
    return query.RunShape(*world, circle, box);
}

// Takes any two opposite corners: (4, 1) and (0, 3) give a box centred at (2, 2) with half sizes 2
// and 1.
int RunOverlapArea(const Vector2f& a, const Vector2f& b, int layerMask, float minDepth, float maxDepth,
                   ColliderArray& colliders)
{
    colliders.clear();
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const float minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    // The differences are checked as well because finite corners such as -3e38 and 3e38 lie
    // farther apart than a float can hold. They also catch a NaN that min and max drop:
    // std::min(1, NaN) returns 1.
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY) ||
        !std::isfinite(a.x - b.x) || !std::isfinite(a.y - b.y))
        return 0;
    // A centred box: a hull of four points would weld a rectangle thinner
    // than the solver's slop into a stand-in box and miss real overlaps.
    b2PolygonShape rectangle;
    rectangle.SetAsBox(0.5f * (maxX - minX), 0.5f * (maxY - minY), b2Vec2(0.5f * (minX + maxX), 0.5f * (minY + maxY)),
                       0.0f);
    // This skin counts only against circle colliders, since ChildOverlaps ignores radii between
    // other shapes.
    rectangle.m_radius = b2_polygonRadius;
    b2AABB box;
    box.lower = b2Vec2(minX, minY);
    box.upper = b2Vec2(maxX, maxY);
    FixtureFilter2D filter(layerMask, minDepth, maxDepth);
    return OverlapQuery2D(filter, colliders).RunShape(*world, rectangle, box);
}
} // namespace

int Physics2DManager::OverlapCircleAll(const Vector2f& centre, float radius, int layerMask, float minDepth,
                                       float maxDepth, ColliderArray& colliders)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileOverlapCircleAll], nullptr);
    return RunOverlapCircle(centre, radius, layerMask, minDepth, maxDepth, colliders);
}

// Shares its search with OverlapCircleAll but records its own profiler site, and returns the
// lowest collider in z or null.
Collider2D* Physics2DManager::OverlapCircle(const Vector2f& centre, float radius, int layerMask, float minDepth,
                                            float maxDepth)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileOverlapCircle], nullptr);
    ColliderArray colliders(kMemTempAlloc);
    RunOverlapCircle(centre, radius, layerMask, minDepth, maxDepth, colliders);
    return FirstOf(colliders);
}

int Physics2DManager::OverlapAreaAll(const Vector2f& a, const Vector2f& b, int layerMask, float minDepth,
                                     float maxDepth, ColliderArray& colliders)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileOverlapAreaAll], nullptr);
    return RunOverlapArea(a, b, layerMask, minDepth, maxDepth, colliders);
}

// Like OverlapCircle, it finds every overlap before choosing, because the lowest z is known only
// after the sort.
Collider2D* Physics2DManager::OverlapArea(const Vector2f& a, const Vector2f& b, int layerMask, float minDepth,
                                          float maxDepth)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileOverlapArea], nullptr);
    ColliderArray colliders(kMemTempAlloc);
    RunOverlapArea(a, b, layerMask, minDepth, maxDepth, colliders);
    return FirstOf(colliders);
}
