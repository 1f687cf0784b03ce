#pragma once
// Private to the kit: the Bullet constraints behind the kit's joints. Bullet's
// hinge and six-degree-of-freedom limits stop at +-pi and their motors brake,
// its cone-twist joint exchanges swing axes and needs a centred twist, so the
// revolute, distance and six-degree-of-freedom joints are constraints of the
// kit's own; only a six-degree-of-freedom joint with every motion locked is
// Bullet's fixed constraint. Each constraint reads the live descriptor of
// its joint every step, so a setter needs no rebuild.

#include "External/PhysicsKit/NxJoint.h"
#include "External/PhysicsKit/NxKitWorld.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

// A joint frame in the world: the anchor and the rotation whose x is the
// axis and y the normal.
struct NxKitJointFrame
{
    btVector3 anchor;
    btMatrix3x3 basis;
};

class NxKitJointConstraint
{
public:
    virtual ~NxKitJointConstraint() {}
    virtual btTypedConstraint& bullet() = 0;
    // Before the step: spring and drive forces, applied explicitly.
    virtual void applyForces(float) {}
    // After the step: move body 0 back onto the joint where it drifted.
    virtual void project() {}
    btJointFeedback feedback;
};

// The rigid body of a slot (Bullet's fixed body for the world or a static actor).
btRigidBody& NxKitSlotBody(const NxJointDesc& desc, int slot);
// The slot's frame in the world, from the actor frame (identity for the world).
NxKitJointFrame NxKitSlotFrame(const NxJointDesc& desc, int slot);

// The constraint of a descriptor (null when Bullet cannot hold it).
NxKitJointConstraint* NxKitMakeConstraint(NxJoint& joint);
// The revolute joint's angle of slot 0 about the axis against slot 1, in (-pi, pi].
float NxKitRevoluteRawAngle(const NxJointDesc& desc);
