#pragma once
// The kit's scene queries and what they report: rays, sweeps and overlaps,
// and the contact and trigger reports of a step.
//
// Every query takes a mask of shape groups (bit g selects group g) and a
// choice of static and dynamic shapes. Rays skip shapes with the
// raycasts-off flag; overlaps and sweeps see every shape of the selected
// groups, triggers included.

#include "External/PhysicsKit/NxTypes.h"

#include <vector>

class NxShape;
class NxActor;

struct NxRay
{
    NxVec3 orig;
    NxVec3 dir; // unit length
};

struct NxSphere
{
    NxVec3 center;
    float radius = 0.0f;
};

// The capsule of the two end-sphere centres and the radius.
struct NxCapsule
{
    NxVec3 p0, p1;
    float radius = 0.0f;
};

enum NxShapesType
{
    NX_STATIC_SHAPES = 1,
    NX_DYNAMIC_SHAPES = 2,
    NX_ALL_SHAPES = 3
};

struct NxRaycastHit
{
    NxShape* shape = nullptr;
    NxVec3 worldImpact;
    NxVec3 worldNormal;
    unsigned faceID = 0;
    float distance = 0.0f; // along the ray as given
    float u = 0.0f, v = 0.0f;
};

struct NxSweepQueryHit
{
    float t = 0.0f; // fraction of the motion
    NxShape* hitShape = nullptr;
    NxShape* sweepShape = nullptr; // the actor's shape that hit (actor sweeps)
    NxVec3 point;
    NxVec3 normal;
    unsigned faceID = 0;
};

enum NxSweepFlags
{
    NX_SF_STATICS = 1,
    NX_SF_DYNAMICS = 2,
    NX_SF_ALL_HITS = 4
};

class NxUserRaycastReport
{
public:
    // False stops the query.
    virtual bool onHit(const NxRaycastHit& hit) = 0;

protected:
    ~NxUserRaycastReport() {}
};

template<class T>
class NxUserEntityReport
{
public:
    // A batch of results; false stops the query.
    virtual bool onEvent(unsigned count, T* entities) = 0;

protected:
    ~NxUserEntityReport() {}
};

// ---- Reports of a step ----------------------------------------------------------

enum NxTriggerFlag
{
    NX_TRIGGER_ON_ENTER_STATUS = 1,
    NX_TRIGGER_ON_LEAVE_STATUS = 2,
    NX_TRIGGER_ON_STAY_STATUS = 4
};

class NxUserTriggerReport
{
public:
    virtual void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxTriggerFlag status) = 0;

protected:
    ~NxUserTriggerReport() {}
};

// One point of a touching actor pair. The normal points from actor 1's
// shape towards actor 0's.
struct NxContactPoint
{
    NxShape* shapes[2] = {nullptr, nullptr};
    NxVec3 point;
    NxVec3 normal;
    float separation = 0.0f;
};

struct NxContactPair
{
    NxActor* actors[2] = {nullptr, nullptr};
    NxVec3 sumNormalForce;
    NxVec3 sumFrictionForce;
    std::vector<NxContactPoint> points; // empty for an end of touch
};

class NxUserContactReport
{
public:
    // events: NX_NOTIFY_ON_START_TOUCH, _ON_END_TOUCH, _ON_TOUCH bits.
    virtual void onContactNotify(NxContactPair& pair, unsigned events) = 0;

protected:
    ~NxUserContactReport() {}
};

class NxJoint;
class NxUserNotify
{
public:
    // True lets the kit release the broken joint.
    virtual bool onJointBreak(float breakingImpulse, NxJoint& brokenJoint) = 0;
    virtual void onWake(NxActor** actors, unsigned count) = 0;
    virtual void onSleep(NxActor** actors, unsigned count) = 0;

protected:
    ~NxUserNotify() {}
};
