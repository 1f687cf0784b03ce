#pragma once
// An actor: a Bullet rigid body whose collision shape is a compound of the
// actor's shapes. A dynamic actor has a body; a static actor has none and
// never moves by itself.
//
// Bullet's body frame is the centre of mass. The actor keeps the centre of
// mass pose in its own frame (the mass local pose): actor pose = body frame
// x inverse(mass local pose), and each shape sits in the compound at
// inverse(mass local pose) x its local pose. An actor whose only shape sits
// on the body frame gives Bullet that shape itself: Bullet's pairs of plain
// shapes are much cheaper than pairs of compounds.
//
// Setters refuse what is not finite (a NaN or infinite pose, velocity, force,
// mass or inertia leaves the actor as it was, without an error), and poses
// whose quaternion is near zero length; the descriptor is read as given.
// Units: meters, kilograms, seconds, radians; forces in N, torques in N·m.

#include "External/PhysicsKit/NxShape.h"
#include "External/PhysicsKit/NxTypes.h"

#include <vector>

class NxScene;
class NxKitMotionState;
class btRigidBody;
class btCompoundShape;

enum NxBodyFlag
{
    NX_BF_DISABLE_GRAVITY = 1,
    NX_BF_FROZEN_POS_X = 2,
    NX_BF_FROZEN_POS_Y = 4,
    NX_BF_FROZEN_POS_Z = 8,
    NX_BF_FROZEN_ROT_X = 16,
    NX_BF_FROZEN_ROT_Y = 32,
    NX_BF_FROZEN_ROT_Z = 64,
    NX_BF_FROZEN = 126,
    NX_BF_KINEMATIC = 128,
    NX_BF_VISUALIZATION = 256,
    NX_BF_ENERGY_SLEEP_TEST = 2048
};

enum NxActorFlag
{
    NX_AF_DISABLE_COLLISION = 1,
    NX_AF_FORCE_CONE_FRICTION = 32
};

enum NxForceMode
{
    NX_FORCE = 0,
    NX_IMPULSE = 1,
    NX_VELOCITY_CHANGE = 2,
    NX_SMOOTH_IMPULSE = 3,
    NX_SMOOTH_VELOCITY_CHANGE = 4,
    NX_ACCELERATION = 5
};

// Copied by NxScene::createActor. Not checked for NaN: the engine builds it
// from checked values.
struct NxBodyDesc
{
    NxPose massLocalPose;                      // centre of mass in the actor frame
    NxVec3 massSpaceInertia{1.0f, 1.0f, 1.0f}; // kg·m² on the mass frame's axes
    float mass = 1.0f; // kg; raised to 1e-7 (Bullet makes a body of mass 0 static)
    NxVec3 linearVelocity;
    NxVec3 angularVelocity;
    float wakeUpCounter = 0.4f; // seconds awake before it may sleep
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    float maxAngularVelocity = -1.0f;  // below 0: the SDK's parameter 7
    float sleepLinearVelocity = -1.0f; // below 0: the SDK's parameters 2 and 3
    float sleepAngularVelocity = -1.0f;
    unsigned flags = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;
    int solverIterationCount = 4;
    bool sleeping = false;
};

struct NxActorDesc
{
    NxPose globalPose;
    const NxBodyDesc* body = nullptr; // null: a static actor
    std::vector<const NxShapeDesc*> shapes;
    void* userData = nullptr;
    NxActorGroup group = 0;
    unsigned flags = 0;
};

class NxActor
{
public:
    NxScene& getScene() const { return *m_Scene; }
    void* userData = nullptr;
    bool isDynamic() const { return m_IsDynamic; }

    // Pose of the actor frame.
    NxPose getGlobalPose() const;
    void setGlobalPose(const NxPose& pose);
    void setGlobalPosition(const NxVec3& position);
    void setGlobalOrientation(const NxQuat& orientation);
    NxVec3 getGlobalPosition() const { return getGlobalPose().p; }
    NxQuat getGlobalOrientation() const { return getGlobalPose().q; }
    // Kinematic targets, reached during the next step.
    void moveGlobalPose(const NxPose& pose);
    void moveGlobalPosition(const NxVec3& position);
    void moveGlobalOrientation(const NxQuat& orientation);

    // Shapes. The descriptor is copied; the shape is the actor's until
    // releaseShape or the actor's release. Null when the descriptor is invalid.
    NxShape* createShape(const NxShapeDesc& desc);
    void releaseShape(NxShape& shape);
    int getNbShapes() const { return int(m_Shapes.size()); }
    NxShape* const* getShapes() const { return m_Shapes.data(); }

    // Mass in kg: ignored when not finite or not above zero, raised to 1e-7.
    // Static actors ignore every mass call.
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    void setCMassLocalPose(const NxPose& pose);
    void setCMassLocalPosition(const NxVec3& position);
    void setCMassLocalOrientation(const NxQuat& orientation);
    NxPose getCMassLocalPose() const { return m_MassLocalPose; }
    NxPose getCMassGlobalPose() const;
    void setMassSpaceInertiaTensor(const NxVec3& inertia);
    NxVec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    // Mass, centre and inertia from the shapes' volumes: with totalMass > 0
    // the masses are scaled to it, else density x volume. Shapes with the
    // trigger flag, and those the filter refuses, weigh nothing.
    bool updateMassFromShapes(float density, float totalMass, bool (*includeShape)(const NxShape&) = nullptr);

    // Damping is the engine's drag, applied before each step as
    // v <- v x max(0, 1 - drag x dt), without Bullet's clamp to 0..1.
    void setLinearDamping(float d) { m_LinearDamping = d; }
    float getLinearDamping() const { return m_LinearDamping; }
    void setAngularDamping(float d) { m_AngularDamping = d; }
    float getAngularDamping() const { return m_AngularDamping; }

    void setLinearVelocity(const NxVec3& v);
    NxVec3 getLinearVelocity() const;
    // The velocity of the last step just before its contacts were resolved,
    // which is what an impact is measured by; zero for a non-dynamic actor.
    NxVec3 getPreSolveLinearVelocity() const { return m_PreSolveLinearVelocity; }
    void setAngularVelocity(const NxVec3& w);
    NxVec3 getAngularVelocity() const;
    NxVec3 getPointVelocity(const NxVec3& worldPoint) const;
    NxVec3 getLocalPointVelocity(const NxVec3& localPoint) const;
    void setMaxAngularVelocity(float w) { m_MaxAngularVelocity = w; }
    float getMaxAngularVelocity() const;

    void addForce(const NxVec3& force, NxForceMode mode, bool wakeUp = true);
    void addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeUp = true);
    void addTorque(const NxVec3& torque, NxForceMode mode, bool wakeUp = true);
    void addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wakeUp = true);
    void addForceAtPos(const NxVec3& force, const NxVec3& worldPoint, NxForceMode mode, bool wakeUp = true);

    void raiseBodyFlag(unsigned flag) { setBodyFlags(m_BodyFlags | flag); }
    void clearBodyFlag(unsigned flag) { setBodyFlags(m_BodyFlags & ~flag); }
    bool readBodyFlag(unsigned flag) const { return (m_BodyFlags & flag) != 0; }
    unsigned getBodyFlags() const { return m_BodyFlags; }
    void raiseActorFlag(unsigned flag);
    void clearActorFlag(unsigned flag);
    bool readActorFlag(unsigned flag) const { return (m_ActorFlags & flag) != 0; }

    bool isSleeping() const;
    void putToSleep();
    // Awake for at least the counter's seconds before it may sleep again.
    void wakeUp(float wakeCounter = 0.4f);
    void setSleepLinearVelocity(float v);
    float getSleepLinearVelocity() const;
    void setSleepAngularVelocity(float v);
    float getSleepAngularVelocity() const;
    void setSolverIterationCount(int count) { m_SolverIterationCount = count < 1 ? 1 : count; }
    int getSolverIterationCount() const { return m_SolverIterationCount; }
    void setGroup(NxActorGroup group) { m_Group = group; }
    NxActorGroup getGroup() const { return m_Group; }

    // Every shape of the actor moved by `motion` (the actor stays): hits of
    // other actors' shapes, as NxScene::linearCapsuleSweep gives them.
    int linearSweep(const NxVec3& motion, unsigned flags, NxSweepQueryHit* hits, int maxHits, uint32_t groups = 0xFFFFFFFFu) const;

    // The body's state, to re-create the actor elsewhere.
    void saveBodyToDesc(NxBodyDesc& desc) const;

    // The kit's own.
    NxActor(NxScene& scene, const NxActorDesc& desc);
    ~NxActor();
    btRigidBody* bulletBody() const { return m_Body; }
    btCompoundShape* bulletCompound() const { return m_Compound; }
    // Before each step: forces and torques bounded to what the step can
    // integrate, drag and the angular velocity clamp.
    void preStep(float dt);
    // After the solve: a body whose velocity or pose is no longer finite, or
    // that Bullet stopped simulating, goes back to its last finite pose at
    // rest and is simulated again (true then); otherwise that pose is kept.
    bool recoverNonFiniteState();
    // True the first time only: one report per body.
    bool firstRecovery();
    void keepPreSolveVelocity();
    // The sleep thresholds after a change of the SDK's defaults.
    void applySleepThresholds();
    void applyCCD();
    // Pairs start afresh (after a filter rule or the compound changed).
    void refreshPairs();
    // A shape's pose or size changed; replaced is its former Bullet shape, if any.
    void shapeChanged(NxShape& shape, btCollisionShape* replaced);

private:
    void setBodyFlags(unsigned flags);
    void boundStepLoads(float dt);
    void switchOnIfOff();
    void applyMassProperties();
    void refreshShapeTransforms();
    // The compound, or the only shape when it sits on the body frame.
    void chooseCollisionShape();
    btCollisionShape* directShape() const;

    NxScene* m_Scene;
    btRigidBody* m_Body = nullptr;
    btCompoundShape* m_Compound = nullptr;
    NxKitMotionState* m_MotionState = nullptr;
    std::vector<NxShape*> m_Shapes;
    bool m_IsDynamic;
    float m_Mass = 0.0f;
    NxVec3 m_Inertia{1.0f, 1.0f, 1.0f};
    NxPose m_MassLocalPose;
    float m_LinearDamping = 0.0f;
    NxVec3 m_PreSolveLinearVelocity;
    float m_AngularDamping = 0.0f;
    float m_MaxAngularVelocity = -1.0f;
    float m_SleepLinearVelocity = -1.0f;
    float m_SleepAngularVelocity = -1.0f;
    unsigned m_BodyFlags = 0;
    unsigned m_ActorFlags = 0;
    int m_SolverIterationCount = 4;
    NxActorGroup m_Group = 0;
    NxPose m_LastFiniteBodyFrame; // the centre-of-mass frame after the last finite step
    bool m_HasFiniteFrame = false;
    bool m_Recovered = false;
};
