#pragma once
// The spine of 2D physics. One static module state owns the manager, the one
// 2D world with its static ground body, the world's contact listener and its
// contact filter. The manager is the module interface through which the core
// reaches 2D physics and fills two player-loop slots:
//  - every fixed step it steps the world, writes the poses of awake simulated
//    rigid bodies to their transforms in ascending hierarchy depth (so that a
//    body is written after every body above it) and has the step's contacts
//    reported with immediate destruction disabled;
//  - once per frame it writes interpolated or extrapolated poses of the rigid
//    bodies that ask for it.
// Transforms moved from outside reach the bodies through kTransformChanged,
// which the manager suspends for the collider classes (and per frame for
// Rigidbody2D too) while it writes poses itself.
// Angles at the components are in degrees; the solver works in radians.
// Main thread only; no locks.

#include "Runtime/Containers/IntrusiveList.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "External/Box2D/Box2D/Dynamics/b2WorldCallbacks.h"

#include <sparsehash/dense_hash_map>

#include <cstdint>
#include <vector>

class b2Body;
class b2World;
class Collider2D;
class Rigidbody2D;
struct Physics2DStats;
struct RigidbodyMovementState2D;
struct b2Vec2;

// Layer filtering and ignored pairs: the solver's own filter bits are the same
// for every collider fixture.
class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// A body destroyed with joints on it (unloaded without being deactivated)
// takes them along: their components must forget them, not destroy them again.
// Colliders are told by the rigid body itself.
class DestructionListener2D : public b2DestructionListener
{
public:
    void JointWillBeDestroyed(b2Joint* joint) override;
    void FixtureWillBeDestroyed(b2Fixture*) override {}
};

class Physics2DManager : public IPhysics2D
{
public:
    enum { kDepthListCount = 64 };

    Physics2DManager();
    ~Physics2DManager() override;

    void FixedUpdate() override;
    void DynamicUpdate() override;
    // Untouched when no world exists.
    void GetProfilerStats(Physics2DStats& stats) override;
    // The managed collision object a script handler receives; null without a
    // script runtime.
    ScriptingObjectPtr ConvertCollision2DToScripting(Collision2D* collision) override;

    // Sets or clears kTransformChanged delivery for every collider class.
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }

    void AddRigidbodyUpdates(Rigidbody2D* body);
    void RemoveRigidbodyUpdates(Rigidbody2D* body);
    // A body's interpolation mode changed: the next fixed update rebuilds the
    // interpolation list.
    void MarkRigidbodyUpdatesChanged() { m_RigidbodyUpdatesChanged = true; }

    // Null or identical colliders change nothing.
    void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
    bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const;
    void DestroyColliderIgnoreCollisions(Collider2D* collider);
    size_t GetIgnoredPairCount() const { return m_IgnoredPairs.size(); }

    void SetColliderCollisions(Collider2D* collider, Collision2D::ContactMode mode);
    void DestroyColliderCollisions(Collider2D* collider);
    void DestroyRigidbodyCollisions(Rigidbody2D* body);

    // ---- Queries against the world. A collider is reported once. Hits come
    // back by ascending fraction, colliders by ascending depth (the z of the
    // game object); depth ranges are inclusive and may come in either order.
    // The single-result forms copy at most maxCount hits; the All forms of
    // the line and ray casts append, the others empty their array first. An
    // infinite ray or cast distance gives fractions that are distances.
    int Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                 RaycastHit2D* results, int maxCount);
    int LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                    dynamic_array<RaycastHit2D>& hits);
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                float maxDepth, RaycastHit2D* results, int maxCount);
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                   float maxDepth, dynamic_array<RaycastHit2D>& hits);
    // A 3D ray (from a camera) meeting each collider on its own depth plane,
    // nearer planes first.
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                           RaycastHit2D* results, int maxCount);
    int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                              dynamic_array<RaycastHit2D>& hits);
    Collider2D* OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth);
    int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                        dynamic_array<Collider2D*>& colliders);
    Collider2D* OverlapCircle(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth);
    int OverlapCircleAll(const Vector2f& centre, float radius, int layerMask, float minDepth, float maxDepth,
                         dynamic_array<Collider2D*>& colliders);
    // Corners in any order; a non-finite corner finds nothing.
    Collider2D* OverlapArea(const Vector2f& a, const Vector2f& b, int layerMask, float minDepth, float maxDepth);
    int OverlapAreaAll(const Vector2f& a, const Vector2f& b, int layerMask, float minDepth, float maxDepth,
                       dynamic_array<Collider2D*>& colliders);
    // Shape casts: the normal points from the hit collider toward the shape;
    // a radius or size of 0.0001 or less finds nothing. Angles in degrees.
    int CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                   float minDepth, float maxDepth, RaycastHit2D* results, int maxCount);
    int CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                      float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits);
    int BoxCast(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
                int layerMask, float minDepth, float maxDepth, RaycastHit2D* results, int maxCount);
    int BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
                   int layerMask, float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits);

    // The collider class list, as the class registry gave it.
    const std::vector<int>& GetColliderClassIDs() const { return m_ColliderClassIDs; }
    size_t GetInterpolationListSizeSlow() const { return m_InterpolationList.size_slow(); }

    // The elapsed time since the last fixed step and the interpolation ratio t
    // in [0, 1]. The two clock times are subtracted in double: in single
    // precision the difference of two large times loses most of a fixed step.
    static void CalculateInterpolationTime(double currentTime, double fixedTime, float fixedDeltaTime, float& elapsed,
                                           float& t);

private:
    typedef google::dense_hash_map<ColliderPair2D, uint32_t, ColliderPairHashFunctor, std::equal_to<ColliderPair2D>,
                                   hash_table_allocator<std::pair<const ColliderPair2D, uint32_t>>>
        IgnoredPairs;

    void WriteBodyPose(Rigidbody2D& body);

    IgnoredPairs m_IgnoredPairs;
    List<Rigidbody2D> m_RigidbodyUpdates[kDepthListCount];
    List<RigidbodyMovementState2D> m_InterpolationList;
    std::vector<int> m_ColliderClassIDs;
    bool m_TransformMessageEnabled = true;
    bool m_RigidbodyUpdatesChanged = true;
};

// The module state: one static record for the whole program.
class Physics2DState
{
public:
    Physics2DState();
    ~Physics2DState();

    void Initialize();
    void CreateWorld(const b2Vec2& gravity);
    void DestroyWorld();
    void RecreateWorld();
    void Cleanup();

    Physics2DManager* m_Manager = nullptr;
    b2World* m_World = nullptr;
    b2Body* m_GroundBody = nullptr;
    CollisionListener2D m_CollisionListener;
    ContactFilter2D m_ContactFilter;
    DestructionListener2D m_DestructionListener;
};

void InitializePhysics2DManager();
void CleanupPhysics2DManager();
// After every scene unload: a world that holds nothing but its ground body
// is replaced by a fresh one.
void RecreatePhysicsWorld2D();

Physics2DManager* GetPhysics2DManager();
b2World* GetPhysics2DWorld();
b2Body* GetPhysicsGroundBody2D();
Physics2DState& GetPhysics2DState();

// Step timings in milliseconds become the statistics' integer units
// (millisecond × 1,000,000, truncated), saturating at the int32 range: a step
// over 2,147 ms must not wrap to a negative time.
int32_t Physics2DStatFromMilliseconds(float milliseconds);
