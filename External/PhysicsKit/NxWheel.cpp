/*
 * Casts one ray per wheel per step and turns what it meets into forces on the actor's Bullet body.
 * The order is motor and brake, ray, suspension load, slip, tyre forces, then the tyre's reaction
 * on the axle. Only the axle speed and the last compression feed the next step; the contact record
 * is output. Forces are applied to the body but not integrated here, so update must run before the
 * world steps. The divisions rely on descriptors that pass the isValid checks.
 */
#include "External/PhysicsKit/NxWheel.h"

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace
{
bool Finite(float v)
{
    return std::isfinite(v);
}

// Smooth from (x0, y0) to (x1, y1) with flat ends.
float Ease(float x, float x0, float y0, float x1, float y1)
{
    // Needs x1 > x0, which the curve's isValid guarantees. The clamp keeps the result at y1 for x
    // beyond x1, which makes the tyre curve flat past its asymptote.
    const float t = std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f);
    return y0 + (y1 - y0) * t * t * (3.0f - 2.0f * t);
}

// The closest ground under the wheel: other actors' solid shapes.
class GroundRay : public btCollisionWorld::ClosestRayResultCallback
{
public:
    GroundRay(const btVector3& from, const btVector3& to, const btCollisionObject* own)
        : ClosestRayResultCallback(from, to), m_Own(own)
    {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    // The wheel starts inside its own actor, so without this test the ray could hit the car's own
    // body. The override replaces Bullet's group and mask test.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_clientObject != m_Own; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        int face;
        const NxShape* shape = NxShapeOfHit(result.m_collisionObject, result.m_localShapeInfo,
                                            m_rayFromWorld.lerp(m_rayToWorld, result.m_hitFraction), face);
        // Returning the current closest fraction leaves the search as it was, so a trigger or
        // another wheel never hides the ground behind it.
        if (shape == nullptr || shape->isWheel() || (shape->getFlags() & NX_TRIGGER_ENABLE) != 0)
            return m_closestHitFraction;
        // Set only together with the base class's closest hit, so the shape and the stored hit
        // point and normal belong to the same result.
        ground = const_cast<NxShape*>(shape);
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    NxShape* ground = nullptr;

private:
    const btCollisionObject* m_Own;
};

// Within the axle's range; NaN (which no input makes) stops it.
float BoundedAxleSpeed(float speed)
{
    // std::clamp would let NaN through, because both of its comparisons are false for it.
    if (std::isnan(speed))
        return 0.0f;
    return std::clamp(speed, -NX_MAX_AXLE_SPEED, NX_MAX_AXLE_SPEED);
}

// The force along a direction that stops the slip in one step at most:
// the friction impulse never reverses the slip.
float ClampToStop(float force, float slip, float effectiveMass, float dt)
{
    // Force times dt over mass is a change of speed. With a slip of 2 m/s, an effective mass of 4
    // and dt of 0.02, the limit is 2 x 4 / 0.02 = 400.
    const float stop = std::fabs(slip) * effectiveMass / dt;
    return std::clamp(force, -stop, stop);
}
} // namespace

bool NxTireFunctionDesc::isValid() const
{
    return Finite(extremumSlip) && Finite(extremumValue) && Finite(asymptoteSlip) && Finite(asymptoteValue) && Finite(stiffnessFactor) &&
           extremumSlip > 0.0f && asymptoteSlip > extremumSlip && extremumValue > 0.0f && asymptoteValue > 0.0f &&
           stiffnessFactor >= 0.0f;
}

float NxTireFunctionDesc::operator()(float slip) const
{
    // With the default curve, a slip of 1.5 is halfway from 1 to 2, so the value is 0.015 and the
    // force 15000 after the stiffness.
    const float value = slip < extremumSlip ? Ease(slip, 0.0f, 0.0f, extremumSlip, extremumValue)
                                            : Ease(slip, extremumSlip, extremumValue, asymptoteSlip, asymptoteValue);
    return value * stiffnessFactor;
}

bool NxWheelDesc::isValid() const
{
    // Motor, brake and steering may have either sign; update takes the brake's magnitude.
    return Finite(suspensionTravel) && suspensionTravel >= 0.0f && Finite(inverseWheelMass) && inverseWheelMass > 0.0f &&
           Finite(suspension.spring) && suspension.spring >= 0.0f && Finite(suspension.damper) && suspension.damper >= 0.0f &&
           Finite(suspension.targetValue) && longitudalTireForceFunction.isValid() && lateralTireForceFunction.isValid() &&
           Finite(motorTorque) && Finite(brakeTorque) && Finite(steerAngle);
}

void NxWheelState::update(NxShape& wheel, float dt)
{
    // The compression speed and the stopping force both divide by dt.
    if (dt <= 0.0f)
        return;
    NxActor& actor = wheel.getActor();
    btRigidBody& body = *actor.bulletBody();
    const float radius = wheel.getRadius();
    const float travel = desc.suspensionTravel;
    const btTransform pose = ToBt(wheel.getGlobalPose());
    const btVector3 up = pose.getBasis().getColumn(1);
    const btVector3 top = pose.getOrigin();

    // The axle: motor and brake, with the tyre's torque added below.
    const float inverseInertia = desc.inverseWheelMass;
    float axle = BoundedAxleSpeed(axleSpeed + desc.motorTorque * inverseInertia * dt);
    const float brake = std::fabs(desc.brakeTorque) * inverseInertia * dt;
    // The brake moves the speed towards zero and stops there: 5 with a brake of 8 gives 0, not -3.
    axle = axle > 0.0f ? std::max(0.0f, axle - brake) : std::min(0.0f, axle + brake);

    const btVector3 bottom = top - up * (travel + radius);
    GroundRay ray(top, bottom, &body);
    actor.getScene().world().world.rayTest(top, bottom, ray);
    if (!ray.hasHit() || ray.ground == nullptr)
    {
        contactShape = nullptr;
        // A negative value means no earlier contact, so the first step after landing has no damper
        // force instead of a spike.
        lastCompression = -1.0f;
        axleSpeed = BoundedAxleSpeed(axle);
        return;
    }

    // Suspension: compressed by what the ground takes off the travel.
    const float length = std::clamp(ray.m_closestHitFraction * (travel + radius) - radius, 0.0f, travel);
    const float compression = travel - length;
    const float speed = lastCompression >= 0.0f ? (compression - lastCompression) / dt : 0.0f;
    lastCompression = compression;
    const float load = std::max(0.0f, desc.suspension.spring * (compression - desc.suspension.targetValue * travel) +
                                          desc.suspension.damper * speed);
    const btVector3 point = ray.m_hitPointWorld;
    btVector3 normal = ray.m_hitNormalWorld;
    if (normal.length2() > 0.0f)
        normal.normalize();
    const btVector3 arm = point - body.getCenterOfMassPosition();
    body.applyForce(up * load, arm);

    // Tyre: slip velocities along and across the steered wheel on the ground.
    const btVector3 steered = quatRotate(btQuaternion(btVector3(0, 1, 0), desc.steerAngle), btVector3(0, 0, 1));
    btVector3 forward = pose.getBasis() * steered;
    // Steering turns the shape's z axis about its y axis; removing the part along the normal lays
    // the direction on the ground. If almost nothing is left, the shape's own z axis stands in, as
    // a zero vector cannot be normalised.
    forward -= normal * forward.dot(normal);
    if (forward.length2() < 1e-12f)
        forward = pose.getBasis().getColumn(2);
    forward.normalize();
    const btVector3 side = normal.cross(forward).normalized();
    // applyForce only accumulates until the world steps, so the suspension force above does not
    // change this velocity.
    const btVector3 velocity = body.getVelocityInLocalPoint(arm);
    const float longitudinalSlip = velocity.dot(forward) - axle * radius;
    const float lateralSlip = velocity.dot(side);

    float longitudinal = 0.0f, lateral = 0.0f;
    if (load > 0.0f)
    {
        // What one unit of impulse changes the slip by: the body along the
        // direction at the contact, and the axle for the rolling direction.
        const float bodyForward = body.computeImpulseDenominator(point, forward);
        const float bodySide = body.computeImpulseDenominator(point, side);
        // A forward impulse changes the slip twice, by pushing the body and by turning the axle,
        // so both shares add up in the denominator.
        const float forwardMass = 1.0f / (bodyForward + radius * radius * inverseInertia);
        // A body that an impulse cannot move gives 0 here, which clamps the side force to 0.
        const float sideMass = bodySide > 0.0f ? 1.0f / bodySide : 0.0f;
        longitudinal = ClampToStop(-std::copysign(desc.longitudalTireForceFunction(std::fabs(longitudinalSlip)), longitudinalSlip),
                                   longitudinalSlip, forwardMass, dt);
        lateral = ClampToStop(-std::copysign(desc.lateralTireForceFunction(std::fabs(lateralSlip)), lateralSlip), lateralSlip, sideMass,
                              dt);
        body.applyForce(forward * longitudinal + side * lateral, arm);
        // The ground pushes the car one way and turns the wheel the other.
        axle -= longitudinal * radius * inverseInertia * dt;
    }
    axleSpeed = BoundedAxleSpeed(axle);

    contactShape = ray.ground;
    contact.contactPoint = FromBt(point);
    contact.contactNormal = FromBt(normal);
    contact.longitudalDirection = FromBt(forward);
    contact.lateralDirection = FromBt(side);
    contact.contactForce = load;
    contact.longitudalSlip = longitudinalSlip;
    contact.lateralSlip = lateralSlip;
    contact.contactPosition = length;
}
