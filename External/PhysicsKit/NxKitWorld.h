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

class NxKitWorld
{
public:
    explicit NxKitWorld(NxScene& scene);
    ~NxKitWorld();

    NxScene& scene;
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    NxKitOverlapFilter filter;
    btSoftRigidDynamicsWorld world;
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
