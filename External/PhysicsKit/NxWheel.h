#pragma once
// The kit's wheel: a ray down the suspension of a shape on a dynamic actor,
// run before each step. It has no collision geometry of its own: it pushes
// its actor with the suspension's spring-damper force at the ground contact
// and with the tyre forces of its two friction curves, and spins an axle
// driven by motor, brake and tyre torques.

#include "External/PhysicsKit/NxTypes.h"

class NxShape;

// Force over slip: rising to the extremum, easing to the asymptote, flat
// beyond; times the stiffness.
struct NxTireFunctionDesc
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;

    bool isValid() const;
    float operator()(float slip) const; // slip >= 0
};

// The suspension spring: force = spring x (compression - target x travel)
// + damper x compression speed, never pulling.
struct NxSpringDesc
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;
};

enum NxWheelShapeFlags
{
    NX_WF_INPUT_LAT_SLIPVELOCITY = 2,
    NX_WF_INPUT_LNG_SLIPVELOCITY = 4
};

struct NxWheelDesc
{
    float suspensionTravel = 1.0f;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudalTireForceFunction;
    NxTireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0f;
    unsigned wheelFlags = 0;
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f; // radians about the shape's y axis

    // The refusals: suspension travel and inverse mass finite and not
    // negative (the mass above 0), spring and damper not negative, and both
    // curves valid; NaN anywhere refuses.
    bool isValid() const;
};

struct NxWheelContactData
{
    NxVec3 contactPoint;
    NxVec3 contactNormal;
    NxVec3 longitudalDirection;
    NxVec3 lateralDirection;
    float contactForce = 0.0f;
    float longitudalSlip = 0.0f;
    float lateralSlip = 0.0f;
    float contactPosition = 0.0f; // suspension length left below the top
};

// The fastest an axle turns (rad/s, about 1e7 rpm): the motor adds torque x
// inverse inertia x dt every step with nothing else to stop it in the air,
// and an infinite axle speed never comes back.
constexpr float NX_MAX_AXLE_SPEED = 1e6f;

// A wheel shape's running state.
class NxWheelState
{
public:
    explicit NxWheelState(const NxWheelDesc& desc) : desc(desc) {}
    NxWheelDesc desc;
    float axleSpeed = 0.0f; // radians per second
    float lastCompression = -1.0f;
    NxShape* contactShape = nullptr;
    NxWheelContactData contact;

    // One step of dt for the wheel shape on its actor.
    void update(NxShape& wheel, float dt);
};
