#pragma once
// Private to the kit: the Bullet objects behind a scene and the conversions
// between the kit's values and Bullet's.

#include "External/PhysicsKit/NxTypes.h"

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

class NxScene;
class NxShape;

inline btVector3 ToBt(const NxVec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const NxQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline btTransform ToBt(const NxPose& pose) { return btTransform(ToBt(pose.q), ToBt(pose.p)); }
inline NxVec3 FromBt(const btVector3& v) { return NxVec3{v.x(), v.y(), v.z()}; }
inline NxQuat FromBt(const btQuaternion& q) { return NxQuat{q.x(), q.y(), q.z(), q.w()}; }
inline NxPose FromBt(const btTransform& t) { return NxPose{FromBt(t.getRotation()), FromBt(t.getOrigin())}; }

// Rejects pairs of actors that cannot collide at all; shape-level rules are
// applied per child pair (NxScene::shapesCollide).
class NxKitOverlapFilter : public btOverlapFilterCallback
{
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

// Bullet's world with one rule more: a body whose pose is no longer finite
// (it blew up inside the solver) keeps its last box and stops, and loses its
// pairs. A NaN box in the broad phase's tree would hide the finite boxes next
// to it from every pair, and its pairs would carry the NaN on.
//
// Before the moved poses are integrated, a body's speed is capped so that one
// step carries it at most kNxMaxStepTravel: Bullet switches off a moving body
// whose box, swept over the step, spans 1e6 m or more.
class NxKitDynamicsWorld : public btSoftRigidDynamicsWorld
{
public:
    using btSoftRigidDynamicsWorld::btSoftRigidDynamicsWorld;
    void updateAabbs() override;

protected:
    void integrateTransforms(btScalar timeStep) override;
};

// The farthest a body travels in one step (m): a quarter of the span at which
// Bullet gives up a moving body, leaving the rest to the body's own box.
constexpr float kNxMaxStepTravel = 2.5e5f;
// A body's linear velocity no longer than maxSpeed (its direction kept);
// a non-finite velocity is left to the recovery after the step.
void NxCapLinearSpeed(btRigidBody& body, float maxSpeed);

// Bullet's solver, telling the scene when a step's contacts are about to be resolved.
class NxKitSolver : public btSequentialImpulseConstraintSolver
{
public:
    explicit NxKitSolver(NxScene& scene) : m_Scene(scene) {}
    void prepareSolve(int numBodies, int numManifolds) override;

private:
    NxScene& m_Scene;
};

class NxKitWorld
{
public:
    explicit NxKitWorld(NxScene& scene);
    ~NxKitWorld();

    NxScene& scene;
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    NxKitSolver solver;
    NxKitOverlapFilter filter;
    NxKitDynamicsWorld world;
};

// Where Bullet asks a kinematic body for its target and tells a moving body
// its pose; holds the body frame.
class NxKitMotionState : public btMotionState
{
public:
    explicit NxKitMotionState(const btTransform& t) : target(t) {}
    void getWorldTransform(btTransform& t) const override { t = target; }
    void setWorldTransform(const btTransform& t) override { target = t; }
    btTransform target;
};

// Installed once with the first SDK: materials per contact and the shape
// filter per compound child pair.
void NxInstallKitCallbacks();

// The kit shape of a hit: the object's own shape, or its compound's child
// of that index (what Bullet's compound queries give as the index).
const NxShape* NxShapeOfChild(const btCollisionObject* object, int childIndex);

// The kit shape of a query hit and, for a triangle of a mesh or height
// field, its face (else -1). Bullet names a compound child by its index,
// except that a hit on a concave child names the triangle instead: the
// child is then the concave one whose bounds hold the point.
const NxShape* NxShapeOfHit(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info, const btVector3& point,
                            int& face);

// The kit shape behind a contact's object wrapper (Bullet wraps each
// triangle of a concave shape in a wrapper of its own) and its child index
// in the actor's compound (-1 for an actor's plain shape).
const NxShape* NxShapeOfWrapper(const btCollisionObjectWrapper* wrapper, int& childIndex);

// Barycentric (u, v) of a point on a triangle: point = (1 - u - v) a + u b + v c.
void NxBarycentric(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& point, float& u, float& v);
