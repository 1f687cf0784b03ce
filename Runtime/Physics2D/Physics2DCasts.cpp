// The circle and box casts of the manager: a shape swept along a straight
// path, every candidate in the swept box solved by the time-of-impact
// routine, the contact point and normal taken from the manifold of the two
// shapes at the moment of impact.
#include "External/Box2D/Box2D/Collision/Shapes/b2ChainShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2CircleShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2EdgeShape.h"
#include "External/Box2D/Box2D/Collision/Shapes/b2PolygonShape.h"
#include "External/Box2D/Box2D/Collision/b2Collision.h"
#include "External/Box2D/Box2D/Collision/b2TimeOfImpact.h"
#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "External/Box2D/Box2D/Dynamics/b2Fixture.h"
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "Runtime/Math/AngleConversion.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DValueLimits.h"
#include "Runtime/Physics2D/Physics2DProfilerSites.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

using physics2d::FixtureFilter2D;
using physics2d::gProfilerSites;

namespace
{
typedef dynamic_array<RaycastHit2D> HitArray;

// The manifold of the cast shape against one child of a candidate shape, in
// the order the narrow phase pairs those types; `castFirst` tells whether
// the cast shape came first.
bool CollideWithCandidate(const b2Shape& cast, const b2Transform& castXf, const b2Shape& other, int child,
                          const b2Transform& otherXf, b2Manifold& manifold, bool& castFirst, float& castRadius,
                          float& otherRadius)
{
    // ConvertToRaycastHit reads this count, so it must be zero even where no collision routine
    // runs.
    manifold.entryCount = 0;
    // Declared outside the branch because target may point to it until the function returns.
    b2EdgeShape edge;
    const b2Shape* target = &other;
    if (other.GetType() == b2Shape::kChain)
    {
        // The collision routines below take single segments, not chains, so the child that was hit
        // is copied out as an edge. For other shapes the child index is not used.
        static_cast<const b2ChainShape&>(other).GetChildEdge(&edge, child);
        target = &edge;
    }
    castRadius = cast.m_radius;
    // Read after the chain was replaced, so this is the radius of the shape that is really
    // collided.
    otherRadius = target->m_radius;
    const bool castIsCircle = cast.GetType() == b2Shape::kCircle;
    // Both casts are made unconditionally, but only the one matching castIsCircle is used. This
    // relies on the cast shape being a circle or a polygon, the two kinds RunCircleCast and
    // RunBoxCast build.
    const b2CircleShape* castCircle = static_cast<const b2CircleShape*>(&cast);
    const b2PolygonShape* castPolygon = static_cast<const b2PolygonShape*>(&cast);
    switch (target->GetType())
    {
        case b2Shape::kCircle:
        {
            const b2CircleShape* circle = static_cast<const b2CircleShape*>(target);
            // Both routines take the cast shape first here: circle against circle, or polygon
            // against circle.
            castFirst = true;
            if (castIsCircle)
                b2CollideCircles(&manifold, castCircle, castXf, circle, otherXf);
            else
                b2CollidePolygonAndCircle(&manifold, castPolygon, castXf, circle, otherXf);
            return true;
        }
        case b2Shape::kPolygon:
        {
            const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(target);
            // The mixed routine wants the polygon first, so a cast circle comes second, while a
            // cast box stays first.
            castFirst = !castIsCircle;
            if (castIsCircle)
                b2CollidePolygonAndCircle(&manifold, polygon, otherXf, castCircle, castXf);
            else
                b2CollidePolygons(&manifold, castPolygon, castXf, polygon, otherXf);
            return true;
        }
        case b2Shape::kEdge:
        {
            const b2EdgeShape* segment = static_cast<const b2EdgeShape*>(target);
            // Edge routines take the edge first, which puts the cast shape second in both cases.
            castFirst = false;
            if (castIsCircle)
                b2CollideEdgeAndCircle(&manifold, segment, otherXf, castCircle, castXf);
            else
                b2CollideEdgeAndPolygon(&manifold, segment, otherXf, castPolygon, castXf);
            return true;
        }
        default:
            // An unknown shape type yields no manifold, and the caller drops the candidate.
            return false;
    }
}

// Runs one cast in three stages: the world query collects fixtures through ReportFixture, the
// time-of-impact loop keeps those that are hit and records where, and the sorted remainder becomes
// at most one hit per collider. The shape, filter and result array are held by reference and must
// outlive the query.
class Cast2DQuery : public b2QueryCallback
{
public:
    // One fixture that may be hit. ReportFixture fills in only the fixture, and RunQuery adds the
    // rest once an impact is found.
    struct FixtureContact
    {
        b2Fixture* fixture;
        // Stays -1 until some child is hit, which is how RunQuery tells hits from misses.
        int childIndex;
        // Share of the path covered at impact, from 0 at the start to 1 at the end; distance is
        // the same in world units.
        float fraction;
        float distance;
        b2Transform castTransform;
        b2Transform bodyTransform;
    };

    Cast2DQuery(const b2Shape& shape, const Vector2f& start, const Vector2f& end, float angle,
                const FixtureFilter2D& filter, HitArray& results)
        : m_Shape(shape), m_Start(start), m_End(end), m_Angle(angle), m_Filter(filter), m_Results(results)
    {
    }

    int RunQuery(const b2World& world)
    {
        m_Results.clear();
        m_Candidates.clear();
        m_StartXf.Set(b2Vec2(m_Start.x, m_Start.y), m_Angle);
        // The angle is the same at both ends, so the shape slides without turning.
        m_EndXf.Set(b2Vec2(m_End.x, m_End.y), m_Angle);
        b2AABB atStart, atEnd;
        m_Shape.ComputeAABB(&atStart, m_StartXf, 0);
        m_Shape.ComputeAABB(&atEnd, m_EndXf, 0);
        b2AABB swept;
        // Covers the whole path, since the motion is straight and without rotation. On a diagonal
        // path the box also takes in fixtures far from the shape's track; the time-of-impact test
        // removes them.
        swept.Combine(atStart, atEnd);
        world.QueryAABB(this, swept);
        if (m_Candidates.empty())
            return 0;

        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        // Without settings, shapes overlapped at the start count as hits.
        const bool startInColliders = settings == nullptr || settings->GetRaycastsStartInColliders();
        b2TOIInput input;
        // The cast shape's side of the input is the same for every candidate, so it is set once;
        // only the B side changes in the loops.
        input.proxyA.Set(&m_Shape, 0);
        input.sweepA.centerOffset.SetZero();
        input.sweepA.startCenter = m_StartXf.position;
        input.sweepA.endCenter = m_EndXf.position;
        input.sweepA.startAngle = input.sweepA.endAngle = m_Angle;
        input.sweepA.startFraction = 0.0f;
        size_t kept = 0;
        for (size_t i = 0; i < m_Candidates.size(); ++i)
        {
            FixtureContact candidate = m_Candidates[i];
            const b2Body& body = *candidate.fixture->GetBody();
            candidate.bodyTransform = body.GetTransform();
            input.sweepB.centerOffset = body.GetLocalCenter();
            // Box2D sweeps a body about its centre of mass, so the local and the world centre have
            // to be set together. Equal start and end values make the target stand still during
            // the cast.
            input.sweepB.startCenter = input.sweepB.endCenter = b2Mul(body.GetTransform(), body.GetLocalCenter());
            input.sweepB.startAngle = input.sweepB.endAngle = body.GetAngle();
            input.sweepB.startFraction = 0.0f;
            // Reset for each fixture, because the child loop lowers it.
            input.fractionLimit = 1.0f;
            const b2Shape& shape = *candidate.fixture->GetShape();
            for (int child = 0; child < shape.GetChildCount(); ++child)
            {
                input.proxyB.Set(&shape, child);
                b2TOIOutput output;
                b2TimeOfImpact(&output, &input);
                // With starting overlaps switched off, an overlapped child is skipped, yet another
                // child of the same fixture can still be hit further along.
                const bool hit = output.outcome == b2TOIOutput::kTouching ||
                                 (output.outcome == b2TOIOutput::kOverlapped && startInColliders);
                if (!hit)
                    continue;
                const float t = output.fraction;
                // From (0, 0) to (10, 0), a fraction of 0.25 puts the shape at (2.5, 0) with a
                // distance of 2.5.
                const b2Vec2 position = (1.0f - t) * input.sweepA.startCenter + t * input.sweepA.endCenter;
                candidate.castTransform.Set(position, m_Angle);
                candidate.fraction = t;
                candidate.distance = b2Distance(position, m_StartXf.position);
                candidate.childIndex = child;
                // Later children only matter if they are reached sooner. After a hit at 0.6 the
                // search ends there, so a child at 0.8 is not reported, while one at 0.4 replaces
                // the record.
                input.fractionLimit = t;
            }
            // Compacts the array in place. kept never exceeds i, so no unread candidate is
            // overwritten, and the resize below cuts off the leftovers.
            if (candidate.childIndex >= 0)
                m_Candidates[kept++] = candidate;
        }
        m_Candidates.resize(kept);
        if (m_Candidates.empty())
            return 0;

        // Results come out nearest first, and a collider with several fixtures is represented by
        // the nearest one that converts. The order of equal fractions is not defined.
        std::sort(m_Candidates.begin(), m_Candidates.end(),
                  [](const FixtureContact& a, const FixtureContact& b) { return a.fraction < b.fraction; });
        for (const FixtureContact& candidate : m_Candidates)
        {
            const Collider2D* collider = static_cast<const Collider2D*>(candidate.fixture->GetUserData());
            RaycastHit2D* existing = nullptr;
            for (RaycastHit2D& hit : m_Results)
                if (hit.m_Collider == collider)
                    existing = &hit;
            if (existing != nullptr)
            {
                if (existing->m_Fraction > candidate.fraction)
                    ConvertToRaycastHit(candidate, *existing);
                continue;
            }
            RaycastHit2D fresh;
            // A failed conversion adds nothing, so a later fixture of the same collider can still
            // provide its hit, and the count returned may be lower than the number of candidates.
            if (ConvertToRaycastHit(candidate, fresh))
                m_Results.push_back(fresh);
        }
        return int(m_Results.size());
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        if (m_Filter.Accept(*fixture) != nullptr)
            m_Candidates.push_back({fixture, -1, 0.0f, 0.0f, b2Transform(), b2Transform()});
        // True tells the world query to go on; false would end it at the first fixture.
        return true;
    }

private:
    // Rebuilds the contact at the moment of impact, with both shapes placed by the recorded
    // transforms. The hit is written only on success.
    bool ConvertToRaycastHit(const FixtureContact& candidate, RaycastHit2D& hit) const
    {
        b2Manifold manifold;
        bool castFirst = false;
        float castRadius = 0.0f, otherRadius = 0.0f;
        if (!CollideWithCandidate(m_Shape, candidate.castTransform, *candidate.fixture->GetShape(), candidate.childIndex,
                                  candidate.bodyTransform, manifold, castFirst, castRadius, otherRadius) ||
            manifold.entryCount <= 0)
            return false;
        // The transforms and radii must follow the order used for the manifold. The world normal
        // points from the first shape to the second, so it is negated when the cast shape came
        // first.
        b2WorldManifold world;
        if (castFirst)
            world.Initialize(&manifold, candidate.castTransform, castRadius, candidate.bodyTransform, otherRadius);
        else
            world.Initialize(&manifold, candidate.bodyTransform, otherRadius, candidate.castTransform, castRadius);
        // From the collider toward the cast shape, whichever came first.
        const b2Vec2 normal = castFirst ? -world.worldNormal : world.worldNormal;
        hit.m_Collider = static_cast<Collider2D*>(candidate.fixture->GetUserData());
        // A box landing flat on a surface can touch at two points; only the first is reported.
        hit.m_Point = Vector2f(world.worldPoints[0].x, world.worldPoints[0].y);
        hit.m_Normal = Vector2f(normal.x, normal.y);
        hit.m_Fraction = candidate.fraction;
        hit.m_Distance = candidate.distance;
        // Where the cast shape's origin was at impact, as opposed to the touching point above.
        hit.m_Centroid = Vector2f(candidate.castTransform.position.x, candidate.castTransform.position.y);
        return true;
    }

    const b2Shape& m_Shape;
    Vector2f m_Start, m_End;
    // In radians; RunBoxCast converts from degrees.
    float m_Angle;
    const FixtureFilter2D& m_Filter;
    HitArray& m_Results;
    dynamic_array<FixtureContact> m_Candidates;
    b2Transform m_StartXf, m_EndXf;
};

int RunCast(const b2Shape& shape, const Vector2f& origin, float angle, const Vector2f& direction, float distance,
            int layerMask, float minDepth, float maxDepth, HitArray& hits)
{
    // Cleared before the world check, so a cast without a world leaves an empty array.
    hits.clear();
    const b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    Vector2f unit = direction;
    const Vector2f end = physics2d::RayEnd(origin, unit, distance);
    FixtureFilter2D filter(layerMask, minDepth, maxDepth);
    const int count = Cast2DQuery(shape, origin, end, angle, filter, hits).RunQuery(*world);
    // An endless cast has no full length to take a share of, so its fractions are scaled by
    // kInfiniteCastDistance. m_Distance is already in world units and stays as it is.
    if (distance == std::numeric_limits<float>::infinity())
        for (RaycastHit2D& hit : hits)
            hit.m_Fraction *= physics2d::kInfiniteCastDistance;
    return count;
}

// A cast shape larger than any collider is cut to the largest collider
// extent: past it the solver's squared distances overflow and the cast would
// miss what it overlaps.
float CastExtent(float size)
{
    return size < kMaxExtent2D ? size : kMaxExtent2D;
}

int RunCircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                  float minDepth, float maxDepth, HitArray& hits)
{
    b2CircleShape circle;
    // Centred on its own origin, so the transform's position, and with it m_Centroid, is the
    // circle's centre. The angle passed below is 0 because turning a circle changes nothing.
    circle.m_p.SetZero();
    circle.m_radius = CastExtent(radius);
    return RunCast(circle, origin, 0.0f, direction, distance, layerMask, minDepth, maxDepth, hits);
}

int RunBoxCast(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
               int layerMask, float minDepth, float maxDepth, HitArray& hits)
{
    b2PolygonShape box;
    box.m_radius = b2_polygonRadius;
    // SetAsBox takes half sizes: a size of (2, 1) becomes 1 and 0.5. The full size is limited
    // first and then halved.
    box.SetAsBox(CastExtent(size.x) * 0.5f, CastExtent(size.y) * 0.5f);
    return RunCast(box, origin, DegreesToRadians(angle), direction, distance, layerMask, minDepth, maxDepth, hits);
}
} // namespace

namespace
{
// A cast shape the solver can measure: above the smallest size and finite,
// since an infinite one gives hits at infinite or NaN points.
bool IsCastRadius(float radius) { return radius > 0.0001f && IsFinite(radius); }
bool IsCastBox(const Vector2f& size, float angle)
{
    // A NaN fails the size comparison, and a size of exactly 0.0001 is refused too. The angle
    // needs its own test, because a NaN there would spoil every transform of the cast.
    return IsCastRadius(size.x) && IsCastRadius(size.y) && IsFinite(angle);
}
} // namespace

int Physics2DManager::CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                                 int layerMask, float minDepth, float maxDepth, RaycastHit2D* results, int maxCount)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileCircleCast], nullptr);
    if (!IsCastRadius(radius) || maxCount <= 0)
        return 0;
    // The full cast runs into a temporary array before anything is copied, so maxCount limits what
    // is handed over, not the work done.
    HitArray hits(kMemTempAlloc);
    RunCircleCast(origin, radius, direction, distance, layerMask, minDepth, maxDepth, hits);
    return physics2d::CopyHits(hits, results, maxCount);
}

int Physics2DManager::CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                                    int layerMask, float minDepth, float maxDepth, HitArray& hits)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileCircleCastAll], nullptr);
    if (!IsCastRadius(radius))
        return 0;
    // Writes into the caller's array directly, so no maximum applies.
    return RunCircleCast(origin, radius, direction, distance, layerMask, minDepth, maxDepth, hits);
}

int Physics2DManager::BoxCast(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction,
                              float distance, int layerMask, float minDepth, float maxDepth, RaycastHit2D* results,
                              int maxCount)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileBoxCast], nullptr);
    // Invalid input and a results array without room both end here, before any world query.
    if (!IsCastBox(size, angle) || maxCount <= 0)
        return 0;
    HitArray hits(kMemTempAlloc);
    RunBoxCast(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth, hits);
    return physics2d::CopyHits(hits, results, maxCount);
}

int Physics2DManager::BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction,
                                 float distance, int layerMask, float minDepth, float maxDepth, HitArray& hits)
{
    ProfilerScope sample(gProfilerSites[physics2d::kProfileBoxCastAll], nullptr);
    if (!IsCastBox(size, angle))
        return 0;
    // The angle is still in degrees at this point.
    return RunBoxCast(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth, hits);
}
