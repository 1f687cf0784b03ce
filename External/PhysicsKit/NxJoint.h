#pragma once
// Joints between two actors of a scene (an empty slot is the world). Each
// joint keeps its whole descriptor: Bullet constraints have no descriptor
// form, and saveToDesc/loadFromDesc must give back what was set. Frames are
// in the actors' own frames (not the centre of mass); an anchor of an empty
// slot is a world point.
//
// Breaking: a joint with a finite threshold measures the force and torque its
// constraint applied in each step; one that passes a threshold is disabled,
// its state becomes broken and the scene reports it (NxScene::reportJointBreak).

#include "External/PhysicsKit/NxTypes.h"
#include "External/PhysicsKit/NxWheel.h"

#include <cfloat>

class NxActor;
class NxScene;
class NxKitJointConstraint;

enum NxJointType
{
    NX_JOINT_REVOLUTE = 1,
    NX_JOINT_DISTANCE = 2,
    NX_JOINT_D6 = 3
};

enum NxJointState
{
    NX_JS_UNBOUND = 0,
    NX_JS_SIMULATING = 1,
    NX_JS_BROKEN = 2
};

enum NxJointFlag
{
    NX_JF_COLLISION_ENABLED = 1,
    NX_JF_VISUALIZATION = 2
};

struct NxJointDesc
{
    explicit NxJointDesc(NxJointType t) : type(t) {}
    virtual ~NxJointDesc() {}

    NxJointType type;
    NxActor* actor[2] = {nullptr, nullptr};
    NxVec3 localNormal[2] = {NxVec3{0.0f, 1.0f, 0.0f}, NxVec3{0.0f, 1.0f, 0.0f}};
    NxVec3 localAxis[2] = {NxVec3{0.0f, 0.0f, 1.0f}, NxVec3{0.0f, 0.0f, 1.0f}};
    NxVec3 localAnchor[2];
    float maxForce = FLT_MAX;
    float maxTorque = FLT_MAX;
    void* userData = nullptr;
    unsigned jointFlags = NX_JF_VISUALIZATION;

    // Finite frames with non-zero axes and normals, distinct actors (or one
    // and the world), thresholds above 0, then the kind's own rules.
    virtual bool isValid() const;
};

// ---- Revolute ----------------------------------------------------------------

struct NxJointLimitDesc
{
    float value = 0.0f; // radians
    float restitution = 0.0f;
    float hardness = 1.0f;
};

struct NxJointLimitPairDesc
{
    NxJointLimitDesc low, high;
};

struct NxMotorDesc
{
    float velTarget = FLT_MAX; // radians per second
    float maxForce = 0.0f;
    int freeSpin = 0; // the motor never brakes a faster spin
};

enum NxRevoluteJointFlag
{
    NX_RJF_LIMIT_ENABLED = 1,
    NX_RJF_MOTOR_ENABLED = 2,
    NX_RJF_SPRING_ENABLED = 4
};

struct NxRevoluteJointDesc : NxJointDesc
{
    NxRevoluteJointDesc() : NxJointDesc(NX_JOINT_REVOLUTE) {}
    NxJointLimitPairDesc limit;
    NxMotorDesc motor;
    NxSpringDesc spring;
    float projectionDistance = 1.0f;
    float projectionAngle = 0.0872f;
    int projectionMode = 0;
    unsigned flags = 0;
    bool isValid() const override;
};

// ---- Distance ----------------------------------------------------------------

enum NxDistanceJointFlag
{
    NX_DJF_MAX_DISTANCE_ENABLED = 1,
    NX_DJF_MIN_DISTANCE_ENABLED = 2,
    NX_DJF_SPRING_ENABLED = 4
};

struct NxDistanceJointDesc : NxJointDesc
{
    NxDistanceJointDesc() : NxJointDesc(NX_JOINT_DISTANCE) {}
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    NxSpringDesc spring;
    unsigned flags = 0;
    bool isValid() const override;
};

// ---- Six degrees of freedom -------------------------------------------------

enum NxD6JointMotion
{
    NX_D6JOINT_MOTION_LOCKED = 0,
    NX_D6JOINT_MOTION_LIMITED = 1,
    NX_D6JOINT_MOTION_FREE = 2
};

enum NxD6JointDriveType
{
    NX_D6JOINT_DRIVE_POSITION = 1,
    NX_D6JOINT_DRIVE_VELOCITY = 2
};

enum NxD6JointFlag
{
    NX_D6JOINT_SLERP_DRIVE = 1,
    NX_D6JOINT_GEAR_ENABLED = 2
};

enum NxJointProjectionMode
{
    NX_JPM_NONE = 0,
    NX_JPM_POINT_MINDIST = 1,
    NX_JPM_LINEAR_MINDIST = 2
};

struct NxJointLimitSoftDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

struct NxJointLimitSoftPairDesc
{
    NxJointLimitSoftDesc low, high;
};

// Force = spring x position error + damping x velocity error, at most forceLimit.
struct NxJointDriveDesc
{
    unsigned driveType = 0;
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = FLT_MAX;
};

// The joint frame of each slot: x the axis (twist), y the normal, z their
// cross product. Swing 1 turns about y, swing 2 about z.
struct NxD6JointDesc : NxJointDesc
{
    NxD6JointDesc() : NxJointDesc(NX_JOINT_D6) {}
    int xMotion = NX_D6JOINT_MOTION_FREE, yMotion = NX_D6JOINT_MOTION_FREE, zMotion = NX_D6JOINT_MOTION_FREE;
    int swing1Motion = NX_D6JOINT_MOTION_FREE, swing2Motion = NX_D6JOINT_MOTION_FREE, twistMotion = NX_D6JOINT_MOTION_FREE;
    NxJointLimitSoftDesc linearLimit;
    NxJointLimitSoftDesc swing1Limit;
    NxJointLimitSoftDesc swing2Limit;
    NxJointLimitSoftPairDesc twistLimit;
    NxJointDriveDesc xDrive, yDrive, zDrive;
    NxJointDriveDesc swingDrive, twistDrive, slerpDrive;
    NxVec3 drivePosition;
    NxQuat driveOrientation;
    NxVec3 driveLinearVelocity;
    NxVec3 driveAngularVelocity;
    int projectionMode = NX_JPM_NONE;
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872f;
    float gearRatio = 1.0f;
    unsigned flags = 0;
    bool isValid() const override;
    bool allLocked() const;
};

// ---- Joints ------------------------------------------------------------------

class NxJoint
{
public:
    virtual ~NxJoint();
    NxJointType getType() const { return m_Desc->type; }
    NxScene& getScene() const { return *m_Scene; }
    NxJointState getState() const { return m_State; }
    void* userData = nullptr;

    void setBreakable(float maxForce, float maxTorque);
    void getBreakable(float& maxForce, float& maxTorque) const;
    // The descriptor of the joint's kind: false for another kind.
    bool saveToDesc(NxJointDesc& desc) const;
    // A whole descriptor of the joint's kind applied to the live joint;
    // refused (false) when invalid or of another kind.
    bool loadFromDesc(const NxJointDesc& desc);
    void getActors(NxActor** actor0, NxActor** actor1) const;
    // The world anchor of slot 0.
    NxVec3 getGlobalAnchor() const;

    // The kit's own.
    NxJoint(NxScene& scene, const NxJointDesc& desc);
    const NxJointDesc& desc() const { return *m_Desc; }
    NxJointDesc& desc() { return *m_Desc; }
    // After a step: the thresholds against what the constraint applied; true
    // when it broke now.
    bool checkBreak(float dt, float& magnitude);
    // An actor of the joint goes: the constraint goes and the slot empties.
    void actorReleased(const NxActor& actor);
    // After the step: projection of the kinds that have it.
    void project();
    void zeroFeedback();
    // After the step: the state the joint carries from step to step (the
    // revolute angle across turns, the force read back) reset where it is no
    // longer finite (true then), so that a body's NaN does not stay in it.
    bool recoverNonFiniteState();
    // True the first time only: one report per joint.
    bool firstRecovery();
    NxKitJointConstraint* constraint() const { return m_Constraint; }

protected:
    void rebuild();
    void removeConstraint();

    NxScene* m_Scene;
    NxJointDesc* m_Desc;
    NxJointState m_State = NX_JS_SIMULATING;
    NxKitJointConstraint* m_Constraint = nullptr;
    float m_TrackedAngle = 0.0f; // revolute: the angle across turns
    bool m_Recovered = false;
};

class NxRevoluteJoint : public NxJoint
{
public:
    using NxJoint::NxJoint;
    void setLimits(const NxJointLimitPairDesc& pair);
    bool getLimits(NxJointLimitPairDesc& pair) const;
    void setMotor(const NxMotorDesc& motor);
    bool getMotor(NxMotorDesc& motor) const;
    void setSpring(const NxSpringDesc& spring);
    bool getSpring(NxSpringDesc& spring) const;
    void setFlags(unsigned flags);
    unsigned getFlags() const;
    float getAngle() const;    // radians, tracked across turns
    float getVelocity() const; // radians per second
    // Before each step: the angle followed across turns.
    void trackAngle() { m_TrackedAngle = getAngle(); }
    const NxRevoluteJointDesc& revolute() const { return static_cast<const NxRevoluteJointDesc&>(*m_Desc); }
    NxRevoluteJointDesc& revolute() { return static_cast<NxRevoluteJointDesc&>(*m_Desc); }
};

class NxDistanceJoint : public NxJoint
{
public:
    using NxJoint::NxJoint;
};

class NxD6Joint : public NxJoint
{
public:
    using NxJoint::NxJoint;
    void setDrivePosition(const NxVec3& position);
    void setDriveOrientation(const NxQuat& orientation);
    void setDriveLinearVelocity(const NxVec3& velocity);
    void setDriveAngularVelocity(const NxVec3& velocity);
    const NxD6JointDesc& d6() const { return static_cast<const NxD6JointDesc&>(*m_Desc); }
};
