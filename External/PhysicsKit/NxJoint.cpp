/*
 * Keeps each joint's descriptor as its single source of settings and builds, drops or rebuilds the
 * Bullet constraint that acts on it. Setters write into the descriptor, which the kit's own
 * constraints read at every step, so a rebuild is needed just where bodies, frames, constraint
 * kind, collision between the pair or force feedback change. Around a step, the revolute angle is
 * tracked beforehand; checkBreak and recoverNonFiniteState work on the results afterwards. A
 * broken joint stays without a constraint for the rest of its life, while one that lost an actor
 * can be bound again through loadFromDesc.
 */
#include "External/PhysicsKit/NxJoint.h"

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxJointConstraints.h"
#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxScene.h"

#include <cmath>

namespace
{
const float kPi = 3.14159265f;

bool Finite(float v)
{
    return std::isfinite(v);
}

bool NonZero(const NxVec3& v)
{
    // Compares the squared length, so a vector shorter than about 1e-6 counts as zero; an axis
    // that short could not be normalised reliably.
    return v.x * v.x + v.y * v.y + v.z * v.z > 1e-12f;
}

bool ValidSoft(const NxJointLimitSoftDesc& l)
{
    return Finite(l.value) && Finite(l.restitution) && Finite(l.spring) && Finite(l.damping);
}

bool ValidDrive(const NxJointDriveDesc& d)
{
    // The limit may be infinite or FLT_MAX, meaning unlimited, so just NaN is refused there.
    return Finite(d.spring) && Finite(d.damping) && !std::isnan(d.forceLimit);
}

// Copies the whole derived descriptor, picked by its type tag; the static_cast relies on the tag
// matching the real class. The caller owns the copy, and an unknown tag gives null.
NxJointDesc* CopyDesc(const NxJointDesc& desc)
{
    switch (desc.type)
    {
    case NX_JOINT_REVOLUTE: return new NxRevoluteJointDesc(static_cast<const NxRevoluteJointDesc&>(desc));
    case NX_JOINT_DISTANCE: return new NxDistanceJointDesc(static_cast<const NxDistanceJointDesc&>(desc));
    case NX_JOINT_D6: return new NxD6JointDesc(static_cast<const NxD6JointDesc&>(desc));
    }
    return nullptr;
}

// Both descriptors must be of the same kind, since only the source's tag is looked at; saveToDesc
// and loadFromDesc compare the types first. The actor pointers and userData are copied along with
// the rest.
void Assign(NxJointDesc& to, const NxJointDesc& from)
{
    switch (from.type)
    {
    case NX_JOINT_REVOLUTE: static_cast<NxRevoluteJointDesc&>(to) = static_cast<const NxRevoluteJointDesc&>(from); break;
    case NX_JOINT_DISTANCE: static_cast<NxDistanceJointDesc&>(to) = static_cast<const NxDistanceJointDesc&>(from); break;
    case NX_JOINT_D6: static_cast<NxD6JointDesc&>(to) = static_cast<const NxD6JointDesc&>(from); break;
    }
}

float WrapAngle(float a)
{
    // The result lies within half a turn either way: 3.5 becomes 3.5 - 6.283 = -2.783.
    return std::remainder(a, 2.0f * kPi);
}

// What a rebuild of the Bullet constraint depends on; the rest is read live.
bool SameStructure(const NxJointDesc& a, const NxJointDesc& b)
{
    for (int i = 0; i < 2; ++i)
    {
        // The constraint takes its bodies when it is constructed, so another actor needs another
        // constraint.
        if (a.actor[i] != b.actor[i])
            return false;
        const NxVec3* va[3] = {&a.localAnchor[i], &a.localAxis[i], &a.localNormal[i]};
        const NxVec3* vb[3] = {&b.localAnchor[i], &b.localAxis[i], &b.localNormal[i]};
        for (int k = 0; k < 3; ++k)
            if (va[k]->x != vb[k]->x || va[k]->y != vb[k]->y || va[k]->z != vb[k]->z)
                return false;
    }
    // The xor leaves the bits that differ and the mask keeps the collision bit. That one is handed
    // to Bullet when the constraint is added and cannot be changed afterwards without adding it
    // again.
    if ((a.jointFlags ^ b.jointFlags) & NX_JF_COLLISION_ENABLED)
        return false;
    // A fully locked joint is built as a different constraint class, so crossing that line in
    // either direction needs a rebuild.
    if (a.type == NX_JOINT_D6 &&
        static_cast<const NxD6JointDesc&>(a).allLocked() != static_cast<const NxD6JointDesc&>(b).allLocked())
        return false;
    // Compares whether feedback is needed, not the thresholds: going from 500 to 800 is the same
    // structure, going from FLT_MAX to 500 is not.
    return (a.maxForce < FLT_MAX || a.maxTorque < FLT_MAX) == (b.maxForce < FLT_MAX || b.maxTorque < FLT_MAX);
}
} // namespace

// ---- Descriptors ---------------------------------------------------------------

bool NxJointDesc::isValid() const
{
    // Also refuses two empty slots, since both are then null.
    if (actor[0] == actor[1])
        return false;
    for (int i = 0; i < 2; ++i)
    {
        if (!NxIsFinite(localAnchor[i]) || !NxIsFinite(localAxis[i]) || !NxIsFinite(localNormal[i]))
            return false;
        if (!NonZero(localAxis[i]) || !NonZero(localNormal[i]))
            return false;
        // Scenes are compared when both slots are filled; an empty slot is the world and fits any
        // scene.
        if (actor[i] != nullptr && actor[0] != nullptr && actor[1] != nullptr && &actor[0]->getScene() != &actor[1]->getScene())
            return false;
    }
    return maxForce > 0.0f && maxTorque > 0.0f && !std::isnan(maxForce) && !std::isnan(maxTorque);
}

bool NxRevoluteJointDesc::isValid() const
{
    if (!NxJointDesc::isValid())
        return false;
    const NxJointLimitDesc* limits[2] = {&limit.low, &limit.high};
    for (const NxJointLimitDesc* l : limits)
        if (!Finite(l->value) || !Finite(l->restitution) || !Finite(l->hardness) || l->restitution < 0.0f || l->restitution > 1.0f ||
            l->hardness < 0.0f || l->hardness > 1.0f)
            return false;
    // A crossed pair is refused while the limit is enabled; with the flag off it passes, and equal
    // bounds pass in both cases.
    if ((flags & NX_RJF_LIMIT_ENABLED) && limit.low.value > limit.high.value)
        return false;
    // The default target of FLT_MAX must pass, so the target is tested for NaN and not for size.
    if (std::isnan(motor.velTarget) || !Finite(motor.maxForce) || motor.maxForce < 0.0f)
        return false;
    return Finite(spring.spring) && Finite(spring.damper) && Finite(spring.targetValue) && spring.spring >= 0.0f && spring.damper >= 0.0f;
}

bool NxDistanceJointDesc::isValid() const
{
    if (!NxJointDesc::isValid())
        return false;
    if (!Finite(maxDistance) || !Finite(minDistance) || maxDistance < 0.0f || minDistance < 0.0f)
        return false;
    if ((flags & NX_DJF_MAX_DISTANCE_ENABLED) && (flags & NX_DJF_MIN_DISTANCE_ENABLED) && minDistance > maxDistance)
        return false;
    return Finite(spring.spring) && Finite(spring.damper) && spring.spring >= 0.0f && spring.damper >= 0.0f;
}

bool NxD6JointDesc::isValid() const
{
    if (!NxJointDesc::isValid())
        return false;
    const int motions[6] = {xMotion, yMotion, zMotion, swing1Motion, swing2Motion, twistMotion};
    // The motions are plain ints in the descriptor, so a value outside the enum is possible and is
    // caught here.
    for (int m : motions)
        if (m < NX_D6JOINT_MOTION_LOCKED || m > NX_D6JOINT_MOTION_FREE)
            return false;
    const NxJointLimitSoftDesc* limits[5] = {&linearLimit, &swing1Limit, &swing2Limit, &twistLimit.low, &twistLimit.high};
    for (const NxJointLimitSoftDesc* l : limits)
        if (!ValidSoft(*l))
            return false;
    const NxJointDriveDesc* drives[6] = {&xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive};
    for (const NxJointDriveDesc* d : drives)
        if (!ValidDrive(*d))
            return false;
    return NxIsFinite(drivePosition) && NxIsFinite(driveOrientation) && NxIsFinite(driveLinearVelocity) &&
           NxIsFinite(driveAngularVelocity) && Finite(projectionDistance) && Finite(projectionAngle);
}

bool NxD6JointDesc::allLocked() const
{
    return xMotion == NX_D6JOINT_MOTION_LOCKED && yMotion == NX_D6JOINT_MOTION_LOCKED && zMotion == NX_D6JOINT_MOTION_LOCKED &&
           swing1Motion == NX_D6JOINT_MOTION_LOCKED && swing2Motion == NX_D6JOINT_MOTION_LOCKED &&
           twistMotion == NX_D6JOINT_MOTION_LOCKED;
}

// ---- Joints ------------------------------------------------------------------------

NxJoint::NxJoint(NxScene& scene, const NxJointDesc& desc)
    : m_Scene(&scene)
    , m_Desc(CopyDesc(desc))
{
    // The descriptor copy exists by now, and rebuild reads everything from it. The tracked angle
    // starts at the raw one, within half a turn of zero; turns are counted from there.
    userData = desc.userData;
    rebuild();
    if (getType() == NX_JOINT_REVOLUTE)
        m_TrackedAngle = NxKitRevoluteRawAngle(*m_Desc);
}

NxJoint::~NxJoint()
{
    // The constraint goes first because it reads the descriptor through the joint. The scene must
    // still exist, as its world is asked to let go of the constraint.
    removeConstraint();
    delete m_Desc;
}

void NxJoint::removeConstraint()
{
    if (m_Constraint == nullptr)
        return;
    // Bullet's world holds a plain pointer, so the constraint leaves the world before it is
    // deleted. Clearing the member makes a second call harmless.
    m_Scene->world().world.removeConstraint(&m_Constraint->bullet());
    delete m_Constraint;
    m_Constraint = nullptr;
}

void NxJoint::rebuild()
{
    removeConstraint();
    // Refusing here keeps a broken joint broken, whichever setter or descriptor load led to the
    // rebuild.
    if (m_State == NX_JS_BROKEN)
        return;
    m_Constraint = NxKitMakeConstraint(*this);
    if (m_Constraint == nullptr)
        return;
    btTypedConstraint& c = m_Constraint->bullet();
    if (m_Desc->maxForce < FLT_MAX || m_Desc->maxTorque < FLT_MAX)
    {
        // Bullet writes the applied forces back just for constraints that ask for it; checkBreak
        // depends on this, and a joint without finite thresholds skips the cost.
        c.enableFeedback(true);
        c.setJointFeedback(&m_Constraint->feedback);
    }
    // The second argument disables collision between the two bodies, hence the inverted flag.
    m_Scene->world().world.addConstraint(&c, (m_Desc->jointFlags & NX_JF_COLLISION_ENABLED) == 0);
    // Sleeping bodies would not react to the new constraint until something else woke them.
    for (NxActor* actor : m_Desc->actor)
        if (actor != nullptr && actor->isDynamic())
            actor->wakeUp();
    zeroFeedback();
}

void NxJoint::setBreakable(float maxForce, float maxTorque)
{
    if (std::isnan(maxForce) || std::isnan(maxTorque) || maxForce <= 0.0f || maxTorque <= 0.0f)
        return;
    // Taken before the thresholds are overwritten. When feedback was on and stays on, the new
    // values are enough, because checkBreak reads them from the descriptor.
    const bool hadFeedback = m_Desc->maxForce < FLT_MAX || m_Desc->maxTorque < FLT_MAX;
    m_Desc->maxForce = maxForce;
    m_Desc->maxTorque = maxTorque;
    if (hadFeedback != (maxForce < FLT_MAX || maxTorque < FLT_MAX))
        rebuild();
}

void NxJoint::getBreakable(float& maxForce, float& maxTorque) const
{
    maxForce = m_Desc->maxForce;
    maxTorque = m_Desc->maxTorque;
}

bool NxJoint::saveToDesc(NxJointDesc& desc) const
{
    if (desc.type != m_Desc->type)
        return false;
    Assign(desc, *m_Desc);
    // The public userData may have been changed since the descriptor was stored, so the joint's
    // own value wins.
    desc.userData = userData;
    return true;
}

bool NxJoint::loadFromDesc(const NxJointDesc& desc)
{
    if (desc.type != m_Desc->type || !desc.isValid())
        return false;
    // Must be compared before Assign, which overwrites the old side of the comparison.
    const bool same = SameStructure(desc, *m_Desc);
    Assign(*m_Desc, desc);
    userData = desc.userData;
    // A joint that lost an actor simulates again once slot 0 is filled. A broken state is left as
    // it is.
    if (m_State == NX_JS_UNBOUND && desc.actor[0] != nullptr)
        m_State = NX_JS_SIMULATING;
    // The missing constraint is tested too, so that a joint without one gets it back even where
    // the structure is equal.
    if (!same || m_Constraint == nullptr)
        rebuild();
    // With the same frames the tracked angle is kept, and with it the turns counted so far; new
    // frames make that count meaningless.
    if (getType() == NX_JOINT_REVOLUTE && !same)
        m_TrackedAngle = NxKitRevoluteRawAngle(*m_Desc);
    for (NxActor* actor : m_Desc->actor)
        if (actor != nullptr && actor->isDynamic())
            actor->wakeUp();
    return true;
}

void NxJoint::getActors(NxActor** actor0, NxActor** actor1) const
{
    if (actor0 != nullptr)
        *actor0 = m_Desc->actor[0];
    if (actor1 != nullptr)
        *actor1 = m_Desc->actor[1];
}

NxVec3 NxJoint::getGlobalAnchor() const
{
    return FromBt(NxKitSlotFrame(*m_Desc, 0).anchor);
}

void NxJoint::zeroFeedback()
{
    if (m_Constraint == nullptr)
        return;
    btJointFeedback& f = m_Constraint->feedback;
    f.m_appliedForceBodyA.setZero();
    f.m_appliedForceBodyB.setZero();
    f.m_appliedTorqueBodyA.setZero();
    f.m_appliedTorqueBodyB.setZero();
}

bool NxJoint::recoverNonFiniteState()
{
    bool recovered = false;
    if (!std::isfinite(m_TrackedAngle))
    {
        // The raw angle comes from the actors' poses and can itself be NaN when a pose is, so zero
        // is the last resort.
        const float raw = getType() == NX_JOINT_REVOLUTE ? NxKitRevoluteRawAngle(*m_Desc) : 0.0f;
        m_TrackedAngle = std::isfinite(raw) ? raw : 0.0f;
        recovered = true;
    }
    if (m_Constraint != nullptr)
    {
        const btJointFeedback& f = m_Constraint->feedback;
        const btVector3* read[] = {&f.m_appliedForceBodyA, &f.m_appliedForceBodyB, &f.m_appliedTorqueBodyA, &f.m_appliedTorqueBodyB};
        bool finite = true;
        for (const btVector3* v : read)
            finite = finite && std::isfinite(v->x()) && std::isfinite(v->y()) && std::isfinite(v->z());
        if (!finite)
        {
            zeroFeedback();
            recovered = true;
        }
    }
    return recovered;
}

bool NxJoint::firstRecovery()
{
    const bool first = !m_Recovered;
    m_Recovered = true;
    return first;
}

bool NxJoint::checkBreak(float dt, float& magnitude)
{
    // Without a solved step behind it there is nothing to measure. The magnitude is written just
    // when the result is true.
    if (m_Constraint == nullptr || m_State != NX_JS_SIMULATING || dt <= 0.0f)
        return false;
    if (m_Desc->maxForce >= FLT_MAX && m_Desc->maxTorque >= FLT_MAX)
        return false;
    // Bullet's feedback is already a force (impulse / dt) at body 0's centre
    // of mass; the torque is taken about the joint's anchor.
    const btJointFeedback& f = m_Constraint->feedback;
    const btRigidBody& body = m_Constraint->bullet().getRigidBodyA();
    const btVector3 arm = NxKitSlotFrame(*m_Desc, 0).anchor - body.getCenterOfMassPosition();
    const float force = f.m_appliedForceBodyA.length();
    // Moves the torque from the centre of mass to the anchor. A force of 10 at right angles to an
    // arm of 2 shows as a torque of 20 at the centre; subtracting arm x force leaves 0, so a plain
    // pull does not count as twisting.
    const float torque = (f.m_appliedTorqueBodyA - arm.cross(f.m_appliedForceBodyA)).length();
    // The force is tested first, so when both thresholds are passed the force is what gets
    // reported.
    if (force > m_Desc->maxForce)
        magnitude = force;
    else if (torque > m_Desc->maxTorque)
        magnitude = torque;
    else
        return false;
    // Deletes the feedback that f refers to, so the magnitude has to be taken before this.
    removeConstraint();
    m_State = NX_JS_BROKEN;
    return true;
}

void NxJoint::actorReleased(const NxActor& actor)
{
    bool uses = false;
    // A reference to the slot, so that clearing it changes the descriptor itself.
    for (NxActor*& slot : m_Desc->actor)
        if (slot == &actor)
        {
            slot = nullptr;
            uses = true;
        }
    if (!uses)
        return;
    // The constraint refers to the actor's body and must be gone before that body is.
    removeConstraint();
    if (m_State == NX_JS_SIMULATING)
        m_State = NX_JS_UNBOUND;
}

void NxJoint::project()
{
    if (m_Constraint != nullptr)
        m_Constraint->project();
}

// ---- Revolute ----------------------------------------------------------------------

void NxRevoluteJoint::setLimits(const NxJointLimitPairDesc& pair)
{
    // The new pair is tried on a copy and judged together with the current flags, so a refused
    // pair leaves the joint untouched.
    NxRevoluteJointDesc d = revolute();
    d.limit = pair;
    if (d.isValid())
        revolute().limit = pair;
}

bool NxRevoluteJoint::getLimits(NxJointLimitPairDesc& pair) const
{
    pair = revolute().limit;
    return (revolute().flags & NX_RJF_LIMIT_ENABLED) != 0;
}

void NxRevoluteJoint::setMotor(const NxMotorDesc& motor)
{
    // A refused motor leaves the old one in place, though the actors are woken all the same.
    // Whether the motor runs is decided by its flag, not here.
    if (!std::isnan(motor.velTarget) && std::isfinite(motor.maxForce) && motor.maxForce >= 0.0f)
        revolute().motor = motor;
    for (NxActor* actor : m_Desc->actor)
        if (actor != nullptr && actor->isDynamic())
            actor->wakeUp();
}

bool NxRevoluteJoint::getMotor(NxMotorDesc& motor) const
{
    motor = revolute().motor;
    return (revolute().flags & NX_RJF_MOTOR_ENABLED) != 0;
}

void NxRevoluteJoint::setSpring(const NxSpringDesc& spring)
{
    if (std::isfinite(spring.spring) && std::isfinite(spring.damper) && std::isfinite(spring.targetValue) && spring.spring >= 0.0f &&
        spring.damper >= 0.0f)
        revolute().spring = spring;
}

bool NxRevoluteJoint::getSpring(NxSpringDesc& spring) const
{
    spring = revolute().spring;
    return (revolute().flags & NX_RJF_SPRING_ENABLED) != 0;
}

void NxRevoluteJoint::setFlags(unsigned flags)
{
    // The flags are read anew at each step, so no rebuild is needed; waking lets resting bodies
    // feel the change.
    revolute().flags = flags;
    for (NxActor* actor : m_Desc->actor)
        if (actor != nullptr && actor->isDynamic())
            actor->wakeUp();
}

unsigned NxRevoluteJoint::getFlags() const
{
    return revolute().flags;
}

float NxRevoluteJoint::getAngle() const
{
    const float raw = NxKitRevoluteRawAngle(*m_Desc);
    // Adds the shortest way from the tracked angle to the raw one. Tracked 3.1 and raw -3.1 differ
    // by -6.2, which wraps to 0.083, giving 3.183 and not a jump back. It holds while the joint
    // turns less than half a turn between two calls of trackAngle.
    return m_TrackedAngle + WrapAngle(raw - m_TrackedAngle);
}

float NxRevoluteJoint::getVelocity() const
{
    const NxKitJointFrame a = NxKitSlotFrame(*m_Desc, 0);
    const btVector3 w = NxKitSlotBody(*m_Desc, 0).getAngularVelocity() - NxKitSlotBody(*m_Desc, 1).getAngularVelocity();
    // Slot 0 against slot 1 about slot 0's axis, the same sense in which getAngle grows.
    return w.dot(a.basis.getColumn(0));
}

// ---- Six degrees of freedom -------------------------------------------------------

void NxD6Joint::setDrivePosition(const NxVec3& position)
{
    // Non-finite targets are dropped here and in the three setters below, since one would spread
    // through the drive force into the bodies. Unlike setMotor, these do not wake the actors.
    if (NxIsFinite(position))
        static_cast<NxD6JointDesc&>(*m_Desc).drivePosition = position;
}

void NxD6Joint::setDriveOrientation(const NxQuat& orientation)
{
    if (NxIsFinite(orientation))
        static_cast<NxD6JointDesc&>(*m_Desc).driveOrientation = orientation;
}

void NxD6Joint::setDriveLinearVelocity(const NxVec3& velocity)
{
    if (NxIsFinite(velocity))
        static_cast<NxD6JointDesc&>(*m_Desc).driveLinearVelocity = velocity;
}

void NxD6Joint::setDriveAngularVelocity(const NxVec3& velocity)
{
    if (NxIsFinite(velocity))
        static_cast<NxD6JointDesc&>(*m_Desc).driveAngularVelocity = velocity;
}
