#pragma once
// A scene: one btSoftRigidDynamicsWorld with the kit's actors, materials and
// collision filters.
//
// A step is simulate(dt), flushStream(), fetchResults(): simulate(dt) is one
// Bullet step of exactly dt; simulate(0) refreshes bounds and contacts without
// moving anything (a zero Bullet step would keep stale manifolds). Filtering:
// shape groups (0..31) collide as the group collision flags say, shape pairs
// may be ignored, actors with NX_AF_DISABLE_COLLISION collide with nothing,
// and trigger shapes never make contacts.

#include "External/PhysicsKit/NxActor.h"
#include "External/PhysicsKit/NxMaterial.h"
#include "External/PhysicsKit/NxQueries.h"
#include "External/PhysicsKit/NxTypes.h"

#include <map>
#include <utility>
#include <vector>

class NxPhysicsSDK;
class NxKitWorld;
class NxKitReports;
class NxJoint;
class NxCloth;
struct NxClothDesc;
struct NxJointDesc;

enum NxTimeStepMethod
{
    NX_TIMESTEP_FIXED = 0,
    NX_TIMESTEP_VARIABLE = 1
};

enum NxSimulationStatus
{
    NX_RIGID_BODY_FINISHED = 1
};

enum NxShapePairFlag
{
    NX_IGNORE_PAIR = 1
};

enum NxContactPairFlag
{
    NX_NOTIFY_ON_START_TOUCH = 2,
    NX_NOTIFY_ON_END_TOUCH = 4,
    NX_NOTIFY_ON_TOUCH = 8
};

struct NxSceneDesc
{
    NxVec3 gravity; // m/s²
    // Kept for the kit's interface: every simulate is one step of its own dt.
    float maxTimestep = 1.0f / 60.0f;
    int maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
};

struct NxSceneStats
{
    int numDynamicActors = 0;
    int numDynamicActorsInAwakeGroups = 0;
    int numPairs = 0;
    int numStaticShapes = 0;
    int numDynamicShapes = 0;
};

class NxScene
{
public:
    NxPhysicsSDK& getPhysicsSDK() const { return *m_SDK; }

    // m/s², given to every dynamic actor that uses gravity, asleep or not.
    // Not checked: a NaN component makes those actors' poses NaN at the next
    // step (the engine refuses one at its boundary).
    void setGravity(const NxVec3& gravity);
    NxVec3 getGravity() const { return m_Gravity; }
    // Does nothing: each simulate(dt) is one step of exactly dt.
    void setTiming(float maxTimestep, int maxIter, NxTimeStepMethod method);

    // Null (with an error) for a pose that is not finite or an invalid shape
    // descriptor. The descriptor and its shape descriptors are copied, not
    // retained. Releasing the actor releases its shapes, detaches it from
    // its joints and cloths and drops its report pairs without end reports.
    NxActor* createActor(const NxActorDesc& desc);
    void releaseActor(NxActor& actor);
    int getNbActors() const { return int(m_Actors.size()); }
    NxActor* const* getActors() const { return m_Actors.data(); }
    int getNbStaticShapes() const;
    int getNbDynamicShapes() const;
    // A joint of the descriptor's kind; null when the descriptor is invalid.
    NxJoint* createJoint(const NxJointDesc& desc);
    void releaseJoint(NxJoint& joint);
    int getNbJoints() const { return int(m_Joints.size()); }
    NxJoint* const* getJoints() const { return m_Joints.data(); }
    // Whether the joint is still one of this scene's (never dereferenced).
    bool hasJoint(const NxJoint* joint) const;
    // Null when the descriptor is invalid. A cloth holds its mesh.
    NxCloth* createCloth(const NxClothDesc& desc);
    void releaseCloth(NxCloth& cloth);
    int getNbCloths() const { return int(m_Cloths.size()); }
    NxCloth* const* getCloths() const { return m_Cloths.data(); }

    // Material 0 exists from the start; new ones take the lowest free index,
    // up to 65534 (the index is 16 bits wide). Null when the descriptor is
    // invalid (an error) or every index is taken (no error).
    NxMaterial* createMaterial(const NxMaterialDesc& desc);
    void releaseMaterial(NxMaterial& material);             // material 0 stays
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index) const;
    int getNbMaterials() const;

    void setGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b, bool collide);
    bool getGroupCollisionFlag(NxCollisionGroup a, NxCollisionGroup b) const;
    void setShapePairFlags(NxShape& a, NxShape& b, unsigned flags);
    unsigned getShapePairFlags(NxShape& a, NxShape& b) const;
    void setActorGroupPairFlags(NxActorGroup a, NxActorGroup b, unsigned flags);
    unsigned getActorGroupPairFlags(NxActorGroup a, NxActorGroup b) const;

    // dt in seconds, handed to Bullet unchecked: the caller passes a finite
    // dt >= 0 (the engine's fixed step is clamped at its boundary). A NaN would
    // make every awake dynamic pose NaN; a negative dt steps backwards.
    void simulate(float dt);
    void flushStream() {}
    bool fetchResults(NxSimulationStatus status, bool block);
    void flushCaches() {}

    void getStats(NxSceneStats& stats) const;

    // Reports, called after each simulate (also simulate(0)), on the thread
    // that simulates. Not owned: each must live until it is replaced, set to
    // null, or the scene is released.
    void setUserTriggerReport(NxUserTriggerReport* report) { m_TriggerReport = report; }
    NxUserTriggerReport* getUserTriggerReport() const { return m_TriggerReport; }
    void setUserContactReport(NxUserContactReport* report) { m_ContactReport = report; }
    NxUserContactReport* getUserContactReport() const { return m_ContactReport; }
    void setUserNotify(NxUserNotify* notify) { m_Notify = notify; }
    NxUserNotify* getUserNotify() const { return m_Notify; }
    // A joint of this scene broke: the notify hears it, and the joint is
    // released when it answers true (or when there is no notify).
    void reportJointBreak(NxJoint& joint, float impulse);

    // Queries (main thread: Bullet's world queries share per-thread stacks).
    // maxDist may be the largest float: the ray is clipped to the world's bounds.
    NxShape* raycastClosestShape(const NxRay& ray, NxShapesType types, NxRaycastHit& hit, uint32_t groups, float maxDist) const;
    bool raycastAnyShape(const NxRay& ray, NxShapesType types, uint32_t groups, float maxDist) const;
    int raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType types, uint32_t groups, float maxDist) const;
    // Shapes whose exact geometry meets the sphere, given to the report in
    // batches (or written to `shapes`, at most `capacity`); the count.
    int overlapSphereShapes(const NxSphere& sphere, NxShapesType types, int capacity, NxShape** shapes,
                            NxUserEntityReport<NxShape*>* report, uint32_t groups) const;
    // Shapes whose world bounds meet the box (bounds only; re-entrant).
    int overlapAABBShapes(const NxBounds3& box, NxShapesType types, int capacity, NxShape** shapes, uint32_t groups) const;
    bool checkOverlapSphere(const NxSphere& sphere, NxShapesType types, uint32_t groups) const;
    bool checkOverlapCapsule(const NxCapsule& capsule, NxShapesType types, uint32_t groups) const;
    // The capsule moved by `motion`: the first hit, or with NX_SF_ALL_HITS
    // the first hit of each shape, at most maxHits; the count.
    int linearCapsuleSweep(const NxCapsule& capsule, const NxVec3& motion, unsigned flags, NxSweepQueryHit* hits, int maxHits,
                           uint32_t groups) const;

    // The kit's own.
    NxScene(NxPhysicsSDK& sdk, const NxSceneDesc& desc);
    ~NxScene();
    NxKitWorld& world() const { return *m_World; }
    // Whether two shapes may make contacts.
    bool shapesCollide(const NxShape& a, const NxShape& b) const;
    void forgetShape(const NxShape& shape);
    // A parameter of the SDK changed: every actor picks it up.
    void sdkParameterChanged();
    void preStep(float dt);
    // Forces applied and contacts found, nothing resolved yet.
    void beforeSolve();
    // Rigid bodies solved, cloths not yet: the velocities cloth contacts may
    // change, kept so one-way contacts leave them as they were.
    void afterRigidStep();
    void afterClothStep();
    // After a step: projection, then the joints that broke are reported.
    void afterJointStep(float dt);
    void refreshAllPairs();
    // A shape or actor goes: its report pairs go without an end report.
    void forgetReportsOf(const NxActor& actor);
    // Sweeps of an actor's shapes (NxActor::linearSweep).
    int sweepActor(const NxActor& actor, const NxVec3& motion, unsigned flags, NxSweepQueryHit* hits, int maxHits,
                   uint32_t groups) const;

private:
    // 32 groups: a group's collision flags are the bits of one 32-bit mask.
    // 65535 materials: NxMaterialIndex is 16 bits wide.
    enum { kGroupCount = 32, kMaxMaterials = 65535 };

    NxPhysicsSDK* m_SDK;
    NxKitWorld* m_World;
    NxVec3 m_Gravity;
    std::vector<NxActor*> m_Actors;
    std::vector<NxJoint*> m_Joints;
    std::vector<NxCloth*> m_Cloths;
    struct KeptVelocity
    {
        const void* body; // a btRigidBody
        NxVec3 linear, angular;
    };
    std::vector<KeptVelocity> m_KeptVelocities;
    std::vector<NxMaterial*> m_Materials; // by index; null for a free index
    uint32_t m_GroupCollision[kGroupCount];
    unsigned m_ActorGroupPairFlags[kGroupCount][kGroupCount] = {};
    std::map<std::pair<const NxShape*, const NxShape*>, unsigned> m_ShapePairFlags;
    NxUserTriggerReport* m_TriggerReport = nullptr;
    NxUserContactReport* m_ContactReport = nullptr;
    NxUserNotify* m_Notify = nullptr;
    NxKitReports* m_Reports;
};
