#pragma once
// The global manager of 3D physics (manager-context slot 9): the project's
// physics settings, the kit's SDK and scenes, the layer collision matrix,
// the default material, and the fixed step that moves rigid bodies and
// writes their poses back to transforms, parents first.
//
// Without an SDK ("Couldn't load physics") every operation that needs the
// kit does nothing and answers its default. Main thread only.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <vector>

class NxPhysicsSDK;
class NxScene;
class NxActor;
class PhysicMaterial;
class Rigidbody;
class Collider;
class Collision;
class Ray;
struct RaycastHit;
struct PhysicsStats;

// A body whose transform follows its actor between fixed steps.
struct InterpolatedBody
{
    Vector3f previousPosition;
    Quaternionf previousRotation;
    Rigidbody* body = nullptr;
    int skip = 1; // 1 until the next fixed step: the transform was set from outside
};

class PhysicsManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kDepthListCount = 64, kLayerCount = 32, kMaxClothingScenes = 32 };

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    // A stored gravity that could not be simulated becomes the default.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    void WakeUpScene();

    void SetBounceThreshold(float v);
    float GetBounceThreshold() const;
    void SetSleepVelocity(float v);
    float GetSleepVelocity() const;
    void SetSleepAngularVelocity(float v);
    float GetSleepAngularVelocity() const;
    void SetMaxAngularVelocity(float v);
    float GetMaxAngularVelocity() const;
    void SetMinPenetrationForPenalty(float v);
    float GetMinPenetrationForPenalty() const;
    void SetSolverIterationCount(int n);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool value) { m_RaycastsHitTriggers = value; }

    void IgnoreCollision(Collider& a, Collider& b, bool ignore);
    void IgnoreCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreCollision(int layer1, int layer2) const;
    const std::vector<unsigned>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    void SetupCollisionLayerMatrix();
    void SetupDefaultMaterial();
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_CachedDefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicMaterial> material);

    void GetPerformanceStats(PhysicsStats& stats);
    NxActor* GetNULLActor();

    // While false the manager writes transforms itself: colliders do not see
    // those transform changes, and bodies only react while asleep.
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }
    void SetTransformMessageEnabled(bool enabled);

    // The fixed step and the frame's interpolation (player-loop slots).
    void FixedUpdate();
    void RefreshWhenPaused();
    void Update();
    void ResetInterpolatedTransformPosition();
    void SkinnedClothUpdate();

    // Write-back order: bodies by transform depth, parents first.
    void AddBody(int depth, Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    InterpolatedBody* AddInterpolatedBody(Rigidbody& body);
    void RemoveInterpolatedBody(InterpolatedBody* node);

    NxScene* GetClothingScene();
    int GetClothingSceneSlotCount() const { return m_ClothingSceneSlots; }

    // After a scene unload: a main scene that holds nothing is made afresh.
    static void RecreateScene();

    // Queries of the main scene. A layer mask selects the layers of the
    // colliders; a distance of +infinity is the largest float for rays and
    // 1,000,000 for sweeps. The lists are shared: the next call refills them.
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit, int mask);
    bool RaycastTest(const Ray& ray, float distance, int mask);
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float distance, int mask);
    bool CapsuleCast(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction, float distance, RaycastHit& hit,
                     int mask);
    const std::vector<RaycastHit>& CapsuleCastAll(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction,
                                                  float distance, int mask);
    bool CapsuleTest(const Vector3f& p1, const Vector3f& p2, float radius, int mask);
    bool SphereTest(const Vector3f& centre, float radius, int mask);
    const std::vector<Collider*>& OverlapSphere(const Vector3f& centre, float radius, int mask);

    // The reports of a step: the kit's records, turned into messages to
    // game objects after the step (triggers, then collisions, then joint
    // breaks, each in recording order).
    struct RecordedTrigger
    {
        int status; // 1 enter, 2 exit, else stay
        Collider* trigger;
        Collider* other;
    };
    struct RecordedJointBreak
    {
        float impulse;
        int jointInstanceID;
    };
    std::vector<RecordedTrigger>& GetRecordedTriggers() { return m_RecordedTriggers; }
    std::vector<Collision>& GetRecordedCollisions() { return m_RecordedCollisions; }
    std::vector<RecordedJointBreak>& GetRecordedJointBreaks() { return m_RecordedJointBreaks; }
    void ProcessRecordedReports();

private:
    void SetColliderTransformMessages(bool enabled, bool includeRigidbody);

    Vector3f m_Gravity;
    bool m_RaycastsHitTriggers;
    bool m_TransformMessageEnabled;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial;
    int m_SolverIterationCount;
    std::vector<int> m_ColliderClasses;
    std::vector<InterpolatedBody*> m_InterpolatedBodies; // newest first
    float m_SkinnedClothTimeStep;
    std::vector<Rigidbody*> m_DepthLists[kDepthListCount];
    std::vector<unsigned> m_LayerCollisionMatrix;
    int m_ClothingSceneSlots;
    std::vector<Collider*> m_OverlapResults;
    std::vector<RecordedTrigger> m_RecordedTriggers;
    std::vector<Collision> m_RecordedCollisions;
    std::vector<RecordedJointBreak> m_RecordedJointBreaks;
};

// The report objects of a main scene: they record into the loaded manager.
void CreateReports(NxScene& scene);
void CleanupReports(NxScene& scene);

PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();
NxPhysicsSDK* GetDynamicsSDK();
NxScene* GetDynamicsScene();         // the main scene, simulated and queried
NxScene* GetInactiveDynamicsScene(); // actors of inactive bodies
