/*
 * Lets a segment shape collide by a ray cast instead of Bullet's capsule algorithms. The shape
 * takes a custom type number, and the registration function enters creators in the dispatcher's
 * tables for that type against convex and concave types, in both orders. For a pair the dispatcher
 * then builds an algorithm that owns one manifold and refills it with at most one contact on each
 * call. A swapped flag, fixed at creation, tells which of the two bodies is the segment.
 */
#include "External/PhysicsKit/NxKitSegment.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <new>

NxKitSegmentShape::NxKitSegmentShape(btScalar radius, btScalar height)
    : btCapsuleShape(radius, height)
{
    // The dispatcher picks algorithms by type number, so with the capsule's own type the pair
    // would never reach SegmentAlgorithm. This number still counts as convex for Bullet.
    m_shapeType = CUSTOM_CONVEX_SHAPE_TYPE;
}

namespace
{
class SegmentAlgorithm : public btActivatingCollisionAlgorithm
{
public:
    SegmentAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                     const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, body0, body1)
        , m_Swapped(swapped)
    {
    }

    ~SegmentAlgorithm() override
    {
        // The manifold came from the dispatcher, which must take it back while it is still alive.
        if (m_Manifold != nullptr)
            m_dispatcher->releaseManifold(m_Manifold);
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                          btManifoldResult* result) override
    {
        if (m_Manifold == nullptr)
            m_Manifold = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
        result->setPersistentManifold(m_Manifold);
        // One point, made afresh each time: the tip moves along the segment.
        m_Manifold->clearManifold();

        const btCollisionObjectWrapper* segment = m_Swapped ? body1 : body0;
        const btCollisionObjectWrapper* other = m_Swapped ? body0 : body1;
        const NxKitSegmentShape* shape = static_cast<const NxKitSegmentShape*>(segment->getCollisionShape());
        const btTransform& t = segment->getWorldTransform();
        const btScalar half = shape->getHalfHeight();
        const btVector3 from = t * btVector3(0, -half, 0);
        const btVector3 to = t * btVector3(0, half, 0);
        // The ray joins the centres of the capsule's caps, so the radius adds nothing to its
        // reach.
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        btCollisionWorld::rayTestSingleInternal(btTransform(btMatrix3x3::getIdentity(), from), btTransform(btMatrix3x3::getIdentity(), to),
                                                other, hit);
        if (hit.hasHit())
        {
            const btVector3 n = hit.m_hitNormalWorld.normalized();
            const btVector3 point = from.lerp(to, hit.m_closestHitFraction);
            // Negative means penetration. With half 0.5 and a hit at fraction 0.8, the remaining
            // 0.2 of a length of 1 gives a depth of -0.2.
            const btScalar depth = -(1.0f - hit.m_closestHitFraction) * 2.0f * half;
            // Bullet wants the normal and the point on the second body. When that is the segment,
            // the normal turns round and the point moves along n by the negative depth, to beneath
            // the surface.
            if (m_Swapped)
                result->addContactPoint(-n, point + n * depth, depth);
            else
                result->addContactPoint(n, point, depth);
        }
        result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override
    {
        // 1 means no impact before the end of the step.
        return 1.0f;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (m_Manifold != nullptr)
            manifolds.push_back(m_Manifold);
    }

private:
    btPersistentManifold* m_Manifold = nullptr;
    bool m_Swapped;
};

struct SegmentCreateFunc : btCollisionAlgorithmCreateFunc
{
    explicit SegmentCreateFunc(bool swapped) { m_swapped = swapped; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override
    {
        // The dispatcher supplies and later frees this memory, hence placement new.
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SegmentAlgorithm));
        return new (memory) SegmentAlgorithm(ci, body0, body1, m_swapped);
    }
};

bool SegmentMeets(int type)
{
    // Its own type is left out, so two segments get no algorithm from here.
    return type != CUSTOM_CONVEX_SHAPE_TYPE &&
           (btBroadphaseProxy::isConvex(type) || (btBroadphaseProxy::isConcave(type) && type != CUSTOM_CONCAVE_SHAPE_TYPE));
}
} // namespace

void NxKitRegisterSegmentAlgorithms(btCollisionDispatcher& dispatcher)
{
    // The dispatcher keeps these addresses, so the creators must outlive it; static storage
    // ensures that.
    static SegmentCreateFunc direct(false), swapped(true);
    for (int type = 0; type < MAX_BROADPHASE_COLLISION_TYPES; ++type)
    {
        if (!SegmentMeets(type))
            continue;
        dispatcher.registerCollisionCreateFunc(CUSTOM_CONVEX_SHAPE_TYPE, type, &direct);
        dispatcher.registerCollisionCreateFunc(type, CUSTOM_CONVEX_SHAPE_TYPE, &swapped);
        dispatcher.registerClosestPointsCreateFunc(CUSTOM_CONVEX_SHAPE_TYPE, type, &direct);
        dispatcher.registerClosestPointsCreateFunc(type, CUSTOM_CONVEX_SHAPE_TYPE, &swapped);
    }
}
