// Scene queries over Bullet's world queries. Bullet filters by collision
// object; the kit's rules (shape groups, the raycasts-off flag) are per
// shape, so each callback names the compound child it was given and applies
// them there.
#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxScene.h"
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Reads the object's user pointer as its NxActor, so whatever sets that pointer must store exactly
// that type. Both a null object and a null user pointer give null, which callers treat as "no
// actor".
const NxActor* ActorOf(const btCollisionObject* object)
{
    return object != nullptr ? static_cast<const NxActor*>(object->getUserPointer()) : nullptr;
}

// An object without an actor is never selected, whatever the mask. Otherwise the actor's kind
// picks the one bit that is tested, so a mask holding both bits takes static and dynamic actors
// alike.
bool TypeSelected(const btCollisionObject* object, NxShapesType types)
{
    const NxActor* actor = ActorOf(object);
    if (actor == nullptr)
        return false;
    return (types & (actor->isDynamic() ? NX_DYNAMIC_SHAPES : NX_STATIC_SHAPES)) != 0;
}

bool GroupSelected(const NxShape& shape, uint32_t groups)
{
    // Masking with 31 keeps the shift below the 32 bits of the mask, where a larger shift would be
    // undefined. Group 3 tests bit value 8, so groups = 8 selects it and groups = 7 does not.
    return (groups & (1u << (shape.getGroup() & 31))) != 0;
}

// The ray's part inside a box, as distances along the ray from 0 to maxDist;
// false when it misses the box.
bool ClipRayToBox(const btVector3& lo, const btVector3& hi, const NxRay& ray, float maxDist, float& enter, float& leave)
{
    // Slab test: the interval starts as the whole ray and each axis can only shrink it. With x
    // from -1 to 1, an origin at x = -5, direction +x and maxDist 100, the x axis gives 4 and 6,
    // so enter = 4 and leave = 6. An origin inside the box keeps enter at 0.
    enter = 0.0f;
    leave = maxDist;
    // The negated comparison also turns away a NaN maxDist. A box whose low x lies above its high
    // x is taken as empty.
    if (!(maxDist > 0.0f) || lo.x() > hi.x())
        return false;
    const float origin[3] = {ray.orig.x, ray.orig.y, ray.orig.z};
    const float dir[3] = {ray.dir.x, ray.dir.y, ray.dir.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray nearly parallel to this pair of faces never crosses them, and dividing by its
        // component would give huge or undefined distances. It only has to start between the
        // faces; the other axes then set the interval.
        if (std::fabs(dir[axis]) < 1e-20f)
        {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis])
                return false;
            continue;
        }
        float t0 = (lo[axis] - origin[axis]) / dir[axis], t1 = (hi[axis] - origin[axis]) / dir[axis];
        // A negative direction component meets the high face first, so the two distances are put
        // in order before they narrow the interval.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // If one axis is left before another is entered, the ray passes beside the box. Equal values
    // still count as a hit, since the ray then touches an edge or a corner.
    return enter <= leave;
}

// The ray's part inside the world's bounds (grown by 1): Bullet's ray end is
// from + dir x maxDist, which overflows for the largest float.
bool ClipToWorld(const NxKitWorld& kit, const NxRay& ray, float maxDist, float& enter, float& leave)
{
    btVector3 lo, hi;
    kit.broadphase.getBroadphaseAabb(lo, hi);
    // World bounds can be flat, for example with a single thin ground shape. Without the margin
    // such a ray would shrink to a segment of almost no length lying on the surface itself.
    const btVector3 grow(1.0f, 1.0f, 1.0f);
    return ClipRayToBox(lo - grow, hi + grow, ray, maxDist, enter, leave);
}

// The face of a mesh hit with its barycentric coordinates.
void FillFace(const NxShape& shape, int face, const btVector3& point, NxRaycastHit& hit)
{
    // A negative face means the hit is not on a mesh triangle; faceID, u and v then keep the
    // values the hit already had. The same goes for u and v when the shape can't give the
    // triangle's corners.
    if (face < 0)
        return;
    hit.faceID = unsigned(face);
    NxVec3 corners[3];
    if (shape.getWorldTriangle(unsigned(face), corners))
        NxBarycentric(ToBt(corners[0]), ToBt(corners[1]), ToBt(corners[2]), point, hit.u, hit.v);
}

// A ray query of the world: each hit named by its shape, filtered by the
// shape's rules, distances along the original ray.
class RayCallback : public btCollisionWorld::RayResultCallback
{
public:
    enum Mode
    {
        kClosest,
        kAny,
        kAll
    };
    // The segment from..to is the clipped ray, while enter and length tie it back to the caller's
    // ray. Bullet reports fractions of the segment, so both are needed to give distances from the
    // original origin.
    RayCallback(Mode mode, NxShapesType types, uint32_t groups, const btVector3& from, const btVector3& to, float enter, float length)
        : m_Mode(mode), m_Types(types), m_Groups(groups), m_From(from), m_To(to), m_Enter(enter), m_Length(length)
    {
        // Bullet's default convex ray test is approximate near edges.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    // Replaces Bullet's own filter group and mask test, which therefore plays no part in these
    // raycasts. Only the actor's kind can be judged here, because one object may hold several
    // shapes with different groups and flags.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return TypeSelected(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_Types);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // The fraction runs along the clipped segment, so the point must be interpolated between
        // the segment's ends, not along maxDist. NxShapeOfHit needs this world point to tell mesh
        // children apart.
        const btVector3 point = m_From.lerp(m_To, result.m_hitFraction);
        int face;
        const NxShape* shape = NxShapeOfHit(result.m_collisionObject, result.m_localShapeInfo, point, face);
        // Returning the unchanged fraction makes a rejected shape transparent: the ray goes on and
        // may still hit something behind it. Returning the hit's own fraction would let a filtered
        // shape hide the ones behind.
        if (shape == nullptr || shape->isWheel() || shape->getFlag(NX_SF_DISABLE_RAYCASTING) || !GroupSelected(*shape, m_Groups))
            return m_closestHitFraction;
        NxRaycastHit hit;
        hit.shape = const_cast<NxShape*>(shape);
        FillFace(*shape, face, point, hit);
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // A zero normal is left as it is, since normalizing it would divide by zero.
        if (normal.length2() > 0.0f)
            normal.normalize();
        hit.worldImpact = FromBt(point);
        hit.worldNormal = FromBt(normal);
        // With enter = 4, length = 20 and a hit fraction of 0.25 the distance is 4 + 0.25 x 20 = 9
        // along the original ray. The unit is the length of the ray's direction, so it is a true
        // distance only for a unit direction.
        hit.distance = m_Enter + result.m_hitFraction * m_Length;
        // hasHit() looks at this member alone. It is set only after the filters, so a ray that met
        // nothing but rejected shapes counts as a miss.
        m_collisionObject = result.m_collisionObject;
        switch (m_Mode)
        {
        case kClosest:
            m_closestHitFraction = result.m_hitFraction;
            best = hit;
            break;
        case kAny:
            m_closestHitFraction = 0.0f; // nothing nearer is needed
            best = hit;
            break;
        // The closest fraction stays at 1 here, so a near hit doesn't cut off the farther ones.
        // Hits arrive in Bullet's order, not by distance, and a mesh crossed at several triangles
        // can be reported and counted more than once.
        case kAll:
            ++count;
            // When the report answers false, the fraction drops to 0, which leaves no part of the
            // ray for later hits. The refused hit has already been counted.
            if (report != nullptr && !report->onHit(hit))
                m_closestHitFraction = 0.0f;
            break;
        }
        return m_closestHitFraction;
    }

    NxRaycastHit best;
    int count = 0;
    NxUserRaycastReport* report = nullptr;

private:
    Mode m_Mode;
    NxShapesType m_Types;
    uint32_t m_Groups;
    btVector3 m_From, m_To;
    float m_Enter, m_Length;
};

// The ray's segment inside the world, or false when there is nothing to cast.
struct RaySegment
{
    btVector3 from, to;
    float enter = 0.0f, length = 0.0f;
};
// Shared gate of the three scene raycasts: the segment is written only when it returns true. An
// infinite maxDist passes the checks, because clipping to the world replaces it with a finite
// leave distance whenever the ray crosses the bounds.
bool PrepareRay(const NxKitWorld& kit, const NxRay& ray, float maxDist, uint32_t groups, RaySegment& segment)
{
    if (!NxIsFinite(ray.orig) || !NxIsFinite(ray.dir) || std::isnan(maxDist) || groups == 0)
        return false;
    float enter, leave;
    if (!ClipToWorld(kit, ray, maxDist, enter, leave))
        return false;
    segment.from = ToBt(ray.orig) + ToBt(ray.dir) * enter;
    segment.to = ToBt(ray.orig) + ToBt(ray.dir) * leave;
    segment.enter = enter;
    segment.length = leave - enter;
    return true;
}

// Every shape of the selected kinds and groups whose exact geometry touches
// the probe; the probe is no actor's, so the child-pair filter passes it.
class OverlapCallback : public btCollisionWorld::ContactResultCallback
{
public:
    OverlapCallback(const btCollisionObject& probe, NxShapesType types, uint32_t groups, bool stopAtFirst)
        : m_Probe(probe), m_Types(types), m_Groups(groups), m_StopAtFirst(stopAtFirst)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // Once a stop-at-first query has found a shape, the remaining objects are refused here,
        // which saves their narrow phase. The object being tested at that moment is still
        // finished, so the list may hold more than one shape.
        return !(m_StopAtFirst && !shapes.empty()) && TypeSelected(static_cast<const btCollisionObject*>(proxy->m_clientObject), m_Types);
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int, const btCollisionObjectWrapper* wrap1,
                             int, int) override
    {
        if (point.getDistance() > 0.0f) // Bullet also gives near misses
            return 0.0f;
        // Bullet may put the probe on either side of the pair, so the other side is found by
        // comparing object addresses.
        const btCollisionObjectWrapper* other = wrap0->getCollisionObject() == &m_Probe ? wrap1 : wrap0;
        const NxShape* shape = static_cast<const NxShape*>(other->getCollisionShape()->getUserPointer());
        // One shape can yield several contact points; the search keeps it to a single entry, so
        // the size of the list is a number of shapes.
        if (shape != nullptr && !shape->isWheel() && GroupSelected(*shape, m_Groups) &&
            std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
            shapes.push_back(const_cast<NxShape*>(shape));
        return 0.0f;
    }
    std::vector<NxShape*> shapes;

private:
    const btCollisionObject& m_Probe;
    NxShapesType m_Types;
    uint32_t m_Groups;
    bool m_StopAtFirst;
};

std::vector<NxShape*> Overlaps(const NxKitWorld& kit, btCollisionShape& shape, const btTransform& pose, NxShapesType types, uint32_t groups,
                               bool stopAtFirst)
{
    // The probe lives on the stack and is never added to the world, so it has no broadphase proxy
    // and no actor. The shape passed in is only borrowed and must outlive this call.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapCallback callback(probe, types, groups, stopAtFirst);
    // contactTest isn't const in Bullet, although the query methods that lead here are; the cast
    // bridges the two.
    const_cast<NxKitDynamicsWorld&>(kit.world).contactTest(&probe, callback);
    return callback.shapes;
}

// Bullet's capsule runs along its y axis: the pose that lays it from p0 to p1.
btTransform CapsulePose(const NxCapsule& capsule, float& halfHeight)
{
    const btVector3 p0 = ToBt(capsule.p0), p1 = ToBt(capsule.p1);
    const btVector3 axis = p1 - p0;
    halfHeight = 0.5f * axis.length();
    btQuaternion rotation = btQuaternion::getIdentity();
    // When p0 and p1 coincide there is no axis to divide by. The identity rotation will do, since
    // a capsule of zero height is a sphere.
    if (halfHeight > 1e-7f)
    {
        const btVector3 up(0, 1, 0), direction = axis / (2.0f * halfHeight);
        // An axis pointing straight down has no unique shortest arc from up, so a half turn about
        // x is used. From p0 = (0,2,0) to p1 = (0,0,0), halfHeight is 1, the dot product is -1 and
        // the centre is (0,1,0).
        if (up.dot(direction) < -0.999999f)
            rotation = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
        else
            rotation = shortestArcQuat(up, direction);
    }
    return btTransform(rotation, 0.5f * (p0 + p1));
}

bool CapsuleValid(const NxCapsule& capsule)
{
    // Unlike the sphere queries, which accept a radius of 0, a capsule needs a radius above 0.
    return NxIsFinite(capsule.p0) && NxIsFinite(capsule.p1) && std::isfinite(capsule.radius) && capsule.radius > 0.0f;
}

// A convex shape swept through the world: the first hit, or the first hit
// of each shape.
class SweepCallback : public btCollisionWorld::ConvexResultCallback
{
public:
    // `ignore` is the body the sweep belongs to, or null for a free capsule. Without it an actor's
    // shape would at once hit its own body at the start of the motion.
    SweepCallback(const btCollisionObject* ignore, NxShapesType types, uint32_t groups, bool allHits)
        : m_Ignore(ignore), m_Types(types), m_Groups(groups), m_AllHits(allHits)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != m_Ignore && TypeSelected(object, m_Types);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        int face;
        // Despite its name, m_hitPointLocal is used as a world position, both to look up a mesh
        // child and as the reported point, so no transform is applied to it. The normal does get
        // one when it comes in object space.
        const NxShape* shape = NxShapeOfHit(result.m_hitCollisionObject, result.m_localShapeInfo, result.m_hitPointLocal, face);
        if (shape == nullptr || shape->isWheel() || !GroupSelected(*shape, m_Groups))
            return m_closestHitFraction;
        NxSweepQueryHit hit;
        hit.faceID = face >= 0 ? unsigned(face) : 0u;
        hit.t = result.m_hitFraction;
        hit.hitShape = const_cast<NxShape*>(shape);
        hit.point = FromBt(result.m_hitPointLocal);
        btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                              : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (normal.length2() > 0.0f)
            normal.normalize();
        hit.normal = FromBt(normal);
        auto same = std::find_if(hits.begin(), hits.end(), [&](const NxSweepQueryHit& h) { return h.hitShape == hit.hitShape; });
        // In first-hit mode the fraction is lowered to this hit, so Bullet reports only nearer
        // ones and each replaces the last. With all hits it stays at 1, and the list keeps the
        // smallest t of each shape instead.
        if (!m_AllHits)
        {
            m_closestHitFraction = hit.t;
            hits.assign(1, hit);
        }
        else if (same == hits.end())
            hits.push_back(hit);
        else if (hit.t < same->t)
            *same = hit;
        return m_closestHitFraction;
    }
    std::vector<NxSweepQueryHit> hits;

private:
    const btCollisionObject* m_Ignore;
    NxShapesType m_Types;
    uint32_t m_Groups;
    bool m_AllHits;
};

// The two sweep bits are used directly as an NxShapesType, so NX_SF_STATICS and NX_SF_DYNAMICS
// must keep the same values as the matching shape types. With neither bit set the sweep takes all
// shapes.
NxShapesType TypesOfSweep(unsigned flags)
{
    const unsigned types = flags & (NX_SF_STATICS | NX_SF_DYNAMICS);
    return NxShapesType(types == 0 ? unsigned(NX_ALL_SHAPES) : types);
}

int CopyHits(std::vector<NxSweepQueryHit>& found, NxSweepQueryHit* hits, int maxHits)
{
    // Sorting comes before cutting, so a short array receives the nearest hits: t values 0.7, 0.2
    // and 0.5 with maxHits 2 give 0.2 and 0.5. Equal t values keep the order in which they were
    // found.
    std::stable_sort(found.begin(), found.end(), [](const NxSweepQueryHit& a, const NxSweepQueryHit& b) { return a.t < b.t; });
    const int count = std::min(int(found.size()), std::max(maxHits, 0));
    std::copy(found.begin(), found.begin() + count, hits);
    return count;
}
} // namespace

const NxShape* NxShapeOfHit(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info, const btVector3& point,
                            int& face)
{
    face = -1;
    if (object == nullptr)
        return nullptr;
    const btCollisionShape* shape = object->getCollisionShape();
    // A shape part of 0 or more marks a triangle of a mesh, and m_triangleIndex is then the face.
    // For a convex child of a compound the part is -1 and the same field holds the child index
    // instead.
    const bool triangle = info != nullptr && info->m_shapePart >= 0;
    if (triangle)
        face = info->m_triangleIndex;
    if (!shape->isCompound())
        return static_cast<const NxShape*>(shape->getUserPointer());
    if (!triangle)
        return NxShapeOfChild(object, info != nullptr ? info->m_triangleIndex : -1);
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
    const NxShape* concave = nullptr;
    // A triangle hit carries the face but not the child, so the child is found by position: the
    // first concave child, in compound order, whose world box holds the point. Convex children
    // can't own a triangle and are skipped.
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        const btCollisionShape* child = compound->getChildShape(i);
        if (!child->isConcave())
            continue;
        btVector3 lo, hi;
        child->getAabb(object->getWorldTransform() * compound->getChildTransform(i), lo, hi);
        // The hit point carries rounding error, and the box of a flat mesh may be very thin; the
        // small margin keeps a point on the surface inside its own box.
        const btVector3 grow(1e-3f, 1e-3f, 1e-3f);
        lo -= grow;
        hi += grow;
        const NxShape* candidate = static_cast<const NxShape*>(child->getUserPointer());
        if (point.x() >= lo.x() && point.y() >= lo.y() && point.z() >= lo.z() && point.x() <= hi.x() && point.y() <= hi.y() &&
            point.z() <= hi.z())
            return candidate;
        // The first concave child is remembered as the answer for a point that lies in none of the
        // boxes, so a triangle hit still names a mesh.
        if (concave == nullptr)
            concave = candidate;
    }
    return concave;
}

const NxShape* NxShapeOfWrapper(const btCollisionObjectWrapper* wrapper, int& childIndex)
{
    childIndex = -1;
    // Walks from the innermost wrapper outwards until a shape carries a user pointer. A mesh
    // triangle is a temporary Bullet shape without one, so its NxShape is found on a parent.
    for (const btCollisionObjectWrapper* w = wrapper; w != nullptr; w = w->m_parent)
        if (const NxShape* shape = static_cast<const NxShape*>(w->getCollisionShape()->getUserPointer()))
        {
            // m_index is a child index only when the direct parent is a compound. Otherwise
            // childIndex stays -1, although the shape is still returned.
            if (w->m_parent != nullptr && w->m_parent->getCollisionShape()->isCompound())
                childIndex = w->m_index;
            return shape;
        }
    return nullptr;
}

// Solves point = a + u x (b - a) + v x (c - a) by least squares. For a = (0,0,0), b = (2,0,0), c =
// (0,2,0) and point (1,0.5,0), det is 16, u = 8/16 = 0.5 and v = 4/16 = 0.25.
void NxBarycentric(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& point, float& u, float& v)
{
    const btVector3 e1 = b - a, e2 = c - a, d = point - a;
    const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), dp1 = d.dot(e1), dp2 = d.dot(e2);
    const float det = d11 * d22 - d12 * d12;
    // A triangle without area has no solution; the negated test also catches a NaN determinant.
    // Both give 0, 0 instead of a division by zero.
    if (!(std::fabs(det) > 0.0f))
    {
        u = v = 0.0f;
        return;
    }
    u = (d22 * dp1 - d12 * dp2) / det;
    v = (d11 * dp2 - d12 * dp1) / det;
}

const NxShape* NxShapeOfChild(const btCollisionObject* object, int childIndex)
{
    if (object == nullptr)
        return nullptr;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound())
    {
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
        // The index comes from Bullet's hit data and is -1 when no child was named, so the range
        // is checked before the compound is read. For a shape that is no compound the index is
        // ignored.
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
            return nullptr;
        shape = compound->getChildShape(childIndex);
    }
    return static_cast<const NxShape*>(shape->getUserPointer());
}

NxShape* NxScene::raycastClosestShape(const NxRay& ray, NxShapesType types, NxRaycastHit& hit, uint32_t groups, float maxDist) const
{
    RaySegment segment;
    if (!PrepareRay(*m_World, ray, maxDist, groups, segment))
        return nullptr;
    RayCallback callback(RayCallback::kClosest, types, groups, segment.from, segment.to, segment.enter, segment.length);
    m_World->world.rayTest(segment.from, segment.to, callback);
    if (!callback.hasHit())
        return nullptr;
    // Written only on a hit; after a miss the caller's structure keeps its old contents.
    hit = callback.best;
    return hit.shape;
}

bool NxScene::raycastAnyShape(const NxRay& ray, NxShapesType types, uint32_t groups, float maxDist) const
{
    RaySegment segment;
    if (!PrepareRay(*m_World, ray, maxDist, groups, segment))
        return false;
    RayCallback callback(RayCallback::kAny, types, groups, segment.from, segment.to, segment.enter, segment.length);
    m_World->world.rayTest(segment.from, segment.to, callback);
    return callback.hasHit();
}

int NxScene::raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType types, uint32_t groups, float maxDist) const
{
    RaySegment segment;
    if (!PrepareRay(*m_World, ray, maxDist, groups, segment))
        return 0;
    RayCallback callback(RayCallback::kAll, types, groups, segment.from, segment.to, segment.enter, segment.length);
    callback.report = &report;
    m_World->world.rayTest(segment.from, segment.to, callback);
    return callback.count;
}

int NxScene::overlapSphereShapes(const NxSphere& sphere, NxShapesType types, int capacity, NxShape** shapes,
                                 NxUserEntityReport<NxShape*>* report, uint32_t groups) const
{
    if (!NxIsFinite(sphere.center) || !std::isfinite(sphere.radius) || sphere.radius < 0.0f || groups == 0)
        return 0;
    // A radius of 0 is accepted as a point query and raised to 1e-6, so that the probe keeps some
    // size.
    btSphereShape probe(std::max(sphere.radius, 1e-6f));
    std::vector<NxShape*> found = Overlaps(*m_World, probe, btTransform(btQuaternion::getIdentity(), ToBt(sphere.center)), types, groups, false);
    if (report != nullptr && !found.empty())
        report->onEvent(unsigned(found.size()), found.data());
    // The array receives at most `capacity` shapes, but the result is the full number found. With
    // 5 found and a capacity of 3, three are written and 5 is returned, so a caller must not read
    // the array up to the returned count.
    if (shapes != nullptr)
        std::copy(found.begin(), found.begin() + std::min(int(found.size()), std::max(capacity, 0)), shapes);
    return int(found.size());
}

namespace
{
// Broadphase boxes that meet the query box: only the proxies are read, so
// any number of these may run at once.
class BoundsCallback : public btBroadphaseAabbCallback
{
public:
    BoundsCallback(const NxBounds3& box, NxShapesType types, uint32_t groups, int capacity, NxShape** shapes)
        : m_Box(box), m_Types(types), m_Groups(groups), m_Capacity(capacity), m_Shapes(shapes)
    {
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const NxActor* actor = ActorOf(object);
        if (actor == nullptr || !TypeSelected(object, m_Types))
            return true;
        // One proxy covers a whole actor, so its box can meet the query while some of its shapes
        // don't; each shape's own bounds are tested. The capacity check in the loop keeps writes
        // inside the array even if Bullet calls again after a false result.
        for (int i = 0; i < actor->getNbShapes() && count < m_Capacity; ++i)
        {
            NxShape* shape = actor->getShapes()[i];
            if (!GroupSelected(*shape, m_Groups))
                continue;
            NxBounds3 bounds;
            shape->getWorldBounds(bounds);
            if (bounds.min.x <= m_Box.max.x && bounds.max.x >= m_Box.min.x && bounds.min.y <= m_Box.max.y && bounds.max.y >= m_Box.min.y &&
                bounds.min.z <= m_Box.max.z && bounds.max.z >= m_Box.min.z)
                m_Shapes[count++] = shape;
        }
        return count < m_Capacity;
    }
    int count = 0;

private:
    NxBounds3 m_Box;
    NxShapesType m_Types;
    uint32_t m_Groups;
    int m_Capacity;
    NxShape** m_Shapes;
};
} // namespace

int NxScene::overlapAABBShapes(const NxBounds3& box, NxShapesType types, int capacity, NxShape** shapes, uint32_t groups) const
{
    if (!NxIsFinite(box.min) || !NxIsFinite(box.max) || shapes == nullptr || capacity <= 0 || groups == 0)
        return 0;
    BoundsCallback callback(box, types, groups, capacity, shapes);
    m_World->broadphase.aabbTest(ToBt(box.min), ToBt(box.max), callback);
    return callback.count;
}

bool NxScene::checkOverlapSphere(const NxSphere& sphere, NxShapesType types, uint32_t groups) const
{
    if (!NxIsFinite(sphere.center) || !std::isfinite(sphere.radius) || sphere.radius < 0.0f || groups == 0)
        return false;
    btSphereShape probe(std::max(sphere.radius, 1e-6f));
    // Passing true ends the search after the first object that yields a shape; only emptiness
    // matters here.
    return !Overlaps(*m_World, probe, btTransform(btQuaternion::getIdentity(), ToBt(sphere.center)), types, groups, true).empty();
}

bool NxScene::checkOverlapCapsule(const NxCapsule& capsule, NxShapesType types, uint32_t groups) const
{
    if (!CapsuleValid(capsule) || groups == 0)
        return false;
    float halfHeight;
    const btTransform pose = CapsulePose(capsule, halfHeight);
    btCapsuleShape probe(capsule.radius, 2.0f * halfHeight);
    return !Overlaps(*m_World, probe, pose, types, groups, true).empty();
}

int NxScene::linearCapsuleSweep(const NxCapsule& capsule, const NxVec3& motion, unsigned flags, NxSweepQueryHit* hits, int maxHits,
                                uint32_t groups) const
{
    if (!CapsuleValid(capsule) || !NxIsFinite(motion) || hits == nullptr || maxHits <= 0 || groups == 0)
        return 0;
    float halfHeight;
    const btTransform from = CapsulePose(capsule, halfHeight);
    btTransform to = from;
    // Only the origin moves, so the capsule keeps its orientation over the whole sweep, and a
    // hit's t is the fraction of `motion` travelled: t = 0.5 with a motion of 4 means 2 units.
    to.setOrigin(from.getOrigin() + ToBt(motion));
    btCapsuleShape probe(capsule.radius, 2.0f * halfHeight);
    SweepCallback callback(nullptr, TypesOfSweep(flags), groups, (flags & NX_SF_ALL_HITS) != 0);
    m_World->world.convexSweepTest(&probe, from, to, callback);
    return CopyHits(callback.hits, hits, maxHits);
}

int NxScene::sweepActor(const NxActor& actor, const NxVec3& motion, unsigned flags, NxSweepQueryHit* hits, int maxHits, uint32_t groups) const
{
    if (!NxIsFinite(motion) || hits == nullptr || maxHits <= 0 || groups == 0)
        return 0;
    std::vector<NxSweepQueryHit> found;
    for (int i = 0; i < actor.getNbShapes(); ++i)
    {
        NxShape* shape = actor.getShapes()[i];
        btCollisionShape* bullet = shape->bulletShape();
        // Bullet can sweep only convex shapes, so an actor's meshes and its wheels add no hits. An
        // actor made only of those gives 0.
        if (!bullet->isConvex() || shape->isWheel())
            continue;
        // Each shape is swept alone from its own world pose, which already includes its place in
        // the actor. Only the translation is added, so the actor doesn't turn during the sweep.
        const btTransform from = shape->bulletGlobalPose();
        btTransform to = from;
        to.setOrigin(from.getOrigin() + ToBt(motion));
        SweepCallback callback(actor.bulletBody(), TypesOfSweep(flags), groups, (flags & NX_SF_ALL_HITS) != 0);
        m_World->world.convexSweepTest(static_cast<btConvexShape*>(bullet), from, to, callback);
        for (NxSweepQueryHit& hit : callback.hits)
        {
            hit.sweepShape = shape;
            // Two of the actor's shapes may hit the same target. Hits at t = 0.4 and t = 0.25
            // merge into the one at 0.25, and sweepShape tells which of the actor's shapes made
            // it.
            auto same = std::find_if(found.begin(), found.end(), [&](const NxSweepQueryHit& h) { return h.hitShape == hit.hitShape; });
            if (same == found.end())
                found.push_back(hit);
            else if (hit.t < same->t)
                *same = hit;
        }
    }
    // Each sweep returned its own first hit, so without NX_SF_ALL_HITS there may be one per swept
    // shape; only the earliest of them is the actor's first hit.
    if ((flags & NX_SF_ALL_HITS) == 0 && found.size() > 1)
    {
        auto first = std::min_element(found.begin(), found.end(), [](const NxSweepQueryHit& a, const NxSweepQueryHit& b) { return a.t < b.t; });
        found.assign(1, *first);
    }
    return CopyHits(found, hits, maxHits);
}

int NxActor::linearSweep(const NxVec3& motion, unsigned flags, NxSweepQueryHit* hits, int maxHits, uint32_t groups) const
{
    return m_Scene->sweepActor(*this, motion, flags, hits, maxHits, groups);
}

// Tests this shape alone. The unnamed flag and bool parameters have no effect, and neither the
// shape's group nor NX_SF_DISABLE_RAYCASTING is consulted, unlike in the scene raycasts. `hit` is
// changed only when the result is true.
bool NxShape::raycast(const NxRay& ray, float maxDist, unsigned, NxRaycastHit& hit, bool) const
{
    if (!NxIsFinite(ray.orig) || !NxIsFinite(ray.dir) || std::isnan(maxDist) || !(maxDist > 0.0f))
        return false;
    // The shape's own bounds limit the ray, so the largest float is safe.
    NxBounds3 bounds;
    getWorldBounds(bounds);
    float enter, leave;
    const btVector3 grow(1.0f, 1.0f, 1.0f);
    if (!ClipRayToBox(ToBt(bounds.min) - grow, ToBt(bounds.max) + grow, ray, maxDist, enter, leave))
        return false;
    const btVector3 origin = ToBt(ray.orig), dir = ToBt(ray.dir);
    const btVector3 from = origin + dir * enter, to = origin + dir * leave;
    // Bullet's closest-hit callback, keeping the triangle of a mesh hit.
    struct ShapeRay : btCollisionWorld::ClosestRayResultCallback
    {
        ShapeRay(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
        {
            // Bullet calls this only for a hit nearer than the last, so the face kept at the end
            // belongs to the closest hit. Convex shapes give -1, and FillFace then leaves the face
            // data alone.
            face = result.m_localShapeInfo != nullptr && result.m_localShapeInfo->m_shapePart >= 0 ? result.m_localShapeInfo->m_triangleIndex
                                                                                                : -1;
            return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
        }
        int face = -1;
    } callback(from, to);
    callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    const btTransform pose = bulletGlobalPose();
    // The shape is cast at its own global pose, not through the body's compound, so sibling shapes
    // can't block the ray. The body is passed only as the object that the result names.
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                    m_Actor->bulletBody(), m_Shape, pose, callback);
    if (!callback.hasHit())
        return false;
    hit = NxRaycastHit();
    hit.shape = const_cast<NxShape*>(this);
    hit.worldImpact = FromBt(callback.m_hitPointWorld);
    btVector3 normal = callback.m_hitNormalWorld;
    if (normal.length2() > 0.0f)
        normal.normalize();
    hit.worldNormal = FromBt(normal);
    hit.distance = enter + callback.m_closestHitFraction * (leave - enter);
    FillFace(*this, callback.face, callback.m_hitPointWorld, hit);
    return true;
}

bool NxShape::checkOverlapSphere(const NxSphere& sphere) const
{
    if (!NxIsFinite(sphere.center) || !std::isfinite(sphere.radius) || sphere.radius < 0.0f)
        return false;
    btSphereShape probeShape(std::max(sphere.radius, 1e-6f));
    btCollisionObject probe;
    probe.setCollisionShape(&probeShape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(sphere.center)));
    // A temporary object places just this shape at its world pose. Testing the actor's body
    // instead would let its other shapes answer too.
    btCollisionObject own;
    own.setCollisionShape(m_Shape);
    own.setWorldTransform(bulletGlobalPose());
    struct Touch : btCollisionWorld::ContactResultCallback
    {
        bool touched = false;
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                                 int) override
        {
            // Bullet may also report points with a positive distance, which are near misses. A
            // distance of 0 counts as touching, and one such point is enough.
            touched = touched || point.getDistance() <= 0.0f;
            return 0.0f;
        }
    } touch;
    m_Actor->getScene().world().world.contactPairTest(&probe, &own, touch);
    return touch.touched;
}
